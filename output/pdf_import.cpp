// A PDF as the background of the design pages: the import (tool button, menu,
// file drop, "更换PDF背景", a template naming it), the timer that renders the
// other zoom levels, and the drawing of the level that fits the zoom.
#include <QDir>
#include <QFile>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <set>

#include "base/log.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/undo.h"
#include "layout/imposition_form.h"
#include "layout/page_set_form.h"
#include "model/element_kinds.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "model/pdf_levels.h"
#include "model/pdf_pages.h"
#include "output/progress_form.h"
#include "vcl/buttons.h"
#include "vcl/dialogs.h"
#include "vcl/inifiles.h"
#include "vcl/menus.h"
#include "web/web_forms.h"

TBitmap* bmpPDF = nullptr;

namespace {

// The element kinds an import that starts a new design removes.
bool importremoves(const TControl* c) {
    using K = ElementKind;
    return iskind(c, {K::richtext, K::shape, K::picture, K::barcode, K::text, K::qrcode, K::datamatrix, K::randline,
                      K::randgrid, K::curvetext, K::moncode});
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Ends an import or level build with the main window usable again, however
// it ends.
struct EnableOnExit {
    TSmartForm* form;
    bool armed = true;
    ~EnableOnExit() {
        if (armed) form->Enabled = true;
    }
};

}  // namespace

// A tab's own scroll box, the one it holds named "Scroll" + its index (the
// caption's digits would give page 100 the box of page 10).
static TScrollBoxEx* tabscrollbox(TTabSheet* tab) {
    for (int i = 0; tab && i < tab->ControlCount(); ++i) {
        auto* s = dynamic_cast<TScrollBoxEx*>(static_cast<TControl*>(tab->Controls[i]));
        if (s && s->Name().Pos("Scroll") == 1) return s;
    }
    return nullptr;
}

// The part of the page bitmap under an element of l, t, w, h mm.
static QRect underelement(const TBitmap& page, float pw, float ph, double l, double t, double w, double h) {
    const int W = page.Width, H = page.Height;
    return QRect(int(l * W / pw), int(t * H / ph), int(w * W / pw), int(h * H / ph));
}

void TSmartForm::clearbackground() {
    if (pdflevels) pdflevels->clear();
    PDFImage->Clear();
    for (TBitmap*& b : pdfbmp) b = nullptr;
    bmpPDF = nullptr;
}

void TSmartForm::PDF1Click(TObject* Sender) {
    OpenDialog1->Filter = "PDF files (*.pdf)|*.pdf";
    OpenDialog1->DefaultExt = "pdf";
    const String kind = Sender ? Sender->ClassName() : String();
    const bool asks = kind == "TSpeedButton" || kind == "TMenuItem";
    const String previous = pdfname;
    // The template reader disables the zoom and new-design commands before it
    // calls the import; an import that ends early gives them back, as a
    // finished one does.
    auto giveback = [this, Sender] {
        if (!Sender) setzoomcommands(true);
    };
    if (asks) {
        if (!OpenDialog1->Execute()) return;
        pdfname = OpenDialog1->FileName;
    }
    if (Progress) Progress->Hide();
    Show();
    std::error_code ec;
    const std::filesystem::path file(pdfname.qt().toStdString());
    if (!std::filesystem::exists(file, ec)) {
        pdfname = previous;
        giveback();
        return;
    }
    // A pipe or a device would block the renderer.
    if (!std::filesystem::is_regular_file(file, ec)) {
        ShowMessage("PDF文件无法打开或渲染：" + pdfname);
        pdfname = previous;
        giveback();
        return;
    }

    Enabled = false;
    EnableOnExit enable{this};
    Scroll0->HorzScrollBar()->Position = 0;
    Scroll0->VertScrollBar()->Position = 0;
    ScrollBox1->HorzScrollBar()->Position = 0;
    ScrollBox2->VertScrollBar()->Position = 0;

    // The 100 % pages are rendered into a level of their own before the
    // design is touched, so a file that MuPDF refuses changes nothing.
    mpdf2bmp(pdfname, 100, 1);
    auto level0 = std::make_unique<TPdfLevels>();
    const int used = pdfcnt > 2 ? 1 : pdfcnt;
    if (mpdfbmp[0] == nullptr || used < 1 || !level0->takelevel0(used)) {
        ShowMessage("PDF文件无法打开或渲染：" + pdfname);
        pdfname = previous;
        giveback();
        return;
    }
    const int sheetw = pdfwidth, sheeth = pdfheight;
    pdfpagecnt = pdfcnt;
    const bool keepdesign = !Sender || event == "pdfback_modify";
    const bool addpages = Sender && event != "pdfback_modify";

    if (!keepdesign) {
        try {
            StretchHandle1->Detach();
            StretchHandle1->Parent = Scroll0;
            Image1->Parent = Scroll0;
            const bool downloaded = Uploadfrm && !Uploadfrm->templateid.IsEmpty();
            // What goes: the listed kinds (unless a downloaded template is
            // open) and everything on the further tabs. Links from what stays
            // to what goes are let go first.
            std::set<const void*> going;
            for (int k = 0; k < PageControl1->PageCount(); ++k) {
                TScrollBoxEx* box = tabscrollbox(PageControl1->Pages[k]);
                for (int c = 0; box && c < box->ControlCount(); ++c) {
                    TControl* ctl = box->Controls[c];
                    if (k > 0 || (!downloaded && importremoves(ctl))) going.insert(ctl);
                }
            }
            if (TScrollBoxEx* first = tabscrollbox(PageControl1->Pages[0]))
                for (int c = 0; c < first->ControlCount(); ++c) {
                    TControl* ctl = first->Controls[c];
                    if (going.count(ctl)) continue;
                    if (auto* t = dynamic_cast<TMyTrans*>(ctl); t && going.count(t->randqr)) t->randqr = nullptr;
                    if (auto* q = dynamic_cast<TRandQr*>(ctl); q && going.count(q->image)) q->image = nullptr;
                    if (auto* r = dynamic_cast<TRichImage*>(ctl); r && going.count(r->myedit)) r->myedit = nullptr;
                }
            if (going.count(transource)) transource = nullptr;
            for (int k = 0; k < PageControl1->PageCount() && !downloaded; ++k) {
                TScrollBoxEx* box = tabscrollbox(PageControl1->Pages[k]);
                if (!box) continue;
                for (int c = box->ControlCount() - 1; c >= 0; --c) {
                    TControl* ctl = box->Controls[c];
                    if (importremoves(ctl)) delete ctl;
                }
                if (k > 0) delete box;
            }
            while (PageControl1->PageCount() > 1) {
                Image1->Parent = this;
                delete PageControl1->Pages[1];
            }
            Image1->Parent = Scroll0;
        } catch (const Exception& e) {
            ShowMessage("PDF文件损害！" + e.Message);
            return;
        }
    }

    if (Sender) {
        // The boxes show the rounded millimetres, not the float's digits.
        const double wmm = round2(sheetw / 2.83465), hmm = round2(sheeth / 2.83465);
        PageWidth = float(wmm);
        PageHeight = float(hmm);
        for (TEdit* e : {PageSetForm ? PageSetForm->WidthEdt : nullptr, Imposition ? Imposition->WidthEdt : nullptr})
            if (e) e->Text = FloatToStr(wmm);
        for (TEdit* e : {PageSetForm ? PageSetForm->HeightEdt : nullptr, Imposition ? Imposition->HeightEdt : nullptr})
            if (e) e->Text = FloatToStr(hmm);
        if (Image1->Width > PageControl1->Width) {
            OriginX = 5;
        } else {
            Image1->Width = PageControl1->Width;
            OriginX = (screentomm(PageControl1->Width, true) - PageWidth * bl - ruler) / 2;
        }
        if (Image1->Height > PageControl1->Height) {
            OriginY = 5;
        } else {
            Image1->Height = PageControl1->Height;
            OriginY = (screentomm(PageControl1->Height, false) - PageHeight * bl - ruler) / 2;
        }
        if (OriginX < 5) OriginX = 5;
        if (OriginY < 5) OriginY = 5;
    } else {
        TPdfLevels::freelist(FONTImage.get());
    }

    const String temp = ProgramDir() + jobfoldername();
    if (DirectoryExists(temp)) DeleteFolder(AnsiString(temp));
    QDir().mkpath(temp.qt());
    if (undolist) {
        undolist->ClearUndo();
        undolist->ClearRedo();
    }

    clearbackground();
    pdflevels = std::move(level0);
    scale = 100;
    colorlist = "";
    pagecnt = used;
    for (int p = 1; p <= pagecnt; ++p) {
        pdfbmp[p - 1] = pdflevels->image(p - 1);
        WriteLog("pdf11");
        if (!Sender && p - 1 < PageControl1->PageCount()) {
            if (TScrollBoxEx* box = tabscrollbox(PageControl1->Pages[p - 1]))
                for (int c = box->ControlCount() - 1; c >= 0; --c) {
                    TControl* ctl = box->Controls[c];
                    const TBitmap& page = *pdfbmp[p - 1];
                    if (auto* img = dynamic_cast<TMyImage*>(ctl)) {
                        if (img->expstr.IsEmpty()) continue;
                        // Pictures keep four pixels per screen pixel; the crop
                        // fills the whole picture.
                        TBitmap* pic = img->Picture()->Bitmap;
                        pic->SetSize(mmtoscreen(img->w * 4, true), mmtoscreen(img->h * 4, false));
                        QPainter painter(&pic->image());
                        painter.drawImage(QRect(0, 0, pic->Width, pic->Height), page.image(),
                                          underelement(page, PageWidth, PageHeight, img->l, img->t, img->w, img->h));
                        painter.end();
                        img->Invalidate();
                    } else if (auto* rich = dynamic_cast<TRichImage*>(ctl)) {
                        if (!rich->myedit) continue;
                        auto crop = std::make_unique<TBitmap>(std::max(1, mmtoscreen(rich->w * scale / 100, true)),
                                                              std::max(1, mmtoscreen(rich->h * scale / 100, false)));
                        QPainter painter(&crop->image());
                        painter.drawImage(QRect(0, 0, crop->Width, crop->Height), page.image(),
                                          underelement(page, PageWidth, PageHeight, rich->l, rich->t, rich->w, rich->h));
                        painter.end();
                        delete rich->myedit->pdfimg[0];
                        rich->myedit->pdfimg[0] = crop.release();
                        rich->Picture()->Bitmap->TransparentColor = clWhite;
                    }
                }
        }
        QFile::remove((ProgramDir() + IntToStr(p) + "big.bmp").qt());
        if (addpages && p > 1) {
            const int i = PageControl1->PageCount();
            auto* tab = new TTabSheet(PageControl1);
            tab->PageControl = PageControl1;
            tab->Caption = "Page" + IntToStr(i);
            tab->ParentFont = true;
            tab->BorderWidth = 0;
            tab->Left = 4;
            TScrollBoxEx* box = newpagebox(tab, i);
            box->HorzScrollBar()->Range = Scroll0->HorzScrollBar()->Range;
            box->VertScrollBar()->Range = Scroll0->VertScrollBar()->Range;
            box->HorzScrollBar()->Visible = true;
            box->VertScrollBar()->Visible = true;
            PageControl1->SelectNextPage(true);
            Ninput->Enabled = true;
        }
    }
    pdflevels->fill(PDFImage.get());

    PageControl1->ActivePageIndex = 0;
    if (PageControl1->PageCount() > 1) Image1->Parent = this;
    Ninputp->Enabled = false;
    Ndelp->Enabled = false;
    drawcell();
    drawruler();
    setzoomcommands(false);
    ComboBox3Change(ComboBox3);
    print = 4;
    N10->Enabled = true;
    OpenPreview->Enabled = true;
    N26->Enabled = false;
    ClosePreview->Enabled = false;
    setzoomcommands(true);
    ComboBox3Change(nullptr);
    PageControl1Change(PageControl1);
    Image1->Repaint();

    // The timer builds the other levels and enables the window.
    enable.armed = false;
    Timer1->Interval = 100;
    Timer1->Enabled = true;
}

void TSmartForm::Timer1Timer(TObject*) {
    Timer1->Enabled = false;
    EnableOnExit enable{this};
    if (!pdflevels || pdflevels->count() == 0) return;
    if (!pdflevels->buildlevels(pdfname, PageWidth, PageHeight, tarnwell, &scale))
        WriteLog("PDF背景的缩放层没有全部生成：" + pdfname);
    pdflevels->fill(PDFImage.get());
    colorlist = pdflevels->colorlist;
    scrollbox = getscrollbox();
    Image1->Invalidate();
}

TBitmap* pagebackground(const TSmartForm& f) {
    if (f.PDFImage->Count() == 0 && f.FONTImage->Count() == 0) return nullptr;
    const int i = f.PageControl1->ActivePageIndex;
    if (i < 0 || i >= f.PDFImage->Count() || !f.pdflevels) return nullptr;
    if (TBitmap* img = f.pdflevels->imageforzoom(i, bl)) return img;
    if (TPdfLevels::levelforzoom(bl) >= 0) return nullptr;  // no background for this page
    return bmpPDF;  // a zoom between the levels shows the last one again
}

void TSmartForm::PDF2image(int) {
    TBitmap* img = pagebackground(*this);
    if (!img) return;
    bmpPDF = img;
    TCanvas* canvas = Image1->Canvas();
    canvas->Lock();
    Image1->Left = 0;
    Image1->Top = 0;
    TScrollBoxEx* box = getscrollbox();
    const int x = box ? box->HorzScrollBar()->Position : 0;
    const int y = box ? box->VertScrollBar()->Position : 0;
    const TRect r(mmtoscreen(OriginX * bl, true) - x, mmtoscreen(OriginY * bl, false) - y,
                  mmtoscreen((OriginX + PageWidth) * bl, true) - x, mmtoscreen((OriginY + PageHeight) * bl, false) - y);
    canvas->StretchDraw(r, bmpPDF);
    Image1->SendToBack();
    canvas->Unlock();
}

void TSmartForm::NpdfbackClick(TObject* Sender) {
    event = "pdfback_modify";
    try {
        PDF1Click(Sender);
    } catch (...) {
        event = "";
        throw;
    }
    event = "";
}

void TSmartForm::bindpdfimportcommands() {
    pdflevels = std::make_unique<TPdfLevels>();
    // Timer1 is the selection's (made before this); the import gives it its work.
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    {
        TIniFile ini(designpath());
        tarnwell = ini.ReadInteger("PRINT", "tarnwell", 0);
    }
    SpeedButton1->OnClick = [this](TObject* s) { PDF1Click(s); };
    PDF1->OnClick = [this](TObject* s) { PDF1Click(s); };
    Npdfback->OnClick = [this](TObject* s) { NpdfbackClick(s); };
    Npdfback->ShortCut = ShortCut('B', TShiftState() << ssCtrl);
}
