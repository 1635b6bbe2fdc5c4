// Documents, pages, drawing, graphics states, spot colours and patterns,
// checked with qpdf and rendered with MuPDF.
#include "pdf_readback.h"
#include "pdf_core.h"

#include <climits>
#include <random>
#include <thread>

using namespace readback;

namespace {

// Owns a PDF writer for one test, with a document and its first page already open when the
// constructor returns. A test draws through p, calls finish and only then reads path, since a
// document that is not ended leaves no file under its name.
struct Writer {
    PDF* p = PDF_new();
    std::string path;
    explicit Writer(const std::string& name, double w = 200, double h = 100) : path(tempFile(name)) {
        PDF_set_option(p, "errorpolicy=return");
        // EXPECT is used because ASSERT returns from the enclosing function, which a constructor
        // does not allow. A failed begin is therefore reported and the constructor carries on.
        EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, "linearize=false"), 1) << PDF_get_errmsg(p);
        PDF_begin_page_ext(p, w, h, "");
    }
    // Ends the page before the document; ending a page once the document is closed is an error, as
    // ScopeAndFileFailures checks. The error number is read last because a later successful call
    // would clear it.
    void finish() {
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    }
    // Runs also when an ASSERT leaves the test early, so the writer is freed even if finish was
    // not reached; the open document is then dropped.
    ~Writer() { PDF_delete(p); }
};

} // namespace

TEST(Drawing, OperatorsReachTheContent) {
    Writer w("ops.pdf");
    PDF* p = w.p;
    PDF_save(p);
    // The three transformations are expected as three separate cm operators, in call order and not
    // multiplied together. Turning by 90 degrees must come out as the plain numbers 0 1 -1 0,
    // without the tiny cosine that floating point leaves.
    PDF_translate(p, 100, 50);
    PDF_rotate(p, 90);
    PDF_scale(p, 2, 0.5);
    // Small enough that default stream formatting would give 5e-06. PDF numbers have no exponent
    // form, so the content must hold 0.000005.
    PDF_setlinewidth(p, 0.000005);
    PDF_set_graphics_option(p, "dasharray={2 1}");
    PDF_setcolor(p, "stroke", "rgb", 1, 0, 0, 0);
    PDF_moveto(p, 0, 0);
    PDF_lineto(p, 10, 0);
    PDF_curveto(p, 1, 2, 3, 4, 5, 6);
    PDF_closepath(p);
    PDF_stroke(p);
    PDF_restore(p);
    PDF_set_graphics_option(p, "dasharray=none");
    // One call sets both colours, so the same four values are looked for twice, with k for the
    // fill and K for the stroke.
    PDF_setcolor(p, "fillstroke", "cmyk", 0, 0, 0, 1);
    PDF_rect(p, 1, 2, 3, 4);
    PDF_fill_stroke(p);
    PDF_setcolor(p, "fill", "gray", 0.5, 0, 0, 0);
    // A circle starts at its rightmost point, centre x plus radius, which is the "60 50 m" looked
    // for below.
    PDF_circle(p, 50, 50, 10);
    PDF_fill(p);
    // an end angle below the start wraps by 360: a quarter from the bottom to the right
    PDF_arc(p, 50, 50, 10, 270, 0);
    PDF_stroke(p);
    w.finish();
    expectValid(w.path);

    Doc d(w.path);
    std::string c = d.content(0);
    for (const char* op : {"100 50 cm", "0 1 -1 0 0 0 cm", "2 0 0 0.5 0 0 cm", "0.000005 w", "[2 1] 0 d",
                           "1 0 0 RG", "0 0 m", "10 0 l", "1 2 3 4 5 6 c", "h", "S", "[] 0 d", "0 0 0 1 k",
                           "0 0 0 1 K", "1 2 3 4 re", "B", "0.5 g", "60 50 m"}) {
        EXPECT_NE(c.find(op), std::string::npos) << op << "\n" << c;
    }
    // The arc starts at 270 degrees, straight below the centre: (50, 50 - 10) = (50, 40).
    // Searching from there leaves the circle's curves out of the count, and the text is cut at the
    // next S. The quarter ends at 360 degrees, which is (60, 50).
    size_t arc = c.find("50 40 m");
    ASSERT_NE(arc, std::string::npos) << c;
    std::string tail = c.substr(arc);
    EXPECT_EQ(count(tail.substr(0, tail.find("S")), " c\n"), 1u) << tail;  // one quarter, not three
    EXPECT_NE(tail.find("60 50 c"), std::string::npos) << tail;
    // the content stream is compressed
    EXPECT_EQ(d.pages[0].getObjectHandle().getKey("/Contents").getDict().getKey("/Filter").getName(), "/FlateDecode");
}

// Any finite angles give an arc at once: huge ones are taken modulo 360.
TEST(Drawing, ArcsWithHugeAnglesReturnAtOnce) {
    // One pair of angles and the number of Bezier curves it must produce. A sweep takes one curve
    // for each 90 degrees begun.
    struct Case {
        double alpha, beta;
        size_t curves;  // quarter segments expected
    };
    // The counts follow from the sweep left after reduction: 280 to 360 is 80 degrees and gives 1
    // curve, 0 to 280 gives 4, 296 to 424 is 128 degrees and gives 2. A difference of whole turns
    // leaves no sweep, so no curve is expected.
    const Case cases[] = {
        {1e20, 0, 1},           // 1e20 = 280 (mod 360): 280 -> 360
        {0, 1e20, 4},           // 0 -> 280
        {-1e300, 1e300, 0},     // 1e300 is 0 (mod 360): nothing to draw
        {1e308, -1e308, 2},     // 296 -> 64 + 360
        {-90, 0, 1},
        {10, 730, 0},           // two full turns: as before, nothing
        {0, 450, 1},            // more than a turn: the rest after the turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + " -> " + std::to_string(c.beta));
        Writer w("arc.pdf");
        PDF_arc(w.p, 50, 50, 10, c.alpha, c.beta);
        // Checked before the stroke, because a successful stroke would clear an error left by the
        // arc.
        EXPECT_EQ(PDF_get_errnum(w.p), 0) << PDF_get_errmsg(w.p);
        PDF_stroke(w.p);
        w.finish();
        expectValid(w.path);
        std::string content = Doc(w.path).content(0);
        EXPECT_EQ(count(content, " c\n"), c.curves) << content;
        // In the 1e308 case the plain difference of the angles is -2e308, beyond the range of a
        // double, so it becomes infinite. The sine of an infinity is nan, which would spoil the
        // content stream.
        EXPECT_EQ(content.find("nan"), std::string::npos) << content;
    }
}

TEST(Drawing, CmykRectangleLandsWhereDrawnEvenAfterInitGraphicsState) {
    Writer w("rect.pdf");
    PDF* p = w.p;
    // 72 points per inch divided by 25.4 mm per inch gives 2.83465 points per millimetre.
    PDF_scale(p, 2.83465, 2.83465);  // millimetres, as the job sets them
    PDF_rect(p, 0, 0, 10, 10);       // 28.35 pt square at the origin
    // The colour is set after the rectangle has begun a path. PDF allows no colour operator
    // between building a path and painting it, so this call order is part of what is tested.
    PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
    PDF_fill(p);
    // Without the reset the next rectangle would still be scaled: x = 100 would land at about 283
    // points, off a page 200 points wide.
    PDF_set_graphics_option(p, "initgraphicsstate=true");  // back to points
    PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
    PDF_rect(p, 100, 50, 40, 30);
    PDF_fill(p);
    w.finish();
    expectValid(w.path);
    // At 72 dpi one pixel is one point. Rows count from the top while PDF's y counts from the
    // bottom, so a height y lies at row 100 - y.
    testsupport::GrayImage img = testsupport::renderPdfPageGray(w.path, 0, 72);
    ASSERT_EQ(img.width, 200);
    // second rectangle: x 100..140, y 50..80 from the bottom -> rows 20..50
    EXPECT_LT(mean(img, 102, 22, 138, 48), 40);
    // The probes stay about two pixels off the edges, so that pixels only partly covered do not
    // shift the mean. This one looks right of the rectangle and the next one below it.
    EXPECT_GT(mean(img, 142, 22, 198, 48), 240);
    EXPECT_GT(mean(img, 102, 52, 138, 70), 240);
    // the millimetre square: 0..28 pt at the bottom left
    EXPECT_LT(mean(img, 1, 73, 27, 99), 40);
    EXPECT_GT(mean(img, 31, 73, 60, 99), 240);
}

TEST(Drawing, GraphicsStatesAreWrittenOncePerDocument) {
    Writer w("gstate.pdf");
    PDF* p = w.p;
    const char* opts = "opacitystroke=0.5 opacityfill=0.25 overprintfill=true overprintstroke=true linewidth=0.001";
    // Both calls pass the same list and must return the same handle. With None and Multiply, that
    // makes three distinct states for four successful creations.
    int a = PDF_create_gstate(p, opts);
    int b = PDF_create_gstate(p, opts);  // made anew on every record
    int none = PDF_create_gstate(p, "blendmode=None");
    int mult = PDF_create_gstate(p, "blendmode=Multiply");
    EXPECT_GT(a, 0);
    EXPECT_EQ(a, b);
    PDF_set_gstate(p, a);
    PDF_set_gstate(p, b);
    PDF_set_gstate(p, none);
    PDF_set_gstate(p, mult);
    // A refused list returns -1 and must leave nothing in the file: the resource count below stays
    // at three despite this call and the opacity of 2, which lies outside 0 to 1.
    EXPECT_EQ(PDF_create_gstate(p, "blendmode=Sparkle"), -1);
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("Sparkle"), std::string::npos);
    EXPECT_EQ(PDF_create_gstate(p, "opacityfill=2"), -1);
    w.finish();
    expectValid(w.path);
    Doc d(w.path);
    std::vector<QPDFObjectHandle> gs = d.resourceList(0, "/ExtGState");
    ASSERT_EQ(gs.size(), 3u);
    bool sawOpacity = false, sawNormal = false, sawMultiply = false;
    // The order of the resources is not relied on; a state is recognised by its keys. Lower-case
    // ca and op belong to filling, CA and OP to stroking, so swapped opacities would show as 0.5
    // and 0.25. The state made with blendmode=None is expected as /Normal.
    for (QPDFObjectHandle& g : gs) {
        if (g.hasKey("/ca")) {
            sawOpacity = true;
            EXPECT_DOUBLE_EQ(g.getKey("/ca").getNumericValue(), 0.25);
            EXPECT_DOUBLE_EQ(g.getKey("/CA").getNumericValue(), 0.5);
            EXPECT_TRUE(g.getKey("/op").getBoolValue());
            EXPECT_TRUE(g.getKey("/OP").getBoolValue());
            EXPECT_DOUBLE_EQ(g.getKey("/LW").getNumericValue(), 0.001);
        } else if (g.getKey("/BM").getName() == "/Normal") {
            sawNormal = true;
        } else if (g.getKey("/BM").getName() == "/Multiply") {
            sawMultiply = true;
        }
    }
    EXPECT_TRUE(sawOpacity && sawNormal && sawMultiply);
    // Setting a state writes an operator even if it is already in force: a and b are the same
    // handle, yet count twice, giving 4 uses of 3 resources.
    EXPECT_EQ(count(d.content(0), " gs"), 4u);
}

TEST(Drawing, SpotColourTakesTheFillAsAlternateAndIsMadeOncePerName) {
    PDF* p = PDF_new();
    std::string path1 = tempFile("spot1.pdf"), path2 = tempFile("spot2.pdf");
    ASSERT_EQ(PDF_begin_document(p, path1.c_str(), 0, ""), 1);
    PDF_begin_page_ext(p, 100, 100, "");
    PDF_setcolor(p, "stroke", "rgb", 1, 0, 0, 0);  // only the fill colour counts
    PDF_setcolor(p, "fill", "cmyk", 0.1, 0.2, 0.3, 0.4);
    int s1 = PDF_makespotcolor(p, "PANTONE 185 C", 0);
    // The fill changes between the two calls with the same name. The second call must return the
    // first handle and leave the first alternate colour alone, so the CMYK values are expected in
    // the file and not this green.
    PDF_setcolor(p, "fill", "rgb", 0, 1, 0, 0);
    int s2 = PDF_makespotcolor(p, "PANTONE 185 C", 0);  // made again on the next record
    int other = PDF_makespotcolor(p, "\xE4\xB8\x93\xE8\x89\xB2", 0);  // a Chinese name
    EXPECT_GT(s1, 0);
    EXPECT_EQ(s1, s2);
    EXPECT_NE(s1, other);
    PDF_setcolor(p, "fill", "spot", s1, 0.5, 0, 0);
    PDF_rect(p, 10, 10, 80, 80);
    PDF_fill(p);
    PDF_setcolor(p, "stroke", "spot", other, 1, 0, 0);
    PDF_moveto(p, 0, 0);
    PDF_lineto(p, 100, 100);
    PDF_stroke(p);
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    // the same handle serves the next document of the job
    ASSERT_EQ(PDF_begin_document(p, path2.c_str(), 0, ""), 1);
    PDF_begin_page_ext(p, 100, 100, "");
    // The handle stays the same in the second document, but the alternate is taken anew from the
    // fill in force there. Black is set before the call, so the last component of the full tint
    // reads 1 below, where the first document has 0.4.
    PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
    EXPECT_EQ(PDF_makespotcolor(p, "PANTONE 185 C", 0), s1);
    PDF_setcolor(p, "fill", "spot", s1, 1, 0, 0);
    PDF_rect(p, 10, 10, 80, 80);
    PDF_fill(p);
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    expectValid(path1);
    expectValid(path2);

    Doc d(path1);
    std::vector<QPDFObjectHandle> cs = d.resourceList(0, "/ColorSpace");
    // Three calls with two names give two colour spaces.
    ASSERT_EQ(cs.size(), 2u);
    bool found = false;
    for (QPDFObjectHandle& c : cs) {
        ASSERT_TRUE(c.isArray());
        // A Separation array holds the family name, the colorant name, the alternate space and the
        // tint function, in that order. C1 of the function is the colour at full tint, which must
        // be the fill captured at making.
        EXPECT_EQ(c.getArrayItem(0).getName(), "/Separation");
        if (c.getArrayItem(1).getName() == "/PANTONE 185 C") {
            found = true;
            EXPECT_EQ(c.getArrayItem(2).getName(), "/DeviceCMYK");
            QPDFObjectHandle c1 = c.getArrayItem(3).getKey("/C1");
            EXPECT_DOUBLE_EQ(c1.getArrayItem(0).getNumericValue(), 0.1);
            EXPECT_DOUBLE_EQ(c1.getArrayItem(3).getNumericValue(), 0.4);
        } else {
            // The name is not ASCII, so it is escaped in the file; qpdf undoes the escapes and the
            // bytes must equal those passed in.
            EXPECT_EQ(c.getArrayItem(1).getName(), "/\xE4\xB8\x93\xE8\x89\xB2");
            EXPECT_EQ(c.getArrayItem(2).getName(), "/DeviceRGB");  // the green fill at its making
        }
    }
    EXPECT_TRUE(found);
    // The tint goes to the scn operator after the colour space has been selected with cs, so 0.5
    // stands there and not in the space itself.
    EXPECT_NE(d.content(0).find(" cs 0.5 scn"), std::string::npos);
    Doc d2(path2);
    QPDFObjectHandle c2 = d2.resourceList(0, "/ColorSpace").at(0);
    EXPECT_DOUBLE_EQ(c2.getArrayItem(3).getKey("/C1").getArrayItem(3).getNumericValue(), 1);
}

TEST(Drawing, PatternCellsAreMeasuredInTheCallersUnits) {
    Writer w("pattern.pdf", 100, 100);
    PDF* p = w.p;
    // The scale must be in force before the pattern is begun, because the cell is measured in the
    // units current at that moment. The pattern's Matrix is expected to carry the factor 2.83465;
    // without it a cell would be 10 points wide and not 10 mm.
    PDF_scale(p, 2.83465, 2.83465);
    // a 10 mm cell whose left half is black
    int pat = PDF_begin_pattern(p, 10, 10, 10, 10, 1);
    ASSERT_GT(pat, 0) << PDF_get_errmsg(p);
    PDF_setcolor(p, "fill", "gray", 0, 0, 0, 0);
    PDF_rect(p, 0, 0, 5, 10);
    PDF_fill(p);
    PDF_end_pattern(p);
    // Drawn with the same size, steps and content as the first. The handles are not compared; what
    // counts is that the page lists a single pattern although both handles are used to fill.
    int same = PDF_begin_pattern(p, 10, 10, 10, 10, 1);  // identical: written once
    PDF_setcolor(p, "fill", "gray", 0, 0, 0, 0);
    PDF_rect(p, 0, 0, 5, 10);
    PDF_fill(p);
    PDF_end_pattern(p);
    PDF_setcolor(p, "fill", "pattern", pat, 0, 0, 0);
    PDF_rect(p, 0, 0, 20, 20);
    PDF_fill(p);
    PDF_setcolor(p, "fill", "pattern", same, 0, 0, 0);
    PDF_rect(p, 20, 0, 10, 10);
    PDF_fill(p);
    w.finish();
    expectValid(w.path);
    Doc d(w.path);
    std::vector<QPDFObjectHandle> pats = d.resourceList(0, "/Pattern");
    ASSERT_EQ(pats.size(), 1u);
    EXPECT_DOUBLE_EQ(pats[0].getDict().getKey("/Matrix").getArrayItem(0).getNumericValue(), 2.83465);
    // rendered at 254 dpi, one millimetre is ten pixels: stripes 5 mm wide
    testsupport::GrayImage img = testsupport::renderPdfPageGray(w.path, 0, 254);
    // Rows are taken upwards from the last one, since the drawing sits at the bottom of the page.
    // The page is 100 points high, about 35.3 mm or 353 pixels, so bottom - 340 is still inside
    // the image.
    int bottom = img.height - 1;
    EXPECT_LT(mean(img, 5, bottom - 150, 45, bottom - 50), 40);    // 0.5 .. 4.5 mm: black half
    EXPECT_GT(mean(img, 55, bottom - 150, 95, bottom - 50), 220);  // 5.5 .. 9.5 mm: white half
    EXPECT_LT(mean(img, 105, bottom - 150, 145, bottom - 50), 40); // next cell
    EXPECT_LT(mean(img, 205, bottom - 95, 245, bottom - 5), 40);   // the second square, same cells
    EXPECT_GT(mean(img, 5, bottom - 340, 195, bottom - 210), 250); // above the squares: nothing
}

TEST(Errors, FailingCallsReturnAndTheDocumentStillFinishes) {
    // The name ends in .pdf but the content is plain text, so the image and import cases that use
    // it must fail on what the file holds and not on opening it.
    std::string text = tempFile("not-a.pdf");
    writeBytes(text, "plain text, no PDF here\n");
    // For a void function the lambda returns -1 itself, so the failure there is proved by the
    // error number and message alone. The last case subtracts 1 because its query is expected to
    // give 0 on failure.
    struct Case {
        const char* name;
        std::function<int(PDF*)> call;  // returns the call's result (-1 expected) or 0 for void calls
        const char* inMessage;
    };
    const Case cases[] = {
        {"page begun twice", [](PDF* p) { PDF_begin_page_ext(p, 100, 100, ""); return -1; }, "begun twice"},
        {"bad option list", [](PDF* p) { return PDF_create_gstate(p, "opacityfill={0.5"); }, "Unbalanced"},
        {"unknown option", [](PDF* p) { return PDF_create_gstate(p, "opacity=0.5"); }, "'opacity'"},
        {"missing image", [](PDF* p) { return PDF_load_image(p, "auto", "/nonexistent/dir/x.png", 0, ""); },
         "x.png"},
        {"not an image", [&](PDF* p) { return PDF_load_image(p, "auto", text.c_str(), 0, ""); }, "not JPEG"},
        {"not a PDF", [&](PDF* p) { return PDF_open_pdi_document(p, text.c_str(), 0, ""); }, "Cannot import"},
        {"missing PDF", [](PDF* p) { return PDF_open_pdi_document(p, "/nonexistent/x.pdf", 0, ""); }, "x.pdf"},
        {"image handle -1", [](PDF* p) { PDF_fit_image(p, -1, 0, 0, ""); return -1; }, "Image handle -1"},
        {"page handle -1", [](PDF* p) { PDF_fit_pdi_page(p, -1, 0, 0, ""); return -1; }, "handle -1"},
        {"line without a point", [](PDF* p) { PDF_lineto(p, 1, 1); return -1; }, "PDF_moveto"},
        {"restore without save", [](PDF* p) { PDF_restore(p); return -1; }, "PDF_save"},
        {"bad colour space", [](PDF* p) { PDF_setcolor(p, "fill", "hsv", 0, 0, 0, 0); return -1; }, "hsv"},
        {"unknown spot handle", [](PDF* p) { PDF_setcolor(p, "fill", "spot", 999, 1, 0, 0); return -1; }, "999"},
        // handles beyond int's range are refused, not converted
        {"spot handle 1e300", [](PDF* p) { PDF_setcolor(p, "fill", "spot", 1e300, 1, 0, 0); return -1; },
         "handle 1e+300 is not valid"},
        {"pattern handle -3e9", [](PDF* p) { PDF_setcolor(p, "stroke", "pattern", -3e9, 0, 0, 0); return -1; },
         "not valid"},
        {"bad dash", [](PDF* p) { PDF_set_graphics_option(p, "dasharray={0 0}"); return -1; }, "dasharray"},
        {"negative rectangle count", [](PDF* p) { const int r[4] = {1, 1, 1, 1}; PDF_rects(p, r, -1); return -1; },
         "count -1"},
        {"rectangles without a list", [](PDF* p) { PDF_rects(p, nullptr, 2); return -1; }, "count 2"},
        {"unknown import document", [](PDF* p) { return int(PDF_pcos_get_number(p, 12345, "length:pages")) - 1; }, "12345"},
    };
    // Each case gets its own writer with an open page, so one failure cannot affect the next, and
    // finishing it shows that the document survives the failed call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Writer w("err.pdf");
        EXPECT_EQ(c.call(w.p), -1);
        EXPECT_GT(PDF_get_errnum(w.p), 0);
        // Copied into a string before the next call, because the successful rectangle below
        // empties the message.
        std::string msg = PDF_get_errmsg(w.p);
        EXPECT_NE(msg.find(c.inMessage), std::string::npos) << msg;
        EXPECT_EQ(msg.find("PDF_"), 0u) << "the message names the function: " << msg;
        // a successful call clears the error
        PDF_rect(w.p, 1, 1, 1, 1);
        EXPECT_EQ(PDF_get_errnum(w.p), 0);
        EXPECT_STREQ(PDF_get_errmsg(w.p), "");
        // Paints the rectangle begun for the check above, so the page does not end with an open
        // path.
        PDF_fill(w.p);
        w.finish();
        expectValid(w.path);
    }
}

// Option lists are parsed once per writer: a bad one must fail the same way
// every time it comes, and a call that fails half-way writes nothing.
TEST(Errors, RepeatedBadListsFailAlikeAndLeaveNoOperators) {
    Writer w("repeat.pdf");
    PDF* p = w.p;
    // Each list starts with a setting or goes wrong only part of the way through. In the first two
    // a value is refused, a miter limit below 1 and a negative dash; the third is unbalanced and
    // cannot be parsed at all.
    const char* bad[] = {"linewidth=3 miterlimit=0.5", "initgraphicsstate=true dasharray={1 -1}",
                         "linewidth=3 dasharray={1"};
    for (const char* list : bad) {
        SCOPED_TRACE(list);
        std::string first;
        // The first round reads the list fresh and the later ones repeat it on the same writer,
        // where a remembered result could hide the error or change its text.
        for (int i = 0; i < 3; ++i) {
            PDF_set_graphics_option(p, list);
            EXPECT_EQ(PDF_get_errnum(p), 1100);
            if (i == 0) first = PDF_get_errmsg(p);
            EXPECT_EQ(first, PDF_get_errmsg(p));
        }
        EXPECT_NE(first.find("PDF_set_graphics_option"), std::string::npos) << first;
    }
    PDF_set_graphics_option(p, "linewidth=2");  // a good list after the bad ones
    PDF_rect(p, 1, 1, 1, 1);
    PDF_fill(p);
    w.finish();
    expectValid(w.path);
    // The whole stream is compared, so a trace of a failed list would show: "3 w" from linewidth=3
    // must be absent and the good list's "2 w" must be the first operator after q.
    EXPECT_EQ(Doc(w.path).content(0), "q\n2 w\n1 1 1 1 re\nf\nQ\n");
}

TEST(Errors, ScopeAndFileFailures) {
    PDF* p = PDF_new();
    // No document is open yet, so the page call has nothing to write to and must report that.
    PDF_begin_page_ext(p, 100, 100, "");
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("No document"), std::string::npos);
    EXPECT_EQ(PDF_begin_document(p, "/nonexistent/dir/out.pdf", 0, ""), -1);
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("out.pdf"), std::string::npos);
    // Good option names with bad values make begin fail, and they must not leave a document half
    // open: the same writer begins a valid one further down.
    EXPECT_EQ(PDF_begin_document(p, tempFile("x.pdf").c_str(), 0, "compatibility=9.9"), -1);
    EXPECT_EQ(PDF_begin_document(p, tempFile("x.pdf").c_str(), 0, "linearize=maybe"), -1);
    PDF_set_option(p, "nosuchoption=1");
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("'nosuchoption'"), std::string::npos);
    // the writer still works
    std::string path = tempFile("after.pdf");
    // The name is passed with a UTF-8 byte order mark in front but the file is read back without
    // it, so the mark must not become part of the file name.
    ASSERT_EQ(PDF_begin_document(p, ("\xEF\xBB\xBF" + path).c_str(), 0, "compatibility=1.4"), 1);
    PDF_end_document(p, "");  // a document without pages is still a valid file
    // Read before the stray page end that follows, which must raise an error of its own since the
    // document is closed.
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_end_page_ext(p, "");
    EXPECT_GT(PDF_get_errnum(p), 0);
    // a document never ended leaves no half-written file behind
    std::string dropped = tempFile("dropped.pdf");
    ASSERT_EQ(PDF_begin_document(p, dropped.c_str(), 0, ""), 1);
    // Deleting the writer while its document is open drops that document; the file must not exist
    // afterwards, while the one completed earlier stays valid.
    PDF_delete(p);
    EXPECT_FALSE(std::filesystem::exists(dropped));
    expectValid(path);
    EXPECT_EQ(readBytes(path).substr(0, 8), "%PDF-1.4");
}

TEST(Threads, WritersWorkSideBySide) {
    // Sized before the threads start, so the vector does not reallocate and the element a thread
    // refers to stays in place.
    std::vector<std::string> paths(6);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < paths.size(); ++t) {
        paths[t] = tempFile("thread.pdf");
        // The index is captured by value because the loop goes on changing its own copy while the
        // thread runs; the rest is shared by reference and outlives the threads, which are joined
        // below.
        threads.emplace_back([&, t] {
            PDF* p = PDF_new();
            PDF* measure = PDF_new();  // a second writer per job
            PDF_begin_document(p, paths[t].c_str(), 0, "");
            for (int page = 0; page < 30; ++page) {
                PDF_begin_page_ext(p, 200, 200, "");
                PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
                // The state and the spot colour are requested again on each of the 30 pages, so
                // the lookup of existing ones runs in the threads side by side.
                PDF_set_gstate(p, PDF_create_gstate(p, "opacityfill=0.5"));
                PDF_makespotcolor(p, "Gold", 0);
                PDF_rect(p, double(page), 10, 50, 50);
                PDF_fill(p);
                PDF_end_page_ext(p, "");
            }
            PDF_end_document(p, "");
            EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
            PDF_delete(measure);
            PDF_delete(p);
        });
    }
    // The files are complete only once the threads have ended, so joining has to come before
    // reading them back.
    for (auto& t : threads) t.join();
    for (const std::string& path : paths) {
        expectValid(path);
        EXPECT_EQ(testsupport::pdfPageCount(path), 30);
    }
}

TEST(Streaming, LongDocumentKeepsPageOrderTreeAndCrossReference) {
    // more pages than one page-tree leaf holds and more objects than one
    // block of offsets, so that both are flushed while writing
    std::string path = tempFile("long.pdf");
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    const int pages = 2300;
    for (int i = 0; i < pages; ++i) {
        PDF_begin_page_ext(p, 100, 100, "");
        // The page number is the rectangle's x, so the content tells which page it is: page 256
        // holds "256 0 1 1 re".
        PDF_rect(p, i, 0, 1, 1);
        PDF_fill(p);
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    expectValid(path);
    EXPECT_EQ(testsupport::pdfPageCount(path), pages);
    Doc d(path);
    ASSERT_EQ(d.pages.size(), size_t(pages));
    // Samples the first and last page, the neighbours 255 and 256 and one page far in, so pages
    // attached in the wrong order are noticed without reading 2300 streams.
    for (int i : {0, 255, 256, 2047, pages - 1}) {
        SCOPED_TRACE(i);
        EXPECT_NE(d.content(size_t(i)).find(std::to_string(i) + " 0 1 1 re"), std::string::npos);
    }
}

TEST(Streaming, PagesLargerThanTheWriteBlockArriveWhole) {
    // Pages whose compressed content is larger than the block the file is
    // written in, between small ones: every page's content reads back as
    // drawn, in order.
    std::string path = tempFile("large.pdf");
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    // The fixed seed gives the same rectangles on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(0, 500);
    std::vector<std::string> drawn;
    for (int page = 0; page < 7; ++page) {
        // Pages 1 and 4 of the seven are the large ones, with 80000 rectangles; the others have 3.
        // A large page thus has small ones before and after it.
        const int rects = page % 3 == 1 ? 80000 : 3;
        std::string want = "q\n";
        PDF_begin_page_ext(p, 500, 500, "");
        for (int i = 0; i < rects; ++i) {
            // A braced list is evaluated from left to right, so the random numbers come in a fixed
            // order; as function arguments their order would be unspecified.
            const double v[4] = {at(rng), at(rng), at(rng) / 50, at(rng) / 50};
            PDF_rect(p, v[0], v[1], v[2], v[3]);
            // The expected text goes through the library's own number formatter, so this test is
            // about complete and ordered content and not about how numbers are rounded.
            for (double x : v) want += pdflib::fmtNum(x) + " ";
            want += "re\n";
        }
        PDF_fill(p);
        want += "f\nQ\n";
        PDF_end_page_ext(p, "");
        drawn.push_back(want);
    }
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    expectValid(path);
    // 2u << 20 is 2 MiB. The size shows that the large pages stayed large after compression,
    // without which the test would not reach the case it is for.
    EXPECT_GT(std::filesystem::file_size(path), 2u << 20);
    Doc d(path);
    ASSERT_EQ(d.pages.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared inside EXPECT_TRUE so that a failure prints two sizes and not megabytes of
        // content.
        EXPECT_TRUE(d.content(i) == drawn[i]) << d.content(i).size() << " bytes, drawn " << drawn[i].size();
    }
}

TEST(Drawing, WholeRectanglesGiveTheTextOfSingleRectangles) {
    // The integer writer against the general one, at the edges of its digit
    // pairs, either sign, int's limits, in one path with the ordinary calls.
    const std::vector<int> v = {0, 1, -1, 9, 10, -10, 99, 100, -100, 999, 1000, 12345, -99999, 100000,
                                1234567, -10000000, 123456789, 1000000000, INT_MAX, INT_MIN + 1, INT_MIN, 7, 64, 0};
    // Four numbers make one rectangle; the 24 values give 6, and a value added alone would leave
    // the last one incomplete.
    ASSERT_EQ(v.size() % 4, 0u);
    std::string want;
    // Every fourth number closes its rectangle, so the first line is "0 1 -1 9 re". INT_MIN is
    // among the values because its positive counterpart does not fit in an int.
    for (size_t k = 0; k < v.size(); ++k) want += pdflib::fmtNum(v[k]) + (k % 4 == 3 ? " re\n" : " ");
    Writer single("rects1.pdf"), whole("rects2.pdf");
    for (size_t k = 0; k < v.size(); k += 4) PDF_rect(single.p, v[k], v[k + 1], v[k + 2], v[k + 3]);
    // The count is in rectangles, not in ints: 24 / 4 = 6.
    PDF_rects(whole.p, v.data(), int(v.size() / 4));
    PDF_rects(whole.p, v.data(), 0);  // nothing, and no error
    EXPECT_EQ(PDF_get_errnum(whole.p), 0) << PDF_get_errmsg(whole.p);
    for (Writer* w : {&single, &whole}) {
        // A fractional rectangle joins the same open path, so the text of PDF_rects must end
        // cleanly for the next operator to follow it, and one fill paints them together.
        PDF_rect(w->p, 0.5, 1, 2, 3);
        PDF_fill(w->p);
        w->finish();
        expectValid(w->path);
    }
    const std::string a = Doc(single.path).content(0), b = Doc(whole.path).content(0);
    EXPECT_NE(a.find(want + "0.5 1 2 3 re\nf\n"), std::string::npos) << a;
    EXPECT_EQ(a, b);
}

TEST(Drawing, RoundedRectangleFromArcsAndLinesFillsAsDrawn) {
    // the order a rounded rectangle is built in: lines along the sides, a
    // quarter arc at each corner, the bottom right one given as (270, 0)
    Writer w("round.pdf", 200, 200);
    PDF* p = w.p;
    const double left = 50, bottom = 50, right = 150, top = 150, r = 30;
    PDF_setcolor(p, "fill", "gray", 0, 0, 0, 0);
    // The outline runs counter-clockwise and each arc starts where the previous step ended. The
    // first has its centre at (80, 120) and starts at 90 degrees, which is (80, 150), the point
    // moved to here; it ends at (50, 120), where the left side begins.
    PDF_moveto(p, left + r, top);
    PDF_arc(p, left + r, top - r, r, 90, 180);
    PDF_lineto(p, left, bottom + r);
    PDF_arc(p, left + r, bottom + r, r, 180, 270);
    PDF_lineto(p, right - r, bottom);
    // The end angle 0 counts as 360, so this is a quarter from (120, 50) to (150, 80), where the
    // right side starts. Taken as a longer sweep it would spoil the corner.
    PDF_arc(p, right - r, bottom + r, r, 270, 0);
    PDF_lineto(p, right, top - r);
    PDF_arc(p, right - r, top - r, r, 0, 90);
    PDF_lineto(p, left + r, top);
    PDF_closepath(p);
    PDF_fill(p);
    w.finish();
    expectValid(w.path);
    testsupport::GrayImage img = testsupport::renderPdfPageGray(w.path, 0, 72);
    EXPECT_LT(mean(img, 60, 60, 140, 140), 10);  // the body
    // The probes are 3 pixels wide and lie in the corners of the bounding square. The point (55,
    // 55) is about 35 from the arc's centre at (80, 80), beyond the radius of 30, so it must stay
    // white.
    for (auto [x, y] : {std::pair{52, 52}, {146, 52}, {52, 146}, {146, 146}})
        EXPECT_GT(mean(img, x, y, x + 3, y + 3), 245) << x << "," << y;  // cut corners
    for (auto [x, y] : {std::pair{98, 51}, {98, 146}, {51, 98}, {146, 98}})
        EXPECT_LT(mean(img, x, y, x + 3, y + 3), 10) << x << "," << y;  // straight sides
}

TEST(Errors, AnOlderFileStaysUntilTheNewDocumentIsComplete) {
    std::string path = tempFile("again.pdf");
    writeBytes(path, "the older file");
    // Counts directory entries whose name begins with the file's own name and a dot, such as a
    // temporary file beside it. The file itself lacks the extra dot and is not counted; searching
    // backwards from position 0 makes this a prefix test.
    auto leftovers = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            n += e.path().filename().string().rfind(std::filesystem::path(path).filename().string() + ".", 0) == 0;
        return n;
    };
    PDF* p = PDF_new();
    // dropped half-way: the older file is kept as it was
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
    PDF_begin_page_ext(p, 100, 100, "");
    PDF_rect(p, 0, 0, 10, 10);
    PDF_fill(p);
    PDF_end_page_ext(p, "");
    EXPECT_EQ(readBytes(path), "the older file");  // not touched while writing
    // Deleted without ending the document, so the older bytes must remain and the temporary file
    // must be gone.
    PDF_delete(p);
    EXPECT_EQ(readBytes(path), "the older file");
    EXPECT_EQ(leftovers(), 0);
    // completed: the new document takes the name
    p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
    PDF_begin_page_ext(p, 100, 100, "");
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    // The older content was plain text and no PDF, so a valid file here proves that the new
    // document has replaced it.
    expectValid(path);
    EXPECT_EQ(leftovers(), 0);
    // a folder under the name is refused at once
    EXPECT_EQ(PDF_begin_document(p, std::filesystem::path(path).parent_path().c_str(), 0, ""), -1);
    // The same writer is used again after its completed document; the parent folder is passed as
    // the output name, and the message must say that it is a folder.
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("folder"), std::string::npos) << PDF_get_errmsg(p);
    PDF_delete(p);
}
