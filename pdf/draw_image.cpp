// Picture elements on the PDF page: the file chosen for the record, raster
// pictures loaded once per output document, the first page of a PDF file
// and rows of PDF pages.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "model/pages.h"
#include "base/text_bytes.h"
#include "pdf/job_values.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"

namespace {

using textrender::num;

// The fit options of a box: "meet" keeps the proportions, "entire" stretches.
String fitoptions(double w, double h, int option)
{
    return "boxsize={" + num(w) + " " + num(h) + "} fitmethod=" + (option == 0 ? "meet" : "entire") + " position={center}";
}

}  // namespace

void PDFThread::pictureerror(const String& text)
{
    // One line per distinct message: a missing picture on every record of a
    // long job would otherwise fill the list.
    if (pictureerrors_.size() < 1000 && pictureerrors_.insert(text.toStdString()).second) errors.push_back(text);
}

bool PDFThread::picturefile(himage* obj, String& row)
{
    hpage* pg = currentpage();
    // 1. The bound column's value.
    if (!obj->colname.IsEmpty() && pg && pg->colnamelist) {
        for (int i = 0; i < pg->colnamelist->Count(); ++i)
            if (pg->colnamelist->Get(i) == obj->colname) {
                String v;
                if (recordvalue(i, v)) obj->pathname = v;
                break;
            }
    }
    // 2. The picture expression, its data as data.
    if (!obj->expstr.IsEmpty()) {
        JobExpression e(obj->expstr);
        e.fill(*this);
        const QString s = e.view().qt();
        if (s.contains('"') || s.contains('(')) {
            e.replacetext("\\", "\\\\");
            e.ownlinefeeds(false);
        }
        const QString t = e.view().qt();
        if (t.contains("mpic")) {
            String error;
            if (!e.evaluate(*this, error)) {
                pictureerror("图片表达式错误：" + obj->expstr + "：" + error);
                return false;
            }
            row = e.plain();
            return false;
        }
        if (t.contains(')') || t.contains('"')) {
            String error;
            if (!e.evaluate(*this, error)) {
                pictureerror("图片表达式错误：" + obj->expstr + "：" + error);
                return false;
            }
            obj->pathname = e.finish();
        } else {
            obj->pathname = e.plain();
        }
    }
    // 4. A web address.
    if (obj->pathname.SubString(1, 4) == "http") {
        if (!download) {
            pictureerror("网络图片未下载：" + obj->pathname);
            return false;
        }
        if (!download(obj->pathname, obj)) return false;
    }
    ++imagecnt;
    // 6. A wildcard matches in the pattern's own folder.
    if (obj->pathname.Pos("*") > 0) {
        QFileInfo pattern(obj->pathname.qt());
        QDir folder = pattern.absoluteDir();
        const QStringList found = folder.entryList({pattern.fileName()}, QDir::Files, QDir::Name);
        if (!found.isEmpty()) obj->pathname = String(folder.filePath(found.first()));
    }
    // 7. A missing file is listed and nothing is drawn.
    if (!QFileInfo(obj->pathname.qt()).isFile()) {
        if (!obj->pathname.IsEmpty()) {
            imagedirlist.push_back(obj->pathname);
            pictureerror("图片文件不存在：" + obj->pathname);
        }
        return false;
    }
    return true;
}

String PDFThread::mosaic(const String& file)
{
    const String out = workdir() + "mosaic.jpg";
    QImage img(file.qt());
    if (img.isNull()) return out;
    img = img.convertToFormat(QImage::Format_RGB32);
    const int mw = settings->mosaic_width, mh = settings->mosaic_height;
    if (mw > 0 && mh > 0) {
        for (int x = 0; x < img.width(); x += mw + 1)
            for (int y = 0; y < img.height(); y += mh + 1) {
                const QRgb c = img.pixel(x, y);
                for (int i = 0; i < mw; ++i)
                    for (int j = 0; j < mh; ++j)
                        img.setPixel(std::min(x + i, img.width() - 1), std::min(y + j, img.height() - 1), c);
            }
    }
    // Written as a bitmap whatever the name says; the writer reads the content.
    QDir().mkpath(QFileInfo(out.qt()).absolutePath());
    img.save(out.qt(), "BMP");
    mosaicsource_ = file;
    return out;
}

void PDFThread::pdfpage(PDF* p, himage* obj)
{
    int doc = -1;
    bool cached = false;
    for (const auto& [key, handle] : imgpdfarr)
        if (key.first == p && key.second == obj->pathname) {
            doc = handle;
            cached = true;
            break;
        }
    if (doc < 0) {
        doc = PDF_open_pdi_document(p, U8(obj->pathname), 0, "");
        if (doc < 0) {
            // A file that did not open is tried again on its next use.
            pictureerror("无法打开PDF图片：" + obj->pathname + " " + String(PDF_get_errmsg(p)));
            return;
        }
        if (imgpdfarr.size() < 50) {
            imgpdfarr.push_back({{p, obj->pathname}, doc});
            cached = true;
        }
    }
    const int page = PDF_open_pdi_page(p, doc, 1, "");
    if (page < 0) {
        pictureerror("无法打开PDF图片：" + obj->pathname + " " + String(PDF_get_errmsg(p)));
    } else {
        PDF_fit_pdi_page(p, page, -obj->w / 2, -obj->h / 2, U8(fitoptions(obj->w, obj->h, obj->option)));
        PDF_close_pdi_page(p, page);
    }
    if (!cached) PDF_close_pdi_document(p, doc);
}

void PDFThread::pdfrow(PDF* p, himage* obj, const String& row, const String& L1)
{
    // folder "|" names ":" dx ":" dy, or one file; names are split at "#".
    // The row is split at its delimiters only: a blank belongs to its name.
    const QStringList parts = row.qt().split('|');
    QString folder;
    QStringList names;
    double dx = 0, dy = 0;
    if (parts.size() == 1) {
        folder = QFileInfo(parts[0]).path();
        names = {QFileInfo(parts[0]).fileName()};
    } else {
        folder = parts[0];
        const QStringList rest = parts[1].split(':');
        names = rest[0].split('#');
        bool ok = false;
        if (rest.size() > 1) dx = rest[1].toDouble(&ok), dx = ok ? dx : 0;
        if (rest.size() > 2) dy = rest[2].toDouble(&ok), dy = ok ? dy : 0;
    }
    for (int k = 0; k < names.size(); ++k) {
        QString name = names[k];
        if (!name.contains(".pdf")) name += ".pdf";
        const String file = String(QDir(folder).filePath(name));
        const int doc = PDF_open_pdi_document(p, U8(file), 0, "");
        if (doc < 0) {
            pictureerror("无法打开PDF图片：" + file + " " + String(PDF_get_errmsg(p)));
            continue;
        }
        const int page = PDF_open_pdi_page(p, doc, 1, "");
        if (page >= 0) {
            PDF_fit_pdi_page(p, page, k * dx - obj->w / 2, -obj->h / 2 - k * dy, U8(L1));
            PDF_close_pdi_page(p, page);
        } else {
            pictureerror("无法打开PDF图片：" + file + " " + String(PDF_get_errmsg(p)));
        }
        PDF_close_pdi_document(p, doc);
    }
}

void PDFThread::DrawImage(PDF* p, double x, double y, himage* obj)
{
    (void)x;
    (void)y;
    const DesignSettings& s = *settings;
    if (s.tiff != 0) return;
    const double cx = obj->l + obj->w / 2 - PageWidth / 2, cy = PageHeight / 2 - obj->t - s.poffseth - obj->h / 2;
    const int blend = gstatefor(p, "blendmode=" + (s.blendmode.IsEmpty() ? String("None") : s.blendmode));
    const int none = gstatefor(p, "blendmode=None");
    textrender::Frame frame(p, cx, cy, obj->degree, none);
    if (blend >= 0) PDF_set_gstate(p, blend);

    const bool quarter = !(obj->degree == 0 || obj->degree == 180);
    const String L1 = quarter ? fitoptions(obj->h, obj->w, obj->option) : fitoptions(obj->w, obj->h, obj->option);
    String row;
    const bool found = picturefile(obj, row);
    if (!row.IsEmpty()) {
        pdfrow(p, obj, row, L1);
        return;
    }
    struct DropDownload {
        PDFThread& job;
        const String& file;
        ~DropDownload() { job.dropdownload(file); }
    } drop{*this, obj->pathname};
    if (!found) return;
    if (obj->pathname.qt().endsWith(".pdf")) {
        pdfpage(p, obj);
        return;
    }

    // 9. The image handle: one load per picture and output document. A
    // handle made in an earlier document (or by another writer) is stale.
    auto made = statichandles_.find({p, obj});
    if (made == statichandles_.end() || made->second != docno) obj->imghandle = -1;
    String file = obj->pathname;
    const bool mosaicdue = s.mosaic_start == 1 && (!obj->colname.IsEmpty() || pageno % std::max(percnt, 1) == 0 ||
                                                   mosaicsource_ != obj->pathname);
    if (mosaicdue) file = mosaic(obj->pathname);
    else if (s.mosaic_start == 1) file = workdir() + "mosaic.jpg";
    if (begin == 1) {
        imgarr.clear();
        begin = 0;
    }
    int img = -1;
    if (obj->colname.IsEmpty() && obj->expstr.IsEmpty() && s.mosaic_start != 1) {
        if (obj->imghandle < 0) {
            obj->imghandle = PDF_load_image(p, "auto", U8(file), 0, "");
            statichandles_[{p, obj}] = docno;
        }
        img = obj->imghandle;
    } else if (s.mosaic_start == 1) {
        img = PDF_load_image(p, "auto", U8(file), 0, "");
    } else {
        bool hit = false;
        if (s.xz == 0)
            for (const auto& [name, handle] : imgarr)
                if (name == obj->pathname && handle >= 0) {
                    img = handle;
                    hit = true;
                    break;
                }
        if (!hit) {
            img = PDF_load_image(p, "auto", U8(file), 0, "");
            if (imgarr.size() < 50 && img >= 0) imgarr.push_back({obj->pathname, img});
        }
    }
    if (img < 0) {
        pictureerror("无法载入图片：" + obj->pathname + " " + String(PDF_get_errmsg(p)));
        return;
    }

    // 11. The box: the element's, or the picture's own size at dpi.
    float fw = float(obj->w), fh = float(obj->h);
    if (obj->option == 2 && s.dpi > 0) {
        const QSize size = QImageReader(file.qt()).size();
        if (size.isValid()) {
            fw = float(size.width() * 25.4 / s.dpi);
            fh = float(size.height() * 25.4 / s.dpi);
        }
    }
    if (quarter) PDF_fit_image(p, img, -fh / 2.0, -fw / 2.0, U8(fitoptions(fh, fw, obj->option)));
    else PDF_fit_image(p, img, -fw / 2.0, -fh / 2.0, U8(fitoptions(fw, fh, obj->option)));
    if (PDF_get_errnum(p) > 0) pictureerror("图片输出失败：" + obj->pathname + " " + String(PDF_get_errmsg(p)));
}

void PDFThread::dropdownload(const String& file)
{
    // Only what this job downloaded is deleted; a user's file never is.
    auto it = downloaded_.find(file.toStdString());
    if (it == downloaded_.end()) return;
    QFile::remove(file.qt());
    downloaded_.erase(it);
}
