// Files dropped on the main window: a template opens, a PDF becomes the
// pages' background, pictures become static pictures where they were
// dropped, and what cannot be opened is listed and changes nothing. First
// through the window's own drop events, then on a real X server with a drag
// that a second program makes and the XTest pointer carries over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/undo.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "testsupport/work_windows.h"
#include "layout/cut_form.h"
#include "layout/foot_form.h"
#include "layout/page_set_form.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/screen_input.h"
#include "testsupport/x_window.h"
#include "vcl/dialogs.h"
#include "vcl/math.h"

namespace {

using screeninput::pump;
using screeninput::pumpuntil;
using screeninput::xdo;

int countof(const TSmartForm& f, const String& kind)
{
    int n = 0;
    for (int c = 0; c < f.Scroll0->ControlCount(); ++c)
        if (f.Scroll0->Controls[c]->ClassName() == kind) ++n;
    return n;
}

class Drops : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("app_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([](TCommonDialog*) { return false; });
        // The dialogs a drop reaches, made once as the start-up makes them.
        testsupport::makeworkwindows();
        testsupport::makewindow(Foot);
        testsupport::makewindow(CutForm);
        testsupport::makewindow(PageSetForm);
        owner = std::make_unique<TSmartForm>(nullptr);
        form = owner.get();
        bl = 1.0;
        TMyImage::gid = 0;
        TMyCode::gid = 0;
        form->Show();
        ASSERT_TRUE(QDir().mkpath(folder.path("in")));
    }
    void TearDown() override
    {
        owner.reset();
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        bl = 1.0;
    }

    QString in(const QString& name) const { return folder.path("in/" + name); }
    // A picture of w x h pixels in one colour.
    QString png(const QString& name, int w, int h, QColor colour = Qt::red) const
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(in(name), "PNG"));
        return in(name);
    }
    // A one-page PDF of w x h mm filled green.
    QString pdf(const QString& name, double w, double h) const
    {
        QPdfWriter writer(in(name));
        writer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, writer.width(), writer.height()), QColor(0, 160, 0));
        p.end();
        return in(name);
    }
    // A template the designer wrote: a 120 x 80 mm page and one barcode,
    // "BARCODE1". The window is left with an empty 210 x 297 design, a
    // step to undo and another name, as a user's earlier work.
    QString barcodetemplate(const QString& name = "drop.vdp")
    {
        // The page's size as the page-setup dialog gives it to the writer.
        PageSetForm->WidthEdt->Text = "120";
        PageSetForm->HeightEdt->Text = "80";
        form->CodeButtonClick(nullptr);
        EXPECT_NE(form->FindComponent("BARCODE1"), nullptr);
        form->vdpfilename = String(in(name));
        form->savexml();
        EXPECT_TRUE(form->lastsaveok);
        form->delpages();
        PageSetForm->WidthEdt->Text = "210";
        PageSetForm->HeightEdt->Text = "297";
        form->PageWidth = 210;
        form->PageHeight = 297;
        form->vdpfilename = "/earlier/work.vdp";
        form->Caption = "Tavik - [work.vdp]";
        undolist->AddUndo(new CResizeUndo);
        boxes.clear();
        return in(name);
    }
    // The window-point of a point of the first page's scroll box.
    QPoint onpage(int x, int y) const
    {
        return form->Widget()->mapFromGlobal(form->Scroll0->ClientWidget()->mapToGlobal(QPoint(x, y)));
    }
    // Drops the files on the window at its point p, as Qt hands a drop to the
    // window, and runs the events until the posted drop has been handled.
    Qt::DropAction drop(const QStringList& files, QPoint p)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        QWidget* w = form->Widget();
        QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDropEvent dropped(QPointF(p), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dropped);
        pump(50);
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }
    TMyImage* picture(const char* name) const { return dynamic_cast<TMyImage*>(form->FindComponent(name)); }
    // The millimetres of a pixel position on the page, as the commit rounds them.
    double mmx(int px) const { return RoundTo(form->screentomm(px, true) / bl - form->OriginX, -2); }
    double mmy(int px) const { return RoundTo(form->screentomm(px, false) / bl - form->OriginY, -2); }

    testsupport::ProgramFolder folder;
    std::unique_ptr<TSmartForm> owner;
    TSmartForm* form = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(Drops, APictureBecomesAStaticPictureWhereItWasDropped)
{
    const QString file = png("红.png", 400, 200);
    ASSERT_EQ(drop({file}, onpage(130, 90)), Qt::CopyAction);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    TMyImage* img = picture("SIMAGE1");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Parent(), static_cast<TWinControl*>(form->Scroll0));
    EXPECT_EQ(img->filename, String(file));
    EXPECT_EQ(img->pathname, String(file));
    EXPECT_TRUE(img->expstr.IsEmpty());
    // Its top left corner at the drop point, a quarter of its pixels large,
    // its millimetres those of its pixel box.
    EXPECT_EQ(img->Left, 130);
    EXPECT_EQ(img->Top, 90);
    EXPECT_EQ(img->Width, 100);
    EXPECT_EQ(img->Height, 50);
    EXPECT_DOUBLE_EQ(img->l, mmx(130));
    EXPECT_DOUBLE_EQ(img->t, mmy(90));
    EXPECT_NEAR(img->w, 100 * 25.4 / 96, 0.01);
    EXPECT_NEAR(img->h, 50 * 25.4 / 96, 0.01);
    EXPECT_EQ(img->oldx, 130);
    EXPECT_EQ(img->oldw, 100);
    ASSERT_NE(img->Picture()->Bitmap, nullptr);
    EXPECT_EQ(img->Picture()->Bitmap->ToImage().pixel(10, 10) & 0xffffff, 0xff0000u);
    // Selected alone; one step to undo, which gives the same box back.
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
    EXPECT_EQ(form->StretchHandle1->GetChildControl(0), img);
    EXPECT_EQ(undolist->undostack().size(), 1u);
    EXPECT_TRUE(form->Timer1->Enabled);
    form->SundoClick(nullptr);
    EXPECT_EQ(img->Left, 130);
    EXPECT_EQ(img->Width, 100);
    EXPECT_DOUBLE_EQ(img->l, mmx(130));
    EXPECT_NEAR(img->w, 100 * 25.4 / 96, 0.01);
}

TEST_F(Drops, SeveralPicturesStepAwayFromTheDropPointAndBesideThePageTheyGoToItsCorner)
{
    const QString a = png("a.png", 80, 80), b = png("b.jpg.png", 40, 40);
    drop({a, b}, onpage(60, 70));
    ASSERT_NE(picture("SIMAGE1"), nullptr);
    ASSERT_NE(picture("SIMAGE2"), nullptr);
    EXPECT_EQ(picture("SIMAGE1")->Left, 60);
    EXPECT_EQ(picture("SIMAGE2")->Left, 80);
    EXPECT_EQ(picture("SIMAGE2")->Top, 90);
    EXPECT_EQ(picture("SIMAGE2")->filename, String(b));
    // The last one is the one selected; each drop is one step.
    EXPECT_EQ(form->StretchHandle1->GetChildControl(0), picture("SIMAGE2"));
    EXPECT_EQ(undolist->undostack().size(), 2u);
    // Dropped on the tool bar: at the page's corner, as a picture the
    // menu command inserts.
    const QPoint toolbar = form->Widget()->mapFromGlobal(form->ToolPanel->ClientWidget()->mapToGlobal(QPoint(3, 3)));
    drop({a}, toolbar);
    TMyImage* c = picture("SIMAGE3");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Left, form->mmtoscreen(form->OriginX * bl, true));
    EXPECT_EQ(c->Top, form->mmtoscreen(form->OriginY * bl, false));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Drops, ATemplateOpensAsTheOpenCommandOpensItWithNothingToUndo)
{
    const QString file = barcodetemplate();
    ASSERT_EQ(form->FindComponent("BARCODE1"), nullptr);
    ASSERT_FALSE(undolist->IsUndoEmpty());
    drop({file}, onpage(50, 50));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(countof(*form, "TMyCode"), 1);  // the template's code, named as the reader numbers it
    EXPECT_FLOAT_EQ(form->PageWidth, 120);
    EXPECT_FLOAT_EQ(form->PageHeight, 80);
    EXPECT_EQ(form->vdpfilename, String(file));
    EXPECT_EQ(form->SaveDialog1->FileName, String(file));
    EXPECT_EQ(form->Caption(), String("Tavik - [drop.vdp]"));
    EXPECT_TRUE(undolist->IsUndoEmpty() && undolist->IsRedoEmpty());
    EXPECT_FALSE(form->Sundo->Enabled || form->NUndo->Enabled || form->Sredo->Enabled || form->NRedo->Enabled);
    EXPECT_EQ(scrollbox, form->Scroll0);

    // A template and a picture: the picture goes on the opened design.
    const QString pic = png("p.png", 40, 40);
    drop({pic, file}, onpage(200, 120));
    EXPECT_EQ(countof(*form, "TMyCode"), 1);
    ASSERT_EQ(countof(*form, "TMyImage"), 1);
    EXPECT_EQ(picture("SIMAGE1")->Left, 200);
}

TEST_F(Drops, APdfBecomesThePagesBackground)
{
    png("keep.png", 40, 40);
    drop({in("keep.png")}, onpage(50, 50));
    ASSERT_EQ(countof(*form, "TMyImage"), 1);
    const QString file = pdf("背景.pdf", 100, 50);
    drop({file}, onpage(50, 50));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(form->pdfname, String(file));
    EXPECT_NEAR(form->PageWidth, 100, 0.5);
    EXPECT_NEAR(form->PageHeight, 50, 0.5);
    EXPECT_GE(form->PDFImage->Count(), 1);
    // A background starts a new design: the picture is gone, nothing to undo.
    EXPECT_EQ(countof(*form, "TMyImage"), 0);
    EXPECT_TRUE(undolist->IsUndoEmpty());
    // The timer builds the other zoom levels and gives the window back.
    EXPECT_TRUE(pumpuntil([&] { return bool(form->Enabled); }, 10000));
    EXPECT_EQ(form->PDFImage->Count(), 7);
    // The page shows the PDF's green.
    form->PDF2image(0);
    const QRgb mid = form->Image1->BackingImage().pixel(form->mmtoscreen(form->OriginX + 50, true),
                                                        form->mmtoscreen(form->OriginY + 25, false));
    EXPECT_LT(qRed(mid), 60);
    EXPECT_GT(qGreen(mid), 120);
}

TEST_F(Drops, WhatCannotBeOpenedIsListedAndChangesNothing)
{
    const QString vdp = barcodetemplate("one.vdp");
    QFile::copy(vdp, in("two.vdp"));
    ASSERT_EQ(mkfifo(in("pipe.vdp").toLocal8Bit().constData(), 0600), 0);
    QDir().mkpath(in("folder.vdp"));
    QFile text(in("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    QFile bad(in("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    bad.close();
    const QString pdffile = pdf("b.pdf", 50, 50);
    const struct {
        QStringList files;
        std::vector<const char*> says;  // in the one message, after the file's name
    } cases[] = {
        {{in("notes.txt")}, {"notes.txt：不是模板"}},
        {{in("folder.vdp")}, {"folder.vdp：是文件夹"}},
        {{in("gone.png")}, {"gone.png：文件不存在"}},
        {{in("pipe.vdp")}, {"pipe.vdp：不是普通文件"}},
        {{in("bad.png")}, {"bad.png：无法读取图片"}},
        {{vdp, in("two.vdp")}, {"one.vdp：一次只能打开一个模板或PDF背景", "two.vdp：一次只能"}},
        {{vdp, pdffile}, {"one.vdp：一次只能", "b.pdf：一次只能"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(" ").toStdString());
        boxes.clear();
        drop(c.files, onpage(40, 40));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("以下拖入的文件没有打开：", 0), 0u) << boxes[0];
        for (const char* s : c.says) EXPECT_NE(boxes[0].find(s), std::string::npos) << boxes[0];
        // The design as it was: no element, its name, its step to undo.
        EXPECT_EQ(countof(*form, "TMyImage") + countof(*form, "TMyCode"), 0);
        EXPECT_EQ(form->vdpfilename, String("/earlier/work.vdp"));
        EXPECT_FLOAT_EQ(form->PageWidth, 210);
        EXPECT_TRUE(form->pdfname.IsEmpty());
        EXPECT_EQ(undolist->undostack().size(), 1u);
    }
    // A folder's worth of files: the message lists twenty and counts the rest.
    QStringList many;
    for (int i = 0; i < 25; ++i) {
        QFile f(in(QString("n%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        many << f.fileName();
    }
    boxes.clear();
    drop(many, onpage(40, 40));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::count(boxes[0].begin(), boxes[0].end(), '\n'), 21) << boxes[0];
    EXPECT_NE(boxes[0].find("另有 5 个文件"), std::string::npos) << boxes[0];
    // What can be opened in the same drop is opened; the rest is listed.
    boxes.clear();
    drop({in("notes.txt"), png("ok.png", 40, 40), in("folder.vdp")}, onpage(40, 40));
    EXPECT_EQ(countof(*form, "TMyImage"), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("notes.txt"), std::string::npos);
    EXPECT_NE(boxes[0].find("folder.vdp"), std::string::npos);
    EXPECT_EQ(boxes[0].find("ok.png"), std::string::npos);
}

// ------------------------------------------------------------ a real drag

// The drags of the test go from a second program's window through the X
// server: the XTest pointer (xdotool) presses on that window, carries the
// drag over the main window and releases it there.
class DropOnScreen : public Drops {
protected:
    void SetUp() override
    {
        if (!testsupport::onXServer()) GTEST_SKIP() << "needs a real X server (the app_screen test)";
        Drops::SetUp();
        // Only what Qt hands the window from the X server counts as seen.
        watch = std::make_unique<Watch>(form->Widget());
        qApp->installEventFilter(watch.get());
        ASSERT_TRUE(pumpuntil([&] { return form->Widget()->windowHandle() &&
                                           form->Widget()->windowHandle()->isExposed(); }, 5000));
    }
    void TearDown() override
    {
        if (!testsupport::onXServer()) return;
        watch.reset();
        xdo({"mouseup", "1"});
        endsource();
        Drops::TearDown();
    }

    struct Watch : QObject {
        explicit Watch(QWidget* w) : window(w) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->window() == window && e->type() == QEvent::DragMove) ++moves;
            return false;
        }
        QWidget* window;
        int moves = 0;
    };
    std::unique_ptr<Watch> watch;

    bool movepointer(QPoint p) { return xdo({"mousemove", QString::number(p.x()), QString::number(p.y())}); }

    // Drags the files from the second program's window onto the global point
    // `to` of the main window and drops them there; answers how the source
    // saw the drop end.
    ::testing::AssertionResult drag(const QStringList& files, QPoint to)
    {
        const QPoint from(1500, 900);
        endsource();
        source = std::make_unique<QProcess>();
        QString out;
        auto said = [&](const char* what) {
            out += QString::fromUtf8(source->readAllStandardOutput());
            return out.contains(what);
        };
        source->start(DRAG_SOURCE, QStringList{QString::number(from.x() - 40), QString::number(from.y() - 40)} + files);
        if (!source->waitForStarted(5000)) return ::testing::AssertionFailure() << "the drag source did not start";
        if (!pumpuntil([&] { return said("ready"); }, 10000))
            return ::testing::AssertionFailure() << "the drag source's window was never shown: " << out.toStdString();
        if (!movepointer(from) || !xdo({"mousedown", "1"})) return ::testing::AssertionFailure() << "xdotool failed";
        if (!pumpuntil([&] { return said("dragging"); }, 5000))
            return ::testing::AssertionFailure() << "the press did not start a drag: " << out.toStdString();
        pump(200);
        watch->moves = 0;
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            movepointer(from + (to - from) * i / steps);
            pump(20);
        }
        // The window answers the drag's positions before the release.
        const bool seen = pumpuntil([&] { return watch->moves > 0; }, 5000);
        pump(200);
        xdo({"mouseup", "1"});
        if (!pumpuntil([&] { return said("dropped"); }, 10000))
            return ::testing::AssertionFailure() << "the drag did not end: " << out.toStdString();
        if (!seen) return ::testing::AssertionFailure() << "no drag position reached the window";
        if (!out.contains("dropped copy"))
            return ::testing::AssertionFailure() << "the drop was not taken as a copy: " << out.toStdString();
        // The source stays until the next drag: the window reads the files
        // from it once the drop has reached it.
        return ::testing::AssertionSuccess();
    }
    void endsource()
    {
        if (source && source->state() != QProcess::NotRunning) {
            source->kill();
            source->waitForFinished(2000);
        }
        source.reset();
    }
    std::unique_ptr<QProcess> source;
    // The global point of a point of the first page's scroll box.
    QPoint globalonpage(int x, int y) const { return form->Scroll0->ClientWidget()->mapToGlobal(QPoint(x, y)); }
};

TEST_F(DropOnScreen, ATemplateAPdfAndAPictureDraggedFromAnotherProgram)
{
    // A template opens, with nothing to undo.
    const QString vdp = barcodetemplate();
    ASSERT_TRUE(drag({vdp}, globalonpage(150, 120)));
    ASSERT_TRUE(pumpuntil([&] { return countof(*form, "TMyCode") == 1; }, 10000))
        << form->Caption().toStdString() << " " << (boxes.empty() ? "" : boxes.front());
    EXPECT_EQ(form->Caption(), String("Tavik - [drop.vdp]"));
    EXPECT_FLOAT_EQ(form->PageWidth, 120);
    EXPECT_TRUE(undolist->IsUndoEmpty() && undolist->IsRedoEmpty());

    // A PDF becomes the background of a new design.
    const QString back = pdf("back.pdf", 100, 50);
    ASSERT_TRUE(drag({back}, globalonpage(150, 120)));
    ASSERT_TRUE(pumpuntil([&] { return form->pdfname == String(back) && bool(form->Enabled); }, 15000));
    EXPECT_EQ(form->FindComponent("BARCODE1"), nullptr);
    EXPECT_NEAR(form->PageWidth, 100, 0.5);
    EXPECT_EQ(form->PDFImage->Count(), 7);

    // A picture goes where it was dropped, in the page's millimetres.
    const QString pic = png("pic.png", 200, 120);
    // A point on the sheet, away from its corner.
    const QPoint at(form->mmtoscreen(form->OriginX, true) + 37, form->mmtoscreen(form->OriginY, false) + 41);
    ASSERT_TRUE(drag({pic}, globalonpage(at.x(), at.y())));
    ASSERT_TRUE(pumpuntil([&] { return picture("SIMAGE1") != nullptr; }, 10000));
    TMyImage* img = picture("SIMAGE1");
    EXPECT_EQ(img->Left, at.x());
    EXPECT_EQ(img->Top, at.y());
    // The scroll box stands at 0, the zoom at 100 %: the drop point's page
    // millimetres are its pixels at the screen's 96 dpi, less the origin
    // (kept to 0.01 mm).
    ASSERT_DOUBLE_EQ(bl, 1.0);
    EXPECT_NEAR(img->l, at.x() * 25.4 / 96 - form->OriginX, 0.011);
    EXPECT_NEAR(img->t, at.y() * 25.4 / 96 - form->OriginY, 0.011);
    EXPECT_NEAR(img->l, 37 * 25.4 / 96, 0.3);
    EXPECT_NEAR(img->t, 41 * 25.4 / 96, 0.3);
    EXPECT_NEAR(img->w, 50 * 25.4 / 96, 0.011);
    EXPECT_NEAR(img->h, 30 * 25.4 / 96, 0.011);
    EXPECT_EQ(img->filename, String(pic));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
