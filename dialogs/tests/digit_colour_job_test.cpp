// A job prints coloured digits in the colours the text window holds when the
// job starts.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include "app/smartform.h"
#include "dialogs/selffit_form.h"
#include "model/pages.h"
#include "pdf/tests/text_fixture.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"

namespace {

// Runs a one-record PDF job twice under different digit colour lists and compares the glyph
// colours read back from the finished file. The job finds the list through the SelfFitForm global,
// so the test swaps in its own window and sets numcolor before PrintPDF(). This subclass collects
// the end and error events instead of handling them, so an empty seen after the run means that
// neither was raised.
class EndlessForm : public TSmartForm {
public:
    using TSmartForm::TSmartForm;
    std::vector<UINT> seen;
    void PDFEndEvent(TMessage& m) override { seen.push_back(m.Msg); }
    void PDFError(TMessage& m) override { seen.push_back(m.Msg); }
};

TEST(DigitColourJob, TheJobTakesTheDigitColoursOfItsStart)
{
    testsupport::ensureQtApplication("dialogs_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    vcl::SetMessageBoxHook([](const String&, const String&, int) { return IDOK; });
    texttests::jobfonts();
    TSelfFitForm* saved = SelfFitForm;
    auto window = std::make_unique<TSelfFitForm>(nullptr);
    SelfFitForm = window.get();

    struct Row {
        const char* numcolor;
        std::vector<unsigned> want;  // the colours of "2", "0", "1"
    };
    // A digit picks the list entry with its own number: 0 the first, 1 the second, 2 the third. In
    // the first row "201" therefore prints blue, black and red. The glyph colours read from the
    // PDF have red in the high byte, unlike TColor.
    const Row rows[] = {
        {"0_0_0_100:255_0_0:0_0_255", {0x0000FF, 0x000000, 0xFF0000}},
        {"0_0_255:0_255_0:255_0_0", {0xFF0000, 0x0000FF, 0x00FF00}},  // a later edit reaches the next job
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.numcolor);
        SelfFitForm->numcolor = String(r.numcolor);
        EndlessForm form(nullptr);
        form.PageWidth = 100;
        form.PageHeight = 60;
        form.maxsize = 50;
        form.outfile = folder.path("digits.pdf").toStdString();
        form.recordcnt = 1;
        auto* p = new hpages();
        p->count = 1;
        p->page = new hpage*[1]{new hpage()};
        hpage* pg = p->page[0];
        pg->colnamelist = new TStringList();
        pg->colnamelist->Add("id");
        pg->m_pDataTable = new TStringList();
        pg->m_pDataTable->Add("1");
        pg->recordcnt = 1;
        auto* t = new htext();
        texttests::plain(*t, "201", "1");
        t->colorstart = 1;
        pg->object = new hobject*[1]{t};
        pg->count = 1;
        form.pages = p;
        form.PrintPDF();
        EXPECT_TRUE(form.seen.empty()) << form.errorstr.toStdString();
        std::vector<unsigned> colours;
        for (const auto& g : testsupport::pageGlyphs(folder.path("digits.pdf").toStdString()))
            if (g.c != U" ") colours.push_back(g.color);
        EXPECT_EQ(colours, r.want);
    }
    // Put back before window is destroyed at the end of the test.
    SelfFitForm = saved;
    vcl::SetMessageBoxHook(nullptr);
}

}  // namespace
