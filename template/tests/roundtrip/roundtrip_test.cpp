// Saved templates reopen as the same design: saving the reopened design
// gives the same bytes, for the bundled sample and for a design built here.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <sstream>

#include "app/smartform.h"
#include "app/startup.h"
#include "app/trans_edit.h"
#include "ado.h"
#include "data/data_forms.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "model/myimage.h"
#include "model/outside_code.h"
#include "model/random_pattern.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/vcl_gui.h"

namespace {

std::vector<std::string> messages;

struct Environment : ::testing::Environment {
    std::unique_ptr<testsupport::ProgramFolder> folder;
    std::vector<TForm*> before;
    void SetUp() override {
        testsupport::ensureQtApplication("template_tests");
        vcl::EnsureGlobals();
        folder = std::make_unique<testsupport::ProgramFolder>();
        vcl::SetMessageBoxHook([](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([](TCommonDialog*) { return false; });
        before = vcl::AllForms();
        Application->SetMainForm(nullptr);
        createforms(Application);
        made = true;
    }
    bool made = false;
    void TearDown() override {
        std::vector<TForm*> all = vcl::AllForms();
        for (auto it = all.rbegin(); made && it != all.rend(); ++it)
            if (std::find(before.begin(), before.end(), *it) == before.end() && (*it)->ClassName() != "TBardataBind")
                delete *it;
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        folder.reset();
    }
};
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Environment);

QByteArray readfile(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first line where two files differ, in both, for the failure message.
std::string firstdiff(const QByteArray& a, const QByteArray& b) {
    QList<QByteArray> x = a.split('\n'), y = b.split('\n');
    for (int i = 0; i < std::max(x.size(), y.size()); ++i) {
        QByteArray l = i < x.size() ? x[i] : "", r = i < y.size() ? y[i] : "";
        if (l != r) return "line " + std::to_string(i + 1) + ":\n" + l.toStdString() + "\n" + r.toStdString();
    }
    return "";
}

// The file without the root's element-name counter, which every load moves on.
QByteArray withoutcounter(QByteArray b) {
    int at = b.indexOf(" picid=\"", b.indexOf("<root "));
    int end = b.indexOf('"', at + 8);
    if (at > 0 && end > at && at < b.indexOf("\n  <page")) b.remove(at, end + 1 - at);
    return b;
}

// Saves the open design, opens what was saved and saves it again, twice:
// first is the bytes of the design as it was, second and third those of the
// reopened design saved once and twice.
void roundtrip(const QTemporaryDir& dir, QByteArray& first, QByteArray& second, QByteArray& third) {
    QByteArray* out[] = {&first, &second, &third};
    const char* names[] = {"a.vdp", "b.vdp", "c.vdp"};
    for (int i = 0; i < 3; ++i) {
        if (i) SmartForm->openxml(String(dir.filePath(names[i - 1])));
        SmartForm->vdpfilename = String(dir.filePath(names[i]));
        SmartForm->savexml();
        *out[i] = readfile(dir.filePath(names[i]));
    }
}

// Every property the template carries, per element (page, kind and name)
// and for the design's settings, as text: two designs compare entry by entry.
using Props = std::map<std::string, std::string>;

std::string str(const String& v) { return v.toStdString(); }
std::string str(double v) {
    std::ostringstream o;
    o.precision(9);
    o << v;
    return o.str();
}
std::string str(int v) { return std::to_string(v); }
std::string str(bool v) { return v ? "true" : "false"; }
std::string str(const TColor* table, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += std::to_string(static_cast<long long>(table[i])) + ",";
    return out;
}

#define P(field) out[key + #field] = str(c->field)

void controlprops(TControl* ctl, const std::string& key, Props& out) {
    out[key + "bounds"] = str(int(ctl->Left)) + "," + str(int(ctl->Top)) + "," + str(int(ctl->Width)) + "," +
                          str(int(ctl->Height));
    if (auto* c = dynamic_cast<TMyCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(colname), P(expstr), P(Fdegree), P(thin), P(autothin), P(bh);
        P(horizscaling), P(offset), P(rows), P(cols), P(PDF417ECLevel), P(codecolor), P(autoerr), P(hasText);
        P(upcscale), P(offseth), P(offsetx1), P(FBarcodeType), P(FCaption), P(BarcodeAlign), P(ForeColor);
        P(fontsize), P(pathwidth), P(outcolor), P(forecolor), P(overprintfill), P(FFont->Name), P(FFont->Size);
        P(FFont->Color), P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "codecolorarr"] = str(c->codecolorarr, 256);
    } else if (auto* c = dynamic_cast<TQrCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(gs1), P(expstr), P(caption), P(colname), P(forecolor), P(backcolor);
        P(squarecolor), P(randomcolor), P(crosscolor), P(gradientcolor), P(color_colname), P(qrtype), P(randomnum);
        P(ForeColor), P(BackColor), P(GradientColor), P(GradientDirect), P(SquareColor), P(rows), P(cols), P(Level);
        P(Fdegree), P(shapetype), P(overfillprint1), P(overfillprint2), P(FColorType), P(FSquareColorType);
        P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "randomcolorarr"] = str(c->randomcolorarr, 256);
        out[key + "crosscolorarr"] = str(c->crosscolorarr, 256);
    } else if (auto* c = dynamic_cast<TRandQr*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(caption), P(colname), P(url), P(code), P(crosscolor);
        P(randomcolor), P(rows), P(cols), P(Level), P(qrtype), P(randomnum), P(degree), P(oldx), P(oldy), P(oldw);
        P(oldh);
        out[key + "ramdomcolorarr"] = str(c->ramdomcolorarr, 256);
        out[key + "crosscolorarr"] = str(c->crosscolorarr, 256);
        out[key + "image"] = c->image ? str(c->image->Name()) : "";
    } else if (auto* c = dynamic_cast<TMonCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(fontsize), P(fontname), P(caption), P(colname), P(thin);
        P(autothin), P(degree), P(offseth), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMatrxCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(caption), P(colname), P(forecolor), P(ForeColor), P(degree);
        P(gs1), P(ver), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMyImage*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(filename), P(pathname), P(expstr), P(degree), P(option);
        P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TCurveImage*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(itemindex), P(colname), P(expstr), P(degree), P(option), P(bold_ratio);
        P(charspacing), P(fontsize), P(fontname), P(fontcolor), P(spotcolor), P(filename), P(wordfilename);
        P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMyShape*>(ctl)) {
        P(x), P(y), P(w), P(h), P(x1), P(y1), P(FShape), P(FTransparent), P(FColorType), P(BColorType);
        P(pen_width), P(FColor), P(BColor), P(fspotcolor), P(bspotcolor), P(pattern), P(xlines), P(ylines);
        P(Fx3), P(Fy3), P(FBrush->Color), P(FPen->Color), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMyTrans*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(filename), P(expstr), P(FColor), P(fontname), P(fontsize), P(colname);
        P(color_colname), P(spotcolor), P(spacestr), P(codecolor), P(FColorType), P(spacecnt), P(degree);
        P(anticheck), P(supcheck), P(rotate), P(randomchk), P(newlinechk), P(angle), P(rangle), P(patternindex);
        P(horizscale), P(type), P(LetterSpace), P(RowSpace), P(randflag), P(rows), P(cols), P(VPosition);
        P(pattern), P(xlines), P(ylines), P(overprintfill), P(colorstart), P(opacity), P(BorderStyle == bsNone);
        P(Text()), P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "codecolorarr"] = str(c->codecolorarr, 256);
    } else if (auto* c = dynamic_cast<TRichImage*>(ctl)) {
        P(l), P(t), P(w), P(h), P(hollow), P(stroke), P(vertical), P(pathwidth), P(Fcolor), P(Lcolor);
        P(lspotcolor), P(fspotcolor), P(FColorType), P(LColorType), P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "myedit"] = c->myedit ? str(c->myedit->Name()) : "";
    } else if (auto* c = dynamic_cast<TRandLine*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(rows), P(cols), P(count), P(colornum), P(thick), P(color), P(len);
        P(type), P(checked), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TRandGrid*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(colname), P(caption), P(filename), P(pathname), P(randomcolor);
        P(rows), P(cols), P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "randomcolorarr"] = str(c->randomcolorarr, 10);
    } else if (auto* c = dynamic_cast<TWeCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(oldx), P(oldy), P(oldw), P(oldh);
    }
}

Props designprops(TSmartForm* c) {
    Props out;
    const std::string key = "design.";
    P(PageWidth), P(PageHeight), P(TMargin), P(BMargin), P(LMargin), P(RMargin), P(OriginX), P(OriginY);
    P(pdfname), P(mergefilename), P(datafilename), P(pmaskno), P(pversion), P(pautoextent), P(picid);
    P(PageControl1->PageCount());
    // The data source as the reconnect left it.
    P(connstr), P(sql), P(recordcnt), P(StringGrid1->RowCount);
    out["source.connection"] = str(String(SeldatasrcForm->ADOConnection1->ConnectionString));
    out["source.kind"] = str(int(SeldatasrcForm->ListBox1->ItemIndex));
    out["source.header"] = str(bool(SeldatasrcForm->CheckBox1->Checked)) + str(bool(SeldatasrcForm->CheckBox2->Checked));
    for (int r = 1; r < c->StringGrid1->RowCount; ++r) out["source.field" + std::to_string(r)] = str(String(c->StringGrid1->Cells[0][r]));
    for (int p = 0; p < c->PageControl1->PageCount(); ++p) {
        TWinControl* box = nullptr;
        TTabSheet* tab = c->PageControl1->Pages[p];
        for (int i = 0; i < tab->ControlCount(); ++i)
            if (tab->GetControl(i)->ClassName() == "TScrollBoxEx") box = static_cast<TWinControl*>(tab->GetControl(i));
        for (int i = 0; box && i < box->ControlCount(); ++i) {
            TControl* ctl = box->GetControl(i);
            const String name = ctl->Name();
            if (name == "Image1" || name == "StretchHandle1" || name.Pos("TransEdit") == 1) continue;
            // A shape's name is not stored: the reader numbers shapes on
            // across loads, so a shape is known by its stacking place.
            const std::string id = ctl->ClassName() == "TMyShape" ? "#" + std::to_string(i) : str(name);
            controlprops(ctl, "page" + std::to_string(p) + "." + str(ctl->ClassName()) + "." + id + ".", out);
        }
    }
    return out;
}
#undef P

// The entries where two designs differ, for the failure message.
std::string propdiff(const Props& a, const Props& b) {
    std::string out;
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end()) out += k + " lost (" + v + ")\n";
        else if (it->second != v) out += k + ": " + v + " -> " + it->second + "\n";
    }
    for (const auto& [k, v] : b)
        if (!a.count(k)) out += k + " new (" + v + ")\n";
    return out;
}

// A fixture opened as in a fresh program (the running name number from 0),
// saved, reopened the same way and saved again: the same properties and
// the same bytes.
void samedesignandbytes(const String& fixture) {
    QTemporaryDir dir;
    // A fixture whose data file is not beside it makes the reconnect show
    // the wizard: it is cancelled as a user would.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (SeldatasrcForm && SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
    });
    cancel.start(20);
    messages.clear();
    SmartForm->picid = 0;
    SmartForm->openxml(fixture);
    const Props opened = designprops(SmartForm);
    SmartForm->vdpfilename = String(dir.filePath("a.vdp"));
    SmartForm->savexml();
    SmartForm->picid = 0;
    SmartForm->openxml(String(dir.filePath("a.vdp")));
    const Props reopened = designprops(SmartForm);
    EXPECT_EQ(propdiff(opened, reopened), "");
    SmartForm->vdpfilename = String(dir.filePath("b.vdp"));
    SmartForm->savexml();
    const QByteArray a = readfile(dir.filePath("a.vdp")), b = readfile(dir.filePath("b.vdp"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b) << firstdiff(a, b);
}

TEST(RoundTrip, EveryFixtureReopensPropertyByProperty) {
    const QString corpus = QString(TAVIK_SOURCE_DIR) + "/fuzz/corpus/template_load/";
    for (const QString& f : {QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp", corpus + "sample.vdp",
                             corpus + "settings.vdp", corpus + "shapes.vdp"}) {
        SCOPED_TRACE(f.toStdString());
        samedesignandbytes(String(f));
    }
}

TEST(RoundTrip, TheSampleSavedAgainGivesTheSameBytes) {
    QTemporaryDir dir;
    messages.clear();
    SmartForm->openxml(String(QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp"));
    QByteArray first, second, third;
    roundtrip(dir, first, second, third);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(withoutcounter(second), withoutcounter(third)) << firstdiff(withoutcounter(second), withoutcounter(third));
    EXPECT_GT(first.count("<object "), 0);
}

TEST(RoundTrip, ADesignBuiltInCode) {
    QTemporaryDir dir;
    SmartForm->delpages();
    TScrollBoxEx* page = SmartForm->Scroll0;
    auto* b = new TMyCode(SmartForm);
    b->Parent = page;
    b->l = 10.5, b->t = 20, b->w = 40, b->h = 15;
    b->Caption = "6901234567892";
    b->thin = 0.33;
    b->PDF417ECLevel = 3;
    auto* q = new TQrCode(SmartForm);
    q->Parent = page;
    q->l = 60, q->t = 20, q->w = 20, q->h = 20;
    q->caption = "固定数据 𠀀";
    q->GradientDirect = 2;
    auto* m = new TMonCode(SmartForm);
    m->Parent = page;
    m->l = 5, m->t = 50, m->w = 30, m->h = 10;
    m->caption = "81234";
    m->fontname = "Arial";
    m->fontsize = "8";
    m->thin = 0.25, m->autothin = 1, m->degree = 90, m->offseth = 1.5;
    auto* s = new TMyShape(SmartForm);
    s->Parent = page;
    s->FShape = lsRect;
    s->x = 1, s->y = 2, s->w = 30, s->h = 10;
    s->pen_width = 0.75;
    auto* t = new TMyTrans(SmartForm);
    t->SetBorderStyle(bsNone);
    t->Parent = page;
    t->Image = new TRichImage(SmartForm);
    t->Image->Parent = page;
    t->Image->myedit = t;
    t->Image->l = 5, t->Image->t = 70, t->Image->w = 50, t->Image->h = 10;
    t->Text = "文本 𠀀 rtf vdp begin";
    messages.clear();
    QByteArray first, second, third;
    roundtrip(dir, first, second, third);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(withoutcounter(second), withoutcounter(third)) << firstdiff(withoutcounter(second), withoutcounter(third));
    // What used to be lost on reopen is there after it.
    for (const char* part : {"type=\"TMonCode\"", "thin=\"0.25\" autothin=\"1\" degree=\"90\" offseth=\"1.5\"",
                             "gradientdirect=\"2\"", "pdf417eclevel=\"3\""})
        EXPECT_TRUE(first.contains(part) && second.contains(part)) << part;
    // The reopened design keeps its kinds, texts and the QR's fixed data.
    for (const char* part : {"type=\"TMonCode\"", "caption=\"%B9%CC%B6%A8%CA%FD%BE%DD+%952%826\"",
                             "strokeweight=\"0.75\"", "caption=\"6901234567892\"", "rtf\\'20vdp begin"})
        EXPECT_TRUE(second.contains(part)) << part;
    EXPECT_EQ(second.count("rtf vdp begin"), 1);
}

}  // namespace
