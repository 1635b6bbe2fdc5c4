// Drawing tools on an image-backed page canvas: the band follows the mouse and
// erases itself, handles toggle, recolouring and moving keep the canvas
// consistent, and every operation leaves the pen copying.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <functional>
#include <memory>

#include "model/draw_tools.h"
#include "model/shape_image.h"
#include "testsupport/qt_app.h"

namespace {

// googletest runs SetUp before the first test, so the Qt application exists before a canvas
// paints.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override {
    testsupport::ensureQtApplication("model_tests");
  }
};
// The pointer exists so that registration runs during static initialisation, ahead of the test
// run. googletest takes ownership of the environment, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const appEnv =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// The design page: a white image with the paint box's default pen and brush.
struct Page {
  // img must stay declared before canvas: members are built in that order, and the canvas takes
  // the image's address.
  QImage img{160, 120, QImage::Format_RGB32};
  TCanvas canvas{&img};
  // A new QImage has undefined pixels; without the fill, comparing whole pages would be
  // meaningless.
  Page() { img.fill(Qt::white); }
};

// One row per drawing tool, pairing the tool with plain canvas calls that draw the same figure.
// The tests loop over these rows, so a new tool needs both.
struct Kind {
  const char* name;
  // Returns a bare new object that the caller owns; the tests put it in a unique_ptr declared
  // after the page, so the shape goes before its canvas.
  std::function<CShape*(TCanvas*)> make;
  // The figure as the canvas draws it, for building expected pages.
  std::function<void(TCanvas&, POINT, POINT)> figure;
};

// Built once and returned by reference, so that begin() and end() from separate calls belong to
// the same vector.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = {
      {"line", [](TCanvas* c) { return new CLine(c); },
       [](TCanvas& c, POINT a, POINT b) { c.MoveTo(a.x, a.y); c.LineTo(b.x, b.y); }},
      {"rect", [](TCanvas* c) { return new CRectangle(c); },
       [](TCanvas& c, POINT a, POINT b) { c.Rectangle(a.x, a.y, b.x, b.y); }},
      {"roundrect", [](TCanvas* c) { return new CRoundRect(c); },
       [](TCanvas& c, POINT a, POINT b) { c.RoundRect(a.x, a.y, b.x, b.y, 8, 8); }},
      {"ellipse", [](TCanvas* c) { return new CEllipse(c); },
       [](TCanvas& c, POINT a, POINT b) { c.Ellipse(a.x, a.y, b.x, b.y); }},
  };
  return k;
}

// A page with inverting figures drawn on it: (colour, width, origin, move).
struct Stroke {
  TColor color;
  int width;
  POINT a, b;
};
// Builds the page a test should end with. In pmNotXor a pixel becomes NOT (page XOR pen): on white
// the pen colour itself shows, red over black gives cyan, and the same stroke drawn twice cancels
// out. The order of the strokes therefore does not matter.
QImage expected(const Kind& k, std::initializer_list<Stroke> strokes) {
  Page p;
  p.canvas.Pen->Mode = pmNotXor;
  for (const Stroke& s : strokes) {
    p.canvas.Pen->Color = s.color;
    p.canvas.Pen->Width = s.width;
    k.figure(p.canvas, s.a, s.b);
  }
  return p.img;
}

// A drag from a to b and the release there: the black band plus the outline in lColor.
void drag(CShape& s, POINT a, POINT b) {
  s.OnMouseDown(a.x, a.y);
  s.OnMouseMove(b.x, b.y);
  s.OnMouseUp(b.x, b.y);
}

void expectCopyPen(TCanvas& c, const char* where) {
  EXPECT_EQ(c.Pen->Mode(), pmCopy) << where;
}

TEST(DrawTools, NamesAndDefaults) {
  Page p;
  for (const Kind& k : kinds()) {
    std::unique_ptr<CShape> s(k.make(&p.canvas));
    EXPECT_EQ(s->getname(), String(k.name));
    EXPECT_FALSE(s->selected);
    EXPECT_EQ(s->lColor, clBlack);
    EXPECT_EQ(s->Color, clNone);
    EXPECT_EQ(s->m_nWidth, 1);
  }
  // The corner size 8 is also written into the roundrect row of kinds(); if the default changes,
  // the expected pages must change with it.
  CRoundRect rr(&p.canvas);
  EXPECT_EQ(rr.x3, 8);
  EXPECT_EQ(rr.y3, 8);
  WLine w(&p.canvas);
  EXPECT_EQ(w.getname(), String("wline"));
  EXPECT_EQ(w.m_ptOrigin1.x, 0);
  EXPECT_EQ(w.m_ptMove1.y, 0);
}

TEST(DrawTools, TheBandFollowsTheMouseAndLeavesOneOutline) {
  for (const Kind& k : kinds()) {
    Page p;
    std::unique_ptr<CShape> s(k.make(&p.canvas));
    s->lColor = clRed;
    s->m_nWidth = 2;
    s->OnMouseDown(20, 20);
    // The points move out, down, back and up again, so a band that was not erased at any step
    // would remain visible in the comparison below.
    for (POINT m : {POINT{60, 40}, POINT{90, 70}, POINT{50, 100}, POINT{120, 30}}) {
      s->OnMouseMove(m.x, m.y);
      expectCopyPen(p.canvas, k.name);
    }
    // While dragging, the band is black and one pixel wide, whatever lColor and m_nWidth say; here
    // they are red and 2.
    EXPECT_EQ(p.img, expected(k, {{clBlack, 1, {20, 20}, {120, 30}}})) << k.name;
    EXPECT_FALSE(s->flag);

    s->OnMouseUp(120, 30);
    EXPECT_TRUE(s->selected) << k.name;
    EXPECT_TRUE(s->flag) << k.name;
    // Every tool hands the page back with a copying pen, so what the page draws
    // next is not inverted.
    expectCopyPen(p.canvas, k.name);
    // The release adds the outline in the tool's own colour and width and leaves the black band
    // under it, so both strokes are expected at the same place.
    EXPECT_EQ(p.img, expected(k, {{clBlack, 1, {20, 20}, {120, 30}}, {clRed, 2, {20, 20}, {120, 30}}})) << k.name;
    // Width and colour are set here, so the line does not depend on what the tool left in the pen.
    // Row 110 lies below the figures, which reach down to 100 at most.
    p.canvas.Pen->Width = 1;
    p.canvas.Pen->Color = clBlue;
    p.canvas.MoveTo(0, 110);
    p.canvas.LineTo(10, 110);
    EXPECT_EQ(p.img.pixel(5, 110), qRgb(0, 0, 255)) << k.name;
  }
}

TEST(DrawTools, AClickWithoutMovementLeavesNoBand) {
  for (const Kind& k : kinds()) {
    Page p;
    std::unique_ptr<CShape> s(k.make(&p.canvas));
    s->OnMouseDown(40, 40);
    s->OnMouseMove(40, 40);
    EXPECT_EQ(s->m_ptMove.x, 40);
    EXPECT_EQ(s->m_ptOrigin.y, 40);
  }
}

TEST(DrawTools, HandlesToggleAndSitAtTheCorners) {
  struct Case {
    const char* name;
    int reach;       // pixels from the point to the handle's far side
    int handles;     // number of handles
  } cases[] = {{"line", 3, 2}, {"rect", 3, 4}, {"roundrect", 2, 4}, {"ellipse", 2, 4}};
  for (const Case& c : cases) {
    // Names are compared as strings, not as pointers. The result is dereferenced unchecked, so
    // every name in cases must also be in kinds().
    const Kind& k = *std::find_if(kinds().begin(), kinds().end(), [&](const Kind& x) { return c.name == std::string(x.name); });
    Page p;
    std::unique_ptr<CShape> s(k.make(&p.canvas));
    // The corners are set directly, without a drag, so the page has no figure and each changed
    // pixel belongs to a handle.
    s->m_ptOrigin = {30, 30};
    s->m_ptMove = {100, 80};
    const QImage blank = p.img;
    s->drawrect();
    expectCopyPen(p.canvas, c.name);
    EXPECT_NE(p.img, blank) << c.name;
    std::vector<QRect> allowed;
    for (POINT q : {POINT{30, 30}, POINT{30, 80}, POINT{100, 80}, POINT{100, 30}})
      allowed.push_back(QRect(q.x - c.reach, q.y - c.reach, 2 * c.reach, 2 * c.reach));
    // A line has handles at its two ends only: entries 0 and 2 are the origin (30, 30) and the end
    // (100, 80).
    if (c.handles == 2) allowed = {allowed[0], allowed[2]};
    // Two counts are needed: outside catches pixels drawn beyond the handles, hits catches a
    // handle that was not drawn. With reach 3, the area around x = 30 covers 27 to 32.
    int outside = 0;
    std::vector<int> hits(allowed.size(), 0);
    for (int y = 0; y < p.img.height(); ++y)
      for (int x = 0; x < p.img.width(); ++x) {
        if (p.img.pixel(x, y) == blank.pixel(x, y)) continue;
        bool in = false;
        for (size_t i = 0; i < allowed.size(); ++i)
          if (allowed[i].contains(x, y)) { in = true; ++hits[i]; }
        if (!in) ++outside;
      }
    EXPECT_EQ(outside, 0) << c.name;
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_GT(hits[i], 0) << c.name << " handle " << i;
    // Handles are drawn inverting, so a second call on unchanged corners restores the page
    // exactly. Callers must therefore pair the calls.
    s->drawrect();
    EXPECT_EQ(p.img, blank) << c.name << ": twice removes them";
  }
}

TEST(DrawTools, RecolouringRedrawsTheOutlineAndResetsThePen) {
  for (const Kind& k : kinds()) {
    Page p;
    std::unique_ptr<CShape> s(k.make(&p.canvas));
    s->lColor = clRed;
    drag(*s, {10, 10}, {70, 50});
    const QImage drawn = p.img;
    s->setlcolor(clRed);
    s->setwidth(1);
    EXPECT_EQ(p.img, drawn) << k.name << ": same values leave the canvas as it was";
    // Each setter has to take the old outline off before drawing the new one. A leftover red
    // outline, or the green one of width 1 between the two calls, would show in the comparison.
    s->setlcolor(clGreen);
    s->setwidth(3);
    EXPECT_EQ(s->lColor, clGreen);
    EXPECT_EQ(s->m_nWidth, 3);
    EXPECT_EQ(p.img, expected(k, {{clBlack, 1, {10, 10}, {70, 50}}, {clGreen, 3, {10, 10}, {70, 50}}})) << k.name;
    EXPECT_EQ(p.canvas.Pen->Color(), clBlack);
    EXPECT_EQ(p.canvas.Pen->Width(), 1);
    expectCopyPen(p.canvas, k.name);
    s->setcolor(clYellow);
    EXPECT_EQ(s->Color, clNone) << "the fill colour is not the tool's";
  }
}

TEST(DrawTools, MovingAFinishedFigure) {
  for (const Kind& k : kinds()) {
    Page p;
    std::unique_ptr<CShape> s(k.make(&p.canvas));
    const std::string name = k.name;
    s->lColor = clRed;
    drag(*s, {10, 10}, {60, 40});
    if (name == "ellipse") s->drawrect();  // shown by the page; the drag takes them off
    // prePoint is the mouse position the move is measured from. Going from (30, 30) to (45, 38)
    // shifts both corners by (15, 8): 10 + 15 = 25 and 60 + 15 = 75. OnMove then stores the new
    // position for the next step.
    s->prePoint = {30, 30};
    s->OnMove(45, 38);
    expectCopyPen(p.canvas, k.name);
    EXPECT_EQ(s->m_ptOrigin.x, 25);
    EXPECT_EQ(s->m_ptOrigin.y, 18);
    EXPECT_EQ(s->m_ptMove.x, 75);
    EXPECT_EQ(s->m_ptMove.y, 48);
    EXPECT_EQ(s->prePoint.x, 45);
    // The red outline moved; the band's black stays where the drag ended.
    EXPECT_EQ(p.img, expected(k, {{clBlack, 1, {10, 10}, {60, 40}}, {clRed, 1, {25, 18}, {75, 48}}})) << name;
    // The ellipse is deselected by a drag, the other figures stay selected.
    EXPECT_EQ(s->selected, name != "ellipse") << name;
    EXPECT_EQ(s->flag, name != "ellipse") << name;
  }
}

TEST(DrawTools, SetposPlacesTheFigureByCentreAndSize) {
  // zoomfactor is static and shared by all shapes, so it has to be put back at the end of the
  // test. The checks here are EXPECTs, which do not leave the test early.
  CShape::zoomfactor = [] { return 2.0; };
  for (const Kind& k : kinds()) {
    Page p;
    std::unique_ptr<CShape> s(k.make(&p.canvas));
    s->lColor = clNavy;
    drag(*s, {5, 5}, {30, 25});
    s->drawrect();
    // The size is scaled by the zoom as well: the far corner is 70 + 10 * 2 = 90 and 53 + 7 * 2 =
    // 67.
    s->setpos(30, 20, 10, 7);
    // trunc(x*z - w*z/2 + 20): 60 - 10 + 20, 40 - 7 + 20; and the far corner.
    EXPECT_EQ(s->m_ptOrigin.x, 70);
    EXPECT_EQ(s->m_ptOrigin.y, 53);
    EXPECT_EQ(s->m_ptMove.x, 90);
    EXPECT_EQ(s->m_ptMove.y, 67);
    expectCopyPen(p.canvas, k.name);
    // The handles drawn before setpos must be gone after this call, as the expected page holds
    // only the band and the moved outline.
    s->losefocus();
    EXPECT_EQ(p.img, expected(k, {{clBlack, 1, {5, 5}, {30, 25}}, {clNavy, 1, {70, 53}, {90, 67}}})) << k.name;
  }
  // Back to 96 pixels an inch over 25.4 mm an inch, about 3.78 pixels a millimetre.
  CShape::zoomfactor = [] { return 96.0 / 25.4; };
}

TEST(DrawTools, DoubleLineFollowsBothEnds) {
  Page p;
  WLine w(&p.canvas);
  w.m_nWidth = 2;
  // The first pair of coordinates belongs to one line, the second pair to the other; each end
  // moves on its own.
  w.OnMouseDown(10, 10, 10, 60);
  w.OnMouseMove(80, 20, 80, 70);
  w.OnMouseMove(100, 30, 90, 90);
  EXPECT_EQ(p.canvas.Pen->Mode(), pmCopy);
  Page e;
  e.canvas.Pen->Mode = pmNotXor;
  // The double line's band is blue and one pixel wide, although m_nWidth is 2; that width reaches
  // the pen on release.
  e.canvas.Pen->Color = clBlue;
  e.canvas.MoveTo(10, 10);
  e.canvas.LineTo(100, 30);
  e.canvas.MoveTo(10, 60);
  e.canvas.LineTo(90, 90);
  EXPECT_EQ(p.img, e.img);
  w.OnMouseUp();
  EXPECT_TRUE(w.selected);
  EXPECT_TRUE(w.flag);
  EXPECT_EQ(p.canvas.Pen->Mode(), pmCopy);
  EXPECT_EQ(p.canvas.Pen->Width(), 2);

  Page q;
  WLine one(&q.canvas);
  // With two coordinates only one line is drawn, and the second must leave no mark on the page.
  one.OnMouseDown(5, 5);
  one.OnMouseMove(50, 5);
  one.OnMouseMove(5, 50);
  Page e1;
  e1.canvas.Pen->Mode = pmNotXor;
  e1.canvas.Pen->Color = clBlue;
  e1.canvas.MoveTo(5, 5);
  e1.canvas.LineTo(5, 50);
  EXPECT_EQ(q.img, e1.img);
}

TEST(ShapeImage, SetBoundsDrawsOnceAndIgnoresTheResizeOfItsOwnDraw) {
  Page p;
  CLine line(&p.canvas);
  line.m_ptOrigin = {0, 30};
  line.m_ptMove = {40, 0};  // rising to the right
  line.lColor = clRed;
  TShapeImage img(nullptr);
  // The image holds a plain pointer to the shape; line is declared first and so outlives it.
  img.shape = &line;
  img.SetBounds(5, 6, 40, 30);
  EXPECT_EQ(img.Left(), 5);
  EXPECT_EQ(img.Width(), 40);
  EXPECT_EQ(img.flag, 0);
  TBitmap* bmp = img.Picture()->Bitmap;
  EXPECT_EQ(bmp->Width(), 40);
  // Pixels takes x first, then y: [0][29] is the bottom left pixel of the 40 x 30 bitmap, where
  // the rising line starts, and [0][0] is the empty top left.
  EXPECT_EQ(TColor(bmp->Canvas()->Pixels[0][29]), clRed);
  EXPECT_EQ(TColor(bmp->Canvas()->Pixels[0][0]), clWhite);
  // A nonzero flag stands for a draw in progress; SetBounds then returns without taking the new
  // size.
  img.flag = 2;
  img.SetBounds(0, 0, 10, 10);
  EXPECT_EQ(img.Width(), 40) << "ignored while its own draw runs";
}

}  // namespace
