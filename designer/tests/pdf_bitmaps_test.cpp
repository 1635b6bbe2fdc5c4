// The PDF page bitmaps of the design view (message 1831): seven levels of the
// pages rendered, large levels sharing the level before them, only the
// program's own working files touched, and bounded waits.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <set>

#include "data/tests/data_window.h"
#include "model/mytrans.h"
#include "model/pdf_levels.h"

namespace {

struct Counted : TBitmap {
    explicit Counted(int* freed) : freed_(freed) {}
    ~Counted() override { ++*freed_; }
    int* freed_;
};

class PdfBitmaps : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        form->imagesettlems = 0;
        form->imagefilewaitms = 2000;
    }
    // A PDF made by Ghostscript from one of the output fixtures.
    QString pdf(const char* ps, const QString& where)
    {
        QDir().mkpath(QFileInfo(where).path());
        std::string report;
        EXPECT_TRUE(testsupport::psToPdf(std::string(TAVIK_SOURCE_DIR) + "/output/tests/fixtures/" + ps,
                                         where.toStdString(), &report))
            << report;
        return where;
    }
    void post(int mode)
    {
        TMessage m{WM_IMAGEEVENT, WPARAM(mode), 0, 0};
        form->IMAGEEvent(m);
    }
    TBitmap* item(TList* list, int i) { return static_cast<TBitmap*>(list->Get(i)); }
    QStringList files(const QString& rel) { return QDir(folder.path(rel)).entryList(QDir::Files); }
    // What the handler could leave in the program's folder.
    void nothingleft()
    {
        for (const char* f : {"back.pdf", "back.pdf.part", "temp.png", "temp.Png", "1back.Png", "2back.Png"})
            EXPECT_FALSE(QFile::exists(folder.path(f))) << f;
    }
};

TEST_F(PdfBitmaps, TwoPagesOnA4GiveSevenLevelsWithFiveAndSixSharingFour)
{
    // The background sits in temp/ itself: it is copied, never deleted.
    const QString source = pdf("two_pages.ps", folder.path("temp/background.pdf"));
    folder.write("temp/stale.txt", "x");
    folder.write("tmp/other.txt", "x");
    folder.write("keep/a.bmp", "x");
    folder.write("a.bmp", "x");
    // Spelt another way than the folder is walked.
    form->pdfname = String(folder.path("tmp/../temp/./background.pdf"));
    form->PageWidth = 210;
    form->PageHeight = 297;
    int freed = 0;
    auto* twice = new Counted(&freed);
    form->FONTImage->Add(twice);
    form->FONTImage->Add(twice);
    auto* text = new TMyTrans(form.get());
    text->Parent = form->Scroll0;
    text->l = 10;
    text->t = 20;
    text->w = 30;
    text->h = 15;
    form->N26->Enabled = false;

    post(1);

    TList* list = form->PDFImage.get();
    ASSERT_EQ(list->Count(), 14);
    std::set<TBitmap*> distinct;
    for (int i = 0; i < 14; ++i) distinct.insert(item(list, i));
    EXPECT_EQ(distinct.size(), 10u);  // levels 0 to 4 of two pages
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(item(list, 5 * 2 + j), item(list, 4 * 2 + j));
        EXPECT_EQ(item(list, 6 * 2 + j), item(list, 4 * 2 + j));
    }
    // Page 1 is 200 x 100 pt, page 2 100 x 200 pt, at each level's resolution.
    const int dpis[] = {100, 25, 50, 75, 150};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(item(list, 2 * k)->Width, 200.0 * dpis[k] / 72, 1);
        EXPECT_NEAR(item(list, 2 * k)->Height, 100.0 * dpis[k] / 72, 1);
        EXPECT_NEAR(item(list, 2 * k + 1)->Width, 100.0 * dpis[k] / 72, 1);
        EXPECT_NEAR(item(list, 2 * k + 1)->Height, 200.0 * dpis[k] / 72, 1);
    }
    // The text preview's list was not touched.
    EXPECT_EQ(form->FONTImage->Count(), 2);
    EXPECT_EQ(freed, 0);

    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(files("temp"), QStringList{"background.pdf"});
    EXPECT_EQ(files("tmp"), QStringList{"other.txt"});
    EXPECT_TRUE(QFile::exists(folder.path("keep/a.bmp")));
    EXPECT_TRUE(QFile::exists(folder.path("a.bmp")));
    nothingleft();

    // The texts are laid out from their millimetres; the window previews.
    EXPECT_EQ(text->Left, form->mmtoscreen(form->OriginX + 10, true));
    EXPECT_EQ(text->Width, form->mmtoscreen(30, true));
    EXPECT_EQ(text->oldh, text->Height);
    EXPECT_DOUBLE_EQ(text->iy, 20);
    EXPECT_EQ(form->wenziflag, 1);
    EXPECT_TRUE(form->N26->Enabled && form->ClosePreview->Enabled);
    EXPECT_FALSE(form->N10->Enabled || form->Ninputp->Enabled || form->Ndelp->Enabled);
    EXPECT_TRUE(form->Nmodelnew->Enabled && form->ComboBox3->Enabled);

    // The text preview's message replaces FONTImage, freeing a bitmap that
    // stood in it twice once; PDFImage stays.
    TBitmap* first = item(list, 0);
    pdf("two_pages.ps", folder.path("temp/print0.pdf"));
    post(0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(form->FONTImage->Count(), 14);
    EXPECT_EQ(item(list, 0), first);
    EXPECT_EQ(files("tmp"), QStringList{"print0.pdf"});
    EXPECT_TRUE(QFile::exists(source));
    nothingleft();
}

TEST_F(PdfBitmaps, TwelvePagesGiveTenPerLevel)
{
    pdf("twelve_pages.ps", folder.path("temp/print0.pdf"));
    form->PageWidth = 300;
    form->PageHeight = 300;  // levels 0 to 2 rendered, 3 to 6 show level 2
    post(0);
    TList* list = form->FONTImage.get();
    ASSERT_EQ(list->Count(), 70);
    for (int k = 3; k < 7; ++k)
        for (int j = 0; j < 10; ++j) ASSERT_EQ(item(list, k * 10 + j), item(list, 20 + j)) << k << " " << j;
    // Page 10 is the large one (300 x 400 pt).
    EXPECT_NEAR(item(list, 9)->Width, 300.0 * 100 / 72, 1);
    EXPECT_NEAR(item(list, 10 + 8)->Width, 200.0 * 25 / 72, 1);
    EXPECT_EQ(files("tmp"), QStringList{"print0.pdf"});
    EXPECT_TRUE(files("temp").isEmpty());
    nothingleft();
}

TEST_F(PdfBitmaps, TheLevelsRenderedAndTheirResolutionFollowThePageArea)
{
    form->pdfname = pdf("two_pages.ps", folder.path("src/bg.pdf"));
    std::vector<int> asked;
    form->pageconverter = [&](const String& name, int ratio, int count) {
        asked.push_back(ratio);
        return form->pdf2bmp(name, ratio, count);
    };
    const struct {
        float w, h;
        std::vector<int> dpis;
    } rows[] = {
        {210, 297, {100, 25, 50, 75, 150}},
        {300, 300, {100, 25, 50}},
        {150, 150, {100, 25, 50, 75, 150, 200, 200}},  // level 6 at half
        {100, 100, {100, 25, 50, 75, 150, 200, 400}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.w);
        asked.clear();
        form->PageWidth = r.w;
        form->PageHeight = r.h;
        post(1);
        EXPECT_EQ(asked, r.dpis);
        EXPECT_EQ(form->PDFImage->Count(), 14);
    }
}

TEST_F(PdfBitmaps, AConverterThatWritesNothingOrNoSourceEndsTheLevels)
{
    form->imagefilewaitms = 300;
    form->pdfname = pdf("two_pages.ps", folder.path("src/bg.pdf"));
    form->PageWidth = form->PageHeight = 100;
    // An earlier background's entry (the entries only list the levels'
    // bitmaps, which the window's levels own).
    TBitmap earlier;
    form->PDFImage->Add(&earlier);
    int calls = 0;
    form->pageconverter = [&](const String&, int, int) {
        ++calls;
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    post(1);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(calls, 1);  // the first level's wait ends the loop
    EXPECT_EQ(form->PDFImage->Count(), 0);
    EXPECT_TRUE(form->N26->Enabled);
    QFile log(folder.path("log/tavik.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("1back.Png did not appear"));
    nothingleft();

    // A source that is not there: no level, and the rest still runs.
    form->pdfname = String(folder.path("src/missing.pdf"));
    form->N26->Enabled = false;
    post(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(form->PDFImage->Count(), 0);
    EXPECT_TRUE(form->N26->Enabled);
    EXPECT_EQ(form->wenziflag, 1);
}

}  // namespace
