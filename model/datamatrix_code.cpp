#include "model/datamatrix_code.h"

#include <QImage>
#include <algorithm>
#include <exception>

#include "barcodes/render/bitmap_layout.h"
#include "model/element_host.h"
#include "model/stretch_handle.h"
#include "symbols/datamatrix.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"

int TMonCode::gid = 0;
int TMatrxCode::gid = 0;

const char* const kVersionTooLow = "版本号太低！";

TMonCode::TMonCode(TComponent* owner) : TImage(owner) {}

TMonCode::~TMonCode() { TStretchHandle::ReleaseFromAll(this); }

TMatrxCode::TMatrxCode(TComponent* owner) : TImage(owner), encoder_(std::make_unique<TDataMatrix>())
{
    datamatrx = encoder_.get();
    forecolor = "0_0_0_100";
    gs1 = "0";
}

TMatrxCode::~TMatrxCode() { TStretchHandle::ReleaseFromAll(this); }

void TMatrxCode::setdata(const String& text)
{
    const int W = GetWidth(), H = GetHeight();
    const bool turned = degree != 0 && degree != 180;
    if (W <= 0 || H <= 0) {
        // Nothing to divide by: the note alone, before any encoding.
        caption = text;
        const int nw = std::max(W, 0), nh = std::max(H, 0);
        TBitmap note(nw, nh);
        note.Canvas()->Brush->Color = clWhite;
        note.Canvas()->FillRect(TRect(0, 0, nw, nh));
        note.Canvas()->TextOut(30, 10, "Size too small!");
        Picture()->Graphic = static_cast<TGraphic*>(&note);
        return;
    }
    if (W > previewsidemax || H > previewsidemax) return;
    // The encoder chooses square or rectangular sizes from its proportions:
    // the aspect in percent, rounded down to tens, just under 100 when not
    // square.
    datamatrx->Width = 100;
    datamatrx->Height = turned ? W * 100 / H / 10 * 10 : H * 100 / W / 10 * 10;
    if (datamatrx->Height < datamatrx->Width) datamatrx->Height -= 1;
    datamatrx->fw = datamatrx->fh = 40;
    try {
        QByteArray bytes = vcl::toAnsi(text.qt());
        // In GS1 data a typed "<gs>" separates fields (FNC1, byte 232), as in
        // the GS1 QR and GS1-128 elements.
        if (gs1 == "1") bytes.replace("<gs>", "\xe8");
        datamatrx->GenerateCode(std::string(bytes.constData(), size_t(bytes.size())), ver, gs1 == "1");
    } catch (const std::exception&) {
        vcl::ShowMessageBox(kVersionTooLow, "", MB_OK);
        return;
    }
    const int fw = datamatrx->fw, fh = datamatrx->fh;
    Canvas()->Pen->Width = 1;
    caption = text;

    const int Ws = turned ? H : W, Hs = turned ? W : H;
    TBitmap temp(Ws, Hs);
    TCanvas* c = temp.Canvas();
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, Ws, Hs));
    const std::vector<uint8_t> m = datamatrx->m;
    auto dark = [&](int i, int j) {
        const size_t at = size_t(j) * size_t(fw) + size_t(i);
        return at < m.size() && m[at] == 1;
    };
    // A reader finds the symbol by its solid edges and then samples a regular
    // grid: the modules are whole pixels, all of one size, and the symbol sits
    // in the middle of the picture, smaller than the box by less than a pixel
    // a module (the page's light space around it is the quiet zone, as on the
    // print). Only a picture under one pixel a module spreads the modules over
    // the whole box, each edge taken from the same scale so that neighbours
    // meet.
    const int side = std::min(Ws / fw, Hs / fh);
    if (side >= 1) {
        const int x0 = (Ws - side * fw) / 2, y0 = (Hs - side * fh) / 2;
        c->Brush->Color = clBlack;
        for (int j = 0; j < fh; ++j)
            for (int i = 0; i < fw; ++i)
                if (dark(i, j))
                    c->FillRect(TRect(x0 + i * side, y0 + j * side, x0 + (i + 1) * side, y0 + (j + 1) * side));
    } else {
        const double mw = double(Ws) / fw, mh = double(Hs) / fh;
        for (int j = 0; j < fh; ++j)
            for (int i = 0; i < fw; ++i) {
                c->Brush->Color = dark(i, j) ? clBlack : clWhite;
                c->FillRect(TRect(int(i * mw), int(j * mh), int((i + 1) * mw), int((j + 1) * mh)));
            }
    }

    TBitmap out(W, H);
    out.Canvas()->Brush->Color = clWhite;
    out.Canvas()->FillRect(TRect(0, 0, W, H));
    if (degree == 0 || degree == 90 || degree == 180 || degree == 270) {
        const QImage& src = temp.image();
        QImage& dst = out.image();
        for (int y = 0; y < Hs; ++y)
            for (int x = 0; x < Ws; ++x) {
                const auto [tx, ty] = barcodes::rotatedPixel(x, y, Ws, Hs, degree);
                dst.setPixel(tx, ty, src.pixel(x, y));
            }
    }
    Picture()->Graphic = static_cast<TGraphic*>(&out);
}
