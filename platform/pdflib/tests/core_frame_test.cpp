// The frame the vector renderers draw in: the job resets the graphics state,
// scales to millimetres and moves the origin to the cell centre; a renderer
// moves and turns to its element, undoes its moves in reverse order, and
// writes option-list numbers in the general 15-digit format.
#include "pdf_readback.h"

using namespace readback;

TEST(RendererFrame, MovesUndoneInReverseOrderReturnToTheCellCentre) {
    std::string path = tempFile("frame.pdf");
    PDF* p = PDF_new();
    PDF_set_option(p, "errorpolicy=return");
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    int pattern = -1;
    for (int record = 0; record < 2; ++record) {
        PDF_begin_page_ext(p, 200, 200, "");
        PDF_set_graphics_option(p, "initgraphicsstate=true");
        PDF_scale(p, 2.83465, 2.83465);
        PDF_translate(p, 100 / 2.83465, 100 / 2.83465);  // the cell centre
        // an element 10 mm right of the centre, turned by 90 degrees
        PDF_translate(p, 10, 0);
        PDF_rotate(p, 90);
        PDF_set_gstate(p, PDF_create_gstate(p, "opacityfill=1 opacitystroke=1 linewidth=1E-6 "
                                               "overprintfill=false overprintstroke=false"));
        PDF_setcolor(p, "fill", "cmyk", 0.300000011920929, 0, 0, 1);
        PDF_rect(p, 0, 0, 20, 5);
        PDF_fill(p);
        PDF_rotate(p, -90);
        PDF_translate(p, -10, 0);
        // a pattern made on the first record and kept for the next
        if (pattern < 0) {
            pattern = PDF_begin_pattern(p, 2, 2, 2, 2, 1);
            PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
            PDF_rect(p, 0, 0, 2, 2);
            PDF_fill(p);
            PDF_end_pattern(p);
        }
        PDF_setcolor(p, "fill", "pattern", pattern, 0, 0, 0);
        PDF_rect(p, -2, -2, 4, 4);
        PDF_fill(p);
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    expectValid(path);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        testsupport::GrayImage img = testsupport::renderPdfPageGray(path, page, 72);
        ASSERT_EQ(img.width, 200);
        // turned element: x 5..10 mm, y 0..20 mm from the centre -> x 114..128 pt, rows 43..100
        EXPECT_LT(mean(img, 116, 46, 127, 92), 80);
        EXPECT_GT(mean(img, 130, 46, 140, 92), 250);
        EXPECT_GT(mean(img, 104, 46, 112, 92), 250);
        // the 4 mm square back at the centre: 94.3 .. 105.7 pt
        EXPECT_LT(mean(img, 96, 96, 104, 104), 40);
        EXPECT_GT(mean(img, 80, 96, 92, 104), 250);
    }
}
