// The main window: start-up from the program folder, the interface texts in
// the language of i18.ini, the edition word and the window messages.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWidget>

#include "app/about.h"
#include "base/fontstudio.h"
#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "app/startup.h"
#include "app/tests/startup_windows.h"
#include "dialogs/bardatabind.h"
#include "model/mycode.h"
#include "layout/layout_forms.h"
#include "testsupport/cups_server.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"
#include "win/script.h"
#include "win/spooler.h"
#include "testsupport/qt_app.h"
#include "testsupport/x_window.h"
#include "win/filelock.h"

namespace {

struct AppEnvironment : ::testing::Environment {
    void SetUp() override {
        testsupport::ensureQtApplication("app_tests");
        vcl::EnsureGlobals();
    }
};
[[maybe_unused]] ::testing::Environment* const appEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Message boxes answer OK and are remembered.
struct Boxes {
    std::vector<std::string> texts;
    Boxes() {
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            texts.push_back(text.toStdString());
            return IDOK;
        });
    }
    ~Boxes() { vcl::SetMessageBoxHook(nullptr); }
};

class MainWindow : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    Boxes boxes;
    std::unique_ptr<TSmartForm> form;
    void start() { form = std::make_unique<TSmartForm>(nullptr); }
    void i18(const char* text) { folder.write("i18.ini", QString::fromUtf8(text), true); }
    void design(const char* text) { folder.write("design.ini", QString::fromUtf8(text), true); }
};

TEST_F(MainWindow, StartsWithWorkingFoldersAndFonts) {
    folder.write("temp/old.pdf", "x");
    QDir().mkpath(folder.path("templ/sub"));
    folder.write("templ/sub/old.txt", "x");
    start();
    EXPECT_TRUE(QDir(folder.path("temp")).exists());
    EXPECT_TRUE(QDir(folder.path("temp")).isEmpty());
    EXPECT_TRUE(QDir(folder.path("templ")).isEmpty());
    // The font box holds the catalogue, the collection's Chinese name among it.
    EXPECT_GT(form->ComboBox1->Items()->Count(), 3);
    EXPECT_GE(form->ComboBox1->Items()->IndexOf("文泉驿微米黑"), 0);
    EXPECT_EQ(form->ComboBox1->ItemIndex, 0);
    // One item for each name of each catalogue entry, in the catalogue's order.
    {
        std::lock_guard<std::recursive_mutex> l(fontstudio.lock());
        int k = 0;
        for (int i = 0; i < fontstudio.fontlist->Count(); ++i)
            for (const String& item : fontboxitems(fontstudio.fontlist->Get(i)))
                EXPECT_EQ(form->ComboBox1->Items()->Get(k++), item) << i;
        EXPECT_EQ(form->ComboBox1->Items()->Count(), k);
    }
    EXPECT_EQ(form->ComboBox2->Items()->Count(), 19);
    EXPECT_EQ(form->ComboBox2->Text(), String("9 pt"));
    EXPECT_EQ(form->LineStyle->Items()->Get(0), "无");
    EXPECT_DOUBLE_EQ(form->screenX, 25.39999968 / 96);
    // Page tabs are 20 pixels high and at least 40 wide, as wide as their
    // whole caption, not stretched over the bar.
    const QTabBar* tabs = form->PageControl1->TabBar();
    const QRect tab = tabs->tabRect(0);
    EXPECT_EQ(tab.height(), 20);
    EXPECT_GE(tab.width(), 40);
    EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(0)));
    EXPECT_LT(tab.width(), 120);
    EXPECT_EQ(form->percnt, 1020);
    EXPECT_FALSE(form->CurveT->Visible);
    EXPECT_FALSE(form->OpenPreview->Enabled);
    EXPECT_FALSE(form->TabSheet5->TabVisible);
    EXPECT_EQ(SmartForm, form.get());
    // Every text of the fill found its control.
    QFile log(folder.path("log/tavik.log"));
    if (log.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(log.readAll().contains("has no control"));
    }
}

// What the window makes at start-up it frees; the globals that point into it
// are cleared with it.
TEST_F(MainWindow, TheWindowOwnsWhatItMakes) {
    start();
    ASSERT_NE(pdf417, nullptr);
    form.reset();
    EXPECT_EQ(pdf417, nullptr);
    EXPECT_EQ(SmartForm, nullptr);
}

// The element controls repaint from their setters while the window is
// visible, and never from another thread.
TEST_F(MainWindow, ControlsRepaintOnlyWhileTheWindowIsVisible) {
    start();
    ASSERT_TRUE(bool(TMyCode::mainWindowVisible));
    EXPECT_FALSE(TMyCode::mainWindowVisible());
    form->Show();
    EXPECT_TRUE(TMyCode::mainWindowVisible());
    bool onWorker = true;
    std::thread([&] { onWorker = TMyCode::mainWindowVisible(); }).join();
    EXPECT_FALSE(onWorker);
    form->Hide();
    EXPECT_FALSE(TMyCode::mainWindowVisible());
    form.reset();
    EXPECT_FALSE(bool(TMyCode::mainWindowVisible));  // without a window the controls repaint as before
}

TEST_F(MainWindow, ScreenToMillimetresUsesTheWindowsFactors) {
    start();
    form->screenX = 0.2645;
    form->screenY = 0.125;
    EXPECT_DOUBLE_EQ(form->screentomm(3, true), 0.79);
    EXPECT_DOUBLE_EQ(form->screentomm(1, false), 0.12);  // ties to even
}

// The barcode pictures take their settings from design.ini: at start-up
// and again with the output-time reader.
TEST_F(MainWindow, BarcodeSettingsArePublishedFromDesignIni) {
    design("[barcode]\nbarspace=7\nbarmaxscale=2\n[JET]\nxDPI=300\ncolorPlane=4\ngray=0\n");
    start();
    BarcodeEnvironment env = publishedBarcodeEnvironment();
    EXPECT_EQ(env.pdf.barspace, 7);
    EXPECT_EQ(env.pdf.barmaxscale, 2);
    EXPECT_EQ(env.xDPI, 300);
    EXPECT_EQ(env.colorPlane, 4);
    EXPECT_EQ(env.gray, 0);
    EXPECT_DOUBLE_EQ(env.screenX, form->screenX);
    EXPECT_DOUBLE_EQ(env.pdf.upcfirstfont, 0.75);  // not read at start-up: the renderers' default
    design("[barcode]\nbarspace=3\nupcfirstfont=0.5\n[JET]\nxDPI=1200\n");
    form->getinidata1();
    env = publishedBarcodeEnvironment();
    EXPECT_EQ(env.pdf.barspace, 3);
    EXPECT_EQ(env.pdf.barmaxscale, 3);
    EXPECT_EQ(env.xDPI, 1200);
    EXPECT_EQ(env.colorPlane, 1);
    EXPECT_EQ(env.gray, 1);
    EXPECT_DOUBLE_EQ(env.pdf.upcfirstfont, 0.5);
    publishBarcodeEnvironment(BarcodeEnvironment{});
}

TEST_F(MainWindow, UserFontFolderIsMadeWhenTheDataFolderExists) {
    QTemporaryDir home;
    struct Home {
        QByteArray old = qgetenv("HOME");
        explicit Home(const QString& path) { qputenv("HOME", path.toUtf8()); }
        ~Home() { qputenv("HOME", old); }
    } h(home.path());
    start();
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/.local"));   // nothing is made without it
    form.reset();
    QDir().mkpath(home.path() + "/.local/share");
    start();
    EXPECT_TRUE(QFileInfo(home.path() + "/.local/share/fonts").isDir());
}

TEST_F(MainWindow, ConversionErrorEndsStartUpWithItsPlace) {
    design("[PRINT]\npercnt=\n");
    try {
        start();
        FAIL() << "start-up went on";
    } catch (const EConvertError& e) {
        EXPECT_NE(e.Message.toStdString().find("[PRINT] percnt=\"\""), std::string::npos) << e.Message.toStdString();
    }
}

TEST_F(MainWindow, MissingScriptFileEndsStartUp) {
    folder.remove("expression.js");
    EXPECT_THROW(start(), EFOpenError);
}

TEST_F(MainWindow, ScriptErrorInExpressionFileEndsStartUp) {
    folder.write("expression.js", "function ok() { return 1; }\nfunction broken( {\nfunction later() { return 2; }\n");
    EXPECT_THROW(start(), win::EScriptError);
}

TEST_F(MainWindow, BuiltInTextsWithoutLanguageFile) {
    folder.remove("i18.ini");
    start();
    EXPECT_EQ(form->Nfile->Caption, "文件");
    EXPECT_EQ(form->Nnew->Caption, "新建");
    EXPECT_EQ(form->Nhelp->Caption, "帮助");
    EXPECT_EQ(form->N9->Caption, "帮助文档");
    EXPECT_EQ(form->SButtoncopy->Hint, "拷贝");
    EXPECT_EQ(form->Ncopy->Caption, "复制");
    EXPECT_EQ(form->TabSheet3->Caption, "数据库");
    EXPECT_EQ(form->StringGrid1->Cells[2][0], "类型");
    EXPECT_EQ(form->LineStyle->Text, "无");
    // The built-in note keeps its line feeds and gets CR LF between the keys.
    EXPECT_TRUE(form->Memo1->Text().Pos("\r\n\r\n2.选择插入") > 0);
    const char* rows[] = {"左边距=", "顶边距=", "宽=", "高=", "弧宽="};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form->ValueListEditor1->Strings()->Get(i), rows[i]);
}

TEST_F(MainWindow, TextsFromTheLanguageFile) {
    i18("[lang]\nlanguage=en\n[en]\n1=File\n76=Help\n9=Export\n100=Left\n101=Top\n89=W\n90=H\n102=Arc\n"
        "352=One\\nline\n353=Two\n105=Name\n25=\n");
    start();
    EXPECT_EQ(form->Nfile->Caption, "File");
    EXPECT_EQ(form->Nhelp->Caption, "Help");    // one text at every control of the key
    EXPECT_EQ(form->N9->Caption, "Help");
    EXPECT_EQ(form->Nexppdf->Caption, "Export");
    EXPECT_EQ(form->Noutprint->Caption, "Export");
    EXPECT_EQ(form->SButtoneximg->Hint, "Export");
    EXPECT_EQ(form->Nleftalign->Caption, "");   // an empty entry is an empty text
    EXPECT_EQ(form->LeftButton->Hint, "");
    EXPECT_EQ(form->Nedit->Caption, "编辑");     // missing key: the built-in text
    EXPECT_EQ(form->Memo1->Text(), "One\r\nline\r\n\r\nTwo");
    EXPECT_EQ(form->StringGrid1->Cells[0][0], "Name");
    const char* rows[] = {"Left=", "Top=", "W=", "H=", "Arc="};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form->ValueListEditor1->Strings()->Get(i), rows[i]);
}

// With the shipped language file a user's File menu offers each output
// command once, by a caption that says what it does; the jobs those commands
// end in are hidden but keep their handlers for the commands that call them.
TEST_F(MainWindow, TheFileMenuOffersTheOutputCommandsOnce) {
    start();
    std::vector<std::string> shown;
    for (int i = 0; i < form->Nfile->Count(); ++i) {
        TMenuItem* it = form->Nfile->GetItem(i);
        if (it->Visible && it->Caption != "-") shown.push_back(String(it->Caption).toStdString());
    }
    const std::vector<std::string> expected = {"新建", "从模板新建", "保存模板", "另存为...", "更改PDF背景",
                                               "镜像", "生码工具", "合并数据", "拆分数据", "照片处理",
                                               "页面设置", "拼版设置", "预览", "导出PDF", "打印",
                                               "拼版输出PPML", "退出"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(form->Nmakeprint->Caption, "打印");
    EXPECT_EQ(form->SButtonmakeup->Hint, "打印");
    for (TMenuItem* it : {form->Noutprint, form->Nmakeprint, form->NMPPML}) {
        EXPECT_TRUE(it->Visible) << String(it->Name).toStdString();
        EXPECT_TRUE(bool(it->OnClick)) << String(it->Name).toStdString();
    }
    for (TMenuItem* it : {form->Nexppdf, form->Nprint, form->NPPML, form->Ntopdf, form->Nmakeup,
                          form->MakeUpPreview, form->NExpImg}) {
        EXPECT_FALSE(it->Visible) << String(it->Name).toStdString();
        EXPECT_TRUE(bool(it->OnClick)) << String(it->Name).toStdString();
    }
    // Their keys, hidden items' included, reach the item.
    const std::pair<const char*, TMenuItem*> keys[] = {
        {"Ctrl+E", form->Noutprint}, {"Ctrl+I", form->ImpositeSet}, {"Ctrl+F", form->Nexppdf}, {"Ctrl+O", form->Ntopdf}};
    for (const auto& key : keys)
        EXPECT_EQ(form->Nfile->FindShortCut(TextToShortCut(key.first)), key.second) << key.first;
}

TEST_F(MainWindow, EnglishHidesTheWebCommands) {
    struct Row {
        const char* code;
        bool visible;
    } rows[] = {{"en", false}, {"EN", true}, {"english", true}, {"zh", true}};
    for (const Row& r : rows) {
        i18((std::string("[lang]\nlanguage=") + r.code + "\n").c_str());
        if (!form) start();
        form->NUpload->Visible = true;
        form->NDownLoad->Visible = true;
        form->geti18data();
        EXPECT_EQ(form->NUpload->Visible, r.visible) << r.code;
        EXPECT_EQ(form->NDownLoad->Visible, r.visible) << r.code;
    }
}

TEST_F(MainWindow, EditionWords) {
    struct Row {
        const char* ver;
        bool notice;        // Label2 and Memo2
        bool picture;       // Image5
        const char* caption;
        bool help;
    } rows[] = {
        {"kelvora", false, true, "Tavik", true},
        {"free", true, true, "Tavik", true},
        {"Free", false, true, "Tavik", true},
        {"marvex", false, false, "Quorvane", true},
        {"zendrik", false, false, "Zendrik", false},
    };
    for (const Row& r : rows) {
        design((std::string("[VERSION]\nver=") + r.ver + "\n").c_str());
        start();
        EXPECT_EQ(form->Label2->Visible, r.notice) << r.ver;
        EXPECT_EQ(form->Memo2->Visible, r.notice) << r.ver;
        EXPECT_EQ(form->Image5->Visible, r.picture) << r.ver;
        EXPECT_EQ(form->Caption, r.caption) << r.ver;
        EXPECT_EQ(form->Nhelp->Visible, r.help) << r.ver;
        EXPECT_EQ(!form->Widget()->windowIcon().isNull(), std::string(r.ver) == "marvex") << r.ver;
        form.reset();
    }
    design("[VERSION]\nver=marvex\n");
    folder.remove("icon/Quorvane.ico");
    EXPECT_ANY_THROW(start());
}

TEST_F(MainWindow, AboutWindow) {
    struct Row {
        const char* file;
        bool picture;
        const char* label;
    } rows[] = {
        {"", true, "V3.4"},
        {"[VERSION]\nver=Kelvora\nversion=V9\n", false, "V9"},
        {"[VERSION]\nversion=\n", true, ""},
    };
    for (const Row& r : rows) {
        design(r.file);
        TAboutForm about(nullptr);
        EXPECT_EQ(about.Image1->Picture()->Graphic() != nullptr, r.picture) << r.file;
        EXPECT_EQ(about.Label1->Caption, r.label) << r.file;
        EXPECT_EQ(about.Caption, "关于Tavik");
    }
    // A missing picture is reported and leaves the design text.
    design("");
    folder.remove("pic/load.jpg");
    TAboutForm about(nullptr);
    EXPECT_EQ(about.Label1->Caption, "V6.0");
    EXPECT_EQ(boxes.texts.size(), 1u);
    // The Help menu's About command shows it without making it modal (the
    // click returns at once).
    start();
    AboutForm = &about;
    form->H1->OnClick(form->H1);
    EXPECT_TRUE(bool(about.Visible));
    AboutForm = nullptr;
}

TEST_F(MainWindow, ASecondInstanceLeavesTheWorkingFoldersOfTheFirstAlone) {
    folder.write("temp/print0.pdf", "a job's output");
    folder.write("templ/page.vdp", "x");
    {
        // The first instance, in another process: its lock on the folder.
        win::FileLock first(folder.path("tavik.lock"));
        ASSERT_TRUE(first.Held());
        start();
        EXPECT_TRUE(QFileInfo::exists(folder.path("temp/print0.pdf")));
        EXPECT_TRUE(QFileInfo::exists(folder.path("templ/page.vdp")));
        QFile log(folder.path("log/tavik.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("temp and templ are left as they are"));
        form.reset();
    }
    // Once the first has ended, the next start empties them and holds the lock.
    start();
    EXPECT_EQ(templname(), "templ");
    EXPECT_TRUE(QDir(folder.path("temp")).isEmpty());
    EXPECT_TRUE(QDir(folder.path("templ")).isEmpty());
    EXPECT_FALSE(win::FileLock(folder.path("tavik.lock")).Held());
}

// The windows as a user sees them; under Xvfb (the app_screen test) also as
// the X server holds them. With TAVIK_SCREENSHOT set, the screen is saved
// there as <TAVIK_SCREENSHOT>-<what>.png.
using MainWindowOnScreen = MainWindow;

void saveScreen(const char* what) {
    if (!qEnvironmentVariableIsSet("TAVIK_SCREENSHOT") || !testsupport::onXServer()) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("TAVIK_SCREENSHOT") + "-" + what + ".png");
}

TEST_F(MainWindowOnScreen, TheMainWindowIsTitledTavikAndShowsMaximised) {
    start();
    form->Show();
    EXPECT_EQ(form->Widget()->windowTitle(), "Tavik");
    EXPECT_TRUE(form->Widget()->isMaximized());
    if (testsupport::onXServer()) {
        std::string name = testsupport::waitForXProperty(form->Widget(), "_NET_WM_NAME", "Tavik");
        EXPECT_NE(name.find("= \"Tavik\""), std::string::npos) << name;
        std::string state =
            testsupport::waitForXProperty(form->Widget(), "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
        EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_VERT"), std::string::npos) << state;
    }
    saveScreen("main");
    form->Hide();
}

TEST_F(MainWindowOnScreen, AboutIsTitledFixedAndClosesWithEscapeOrReturn) {
    TAboutForm about(nullptr);
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return}) {
        about.Show();
        QWidget* w = about.Widget();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("关于Tavik"));
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        if (testsupport::onXServer()) {
            std::string name = testsupport::waitForXProperty(w, "_NET_WM_NAME", "关于Tavik");
            EXPECT_NE(name.find("= \"关于Tavik\""), std::string::npos) << name;
        }
        if (k == Qt::Key_Escape) saveScreen("about");
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Return ? "\r" : "\x1b");
        QApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &down);
        EXPECT_FALSE(bool(about.Visible)) << k;
    }
}

// A main window whose job handlers record what reached them.
class RecordingForm : public TSmartForm {
public:
    using TSmartForm::TSmartForm;
    std::vector<UINT> seen;
    void PDFEvent(TMessage& m) override { seen.push_back(m.Msg); }
    void IMAGEEvent(TMessage& m) override { seen.push_back(m.Msg); }
    void PDFEndEvent(TMessage& m) override { seen.push_back(m.Msg); }
    void PDFError(TMessage& m) override { seen.push_back(m.Msg); }
    void PDFProgressEvent(TMessage& m) override { seen.push_back(m.Msg); }
    void PrintNumEvent(TMessage& m) override { seen.push_back(m.Msg); }
    void DropFiles(TMessage& m) override { seen.push_back(m.Msg); }
};

// Sends from another thread, as the output thread does, and runs the
// window's events until the send has returned.
LRESULT sendFromWorker(TWinControl* w, UINT msg, WPARAM wparam = 0) {
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread t([&] {
        result = SendMessage(w, msg, wparam, 0);
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    return result;
}

TEST_F(MainWindow, JobMessagesReachTheirHandlers) {
    RecordingForm f(nullptr);
    for (UINT m : {1830u, 1831u, 1832u, 1833u, 1835u, 1837u}) sendFromWorker(&f, m);
    SendMessage(&f, WM_DROPFILES, 0, 0);
    EXPECT_EQ(f.seen, (std::vector<UINT>{1830, 1831, 1832, 1833, 1835, 1837, 563}));
    f.seen.clear();
    SendMessage(&f, 1834, 0, 0);   // not in the map: the base handling
    SendMessage(&f, 1836, 0, 0);
    EXPECT_TRUE(f.seen.empty());
}

TEST_F(MainWindow, ExpressionsFromTheRecordDisplay) {
    start();
    struct Row {
        const char* expstr;
        const char* expret;   // after the message; "old" when not evaluated
    } rows[] = {
        {"abc", "abc"},                      // plain letters: a literal
        {"a+b", "a+b"},                      // no quote, bracket or blank: a literal
        {"1/3;", "1/3;"},                    // no blank or bracket: a literal too
        {"1 / 3;", "0.333333333333333"},     // 15 significant digits
        {"left(\"ABCDEF\", 3)", "ABC"},      // a function of expression.js
        {"padl(\"7\", 3)", "007"},
        {"(1+2)", "old"},                    // bracket, but no quote or semicolon
        {"1 + 2", "old"},
    };
    for (const Row& r : rows) {
        form->expret = "old";
        form->expstr = r.expstr;
        sendFromWorker(form.get(), 1828);
        EXPECT_EQ(form->expret, r.expret) << r.expstr;
    }
    EXPECT_TRUE(boxes.texts.empty());
    form->expret = "old";
    form->expstr = "nosuch(\"x\")";
    sendFromWorker(form.get(), 1828);
    EXPECT_EQ(form->expret, "old");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], geti18("1611").toStdString());
}

// An output job that stamps the time of every step; each step passes a safe
// point.
class StampingJob : public TThread {
public:
    std::mutex m;
    std::vector<std::chrono::steady_clock::time_point> stamps;
    size_t count() {
        std::lock_guard<std::mutex> l(m);
        return stamps.size();
    }
    // The longest time between two steps.
    std::chrono::milliseconds longestGap() {
        std::lock_guard<std::mutex> l(m);
        std::chrono::steady_clock::duration g{};
        for (size_t i = 1; i < stamps.size(); ++i) g = std::max(g, stamps[i] - stamps[i - 1]);
        return std::chrono::duration_cast<std::chrono::milliseconds>(g);
    }

protected:
    void Execute() override {
        while (!Terminated()) {
            {
                std::lock_guard<std::mutex> l(m);
                stamps.push_back(std::chrono::steady_clock::now());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(MainWindow, HandlersHoldTheOutputJobAtASafePoint) {
    start();
    StampingJob job;
    job.Start();
    hThreads[0] = &job;
    auto waitForSteps = [&](size_t n) {
        for (int i = 0; i < 500 && job.count() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    waitForSteps(5);
    // An expression that takes 400 ms: the job makes no step meanwhile.
    form->expstr = "(function () { var t = Date.now(); while (Date.now() - t < 400) {} return \"x\"; })();";
    sendFromWorker(form.get(), 1828);
    EXPECT_EQ(form->expret, "x");
    size_t after = job.count();
    waitForSteps(after + 5);
    EXPECT_GE(job.longestGap().count(), 300);
    EXPECT_GT(job.count(), after);   // and goes on afterwards
    // A failing expression and a missing print file let it go on as well.
    form->expstr = "nosuch(\"x\")";
    sendFromWorker(form.get(), 1828);
    EXPECT_EQ(sendFromWorker(form.get(), 1829), 1);
    after = job.count();
    waitForSteps(after + 5);
    EXPECT_GT(job.count(), after);
    EXPECT_FALSE(job.Suspended());
    hThreads[0] = nullptr;
    job.Terminate();
    job.WaitFor();
}

// A job that has not started yet is not started by a handler.
TEST_F(MainWindow, HandlersLeaveAJobThatHasNotStarted) {
    start();
    StampingJob job;
    hThreads[0] = &job;
    form->expstr = "\"a\" + \"b\"";
    sendFromWorker(form.get(), 1828);
    EXPECT_EQ(form->expret, "ab");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(job.count(), 0u);
    hThreads[0] = nullptr;
}

TEST_F(MainWindow, PrintfileHandsFileCopiesAndQueueToCups) {
    testsupport::CupsServer cups;
    if (!cups.ok()) GTEST_SKIP() << cups.why();
    std::string error;
    ASSERT_TRUE(cups.addQueue("labels", &error)) << error;
    start();
    const String pdf = String(folder.path("temp/print0.pdf"));
    EXPECT_EQ(sendFromWorker(form.get(), 1829), 1);   // no file

    // A 60 x 40 mm label, its copies asked for with the message.
    auto label = [&] {
        folder.write("label.ps", "%!PS\n<< /PageSize [170.08 113.39] >> setpagedevice\n"
                                 "/Helvetica findfont 8 scalefont setfont 4 4 moveto (L1) show showpage\n");
        return testsupport::psToPdf(folder.path("label.ps").toStdString(), pdf.toStdString());
    };
    ASSERT_TRUE(label());
    form->printname = "labels";
    EXPECT_EQ(sendFromWorker(form.get(), 1829, 3), 0) << form->printerror.toStdString();
    EXPECT_FALSE(FileExists(pdf));   // released for the output thread
    EXPECT_EQ(form->lastprintjob.printer, "labels");
    EXPECT_GT(form->lastprintjob.id, 0);
    EXPECT_EQ(form->lastprintjob.media, "Custom.60x40mm");
    ASSERT_TRUE(cups.waitIdle()) << cups.log();
    const auto pages = testsupport::arrivedPages(cups.output("labels"));
    ASSERT_EQ(pages.size(), 3u) << cups.log();
    for (const auto& page : pages) {
        EXPECT_NEAR(page.width, 170.08, 0.5);
        EXPECT_NEAR(page.height, 113.39, 0.5);
        EXPECT_EQ(page.text, "L1");
    }
    EXPECT_TRUE(boxes.texts.empty());

    // A name that is no queue (nor a command line) is refused and said;
    // the job shows the message with its other errors.
    ASSERT_TRUE(label());
    form->printname = AnsiString(String("Office Printer; rm -rf x"));
    EXPECT_EQ(sendFromWorker(form.get(), 1829), 2);
    EXPECT_NE(form->printerror.Pos("Office Printer; rm -rf x"), 0) << form->printerror.toStdString();
    EXPECT_NE(form->printerror.Pos("不存在"), 0);
    EXPECT_FALSE(FileExists(pdf));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainWindow, CmdCallStartsProgramsHidden) {
    start();
    TStringList args;
    args.Add(String(folder.path("started.txt")));
    EXPECT_EQ(form->CmdCall("touch", &args), 0);
    for (int i = 0; i < 200 && !QFile::exists(folder.path("started.txt")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(QFile::exists(folder.path("started.txt")));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(form->CmdCall("/nonexistent/program", nullptr), 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("CreateProcess   error:", 0), 0u) << boxes.texts[0];
}

TEST_F(MainWindow, FontBoxFromEnumeration) {
    TComboBox box(nullptr);
    struct Row {
        const char* name;
        int type;
    } rows[] = {{"Arial", 4}, {"@SimSun", 4}, {"Arial", 4}, {"Courier", 1}, {"Printer Font", 2}};
    for (const Row& r : rows) EXPECT_EQ(EnumFontFamExProc(r.name, r.type, &box), 1);
    ASSERT_EQ(box.Items()->Count(), 2);
    EXPECT_EQ(box.Items()->Get(0), "Arial");
    EXPECT_EQ(box.Items()->Get(1), "Printer Font");
}

}  // namespace

namespace {

TEST_F(MainWindow, StartUpCreatesEveryWindowInOrder) {
    apptest::StartUpWindows windows;
    std::vector<TForm*> all = vcl::AllForms();
    std::vector<std::string> made;
    for (TForm* f : all)
        if (std::find(windows.before().begin(), windows.before().end(), f) == windows.before().end())
            made.push_back(f->ClassName().toStdString());
    const std::vector<std::string> order = {
        "TSmartForm", "TSpliter", "TProgress", "TPrinterFrm", "TRecordFrm", "TRandLinePro", "Trandgridfrm",
        "TFParity", "TPageSetForm", "To2nfrm", "TPatternForm", "TPreviewForm", "TPicfrm", "TUploadfrm", "TCutForm",
        "TSelfFitForm", "TSelectDataForm", "TMarginForm", "TSortForm", "TSheetfrm", "TMix", "TColorForm", "TAdvfrm",
        "TCostForm", "TSeldatasrcForm", "TCustomizedColor", "TCurve", "TAboutForm", "TOrderForm", "TImagePro",
        "TImposition", "TMergefrm", "Tloginfrm", "TBardataBind", "Texpressionform", "Tdbsel", "TDbmain", "TFoot",
        "TGradientCurve", "Tgencodefrm", "TVarfrm", "TMsgfrm"};
    EXPECT_EQ(made, order);
    EXPECT_EQ(Application->MainForm(), SmartForm);
    EXPECT_EQ(Imposition->WidthEdt->Text, "210");   // a dialog's member that the jobs read
}

}  // namespace
