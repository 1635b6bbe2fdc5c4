// Shape nodes: the vector-markup attributes of lines, boxes, ellipses and
// rounded boxes. (The shape kinds clash with the barcode header's, so shapes
// have a test file of their own.)
#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "model/myshape.h"
#include "template/template_writer.h"
#include "testsupport/qt_app.h"
#include "vcl/forms.h"

namespace {

using namespace tplwrite;

std::string s(const String& v) { return v.toStdString(); }

// Empty parts are skipped, so extra blanks in a list do not produce empty names.
std::vector<std::string> split(const char* list) {
    std::vector<std::string> v;
    for (const QString& p : QString(list).split(' ', Qt::SkipEmptyParts)) v.push_back(p.toStdString());
    return v;
}

// This file registers no global environment, so the constructor prepares the application itself.
// That is why owner is a unique_ptr filled in the body: a form built as a member initialiser would
// come before that set-up.
struct Shapes : ::testing::Test {
    TXMLDocument doc;
    IXMLNode* page = nullptr;
    std::unique_ptr<TForm> owner;
    NodeContext cx;
    Shapes() {
        testsupport::ensureQtApplication("template_tests");
        vcl::EnsureGlobals();
        owner = std::make_unique<TForm>(nullptr);
        doc.Active = true;
        page = doc.AddChild("root")->AddChild("page");
    }
    // Needs at least one node on the page; with none the index would be -1.
    IXMLNode* last() { return page->ChildNodes()->Get(page->ChildNodes()->Count() - 1); }
    std::string at(const char* name) { return s(last()->GetAttribute(name).AsString()); }
    // The owner form deletes the shape, so tests keep the plain pointer.
    TMyShape* shape(TLineShape k, bool transparent, const char* pattern) {
        auto* c = new TMyShape(owner.get());
        c->FShape = k;
        c->FTransparent = transparent;
        c->pattern = pattern;
        return c;
    }
};

TEST_F(Shapes, AttributesInOrderPerKind) {
    // Order is part of the check. A horizontal line has its spot colours before strokeweight, a
    // diagonal after stroked. A pattern adds three names to a box but none to an ellipse, and a
    // transparent box has no fillcolor.
    struct Row {
        TControl* control;
        const char* tag;
        std::string names;
    } rows[] = {
        {shape(lsHorLine, false, ""), "v_line", "style to strokecolor fspotcolor bspotcolor strokeweight stroked"},
        {shape(lsLeftDiagonal, false, ""), "v_line",
         "style to strokecolor strokeweight stroked fspotcolor bspotcolor"},
        {shape(lsRect, false, "p.bmp"), "v_rect",
         "style strokecolor fillcolor pattern xlines ylines stroked strokeweight fspotcolor bspotcolor"},
        {shape(lsSquare, true, ""), "v_rect", "style strokecolor stroked strokeweight fspotcolor bspotcolor"},
        {shape(lsEllipse, false, "p.bmp"), "v_oval",
         "style strokecolor fillcolor stroked strokeweight fspotcolor bspotcolor"},
        {shape(lsRoundSquare, false, ""), "v_roundrect",
         "style arcsize strokecolor fillcolor stroked strokeweight fspotcolor bspotcolor"},
    };
    for (const Row& r : rows) {
        // ASSERT, because after a refused control last() would still be the node of the row
        // before.
        ASSERT_TRUE(writenode(page, r.control, cx));
        EXPECT_EQ(s(last()->NodeName()), r.tag);
        std::vector<std::string> got;
        for (int i = 0; i < last()->AttributeCount(); ++i) got.push_back(s(last()->AttributeName(i)));
        EXPECT_EQ(got, split(r.names.c_str())) << r.names;
    }
}

TEST_F(Shapes, Values) {
    auto* line = new TMyShape(owner.get());
    line->FShape = lsHorLine;
    // The line runs through the middle of its box: TOP is 20 + 10 / 2 = 25, and it ends at x = 10
    // + 30 = 40, hence "40,25".
    line->x = 10, line->y = 20, line->w = 30, line->h = 10;
    line->FColorType = 1;
    // clRed is 0x0000FF with red in the low byte, and the value is written in that order.
    line->FPen->Color = clRed;
    writenode(page, line, cx);
    EXPECT_EQ(at("style"), "Z-INDEX:6;LEFT:10;POSITION:absolute;TOP:25");
    EXPECT_EQ(at("to"), "40,25");
    EXPECT_EQ(at("strokecolor"), "#0000ff");

    auto* rect = new TMyShape(owner.get());
    rect->FShape = lsRect;
    // One style uses two number forms: LEFT shows 10.1 as a single-precision value,
    // 10.1000003814697, and WIDTH as 10.1.
    rect->x = 10.1, rect->y = 1, rect->w = 10.1, rect->h = 2;
    writenode(page, rect, cx);
    EXPECT_EQ(at("style"), "Z-INDEX:6;LEFT:10.1000003814697;POSITION:absolute;TOP:1;WIDTH:10.1;HEIGHT:2");
    // FColorType was not set here, so the colour takes the form of four numbers instead of hex.
    EXPECT_EQ(at("strokecolor"), "0_0_0_100");

}

}  // namespace
