// Bitmaps (pixel formats, scan lines, resizing, transparency) and pictures
// (files chosen by extension, checked by their magic bytes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "vcl/graphics.h"
#include "vcl/jpeg.h"
#include "vcl/pngimage.h"

#include "testsupport/gui_test_app.h"

namespace {

// 16 x 12: left half red, right half blue, a black pixel at (0, 11).
void paintSample(TBitmap& b) {
  b.SetSize(16, 12);
  TCanvas* c = b.Canvas();
  c->Brush->Color = clRed;
  c->FillRect(TRect(0, 0, 8, 12));
  c->Brush->Color = clBlue;
  c->FillRect(TRect(8, 0, 16, 12));
  // Pixels is indexed by column, then row, so this is x 0 in the last of the 12 rows. It has to
  // follow the red fill, which would cover it. The transparency test reads this corner back as the
  // automatic transparent colour.
  c->Pixels[0][11] = clBlack;
}

// Compares channel by channel, with the limit included: against clRed a tolerance of 40 accepts
// red from 215 up and green and blue up to 40. A tolerance of 0 asks for the exact colour.
bool near(TColor a, TColor b, int tol) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

TEST(Bitmap, ResizingKeepsTheTopLeftInEveryFormat) {
  for (TPixelFormat pf : {pf1bit, pf8bit, pf24bit, pf32bit}) {
    TBitmap b;
    b.PixelFormat = pf;
    b.SetSize(4, 4);
    b.Canvas()->Brush->Color = clBlack;
    b.Canvas()->FillRect(TRect(0, 0, 4, 4));
    // Width and height are set one after the other, so the black square has to survive two resizes
    // in a row.
    b.Width = 8;
    b.Height = 6;
    EXPECT_EQ(b.Width(), 8);
    EXPECT_EQ(b.Height(), 6);
    EXPECT_EQ(b.PixelFormat(), pf);
    // (3, 3) is the last pixel of the old 4 x 4 area. (7, 5) is the far corner of the new area and
    // (4, 0) lies in its first new column, so white there shows that growing fills with white and
    // does not stretch the old content.
    EXPECT_EQ(TColor(b.Canvas()->Pixels[3][3]), clBlack) << pf;
    EXPECT_EQ(TColor(b.Canvas()->Pixels[7][5]), clWhite) << pf;
    EXPECT_EQ(TColor(b.Canvas()->Pixels[4][0]), clWhite) << pf;
    b.SetSize(2, 2);
    EXPECT_EQ(TColor(b.Canvas()->Pixels[1][1]), clBlack) << pf;
    b.SetSize(0, 0);
    EXPECT_TRUE(b.Empty());
  }
}

TEST(Bitmap, ScanLinesHaveThePlatformsByteLayout) {
  TBitmap b(9, 2);
  b.Canvas()->Pixels[0][0] = RGB(1, 2, 3);
  // The bitmap was made without a pixel format. The bytes checked here and in row 1 show three
  // bytes a pixel, so pixel x starts at byte 3 * x.
  auto* row = static_cast<unsigned char*>(b.ScanLine[0]);
  EXPECT_EQ(row[0], 3);  // blue first
  EXPECT_EQ(row[1], 2);
  EXPECT_EQ(row[2], 1);
  // Writing through the scan line is what the bitmap holds.
  auto* row1 = (unsigned char*)b.ScanLine[1];
  row1[3] = 200;  // pixel (1, 1) blue
  row1[4] = 100;
  row1[5] = 50;
  EXPECT_EQ(TColor(b.Canvas()->Pixels[1][1]), RGB(50, 100, 200));
  // With a height of 2 the valid rows are 0 and 1; one step past either end raises instead of
  // answering a pointer outside the pixels.
  EXPECT_THROW(b.ScanLine[2], EInvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine[-1], EInvalidGraphicOperation);

  b.PixelFormat = pf32bit;
  // The scan line is asked for again because row and row1 point into the rows of the former
  // format. A pixel now takes four bytes: blue, green and red keep their places and the fourth
  // byte is 255.
  auto* r32 = static_cast<unsigned char*>(b.ScanLine[0]);
  EXPECT_EQ(r32[0], 3);
  EXPECT_EQ(r32[2], 1);
  EXPECT_EQ(r32[3], 255);
  EXPECT_EQ(TColor(b.Canvas()->Pixels[1][1]), RGB(50, 100, 200)) << "format change keeps pixels";

  TBitmap m(10, 1);
  m.PixelFormat = pf1bit;
  m.Canvas()->Brush->Color = clBlack;
  m.Canvas()->FillRect(TRect(0, 0, 10, 1));
  m.Canvas()->Pixels[0][0] = clWhite;
  m.Canvas()->Pixels[9][0] = clWhite;
  auto* bits = static_cast<unsigned char*>(m.ScanLine[0]);
  EXPECT_EQ(bits[0], 0x80);  // leftmost pixel in the high bit, white = 1
  // Pixels 8 and 9 are the two high bits of the second byte: black then white is 01, so 0x40. The
  // mask drops the six bits past the width of 10, which belong to no pixel.
  EXPECT_EQ(bits[1] & 0xC0, 0x40);
  EXPECT_TRUE(m.Monochrome());
}

TEST(Bitmap, CanvasDrawingOnPaletteBitmapsKeepsTheirFormat) {
  for (TPixelFormat pf : {pf1bit, pf8bit}) {
    TBitmap b(20, 10);
    b.PixelFormat = pf;
    int changes = 0;
    // The handler is set after the format change, so that change is not counted. The pen and brush
    // settings do not count either: the one event expected below is the Rectangle.
    b.OnChange = [&](TObject*) { ++changes; };
    b.Canvas()->Pen->Color = clBlack;
    b.Canvas()->Brush->Style = bsClear;
    b.Canvas()->Rectangle(2, 2, 12, 8);
    EXPECT_EQ(b.PixelFormat(), pf);
    EXPECT_EQ(TColor(b.Canvas()->Pixels[2][2]), clBlack) << pf;
    EXPECT_EQ(TColor(b.Canvas()->Pixels[5][5]), clWhite) << pf;
    EXPECT_EQ(changes, 1);
    // An inverting band erases itself on palette bitmaps too.
    const QImage before = b.image();
    // The pen is still black, and not-xor with black inverts what it touches, so a second pass
    // inverts it back. The check between the two ellipses is needed because a mode that draws
    // nothing would also pass the last comparison.
    b.Canvas()->Pen->Mode = pmNotXor;
    b.Canvas()->Ellipse(0, 0, 20, 10);
    EXPECT_NE(b.image(), before);
    b.Canvas()->Ellipse(0, 0, 20, 10);
    EXPECT_EQ(b.image(), before) << pf;
  }
}

TEST(Bitmap, TransparentColourIsLeftOutWhenDrawn) {
  TBitmap src;
  paintSample(src);
  EXPECT_EQ(src.TransparentColor(), clBlack) << "automatic: the bottom-left pixel";
  // Setting a colour by hand also ends the automatic choice, which is why the mode now reads
  // tmFixed. Transparent is a separate switch and has to be on for Draw to leave pixels out.
  src.TransparentColor = clRed;
  EXPECT_EQ(src.TransparentMode(), tmFixed);
  src.Transparent = true;

  TBitmap dst(16, 12);
  dst.Canvas()->Brush->Color = clLime;
  dst.Canvas()->FillRect(TRect(0, 0, 16, 12));
  dst.Canvas()->Draw(0, 0, &src);
  // (3, 3) is in the red half of the source, so the lime underneath shows through; (12, 3) is in
  // the blue half and is copied.
  EXPECT_EQ(TColor(dst.Canvas()->Pixels[3][3]), clLime);
  EXPECT_EQ(TColor(dst.Canvas()->Pixels[12][3]), clBlue);

  // TransparentColor is still red here; with the switch off it has no effect and the red half is
  // drawn.
  src.Transparent = false;
  dst.Canvas()->Draw(0, 0, &src);
  EXPECT_EQ(TColor(dst.Canvas()->Pixels[3][3]), clRed);

  TBitmap big(32, 24);
  big.Canvas()->StretchDraw(TRect(0, 0, 32, 24), &src);
  // Doubling the size moves the colour edge from x 8 to x 16. Columns 15 and 16 must be pure red
  // and pure blue, so the stretch may not blend neighbouring pixels.
  EXPECT_EQ(TColor(big.Canvas()->Pixels[15][5]), clRed);
  EXPECT_EQ(TColor(big.Canvas()->Pixels[16][5]), clBlue);
}

// The first bytes of each file kind.
bool hasMagic(const QString& path, const QString& ext) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Eight bytes are enough for the longest signature, that of PNG. A shorter file gives a shorter
  // array, and startsWith then answers false.
  QByteArray h = f.read(8);
  if (ext == "bmp") return h.startsWith("BM");
  if (ext == "jpg" || ext == "jpeg") return h.startsWith("\xFF\xD8\xFF");
  if (ext == "png") return h.startsWith("\x89PNG\r\n\x1a\n");
  if (ext == "gif") return h.startsWith("GIF8");
  // The length is passed because these signatures contain zero bytes: a plain literal would end at
  // the first one, which for ico is its very first byte. TIFF has two signatures, one for each
  // byte order.
  if (ext == "tif" || ext == "tiff") return h.startsWith(QByteArray("II*\0", 4)) || h.startsWith(QByteArray("MM\0*", 4));
  if (ext == "ico") return h.startsWith(QByteArray("\0\0\1\0", 4));
  return false;
}

TEST(Picture, SavesAndLoadsByExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Kind {
    const char* ext;
    const char* className;
    // The largest difference allowed in a channel. JPEG is lossy and gets 40; the other kinds must
    // give back the exact colours. The last entry, "BMP", checks that the case of the extension
    // does not matter.
    int tolerance;
  } kinds[] = {{"bmp", "TBitmap", 0},    {"jpg", "TJPEGImage", 40}, {"jpeg", "TJPEGImage", 40},
               {"png", "TPngImage", 0},  {"gif", "TGIFImage", 0},   {"tif", "TWICImage", 0},
               {"tiff", "TWICImage", 0}, {"ico", "TIcon", 0},       {"BMP", "TBitmap", 0}};
  TPicture source;
  // Asking an empty picture for its Bitmap gives one that the picture holds, so painting on it
  // fills the picture.
  paintSample(*source.Bitmap);
  for (const Kind& k : kinds) {
    const QString path = dir.filePath(QString("sample.") + k.ext);
    source.SaveToFile(path);
    EXPECT_TRUE(hasMagic(path, QString(k.ext).toLower())) << k.ext;
    TPicture back;
    back.LoadFromFile(path);
    ASSERT_NE(back.Graphic(), nullptr) << k.ext;
    EXPECT_EQ(back.Graphic->ClassName(), String(k.className)) << k.ext;
    EXPECT_EQ(back.Width(), 16) << k.ext;
    EXPECT_EQ(back.Height(), 12) << k.ext;
    // Copying into a bitmap lets the pixels of all graphic classes be read in the same way. The
    // two probes lie away from the colour edge at x 8, where JPEG errors are largest.
    TBitmap probe;
    probe.Assign(back.Graphic());
    EXPECT_TRUE(near(probe.Canvas()->Pixels[2][2], clRed, k.tolerance)) << k.ext;
    EXPECT_TRUE(near(probe.Canvas()->Pixels[13][9], clBlue, k.tolerance)) << k.ext;
  }
}

TEST(Picture, BadFilesAndExtensionsRaiseAndKeepThePicture) {
  QTemporaryDir dir;
  TPicture pic;
  paintSample(*pic.Bitmap);
  const QString good = dir.filePath("good.png");
  pic.SaveToFile(good);
  // From here on the picture holds a TPngImage instead of the bitmap it was painted as, so the
  // class name checked after the failed calls tells whether the loaded graphic survived them.
  pic.LoadFromFile(good);

  // No x.xyz exists, yet the error is not EFOpenError as for missing.png below: an unknown
  // extension is refused before the file is opened.
  EXPECT_THROW(pic.LoadFromFile(dir.filePath("x.xyz")), EInvalidGraphic);
  EXPECT_THROW(pic.SaveToFile(dir.filePath("x.xyz")), EInvalidGraphic);
  try {
    pic.LoadFromFile(dir.filePath("x.webm"));
    ADD_FAILURE();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, String("Unknown picture file extension (.webm)"));
  }
  QFile junk(dir.filePath("junk.jpg"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is no picture");
  // Closing writes out the buffered bytes; the load below has to find them in the file.
  junk.close();
  EXPECT_THROW(pic.LoadFromFile(junk.fileName()), EInvalidGraphic);
  // A PNG under a .bmp name is no bitmap.
  QFile::copy(good, dir.filePath("png.bmp"));
  EXPECT_THROW(pic.LoadFromFile(dir.filePath("png.bmp")), EInvalidGraphic);
  EXPECT_THROW(pic.LoadFromFile(dir.filePath("missing.png")), EFOpenError);
  ASSERT_NE(pic.Graphic(), nullptr);
  EXPECT_EQ(pic.Graphic()->ClassName(), String("TPngImage"));
  EXPECT_EQ(pic.Width(), 16);

  TPicture empty;
  EXPECT_THROW(empty.SaveToFile(dir.filePath("e.png")), EInvalidGraphicOperation);
  // The refusal has to come before the file is created, or a failed save would leave an empty file
  // behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("e.png")));
  EXPECT_THROW(pic.SaveToFile(dir.filePath("no/such/folder/x.png")), EFCreateError);
}

// Stored templates name their pictures with "\" between folders.
TEST(Picture, PathsWithBackslashesNameTheSameFiles) {
  QTemporaryDir dir;
  TPicture pic;
  paintSample(*pic.Bitmap);
  // The folders of the temporary path get backslashes too. Where "\" is an ordinary character in
  // file names, saving without converting it would make a file with an odd name, and the check
  // with the "/" path would fail.
  const QString windows = dir.filePath("b.png").replace('/', '\\');
  pic.SaveToFile(windows);
  EXPECT_TRUE(QFile::exists(dir.filePath("b.png")));
  TPicture back;
  back.LoadFromFile(windows);
  EXPECT_EQ(back.Width(), 16);
}

TEST(Picture, BitmapOfAnotherKindIsANewEmptyBitmapAndGraphicIsACopy) {
  TPicture pic;
  TJPEGImage jpg;
  TBitmap b;
  paintSample(b);
  jpg.Assign(&b);
  pic.Graphic = &jpg;
  EXPECT_NE(pic.Graphic(), &jpg) << "the picture keeps a copy";
  EXPECT_EQ(pic.Graphic()->ClassName(), String("TJPEGImage"));
  EXPECT_EQ(pic.Width(), 16);
  int changes = 0;
  pic.OnChange = [&](TObject*) { ++changes; };
  EXPECT_TRUE(pic.Bitmap->Empty());
  // The first read of Bitmap above replaced the JPEG and counted as one change. This read finds a
  // bitmap already there, so the count stays at 1.
  TBitmap* bmp = pic.Bitmap;
  EXPECT_EQ(bmp->ClassName(), String("TBitmap"));
  EXPECT_EQ(changes, 1);
  bmp->SetSize(3, 3);
  EXPECT_EQ(changes, 2) << "changes of the graphic reach the picture";
  EXPECT_EQ(pic.Width(), 3);
}

// Qt reads GIF but has no writer: ours must give files another reader decodes
// to the same pixels, also when the code table fills up and restarts.
TEST(Picture, GifFilesDecodeToTheSamePixels) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    int w, h, colours;
  } cases[] = {{"two colours", 5, 3, 2}, {"noise with table resets", 300, 200, 200}, {"one pixel", 1, 1, 1}};
  for (const Case& c : cases) {
    QImage img(c.w, c.h, QImage::Format_RGB32);
    unsigned seed = 12345;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        seed = seed * 1103515245u + 12345u;
        // The high bits are taken because the low bits of such a generator repeat after a short
        // cycle. The fixed seed gives the same image on each run.
        int k = static_cast<int>((seed >> 16) % static_cast<unsigned>(c.colours));
        // Blue is k itself, so different k give different colours: k = 40 is (24, 8, 40). At most
        // 200 colours occur, which fits a GIF palette of 256, so an exact comparison is possible.
        img.setPixel(x, y, qRgb(k * 7 % 256, k * 13 % 256, k));
      }
    TGIFImage gif;
    gif.FromImage(img);
    const QString path = dir.filePath(QString("%1.gif").arg(c.w));
    gif.SaveToFile(path);
    QImage back(path);
    ASSERT_FALSE(back.isNull()) << c.name;
    // QImage's comparison also looks at the format, so the decoded image is converted to that of
    // the original first.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), img) << c.name;
  }
  // Transparent pixels stay transparent.
  QImage alpha(4, 4, QImage::Format_ARGB32);
  alpha.fill(qRgba(255, 0, 0, 255));
  alpha.setPixel(1, 1, qRgba(0, 0, 0, 0));
  TGIFImage t;
  t.FromImage(alpha);
  t.SaveToFile(dir.filePath("t.gif"));
  QImage tb(dir.filePath("t.gif"));
  EXPECT_EQ(qAlpha(tb.pixel(1, 1)), 0);
  // An opaque pixel is checked as well, since a writer that marked the wrong palette entry as
  // transparent would lose the red.
  EXPECT_EQ(tb.pixel(0, 0), qRgba(255, 0, 0, 255));
}

TEST(Picture, JpegQualityAndStreams) {
  TBitmap b(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) b.Canvas()->Pixels[x][y] = RGB(x * 4, y * 4, (x * y) & 255);
  TJPEGImage low, high;
  low.Assign(&b);
  high.Assign(&b);
  low.CompressionQuality = 10;
  high.CompressionQuality = 95;
  TMemoryStream sl, sh;
  low.SaveToStream(&sl);
  high.SaveToStream(&sh);
  EXPECT_LT(sl.Size(), sh.Size());

  TPngImage png;
  png.Assign(&b);
  TMemoryStream ms;
  png.SaveToStream(&ms);
  // Saving leaves the stream at its end; without going back to the start the load would find
  // nothing to read.
  ms.Position = 0;
  TPngImage back;
  back.LoadFromStream(&ms);
  TBitmap probe;
  probe.Assign(&back);
  EXPECT_EQ(probe.image().convertToFormat(QImage::Format_RGB32), b.image().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
