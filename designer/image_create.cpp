// Creating picture and barcode elements: a static picture from a picture
// file or the first page of a PDF, the variable picture's placeholder, a
// barcode; and the PDF-to-bitmaps step the static picture and others use.
#include <QFileInfo>

#include <filesystem>
#include <memory>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/element_names.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/pdf_pages.h"
#include "vcl/dialogs.h"

namespace {

// Points to millimetres as the picture command has always converted them.
constexpr double pointspermm = 2.83465;

bool ispdf(const String& path) { return QFileInfo(path.qt()).suffix().compare("pdf", Qt::CaseInsensitive) == 0; }

// Pixelates in blocks of width x height pixels, one block starting every
// width + 1 pixels across and every height + 1 down, so that one line of
// pixels stays as it was between neighbours; each block takes the colour of
// its top-left pixel. Sizes below 1 change nothing.
void mosaic(QImage& image, int width, int height)
{
    if (width < 1 || height < 1 || image.format() != QImage::Format_BGR888) return;
    const int W = image.width(), H = image.height();
    for (int y0 = 0; y0 < H; y0 += height + 1)
        for (int x0 = 0; x0 < W; x0 += width + 1) {
            const uchar* first = image.constScanLine(y0) + 3 * x0;
            const uchar b = first[0], g = first[1], r = first[2];
            for (int y = y0; y < y0 + height && y < H; ++y) {
                uchar* row = image.scanLine(y);
                for (int x = x0; x < x0 + width && x < W; ++x) {
                    row[3 * x] = b;
                    row[3 * x + 1] = g;
                    row[3 * x + 2] = r;
                }
            }
        }
}

// A left and top in pixels of the scroll box, as millimetres from the page
// origin at zoom 1.
template <class E>
void placemm(TSmartForm* f, E* e, TScrollBoxEx* box)
{
    e->l = f->screentomm(int((e->Left + box->HorzScrollBar()->Position) / bl), true) - f->OriginX;
    e->t = f->screentomm(int((e->Top + box->VertScrollBar()->Position) / bl), false) - f->OriginY;
}

template <class E>
void keeppixelbox(E* e)
{
    e->oldx = e->Left;
    e->oldy = e->Top;
    e->oldw = e->Width;
    e->oldh = e->Height;
}

// Selects the new picture alone and commits it once; its stored pixel box is
// its box, so the commit moves nothing and fills the property grid.
void selectionfinish(TSmartForm* f, TMyImage* e)
{
    f->StretchHandle1->Detach();
    keeppixelbox(e);
    f->ValueListEditor1->RowHeights[5] = 0;
    f->StretchHandle1->Attach(e);
    f->StretchHandle1MouseUp(f->StretchHandle1, mbLeft, TShiftState(), 0, 0);
}

void refuse(const String& path, const String& why) { ShowMessage("无法读取文件：" + path + "\n" + why); }

}  // namespace

int TSmartForm::mpdf2bmp(String pdfstr, int ratio, int)
{
    if (!FileExists(pdfstr)) {
        ShowMessage(pdfstr + "文件不存在！");
        return 1;
    }
    // What an earlier run left in the slots (no caller took it) goes now, so
    // a failed run leaves no old page behind to be taken for this file's.
    for (TBitmap*& slot : mpdfbmp) {
        delete slot;
        slot = nullptr;
    }
    getbitmap(ratio, pdfstr);
    return 0;
}

void TSmartForm::NstaticimgClick(TObject*)
{
    OpenDialog1->Filter =
        "JPG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|PNG Image (*.png)|*.png|JPG Image (*.jpeg)|*.jpeg|"
        "Bitmaps (*.bmp)|*.bmp|Tiff Images (*.tif)|*.tif|Pdf Files (*.pdf)|*.pdf";
    OpenDialog1->DefaultExt = "jpg";
    if (!OpenDialog1->Execute()) return;
    const String path = OpenDialog1->FileName;

    // The file is read whole before any element exists: one that cannot be
    // read gives a message and leaves the page as it was.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.qt().toStdString()), ec)) {
        ShowMessage(path + "文件不存在！");
        return;
    }
    const bool pdf = ispdf(path);
    QImage pixels;
    TPicture picture;
    if (pdf) {
        mpdf2bmp(path, 144, 1);
        if (!mpdfbmp[0]) {
            refuse(path, "PDF 文件无法打开或渲染");
            return;
        }
        pixels = opaquepixels(mpdfbmp[0]->ToImage());
    } else {
        try {
            picture.LoadFromFile(path);
        } catch (const Exception& e) {
            refuse(path, e.Message);
            return;
        }
        if (!picture.Graphic() || picture.Graphic()->Empty()) {
            refuse(path, "图像为空");
            return;
        }
        pixels = opaquepixels(picture.Graphic()->ToImage());
    }
    if (mosaic_start != 0) mosaic(pixels, mosaic_width, mosaic_height);

    TScrollBoxEx* box = getscrollbox();
    std::unique_ptr<TMyImage> owned = newstaticpicture(this, box);
    TMyImage* img = owned.get();
    img->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ImageDown(s, b, sh, x, y); };
    img->Top = mmtoscreen(OriginY * bl, false);
    img->Left = mmtoscreen(OriginX * bl, true);
    placemm(this, img, box);
    img->filename = path;
    img->pathname = path;
    if (pdf) {
        img->AutoSize = false;
        img->Stretch = true;
        img->w = pdfwidth / pointspermm;
        img->h = pdfheight / pointspermm;
        img->Width = mmtoscreen(img->w * bl, true);
        img->Height = mmtoscreen(img->h * bl, false);
        img->BringToFront();
    } else {
        img->Picture()->Assign(&picture);  // sizes the control to the picture
        img->AutoSize = false;
        img->Stretch = true;
        img->BringToFront();
        img->SetBounds(img->Left, img->Top, img->Width / 4, img->Height / 4);
        img->w = screentomm(img->Width, true) / bl;
        img->h = screentomm(img->Height, false) / bl;
    }
    TBitmap work;
    work.FromImage(pixels);
    img->Picture()->Bitmap = &work;  // the picture keeps its own copy
    owned.release();
    selectionfinish(this, img);
}

void TSmartForm::NvaryimgClick(TObject*)
{
    auto owned = std::make_unique<TMyImage>(this);
    TMyImage* img = owned.get();
    const int n = freenumber(this, {"VPICTURE"}, TMyImage::gid + 1);
    TMyImage::gid = n;
    img->id = n;
    img->Name = "VPICTURE" + IntToStr(n);
    TScrollBoxEx* box = shownpagebox();
    img->Parent = box;
    img->AutoSize = false;
    img->Stretch = true;
    img->Top = mmtoscreen(OriginY * bl, false) + ruler + 50;
    img->Left = mmtoscreen(OriginX * bl, true) + ruler + 50;
    placemm(this, img, box);
    img->w = screentomm(img->Width, true) / bl;
    img->h = screentomm(img->Height, false) / bl;
    TCanvas* c = img->Canvas();
    if (bt) c->Draw(10, 10, bt.get());
    c->Brush->Style = bsClear;
    c->TextOut(10, 30, img->Name());
    img->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ImageDown(s, b, sh, x, y); };
    img->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { StringGrid1DragDrop(s, src, x, y); };
    img->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        StringGrid1DragOver(s, src, x, y, st, a);
    };
    owned.release();
    selectionfinish(this, img);
}

void TSmartForm::CodeButtonClick(TObject*)
{
    auto owned = std::make_unique<TMyCode>(this);
    TMyCode* code = owned.get();
    const int n = freenumber(this, {"BARCODE"}, TMyCode::gid + 1);
    TMyCode::gid = n;
    code->id = n;
    code->Name = "BARCODE" + IntToStr(n);
    TScrollBoxEx* box = shownpagebox();
    code->Parent = box;
    code->BackColor = clWindow;
    code->SetBarcodeType(0);
    code->SetCaption("0000000000000");
    code->BarcodeAlign = 1;
    ++picid;
    // Pixels of the scroll box, not from the page origin.
    code->SetBounds(int(250 * bl), int(250 * bl), int(190 * bl), int(50 * bl));
    placemm(this, code, box);
    code->w = screentomm(int(code->Width / bl), true);
    code->h = screentomm(int(code->Height / bl), false);
    const float F = float(code->FFont->Size() * 25.4 / 72.0);
    code->bh = code->h + (-0.4) - F - code->offseth;
    code->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ImageDown(s, b, sh, x, y); };
    code->thin = 0.33;
    code->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { StringGrid1DragDrop(s, src, x, y); };
    code->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        StringGrid1DragOver(s, src, x, y, st, a);
    };
    owned.release();
    StretchHandle1->Detach();
    StretchHandle1->Attach(code);
    code->FCaption = "0000000000000";
    code->PaintCode();
    keeppixelbox(code);
    StretchHandle1->Attach(code);
    StretchHandle1MouseUp(StretchHandle1, mbLeft, TShiftState(), 0, 0);
}
