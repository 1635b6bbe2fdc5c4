// TGraphic, TBitmap, the file-format pictures and TPicture.
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <optional>

#include "graphics_gif.h"
#include "vcl/graphics.h"
#include "vcl/jpeg.h"
#include "vcl/pngimage.h"

namespace {

// Throws EInvalidGraphic when nothing could be decoded, with what (a file or class name) leading
// the message, so callers never receive a null image. Auto-transform is off, so orientation data
// stored in the file is ignored and the pixels come back as stored.
QImage readImage(QIODevice* device, const char* format, const String& what) {
    QImageReader reader(device, format);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        throw EInvalidGraphic(what + ": " + String(QString(format)) + " image is not valid (" +
                              String(reader.errorString()) + ")");
    return img;
}

void writeImage(const QImage& img, QIODevice* device, const char* format, int quality) {
    // GIF goes through the project's own encoder because Qt's image writer does not write that
    // format. A write shorter than the encoded data counts as failure.
    if (qstrcmp(format, "GIF") == 0) {
        QByteArray gif = vcl::encodeGif(img);
        if (device->write(gif) != gif.size()) throw EInvalidGraphicOperation(String(device->errorString()));
        return;
    }
    QImageWriter writer(device, format);
    // A quality of zero or less leaves the writer's default in place.
    if (quality > 0) writer.setQuality(quality);
    if (!writer.write(img)) throw EInvalidGraphicOperation(String(writer.errorString()));
}

// The palette of new 8-bit bitmaps: a 6x6x6 colour cube and 40 greys, so that
// black, white and the primary colours are exact.
const QList<QRgb>& standardPalette() {
    static const QList<QRgb> table = [] {
        QList<QRgb> t;
        // Steps of 51 reach both ends exactly: 0 * 51 = 0 and 5 * 51 = 255. The cube fills the
        // first 216 entries.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) t.append(qRgb(r * 51, g * 51, b * 51));
        // The remaining 40 entries are greys between the cube's own: i = 1 gives 1 * 255 / 41 = 6
        // and i = 40 gives 248, so black and white are not repeated.
        for (int i = 1; t.size() < 256; ++i) {
            int v = i * 255 / 41;
            if (v % 51 == 0) v += 3;
            t.append(qRgb(v, v, v));
        }
        return t;
    }();
    return table;
}

// Monochrome with index 0 black and 1 white, as the platform's 1-bit bitmaps.
QImage toMono(const QImage& img) {
    QImage m = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> t = m.colorTable();
    // When index 0 is the lighter colour, every bit is flipped so that the indexes swap meaning;
    // setting the new table alone would invert the picture. Padding bits at the end of a row flip
    // too, but they belong to no pixel. scanLine detaches shared data, so img stays as it was.
    if (t.size() == 2 && qGray(t[0]) > qGray(t[1])) {
        for (int y = 0; y < m.height(); ++y) {
            uchar* row = m.scanLine(y);
            for (qsizetype i = 0; i < m.bytesPerLine(); ++i) row[i] = static_cast<uchar>(~row[i]);
        }
    }
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return m;
}

// Keeps the top-left of old in a new image of the same kind; new pixels white.
QImage resized(const QImage& old, int w, int h, QImage::Format fmt) {
    w = std::max(0, w);
    h = std::max(0, h);
    // A zero or negative side gives a null image, so a size of 0 x 5 is afterwards reported as 0 x
    // 0.
    if (w == 0 || h == 0) return QImage();
    // QPainter cannot paint on palette images, so these are resized as RGB32 and converted back.
    // An 8-bit image keeps its own colour table if that has more than one entry; otherwise it gets
    // the standard palette.
    if (fmt == QImage::Format_Mono || fmt == QImage::Format_Indexed8) {
        QImage rgb = resized(old.isNull() ? old : old.convertToFormat(QImage::Format_RGB32), w, h,
                             QImage::Format_RGB32);
        if (fmt == QImage::Format_Mono) return toMono(rgb);
        if (!old.isNull() && old.colorTable().size() > 1) return rgb.convertToFormat(fmt, old.colorTable());
        return rgb.convertToFormat(fmt, standardPalette());
    }
    QImage img(w, h, fmt);
    img.fill(Qt::white);
    if (!old.isNull()) {
        QPainter p(&img);
        // Source mode copies the old pixels with their alpha. Blending them over the white fill
        // would turn transparent pixels white.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, old);
    }
    return img;
}

// pf4bit shares the 8-bit format, so its scan lines hold one byte per pixel. Values without a case
// of their own are stored as 24-bit.
QImage::Format qtFormat(TPixelFormat f) {
    switch (f) {
        case pf1bit: return QImage::Format_Mono;
        case pf4bit: case pf8bit: return QImage::Format_Indexed8;
        case pf15bit: return QImage::Format_RGB555;
        case pf16bit: return QImage::Format_RGB16;
        case pf32bit: return QImage::Format_ARGB32;
        case pfDevice: return QImage::Format_RGB32;
        case pf24bit:
        default: return QImage::Format_BGR888;
    }
}

QImage converted(const QImage& img, TPixelFormat f) {
    QImage::Format q = qtFormat(f);
    // An image already in the target format is returned with its colour table untouched, so going
    // from pf8bit to pf4bit leaves the pixels alone.
    if (img.isNull() || img.format() == q) return img;
    if (q == QImage::Format_Mono) return toMono(img);
    if (q == QImage::Format_Indexed8) return img.convertToFormat(q, standardPalette(), Qt::ThresholdDither);
    return img.convertToFormat(q);
}

}  // namespace

// ---------------------------------------------------------------- TGraphic

TGraphic::TGraphic()
    : Width([this] { return GetWidth(); }, [this](const int& w) { SetWidth(w); }),
      Height([this] { return GetHeight(); }, [this](const int& h) { SetHeight(h); }),
      Transparent([this] { return GetTransparent(); }, [this](const bool& t) { SetTransparent(t); }) {}

void TGraphic::Changed() {
    if (OnChange) OnChange(this);
}

void TGraphic::SetTransparent(bool t) {
    if (transparent_ == t) return;
    transparent_ = t;
    Changed();
}

// Takes a round trip through ToImage and FromImage in a format with alpha. TBitmap and
// TImageGraphic override this to resize in their own format.
void TGraphic::SetSize(int width, int height) {
    FromImage(resized(ToImage(), width, height, QImage::Format_ARGB32));
}

void TGraphic::LoadFromFile(const String& fileName) {
    QFile f(UnixPath(fileName).qt());
    if (!f.open(QIODevice::ReadOnly)) throw EFOpenError("Cannot open file \"" + fileName + "\". " + String(f.errorString()));
    // readImage throws before FromImage runs, so a file that cannot be decoded leaves the current
    // picture in place.
    FromImage(readImage(&f, FormatName(), fileName));
}

void TGraphic::SaveToFile(const String& fileName) {
    // QSaveFile writes to a temporary file and replaces the target only in commit. If writeImage
    // throws, commit is never reached and an existing file keeps its old content.
    QSaveFile f(UnixPath(fileName).qt());
    if (!f.open(QIODevice::WriteOnly)) throw EFCreateError("Cannot create file \"" + fileName + "\". " + String(f.errorString()));
    writeImage(ToImage(), &f, FormatName(), SaveQuality());
    if (!f.commit()) throw EFCreateError("Cannot create file \"" + fileName + "\". " + String(f.errorString()));
}

void TGraphic::LoadFromStream(TStream* stream) {
    QByteArray bytes = stream->ReadAll();
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    // There is no file name here, so the class name stands in for it in the error text.
    FromImage(readImage(&buf, FormatName(), ClassName()));
}

void TGraphic::SaveToStream(TStream* stream) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Encoding into memory first means that a failed encode puts nothing into the stream. Only the
    // encoded bytes are written, with no length in front.
    writeImage(ToImage(), &buf, FormatName(), SaveQuality());
    stream->WriteBuffer(bytes.constData(), static_cast<int>(bytes.size()));
}

void TGraphic::DrawTo(QPainter& painter, const QRect& r) { painter.drawImage(r, ToImage()); }

void TGraphic::Assign(TPersistent* source) {
    if (source == this) return;
    if (!source) {
        FromImage(QImage());
        return;
    }
    // A picture is unwrapped and its graphic assigned in its place. A picture holding nothing
    // passes null here, which clears this graphic like any null source.
    if (auto* p = dynamic_cast<TPicture*>(source)) {
        Assign(p->Graphic());
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------- TBitmap

// A bitmap's canvas: palette bitmaps are drawn on as 32-bit images and turned
// back afterwards (QPainter cannot paint on them); every change reaches the
// bitmap's OnChange.
class TBitmap::BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap* b) : TCanvas(&b->image_), b_(b) {}

protected:
    // Runs before a painter is opened on the image. Only the outermost of nested calls converts,
    // and it remembers the format and colour table for Changed. The image is replaced inside the
    // same member, so the pointer held by TCanvas stays valid.
    void Changing() override {
        TCanvas::Changing();
        QImage& img = b_->image_;
        if (depth_++ == 0 && (img.format() == QImage::Format_Mono || img.format() == QImage::Format_Indexed8)) {
            saved_ = img.format();
            table_ = img.colorTable();
            img = img.convertToFormat(QImage::Format_RGB32);
        }
    }
    void Changed() override {
        // Needs one call for each Changing; the last one restores the palette format. Drawn
        // colours are mapped to the saved table without dithering, so a colour that is not in it
        // becomes one that is. This must finish before the notifications, so that handlers see the
        // bitmap in its declared format.
        if (--depth_ == 0 && saved_) {
            QImage& img = b_->image_;
            if (*saved_ == QImage::Format_Mono)
                img = converted(img, pf1bit);
            else
                img = img.convertToFormat(*saved_, table_, Qt::ThresholdDither | Qt::AvoidDither);
            saved_.reset();
        }
        TCanvas::Changed();
        b_->Changed();
    }

private:
    TBitmap* b_;
    int depth_ = 0;
    std::optional<QImage::Format> saved_;
    QList<QRgb> table_;
};

TBitmap::TBitmap()
    : PixelFormat([this] { return pixelFormat(); }, [this](const TPixelFormat& f) { setPixelFormat(f); }),
      TransparentColor([this] { return transparentColor(); },
                       [this](const TColor& c) {
                           transparentColor_ = c;
                           // Setting clDefault means going back to the automatic colour; any other
                           // value fixes it.
                           transparentMode_ = c == clDefault ? tmAuto : tmFixed;
                           Changed();
                       }),
      TransparentMode([this] { return transparentMode_; },
                      [this](const TTransparentMode& m) {
                          transparentMode_ = m;
                          // Automatic mode forgets the fixed colour, so a later switch to tmFixed
                          // still uses the corner pixel until a colour is set.
                          if (m == tmAuto) transparentColor_ = clDefault;
                          Changed();
                      }),
      Monochrome([this] { return format_ == pf1bit; },
                 [this](const bool& m) {
                     // Turning Monochrome off matters only for a 1-bit bitmap, which becomes
                     // 24-bit; other formats are left alone.
                     if (m) setPixelFormat(pf1bit);
                     else if (format_ == pf1bit) setPixelFormat(pf24bit);
                 }) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() = default;

// Created on first use and owned by the bitmap, so callers must not delete it or keep it longer
// than the bitmap.
TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<BitmapCanvas>(this);
    return canvas_.get();
}

TPixelFormat TBitmap::pixelFormat() const { return format_; }

// pfCustom is treated as pf24bit. Pixels are converted at once, and colours lost in a smaller
// format do not return when a larger one is set again.
void TBitmap::setPixelFormat(TPixelFormat f) {
    if (f == pfCustom) f = pf24bit;
    if (f == format_) return;
    format_ = f;
    image_ = converted(image_, f);
    Changed();
}

TColor TBitmap::transparentColor() const {
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    // An empty bitmap has no corner pixel to read.
    if (image_.isNull()) return clDefault;
    // tmAuto: the colour of the bottom-left pixel, as the platform takes it.
    return QColorToTColor(QColor::fromRgb(image_.pixel(0, image_.height() - 1)));
}

// An unchanged size raises no event. format_ outlives a null image, so an 8-bit bitmap shrunk to
// nothing is 8-bit again when it grows.
void TBitmap::SetSize(int width, int height) {
    if (width == image_.width() && height == image_.height()) return;
    image_ = resized(image_, width, height, qtFormat(format_));
    Changed();
}

// The incoming image decides the pixel format, whatever was set before: an RGB16 image, for
// instance, makes the bitmap pf24bit. A null image empties the bitmap but keeps its format. The
// palette cases come before the alpha test because a colour table with transparent entries also
// counts as alpha and would turn the bitmap into 32-bit.
void TBitmap::FromImage(const QImage& image) {
    if (image.isNull()) {
        image_ = QImage();
    } else if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        format_ = pf1bit;
        image_ = converted(image.convertToFormat(QImage::Format_Mono), pf1bit);
    } else if (image.format() == QImage::Format_Indexed8) {
        format_ = pf8bit;
        image_ = image;
    } else if (image.hasAlphaChannel()) {
        format_ = pf32bit;
        image_ = image.convertToFormat(QImage::Format_ARGB32);
    } else {
        format_ = pf24bit;
        image_ = image.convertToFormat(QImage::Format_BGR888);
    }
    Changed();
}

void TBitmap::Assign(TPersistent* source) {
    if (source == this) return;
    // Another bitmap hands over its format and transparency settings as well. QImage shares the
    // pixels until one side writes, so the copy is cheap. Any other graphic supplies only its
    // image, and the settings here stay.
    if (auto* b = dynamic_cast<TBitmap*>(source)) {
        image_ = b->image_;
        format_ = b->format_;
        transparent_ = b->transparent_;
        transparentColor_ = b->transparentColor_;
        transparentMode_ = b->transparentMode_;
        HandleType = b->HandleType;
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        FromImage(g->ToImage());
        return;
    }
    TGraphic::Assign(source);
}

// The pointer goes straight into the pixels, so writing through it raises no OnChange. scanLine
// first detaches data shared with another bitmap. Fetch the pointer again after a resize, a format
// change or canvas drawing, since these can replace the image.
void* TBitmap::ScanLines::operator[](int y) const {
    if (y < 0 || y >= b_->image_.height()) throw EInvalidGraphicOperation("Scan line index out of range");
    return b_->image_.scanLine(y);
}

void TBitmap::DrawTo(QPainter& painter, const QRect& r) {
    if (image_.isNull()) return;
    if (!transparent_) {
        painter.drawImage(r, image_);
        return;
    }
    // The transparent colour's pixels are left out.
    QImage masked = image_.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off both sides, so only the colour counts: with white as the key, 0xFFFFFFFF
    // matches as 0xFFFFFF and becomes 0, fully transparent. The work is done on a converted copy;
    // image_ keeps its pixels.
    const QRgb key = TColorToQColor(transparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    // Source-over lets the zeroed pixels leave the background as it is.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(r, masked);
}

// ---------------------------------------------------------------- pictures in file formats

TImageGraphic::TImageGraphic(const char* format, const char* className) : format_(format), className_(className) {}

void TImageGraphic::Assign(TPersistent* source) {
    if (source == this) return;
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        // Only another picture of this family has a save quality to pass on. The transparent flag
        // is set directly because FromImage raises the change event anyway.
        if (auto* ig = dynamic_cast<TImageGraphic*>(source)) quality_ = ig->quality_;
        transparent_ = g->Transparent;
        FromImage(g->ToImage());
        return;
    }
    TGraphic::Assign(source);
}

void TImageGraphic::SetSize(int width, int height) {
    if (width == image_.width() && height == image_.height()) return;
    // Keeps the format of the current image; an empty picture starts as RGB32.
    image_ = resized(image_, width, height, image_.isNull() ? QImage::Format_RGB32 : image_.format());
    Changed();
}

// Stores the image in whatever format it has, unlike TBitmap, which converts it to one of its own.
void TImageGraphic::FromImage(const QImage& image) {
    image_ = image;
    Changed();
}

void TImageGraphic::DrawTo(QPainter& painter, const QRect& r) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(r, image_);
}

// ---------------------------------------------------------------- TPicture

std::unique_ptr<TGraphic> NewGraphicForExtension(const String& extension) {
    // Case and one leading dot are ignored, so ".JPG" and "jpg" both give a TJPEGImage. An unknown
    // extension gives null, which the caller must check.
    QString ext = extension.qt().toLower();
    if (ext.startsWith('.')) ext = ext.mid(1);
    if (ext == "bmp" || ext == "dib") return std::make_unique<TBitmap>();
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return std::make_unique<TJPEGImage>();
    if (ext == "png") return std::make_unique<TPngImage>();
    if (ext == "gif") return std::make_unique<TGIFImage>();
    if (ext == "tif" || ext == "tiff") return std::make_unique<TWICImage>();
    if (ext == "ico") return std::make_unique<TIcon>();
    return nullptr;
}

namespace {

// Chooses by class name, so the strings must match what ClassName returns. Any kind not listed is
// copied as a bitmap; a new picture class needs a line here and in NewGraphicForExtension.
std::unique_ptr<TGraphic> sameKind(const TGraphic* g) {
    const QString n = g->ClassName().qt();
    if (n == "TJPEGImage") return std::make_unique<TJPEGImage>();
    if (n == "TPngImage") return std::make_unique<TPngImage>();
    if (n == "TGIFImage") return std::make_unique<TGIFImage>();
    if (n == "TWICImage") return std::make_unique<TWICImage>();
    if (n == "TIcon") return std::make_unique<TIcon>();
    return std::make_unique<TBitmap>();
}

std::unique_ptr<TGraphic> forFile(const String& fileName) {
    // The suffix is the text after the last dot, so "a.b.png" gives "png". A name without one ends
    // in the exception below.
    const QString suffix = QFileInfo(fileName.qt()).suffix();
    std::unique_ptr<TGraphic> g = NewGraphicForExtension(String(suffix));
    if (!g) throw EInvalidGraphic("Unknown picture file extension (." + String(suffix.toLower()) + ")");
    return g;
}

}  // namespace

TPicture::TPicture()
    : Graphic([this] { return graphic_.get(); }, [this](TGraphic* const& g) { setGraphic(g); }),
      Bitmap([this] { return bitmap(); }, [this](TBitmap* const& b) { setGraphic(b); }) {}

TPicture::~TPicture() = default;

void TPicture::changed() {
    if (OnChange) OnChange(this);
}

// Takes ownership and destroys the previous graphic, so pointers obtained earlier from Graphic or
// Bitmap become invalid. The new graphic's OnChange is taken over to forward later changes to the
// picture's own event.
void TPicture::adopt(std::unique_ptr<TGraphic> g) {
    graphic_ = std::move(g);
    if (graphic_) graphic_->OnChange = [this](TObject*) { changed(); };
    changed();
}

void TPicture::setGraphic(TGraphic* g) {
    if (g == graphic_.get()) return;
    if (!g) {
        adopt(nullptr);
        return;
    }
    // The picture keeps a copy and the caller still owns g. The copy is complete before adopt
    // hooks its OnChange, so the picture reports a single change, and an exception in Assign
    // leaves the old graphic in place.
    std::unique_ptr<TGraphic> copy = sameKind(g);
    copy->Assign(g);
    adopt(std::move(copy));
}

// Reading Bitmap can change the picture: if it holds another kind, or nothing, that is dropped for
// an empty bitmap and OnChange fires.
TBitmap* TPicture::bitmap() {
    if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return b;
    adopt(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(graphic_.get());
}

int TPicture::Width() const { return graphic_ ? int(graphic_->Width) : 0; }
int TPicture::Height() const { return graphic_ ? int(graphic_->Height) : 0; }

void TPicture::Assign(TPersistent* source) {
    if (source == this) return;
    if (!source) {
        setGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(source)) {
        setGraphic(p->graphic_.get());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        setGraphic(g);
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::LoadFromFile(const String& fileName) {
    std::unique_ptr<TGraphic> g = forFile(fileName);
    // Loading comes before adopt, so a failure keeps the current graphic.
    g->LoadFromFile(fileName);
    adopt(std::move(g));
}

void TPicture::SaveToFile(const String& fileName) {
    std::unique_ptr<TGraphic> g = forFile(fileName);
    if (!graphic_ || graphic_->Empty()) throw EInvalidGraphicOperation("Cannot save an empty picture to \"" + fileName + "\"");
    // A graphic of the right kind saves itself, with its own settings. Otherwise a temporary one
    // converts the image, for example a JPEG saved as "x.png", and the picture keeps its original
    // graphic.
    if (g->ClassName() == graphic_->ClassName()) {
        graphic_->SaveToFile(fileName);
        return;
    }
    g->Assign(graphic_.get());
    g->SaveToFile(fileName);
}
