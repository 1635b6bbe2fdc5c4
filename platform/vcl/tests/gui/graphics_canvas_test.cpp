// The canvas: pixel rules of the shapes, inverting pen modes that erase when
// drawn twice, text placement, pixels, copying, painting inside a paint event,
// locking; pens, brushes, fonts and colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <functional>
#include <thread>

#include "vcl/graphics.h"

#include "testsupport/gui_test_app.h"

namespace {

// A surface with varied content, so that an inverting band cannot restore it by luck.
QImage patterned(int w, int h, QImage::Format fmt) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 37) & 255, (y * 59) & 255, ((x + y) * 13) & 255));
  // The pattern is made in one format and converted afterwards, so the tests start from the same
  // colours whatever format they ask for.
  return img.convertToFormat(fmt);
}

// The bounding box of the pixels that differ between a and b, and their number.
struct Diff {
  // Stays a null rectangle when nothing differs, and the pixel rules compare against QRect() for
  // that case. Uniting a null rectangle with another gives the other, so the first differing pixel
  // starts the box.
  QRect box;
  int count = 0;
};
// Walks over the size of a, so b must be at least as large. pixel() answers a colour value
// whatever the storage format is.
Diff diff(const QImage& a, const QImage& b) {
  Diff d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        d.box |= QRect(x, y, 1, 1);
        ++d.count;
      }
  return d;
}

struct ShapeCase {
  const char* name;
  std::function<void(TCanvas&)> draw;
};

// The list is built on the first call and then shared. The shapes have to draw the same thing when
// called twice, so the line and the angle arc begin with MoveTo instead of relying on where the
// pen was left. All coordinates fit the 60 x 40 image of the test below.
const std::vector<ShapeCase>& shapes() {
  static const std::vector<ShapeCase> s = {
      {"line", [](TCanvas& c) { c.MoveTo(3, 4); c.LineTo(50, 33); }},
      {"rectangle", [](TCanvas& c) { c.Rectangle(5, 6, 40, 30); }},
      {"rectangle reversed corners", [](TCanvas& c) { c.Rectangle(40, 30, 5, 6); }},
      {"ellipse", [](TCanvas& c) { c.Ellipse(2, 3, 55, 37); }},
      {"round rect", [](TCanvas& c) { c.RoundRect(4, 4, 50, 35, 8, 8); }},
      {"polygon", [](TCanvas& c) { TPoint p[] = {{5, 5}, {50, 10}, {30, 35}, {8, 30}}; c.Polygon(p, 3); }},
      {"arc", [](TCanvas& c) { c.Arc(5, 5, 50, 35, 50, 5, 5, 35); }},
      {"angle arc", [](TCanvas& c) { c.MoveTo(2, 2); c.AngleArc(30, 20, 12, 10, 200); }},
      {"wide pen", [](TCanvas& c) { c.Pen->Width = 3; c.Rectangle(10, 10, 40, 30); }},
      {"dotted pen", [](TCanvas& c) { c.Pen->Style = psDot; c.Rectangle(10, 10, 40, 30); }},
  };
  return s;
}

TEST(CanvasInvertingModes, ABandDrawnTwiceLeavesTheImageAsItWas) {
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_BGR888, QImage::Format_ARGB32};
  // Each of these modes undoes itself. Not-xor with black turns 200 into 55 and then back into
  // 200; xor with yellow does the same to red and green and leaves blue alone.
  for (TPenMode mode : {pmNotXor, pmXor, pmNot}) {
    for (QImage::Format fmt : formats) {
      for (const ShapeCase& sc : shapes()) {
        for (TBrushStyle brush : {bsClear, bsSolid}) {
          QImage img = patterned(60, 40, fmt);
          const QImage before = img;
          TCanvas c(&img);
          c.Pen->Mode = mode;
          c.Pen->Color = mode == pmXor ? clYellow : clBlack;  // xor with black changes nothing
          // With a solid brush the interior is mixed by the pen mode too, so the second pass has
          // to restore the filled area as well as the outline.
          c.Brush->Style = brush;
          c.Brush->Color = clWhite;
          sc.draw(c);
          const std::string where = std::string(sc.name) + " mode " + std::to_string(mode) + " format " +
                                    std::to_string(fmt) + " brush " + std::to_string(brush);
          // Guards the check after the second pass, which a shape that draws nothing would also
          // meet.
          EXPECT_GT(diff(img, before).count, 0) << where << ": drawing once changes nothing";
          // Two of the shapes change the pen themselves. Putting it back gives the second pass the
          // same starting pen as the first.
          c.Pen->Width = 1;
          c.Pen->Style = psSolid;
          sc.draw(c);
          EXPECT_EQ(diff(img, before).count, 0) << where;
        }
      }
    }
  }
}

TEST(CanvasInvertingModes, NotXorWithABlackPenInvertsTheOutlineOnly) {
  QImage img(30, 20, QImage::Format_RGB32);
  img.fill(qRgb(200, 100, 50));
  TCanvas c(&img);
  // The pen colour is not set: a new pen is black, and the inverted values below depend on that.
  c.Pen->Mode = pmNotXor;
  c.Brush->Style = bsClear;
  c.Rectangle(5, 5, 15, 10);
  // Inverting is 255 minus the channel: 200, 100, 50 becomes 55, 155, 205.
  EXPECT_EQ(img.pixel(5, 5), qRgb(55, 155, 205));
  EXPECT_EQ(img.pixel(10, 7), qRgb(200, 100, 50)) << "interior untouched";
  // A white pen under pmNotXor leaves everything as it was.
  QImage img2 = img;
  // The same canvas goes on with another image and keeps its pen mode. With white, not-xor gives
  // each channel back: 200 xor 255 is 55, and inverted that is 200 again.
  c.SetImage(&img2);
  c.Pen->Color = clWhite;
  c.Ellipse(0, 0, 30, 20);
  EXPECT_EQ(diff(img, img2).count, 0);
}

// Which pixels each call covers: [Left, Right) x [Top, Bottom); LineTo leaves out its end.
TEST(CanvasPixelRules, ShapesCoverThePlatformsPixels) {
  struct Case {
    const char* name;
    // Arc runs counter-clockwise from its third point to its fourth: from (30, 15) to (10, 15) it
    // passes over the top, so rows 10 to 14 are touched. When both points are the same the whole
    // ellipse is drawn.
    std::function<void(TCanvas&)> draw;
    // QRect made from two points includes both, so (10, 10) to (19, 14) is the 10 x 5 area of
    // Rectangle(10, 10, 20, 15). Its outline has two rows of 10 and two sides of 3 between them,
    // 26 pixels; filled it has 50.
    QRect box;
    int count;  // -1: not checked
  } cases[] = {
      {"rectangle outline", [](TCanvas& c) { c.Brush->Style = bsClear; c.Rectangle(10, 10, 20, 15); },
       QRect(QPoint(10, 10), QPoint(19, 14)), 2 * 10 + 2 * 3},
      {"filled rectangle", [](TCanvas& c) { c.Brush->Color = clRed; c.Rectangle(10, 10, 20, 15); },
       QRect(QPoint(10, 10), QPoint(19, 14)), 50},
      {"fill rect", [](TCanvas& c) { c.Brush->Color = clRed; c.FillRect(TRect(10, 10, 20, 15)); },
       QRect(QPoint(10, 10), QPoint(19, 14)), 50},
      {"frame rect", [](TCanvas& c) { c.Brush->Color = clRed; c.FrameRect(TRect(10, 10, 20, 15)); },
       QRect(QPoint(10, 10), QPoint(19, 14)), 26},
      {"horizontal line", [](TCanvas& c) { c.MoveTo(5, 5); c.LineTo(15, 5); }, QRect(QPoint(5, 5), QPoint(14, 5)), 10},
      {"line to its own start", [](TCanvas& c) { c.MoveTo(5, 5); c.LineTo(5, 5); }, QRect(), 0},
      {"vertical line", [](TCanvas& c) { c.MoveTo(5, 5); c.LineTo(5, 12); }, QRect(QPoint(5, 5), QPoint(5, 11)), 7},
      {"ellipse", [](TCanvas& c) { c.Brush->Style = bsClear; c.Ellipse(10, 10, 30, 20); },
       QRect(QPoint(10, 10), QPoint(29, 19)), -1},
      {"round rect", [](TCanvas& c) { c.Brush->Style = bsClear; c.RoundRect(10, 10, 30, 20, 6, 6); },
       QRect(QPoint(10, 10), QPoint(29, 19)), -1},
      {"filled ellipse", [](TCanvas& c) { c.Brush->Color = clRed; c.Ellipse(10, 10, 30, 20); },
       QRect(QPoint(10, 10), QPoint(29, 19)), -1},
      {"filled round rect", [](TCanvas& c) { c.Brush->Color = clRed; c.RoundRect(10, 10, 30, 20, 6, 6); },
       QRect(QPoint(10, 10), QPoint(29, 19)), -1},
      {"full arc", [](TCanvas& c) { c.Arc(10, 10, 30, 20, 30, 15, 30, 15); }, QRect(QPoint(10, 10), QPoint(29, 19)), -1},
      {"upper half arc (counter-clockwise)", [](TCanvas& c) { c.Arc(10, 10, 30, 20, 30, 15, 10, 15); },
       QRect(QPoint(10, 10), QPoint(29, 14)), -1},
      {"clear brush fills nothing", [](TCanvas& c) { c.Brush->Style = bsClear; c.FillRect(TRect(0, 0, 9, 9)); }, QRect(), 0},
      {"clear pen draws nothing", [](TCanvas& c) { c.Pen->Style = psClear; c.Brush->Style = bsClear; c.Rectangle(2, 2, 9, 9); }, QRect(), 0},
  };
  for (const Case& k : cases) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QImage before = img;
    // Each case gets a new image and canvas, so a pen or brush changed by one case cannot alter
    // the next.
    TCanvas c(&img);
    k.draw(c);
    Diff d = diff(before, img);
    EXPECT_EQ(d.box, k.box) << k.name;
    if (k.count >= 0) {
      EXPECT_EQ(d.count, k.count) << k.name;
    }
  }
}

TEST(CanvasText, TextOutPlacesTheCellAtTheTopLeftAndMovesThePen) {
  QImage img(200, 120, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  c.Font->Name = "DejaVu Sans";
  c.Font->Size = 12;
  c.Font->Color = clBlack;
  c.Brush->Style = bsClear;
  const TSize ext = c.TextExtent("Hello");
  EXPECT_GT(ext.cx, 20);
  EXPECT_GE(ext.cy, 16);  // 12 pt at 96 ppi is 16 pixels
  EXPECT_EQ(c.TextWidth("Hello"), ext.cx);
  EXPECT_EQ(c.TextHeight("Hello"), ext.cy);

  c.TextOut(30, 40, "Hello");
  QImage white(img.size(), img.format());
  white.fill(Qt::white);
  Diff d = diff(white, img);
  // Without any ink the box would be null, and the containment check below would say nothing about
  // the placement.
  ASSERT_GT(d.count, 0);
  EXPECT_TRUE(QRect(30, 40, ext.cx, ext.cy).contains(d.box)) << d.box.x() << "," << d.box.y();
  // The pen ends at the right edge of the cell, on the same top line, so a following text could go
  // on from there.
  EXPECT_EQ(c.PenPos().x, 30 + ext.cx);
  EXPECT_EQ(c.PenPos().y, 40);

  // A solid brush fills the text cell.
  c.Brush->Style = bsSolid;
  c.Brush->Color = clYellow;
  c.TextOut(10, 80, "Hi");
  EXPECT_EQ(c.Pixels[10][80], clYellow);
  // The cell is half open like the shapes: its last column and row are still yellow, and the
  // column at 10 plus the width is white again.
  EXPECT_EQ(c.Pixels[10 + c.TextWidth("Hi") - 1][80 + c.TextHeight("Hi") - 1], clYellow);
  EXPECT_EQ(c.Pixels[10 + c.TextWidth("Hi")][80], clWhite);
}

TEST(CanvasText, OrientationTurnsTextCounterClockwise) {
  QImage img(120, 120, QImage::Format_RGB32);
  img.fill(Qt::white);
  const QImage white = img;
  TCanvas c(&img);
  c.Font->Name = "DejaVu Sans";
  c.Font->Size = 12;
  // Orientation counts tenths of a degree, so 900 is a quarter turn.
  c.Font->Orientation = 900;
  c.Brush->Style = bsClear;
  // The extent is measured along the text and not along the image. After the turn cx is therefore
  // the height of the area the text may cover, and cy its width.
  const TSize ext = c.TextExtent("Vertical");
  c.TextOut(50, 100, "Vertical");
  Diff d = diff(white, img);
  ASSERT_GT(d.count, 0);
  // Turned a quarter to the left about (50, 100): the text runs upward.
  EXPECT_TRUE(QRect(50, 100 - ext.cx, ext.cy, ext.cx + 1).contains(d.box));
  EXPECT_GT(d.box.height(), d.box.width());
}

TEST(CanvasText, TextRectClipsToItsRectangle) {
  QImage img(100, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  c.Font->Name = "DejaVu Sans";
  c.Font->Size = 14;
  c.Brush->Color = clAqua;
  // The text is far wider than the 20 pixels of the rectangle, so glyphs would run out on the
  // right if they were not clipped.
  c.TextRect(TRect(10, 5, 30, 30), 12, 5, "WWWWWWWW");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (x < 10 || x >= 30 || y < 5 || y >= 30) {
        ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
      }
  // (29, 29) is the last pixel inside; the brush has to fill the rectangle up to there and not
  // just behind the text.
  EXPECT_EQ(c.Pixels[29][29], clAqua);
}

TEST(CanvasPixels, ReadWriteAndOutOfRange) {
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::black);
  TCanvas c(&img);
  int changes = 0;
  c.OnChange = [&](TObject*) { ++changes; };
  c.Pixels[2][1] = RGB(10, 20, 30);
  EXPECT_EQ(img.pixel(2, 1), qRgb(10, 20, 30));
  EXPECT_EQ(TColor(c.Pixels[2][1]), RGB(10, 20, 30));
  // The width is 4, so column 4 is the first one outside. Reading there answers -1 instead of
  // raising, and a write outside is dropped without a change event.
  EXPECT_EQ(TColor(c.Pixels[4][0]), -1);
  EXPECT_EQ(TColor(c.Pixels[-1][0]), -1);
  c.Pixels[9][9] = clRed;  // ignored
  EXPECT_EQ(changes, 1);
  // Both sides are Pixels expressions, so the assignment has to read the colour on the right and
  // store it on the left.
  c.Pixels[0][0] = c.Pixels[2][1];
  EXPECT_EQ(img.pixel(0, 0), qRgb(10, 20, 30));
  TCanvas none;
  EXPECT_EQ(TColor(none.Pixels[0][0]), -1);
  none.Rectangle(0, 0, 5, 5);  // no surface: nothing happens
}

TEST(CanvasCopy, CopyRectModesAndSelfCopy) {
  QImage src = patterned(20, 20, QImage::Format_RGB32);
  // Mirrored, so that source and destination differ and the copies below have something to change.
  QImage dst = patterned(20, 20, QImage::Format_RGB32).mirrored(true, false);
  const QImage dstBefore = dst;
  TCanvas from(&src), to(&dst);
  to.CopyMode = cmSrcInvert;
  to.CopyRect(TRect(0, 0, 10, 10), &from, TRect(5, 5, 15, 15));
  EXPECT_GT(diff(dst, dstBefore).count, 0);
  to.CopyRect(TRect(0, 0, 10, 10), &from, TRect(5, 5, 15, 15));
  EXPECT_EQ(diff(dst, dstBefore).count, 0) << "xor twice restores";

  to.CopyMode = cmSrcCopy;
  to.CopyRect(TRect(0, 0, 10, 10), &from, TRect(5, 5, 15, 15));
  // QImage::copy takes a width and height where TRect takes right and bottom, so (5, 5, 10, 10) is
  // the same area as TRect(5, 5, 15, 15).
  EXPECT_EQ(dst.copy(0, 0, 10, 10), src.copy(5, 5, 10, 10));
  // Overlapping copy within one canvas reads the pixels as they were.
  QImage self = patterned(20, 20, QImage::Format_RGB32);
  const QImage orig = self;
  TCanvas sc(&self);
  // Moves the image two columns to the right. Copying column by column from the left would go
  // wrong: column 4 would receive column 2, which by then already holds old column 0.
  sc.CopyRect(TRect(2, 0, 20, 20), &sc, TRect(0, 0, 18, 20));
  EXPECT_EQ(self.copy(2, 0, 18, 20), orig.copy(0, 0, 18, 20));
}

TEST(CanvasSurfaces, APaintEventPainterTakesTheDrawingUntilEndPaint) {
  QImage backing(10, 10, QImage::Format_RGB32);
  backing.fill(Qt::white);
  QImage device(10, 10, QImage::Format_RGB32);
  device.fill(Qt::white);
  TCanvas c(&backing);
  int changes = 0;
  c.OnChange = [&](TObject*) { ++changes; };
  c.Brush->Color = clRed;
  // Until EndPaint the drawing goes to the given device and the canvas's own image stays as it
  // was; the same fill afterwards reaches that image again. Both fills count as changes, wherever
  // they land.
  c.BeginPaint(&device);
  c.FillRect(TRect(0, 0, 5, 5));
  c.EndPaint();
  EXPECT_EQ(device.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(backing.pixel(1, 1), qRgb(255, 255, 255));
  c.FillRect(TRect(0, 0, 5, 5));
  EXPECT_EQ(backing.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(changes, 2);

  QImage other(10, 10, QImage::Format_RGB32);
  other.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read, and EndPaint comes first, so the
    // canvas has let go of the painter by then.
    QPainter p(&other);
    c.BeginPaint(&p);
    c.Brush->Color = clBlue;
    c.FillRect(TRect(5, 5, 10, 10));
    c.EndPaint();
  }
  EXPECT_EQ(other.pixel(7, 7), qRgb(0, 0, 255));
}

TEST(CanvasLock, LockKeepsOtherThreadsOut) {
  TCanvas c;
  c.Lock();
  c.Lock();  // the owner may lock again
  EXPECT_EQ(c.LockCount(), 2);
  // Starts as true, so the false expected below can only come from TryLock. Joining at once makes
  // sure that the thread has finished before the value is read.
  std::atomic<bool> got{true};
  std::thread([&] { got = c.TryLock(); }).join();
  EXPECT_FALSE(got);
  c.Unlock();
  // Two locks need two unlocks; after just one the canvas would still be held and the second
  // thread would fail.
  c.Unlock();
  std::thread([&] {
    got = c.TryLock();
    // The lock belongs to the thread that took it, so it has to be given back here, before that
    // thread ends.
    if (got) c.Unlock();
  }).join();
  EXPECT_TRUE(got);
}

TEST(GraphicsObjects, ChangesFireOnChangeAndAssignCopies) {
  TPen pen;
  int n = 0;
  pen.OnChange = [&](TObject* s) { EXPECT_EQ(s, &pen); ++n; };
  pen.Color = clRed;
  pen.Color = clRed;  // same value: no event
  pen.Width = 3;
  pen.Style = psDash;
  pen.Mode = pmNotXor;
  // Four events for five assignments: colour, width, style and mode, with the repeated red left
  // out.
  EXPECT_EQ(n, 4);
  TPen copy;
  copy.Assign(&pen);
  EXPECT_EQ(copy.Color(), clRed);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.Style(), psDash);
  EXPECT_EQ(copy.Mode(), pmNotXor);
  // A dashed pen wider than one pixel draws solid, as on the platform.
  EXPECT_EQ(pen.qpen().style(), Qt::SolidLine);
  // Only the pen handed to Qt was solid; the Style stored is still psDash, so a width of 1 brings
  // the dashes back.
  pen.Width = 1;
  EXPECT_EQ(pen.qpen().style(), Qt::DashLine);

  TBrush brush;
  EXPECT_EQ(brush.Color(), clWhite);
  EXPECT_THROW(brush.Assign(&pen), EConvertError);

  TFont f;
  EXPECT_EQ(f.Size(), 8);
  // At 96 ppi a height is size * 96 / 72, with a minus sign: 8 gives 10.67, rounded to -11, and 12
  // gives -16. Backwards, -20 gives 20 * 72 / 96 = 15.
  EXPECT_EQ(f.Height(), -11);
  f.Size = 12;
  EXPECT_EQ(f.Height(), -16);
  f.Height = -20;
  EXPECT_EQ(f.Size(), 15);
  f.Style = TFontStyles() << fsBold << fsUnderline;
  f.Name = "DejaVu Serif";
  QFont q = f.qfont();
  EXPECT_EQ(q.pixelSize(), 20);
  EXPECT_TRUE(q.bold());
  EXPECT_TRUE(q.underline());
  EXPECT_FALSE(q.italic());
  TFont g;
  g.Assign(&f);
  EXPECT_EQ(g.Name(), String("DejaVu Serif"));
  EXPECT_EQ(g.Size(), 15);
  EXPECT_TRUE(g.Style().Contains(fsBold));
}

TEST(Colours, ConversionsAndNames) {
  // Red is the low byte and blue the high one, the reverse of the order in a QRgb.
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
  EXPECT_EQ(GetRValue(clRed), 255);
  EXPECT_EQ(GetBValue(clBlue), 255);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(TColorToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
  EXPECT_EQ(TColorToQColor(clNone).alpha(), 0);
  EXPECT_EQ(QColorToTColor(QColor(10, 20, 30)), RGB(10, 20, 30));
  // Covers named colours, a system colour, clNone and a value without a name; the text must lead
  // back to the same number, so clWindowText may not turn into plain black on the way.
  for (TColor c : {clRed, clSkyBlue, clWindowText, clNone, TColor(0x00123456)})
    EXPECT_EQ(StringToColor(ColorToString(c)), c) << ColorToString(c).qt().toStdString();
  EXPECT_EQ(ColorToString(0x00123456), String("$00123456"));
  EXPECT_EQ(StringToColor("clred"), clRed);
  // Plain digits are read as a decimal number, and 255 fills just the low byte, which is red.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("reddish"), EConvertError);
}

}  // namespace
