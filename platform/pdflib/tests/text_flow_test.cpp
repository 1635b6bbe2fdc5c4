// Text flows on real pages: runs with their own options, fitting, the
// measuring (blind) fits and their results, and the error cases.
#include <algorithm>
#include <cstring>
#include <thread>

#include "text_flow.h"
#include "text_testing.h"

using namespace texttest;

namespace {

const char* kChineseLine = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE7\xAD\xBE\xE6\x89\x93\xE5\x8D\xB0";  // 中文标签打印

int lineFeeds(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

std::string fittext(PDF* p, int tf)
{
    int idx = static_cast<int>(PDF_info_textflow(p, tf, "fittext"));
    EXPECT_GE(idx, 0) << PDF_get_errmsg(p);
    return PDF_get_string(p, idx, "");
}

}  // namespace

TEST(TextFlow, RunsKeepTheirOptionsAndTheTextComesBackExactly)
{
    Page pg("flow.pdf", 300, 300);
    PDF* p = pg.p;
    PDF_set_option(p, "FontOutline={font0=wqy-microhei.ttc}");
    int tf = PDF_add_textflow(p, -1, kChineseLine, 0,
                              "fontname={font0:0} encoding=winansi fontsize=14 fillcolor={rgb 1 0 0} alignment=left");
    ASSERT_GE(tf, 0) << PDF_get_errmsg(p);
    // The next runs inherit the font and size, change the colour and the font.
    EXPECT_EQ(PDF_add_textflow(p, tf, " Latin words follow the Chinese", 0, "fillcolor={cmyk 0 0 0 1}"), tf);
    EXPECT_EQ(PDF_add_textflow(p, tf, "\n", 0, ""), tf);
    EXPECT_EQ(PDF_add_textflow(p, tf, "DejaVu line", 0, "fontname={DejaVu Sans} underline=true"), tf);
    EXPECT_STREQ(PDF_fit_textflow(p, tf, 20, 100, 220, 280, "firstlinedist=100%  fitmethod=nofit"), "_stop");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    // Inline option lists of create_textflow.
    int tf2 = PDF_create_textflow(p, "<fontname={Droid Sans Fallback} fontsize=12>\xE6\xB5\x8B\xE8\xAF\x95<fontsize=20>\xE5\xA4\xA7", 0, "");
    ASSERT_GE(tf2, 0) << PDF_get_errmsg(p);
    EXPECT_STREQ(PDF_fit_textflow(p, tf2, 20, 20, 220, 80, ""), "_stop");
    pg.finish();

    std::string report;
    EXPECT_TRUE(testsupport::qpdfCheck(pg.path, &report)) << report;
    for (const FontRow& f : pdffonts(pg.path)) EXPECT_TRUE(f.embedded && f.subset && f.unicode) << f.name;
    EXPECT_EQ(pdffonts(pg.path).size(), 3u);
    std::string text = squeeze(pdftotext(pg.path));
    EXPECT_EQ(text, squeeze(std::string(kChineseLine) + "Latinwordsfollow theChinese" + "DejaVuline" +
                            "\xE6\xB5\x8B\xE8\xAF\x95\xE5\xA4\xA7"));
}

TEST(TextFlow, JustifiedLinesReachTheRightEdge)
{
    Page pg("justify.pdf", 300, 200);
    PDF* p = pg.p;
    const char* text = "Justified text spreads the blanks of every line but the last one so that both edges are straight lines";
    int tf = PDF_add_textflow(p, -1, text, 0, "fontname={DejaVu Sans} fontsize=12 alignment=justify leading=150%");
    ASSERT_GE(tf, 0) << PDF_get_errmsg(p);
    const double llx = 20, urx = 220, ury = 180;
    PDF_fit_textflow(p, tf, llx, 20, urx, ury, "");
    std::string placed = fittext(p, tf);
    int lines = lineFeeds(placed) + 1;
    ASSERT_GE(lines, 3) << placed;
    pg.finish();
    auto img = render(pg.path, 0, 144);
    for (int i = 0; i < lines; ++i) {
        double base = ury - 18 - 18 * i;  // first baseline one leading under the top
        Ink ink = inkIn(img, 144, 200, 0, base - 2, 300, base + 7);
        ASSERT_TRUE(ink.any) << i;
        EXPECT_NEAR(ink.x0, llx, 1.5) << i;
        if (i < lines - 1) EXPECT_NEAR(ink.x1, urx, 1.5) << "line " << i;
        else EXPECT_LT(ink.x1, urx - 20) << "last line";
    }
}

TEST(TextFlow, AutoFitShrinksIntoTheBoxAndNofitGoesOnInTheNextBox)
{
    Page pg("auto.pdf", 300, 300);
    PDF* p = pg.p;
    std::string longText;
    for (int i = 0; i < 6; ++i) longText += std::string(kChineseLine) + " Label text ";
    int tf = PDF_add_textflow(p, -1, longText.c_str(), 0, "fontname={WenQuanYi Micro Hei} fontsize=20");
    ASSERT_GE(tf, 0);
    EXPECT_STREQ(PDF_fit_textflow(p, tf, 20, 200, 150, 280, "fitmethod=auto verticalalign=center"), "_stop");
    // nofit: what does not fit waits for the next box
    int tf2 = PDF_add_textflow(p, -1, longText.c_str(), 0, "fontname={WenQuanYi Micro Hei} fontsize=20");
    EXPECT_STREQ(PDF_fit_textflow(p, tf2, 20, 20, 280, 120, ""), "_boxfull");
    std::string first = fittext(p, tf2);
    pg.nextPage();
    EXPECT_STREQ(PDF_fit_textflow(p, tf2, 20, 20, 280, 280, ""), "_stop");
    std::string second = fittext(p, tf2);
    pg.finish();
    ASSERT_TRUE(testsupport::qpdfCheck(pg.path));
    auto img = render(pg.path, 0, 144);
    Ink ink = inkIn(img, 144, 300, 0, 140, 300, 300);
    ASSERT_TRUE(ink.any);
    EXPECT_GE(ink.x0, 19);
    EXPECT_LE(ink.x1, 151);
    EXPECT_GE(ink.y0, 199);
    EXPECT_LE(ink.y1, 281);
    // The two boxes together hold the whole text once.
    std::string both = squeeze(pdftotext(pg.path, 1)).substr(squeeze(longText).size()) + squeeze(pdftotext(pg.path, 2));
    EXPECT_EQ(both, squeeze(longText));
    EXPECT_EQ(squeeze(first + second), squeeze(longText));
}

TEST(TextFlow, BlindFitsMeasureWithoutDrawingOrConsuming)
{
    // The measuring writer has no document open.
    PDF* m = PDF_new();
    const char* text = "ABCDEFGH IJKLMN";
    int tf = PDF_add_textflow(m, -1, text, 0, "fontname={DejaVu Sans} fontsize=12");
    ASSERT_GE(tf, 0) << PDF_get_errmsg(m);
    // Too big for one line at full scale: an automatic break shows as a line feed.
    PDF_fit_textflow(m, tf, 0, 0, 60, 100, "firstlinedist=100% fontscale=1 blind=true fitmethod=auto");
    EXPECT_EQ(PDF_get_errnum(m), 0) << PDF_get_errmsg(m);
    EXPECT_EQ(lineFeeds(fittext(m, tf)), 1) << fittext(m, tf);
    // Small enough: one line, the text exactly as given, and its end.
    PDF_fit_textflow(m, tf, 0, 0, 200, 100, "firstlinedist=100% fontscale=0.5 blind=true fitmethod=auto");
    EXPECT_EQ(fittext(m, tf), text);
    EXPECT_NEAR(PDF_info_textflow(m, tf, "textendy"), 100 - 6, 1e-9);
    double endx = PDF_info_textflow(m, tf, "textendx");
    EXPECT_GT(endx, 40);
    EXPECT_LT(endx, 100);
    // An explicit line feed counts as well; nothing was consumed by the blind fits.
    PDF_delete_textflow(m, tf);
    tf = PDF_add_textflow(m, -1, "AB\nCD", 0, "fontname={DejaVu Sans} fontsize=12");
    PDF_fit_textflow(m, tf, 0, 0, 200, 100, "blind=true");
    EXPECT_EQ(fittext(m, tf), "AB\nCD");
    PDF_fit_textflow(m, tf, 0, 0, 200, 100, "blind=true");
    EXPECT_EQ(fittext(m, tf), "AB\nCD");
    // A real fit needs a page.
    EXPECT_STREQ(PDF_fit_textflow(m, tf, 0, 0, 200, 100, ""), "_error");
    PDF_delete(m);
}

TEST(TextFlow, DigitsUnderABarcodeStandOnTheBoxTopMinusOneFontSize)
{
    // The box is lower than a line and even inverted (lly above ury), as
    // for human-readable digits: the baseline is one font size under ury.
    Page pg("digits.pdf", 200, 100);
    PDF* p = pg.p;
    const double fs = 10, y0 = 30;
    int tf = -1;
    for (const char* d : {"6", "9", "0", "1", "2", "3"})
        tf = PDF_add_textflow(p, tf, d, 0, "alignment=center fontname={DejaVu Sans} encoding=winansi kerning=true fontsize=10");
    ASSERT_GE(tf, 0);
    PDF_fit_textflow(p, tf, 40, y0 + 12, 160, y0 + fs, "firstlinedist=100%  fitmethod=nofit");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    pg.finish();
    auto img = render(pg.path, 0, 288);
    Ink ink = inkIn(img, 288, 100);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.y0, y0, 0.4);                    // digits stand on the baseline
    EXPECT_NEAR((ink.x0 + ink.x1) / 2, 100, 1.0);    // centred in the box
    EXPECT_EQ(squeeze(pdftotext(pg.path)), "690123");
}

TEST(TextFlow, ErrorsAndEmptyFlows)
{
    Page pg("flowerrors.pdf");
    PDF* p = pg.p;
    int tf = PDF_add_textflow(p, -1, "kept", 0, "fontname={DejaVu Sans} fontsize=10");
    ASSERT_GE(tf, 0);
    // A font that cannot be opened: -1, the message the renderers look for, the flow keeps its text.
    PDF_set_option(p, "FontOutline={font3=missing-font.ttc}");
    EXPECT_EQ(PDF_add_textflow(p, tf, "lost", 0, "fontname={font3:0}"), -1);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "Couldn't open font file"), nullptr) << PDF_get_errmsg(p);
    EXPECT_EQ(PDF_add_textflow(p, tf, " more", 0, ""), tf) << PDF_get_errmsg(p);  // still in DejaVu Sans
    // A zero-width box.
    EXPECT_STREQ(PDF_fit_textflow(p, tf, 50, 10, 50, 100, ""), "_error");
    EXPECT_GT(PDF_get_errnum(p), 0);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "zero width"), nullptr) << PDF_get_errmsg(p);
    // llx > urx is the same box turned round.
    EXPECT_STREQ(PDF_fit_textflow(p, tf, 200, 10, 10, 190, ""), "_stop");
    // A character no font has: drawn as .notdef, reported.
    int tf2 = PDF_add_textflow(p, -1, "x\xE4\xB8\xAD", 0, "fontname={DejaVu Sans} fontsize=10");
    PDF_fit_textflow(p, tf2, 10, 10, 200, 40, "");
    EXPECT_EQ(PDF_get_errnum(p), 2700);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "U+4E2D"), nullptr) << PDF_get_errmsg(p);
    // An empty flow places nothing and is done.
    int empty = PDF_add_textflow(p, -1, "", 0, "fontname={DejaVu Sans} fontsize=10");
    ASSERT_GE(empty, 0);
    EXPECT_STREQ(PDF_fit_textflow(p, empty, 10, 10, 100, 100, ""), "_stop");
    EXPECT_EQ(fittext(p, empty), "");
    // Unknown handles and keywords.
    EXPECT_EQ(PDF_info_textflow(p, 12345, "fittext"), -1);
    EXPECT_EQ(PDF_info_textflow(p, tf, "nosuchkey"), -1);
    EXPECT_STREQ(PDF_get_string(p, 999, ""), "");
    PDF_delete_textflow(p, 12345);
    EXPECT_GT(PDF_get_errnum(p), 0);
    PDF_delete_textflow(p, tf);
    EXPECT_EQ(PDF_get_errnum(p), 0);
    EXPECT_STREQ(PDF_fit_textflow(p, tf, 10, 10, 100, 100, ""), "_error");
    pg.finish();
    EXPECT_TRUE(testsupport::qpdfCheck(pg.path));
    EXPECT_EQ(squeeze(pdftotext(pg.path)), "keptmorex\xE4\xB8\xAD");
}

TEST(TextFlow, FontsAreEmbeddedOncePerDocumentAcrossPages)
{
    PDF* p = PDF_new();
    std::string path = tempFile("pages.pdf");
    for (int doc = 0; doc < 2; ++doc) {  // the writer outlives documents
        ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
        for (int i = 0; i < 20; ++i) {
            PDF_begin_page_ext(p, 200, 100, "");
            PDF_fit_textline(p, kChineseLine, 0, 10, 50, "fontname={WenQuanYi Micro Hei} fontsize=12");
            int tf = PDF_add_textflow(p, -1, "Page text", 0, "fontname={WenQuanYi Micro Hei} fontsize=10");
            PDF_fit_textflow(p, tf, 10, 10, 190, 40, "");
            PDF_delete_textflow(p, tf);
            PDF_end_page_ext(p, "");
        }
        PDF_end_document(p, "");
        ASSERT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        EXPECT_TRUE(testsupport::qpdfCheck(path));
        EXPECT_EQ(pdffonts(path).size(), 1u);
        EXPECT_LT(std::filesystem::file_size(path), 60000u);
        EXPECT_NE(squeeze(pdftotext(path, 20)).find("Pagetext"), std::string::npos);
    }
    PDF_delete(p);
}

TEST(TextFlow, SuperscriptRunStandsRaisedAtHalfSize)
{
    // As the renderers build superscripts: point sizes, fontscale to millimetres,
    // the raised piece at half size with a textrise.
    const double k = 2.83465;
    Page pg("sup.pdf", 100 * k, 40 * k);
    PDF* p = pg.p;
    PDF_scale(p, k, k);
    int tf = PDF_add_textflow(p, -1, "H", 0, "fontname={DejaVu Sans} encoding=winansi fontsize=40");
    tf = PDF_add_textflow(p, tf, "2", 0, "fontsize=20 textrise=20");
    ASSERT_GE(tf, 0) << PDF_get_errmsg(p);
    PDF_fit_textflow(p, tf, 10, 5, 90, 35, "firstlinedist=100% fontscale=0.3528 fitmethod=nofit");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    const double hEnd = (10 + PDF_info_textline(p, "H", 0, "textwidth", "fontname={DejaVu Sans} fontsize=14.112")) * k;
    pg.finish();
    auto img = render(pg.path, 0, 144);
    Ink h = inkIn(img, 144, 40 * k, 0, 0, hEnd, 40 * k);
    Ink all = inkIn(img, 144, 40 * k);
    ASSERT_TRUE(h.any && all.any);
    const double baseline = (35 - 40 * 0.3528) * k;  // one font size under the top, in points
    EXPECT_NEAR(h.y0, baseline, 1.0);
    // The 2 starts 20 pt x 0.3528 above the baseline and is about half as tall.
    Ink two = inkIn(img, 144, 40 * k, hEnd, 0, 100 * k, 40 * k);
    ASSERT_TRUE(two.any);
    EXPECT_NEAR(two.y0, baseline + 20 * 0.3528 * k, 1.5);
    EXPECT_NEAR(two.y1 - two.y0, (h.y1 - h.y0) / 2, 2.0);
}

TEST(TextFlow, WritersOnSeveralThreadsWriteTheSameText)
{
    // Font look-up, line breaking and embedding share no unguarded state.
    std::vector<std::string> paths(4), texts(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < paths.size(); ++t) {
        paths[t] = tempFile("thread" + std::to_string(t) + ".pdf");
        threads.emplace_back([&, t] {
            PDF* p = PDF_new();
            PDF_begin_document(p, paths[t].c_str(), 0, "");
            for (int i = 0; i < 30; ++i) {
                PDF_begin_page_ext(p, 200, 100, "");
                int tf = PDF_add_textflow(p, -1, kChineseLine, 0, "fontname={Droid Sans Fallback} fontsize=10");
                tf = PDF_add_textflow(p, tf, " and Latin words", 0, "fontname={DejaVu Sans}");
                PDF_fit_textflow(p, tf, 10, 10, 80, 90, "fitmethod=auto");
                PDF_fit_textline(p, "line", 0, 100, 50, "fontname={WenQuanYi Micro Hei} fontsize=10 boxsize={50 20} fitmethod=meet");
                PDF_end_page_ext(p, "");
            }
            PDF_end_document(p, "");
            PDF_delete(p);
        });
    }
    for (auto& th : threads) th.join();
    for (size_t t = 0; t < paths.size(); ++t) {
        EXPECT_TRUE(testsupport::qpdfCheck(paths[t]));
        texts[t] = pdftotext(paths[t], 30);
        EXPECT_EQ(texts[t], texts[0]);
    }
    EXPECT_EQ(squeeze(texts[0]), squeeze(std::string(kChineseLine) + "andLatinwordsline"));
}

TEST(TextFlow, FlowsNobodyDeletesGoWhenThePageEndsOncePlaced)
{
    // A barcode's digits or a label text: a new flow per record, fitted once
    // and never deleted, as the renderers do.
    Page pg("records.pdf", 200, 100);
    PDF* p = pg.p;
    const char* opts = "alignment=center fontname={DejaVu Sans} encoding=winansi kerning=true fontsize=8";
    int overflow = PDF_add_textflow(p, -1, "first line\nsecond line\nthird line", 0, opts);
    EXPECT_STREQ(PDF_fit_textflow(p, overflow, 10, 60, 190, 80, ""), "_boxfull");
    int blind = PDF_add_textflow(p, -1, "only measured", 0, opts);
    EXPECT_STREQ(PDF_fit_textflow(p, blind, 10, 10, 190, 90, "blind=true"), "_stop");
    int done = -1;
    for (int record = 0; record < 300; ++record) {
        done = PDF_add_textflow(p, -1, std::to_string(6901234567890LL + record).c_str(), 0, opts);
        EXPECT_STREQ(PDF_fit_textflow(p, done, 10, 10, 190, 12, "firstlinedist=100%  fitmethod=nofit"), "_stop");
        EXPECT_GT(PDF_info_textflow(p, done, "textendx"), 10);  // its results serve until the page ends
        pg.nextPage();
    }
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    EXPECT_LE(pdflib::textState(p).flows.size(), 2u);
    EXPECT_EQ(PDF_info_textflow(p, done, "textendx"), -1);  // placed on an ended page: gone
    // the flow that did not fit goes on, and the measured one is still there
    EXPECT_STREQ(PDF_fit_textflow(p, overflow, 10, 10, 190, 90, ""), "_stop");
    EXPECT_EQ(fittext(p, overflow), "third line");
    EXPECT_EQ(fittext(p, blind), "only measured");
    // text added to a placed flow before the page ends is kept for the next fit
    int more = PDF_add_textflow(p, -1, "one", 0, opts);
    EXPECT_STREQ(PDF_fit_textflow(p, more, 10, 60, 190, 90, ""), "_stop");
    EXPECT_EQ(PDF_add_textflow(p, more, " two", 0, ""), more);
    pg.nextPage();
    EXPECT_STREQ(PDF_fit_textflow(p, more, 10, 60, 190, 90, ""), "_stop");
    EXPECT_EQ(fittext(p, more), " two");
    pg.finish();
    EXPECT_TRUE(testsupport::qpdfCheck(pg.path));
}
