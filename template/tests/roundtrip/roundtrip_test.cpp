// Saved templates reopen as the same design: saving the reopened design
// gives the same bytes, for the bundled sample and for a design built here.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/smartform.h"
#include "app/startup.h"
#include "app/trans_edit.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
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
