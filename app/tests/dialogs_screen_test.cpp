// The dialogs of the File and data-source menus and of the imposition button
// as a new user meets them: each opens whole on the screen, its frame and
// title bar inside it, owned by the window it was opened from. On a real X
// server with a window manager (the app_dialogs_screen test) the frame and
// the owner are read back from the server; elsewhere from Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "app/tests/startup_windows.h"
#include "testsupport/modal_guard.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "testsupport/x_window.h"

namespace {

// A window as the user sees it: its name, its frame on the screen and the
// window that owns it.
struct Seen {
    std::string name;
    QRect frame;
    WId owner = 0;
};

// The form whose window w is (a dialog a form owns is no form).
TForm* formof(QWidget* w)
{
    auto* form = dynamic_cast<TForm*>(TControl::FromWidget(w));
    return form && form->Widget() == w ? form : nullptr;
}

std::string describe(QWidget* w)
{
    if (TForm* form = formof(w))
        return form->ClassName().toStdString() + " \"" + form->GetText().toStdString() + "\"";
    return std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
}

// The number after `label` in xwininfo's report ("Absolute upper-left X:  412").
int xwininfoValue(const std::string& report, const char* label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + "\\s*(-?\\d+)");
    const auto m = re.match(QString::fromStdString(report));
    return m.hasMatch() ? m.captured(1).toInt() : -100000;
}

// Runs events for `ms` milliseconds.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

Seen look(QWidget* w)
{
    Seen s;
    s.name = describe(w);
    if (!testsupport::onXServer()) {
        s.frame = w->frameGeometry();
        if (QWindow* h = w->windowHandle(); h && h->transientParent()) s.owner = h->transientParent()->winId();
        return s;
    }
    // The window manager frames the window and then says how thick the frame is.
    const std::string extents = testsupport::waitForXProperty(w, "_NET_FRAME_EXTENTS", "=");
    settle(150);
    int left = 0, right = 0, top = 0, bottom = 0;
    const auto m = QRegularExpression("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)").match(QString::fromStdString(extents));
    EXPECT_TRUE(m.hasMatch()) << s.name << ": no frame from the window manager: " << extents;
    if (m.hasMatch()) left = m.captured(1).toInt(), right = m.captured(2).toInt(), top = m.captured(3).toInt(),
                      bottom = m.captured(4).toInt();
    const std::string info = testsupport::runTool({"xwininfo", "-id", std::to_string(w->winId())}).output;
    const int x = xwininfoValue(info, "Absolute upper-left X:"), y = xwininfoValue(info, "Absolute upper-left Y:");
    const int width = xwininfoValue(info, "Width:"), height = xwininfoValue(info, "Height:");
    s.frame = QRect(x - left, y - top, width + left + right, height + top + bottom);
    const std::string owner = testsupport::xWindowProperty(w->winId(), "WM_TRANSIENT_FOR");
    const auto o = QRegularExpression("window id # (0x[0-9a-fA-F]+)").match(QString::fromStdString(owner));
    if (o.hasMatch()) s.owner = o.captured(1).toULong(nullptr, 16);
    return s;
}

void screenshot(const std::string& what)
{
    if (!qEnvironmentVariableIsSet("TAVIK_SCREENSHOT") || !testsupport::onXServer()) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("TAVIK_SCREENSHOT") + "-" +
                                                         QString::fromStdString(what) + ".png");
}

// Closes a modal window as its Cancel does.
void cancel(QWidget* w)
{
    if (TForm* form = formof(w)) form->ModalResult = mrCancel;
    else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
}

// One modal window a command opens: what the user does in it (Cancel when
// nothing is given).
struct Step {
    std::function<void(QWidget*)> answer;
};

// Runs `command` as the user's click runs it and looks at each modal window
// it opens, in order, answering each as its step says.
std::vector<Seen> opened(const std::string& label, const std::function<void()>& command, std::vector<Step> steps)
{
    testsupport::ModalExpected modal(std::chrono::seconds(30));
    std::vector<Seen> seen;
    QPointer<QWidget> last;
    bool busy = false;
    size_t next = 0;
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (busy || next >= steps.size() || !w || !w->isVisible() || w == last) return;
        busy = true;
        last = w;
        settle(100);
        seen.push_back(look(w));
        screenshot(label + "-" + std::to_string(next + 1));
        auto answer = steps[next++].answer;
        QPointer<QWidget> p(w);
        QTimer::singleShot(0, [p, answer] {
            if (!p) return;
            if (answer) answer(p);
            else cancel(p);
        });
        busy = false;
    });
    poll.start();
    command();
    poll.stop();
    EXPECT_EQ(seen.size(), steps.size()) << "modal windows seen";
    return seen;
}

// The program's windows as start-up makes them, once for the suite.
// A menu command and the class of the modal window it opens.
struct MenuRow {
    const char* what;
    TMenuItem* TSmartForm::*item;
    const char* window;
};

class DialogsOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::ensureQtApplication("app_tests");
        vcl::EnsureGlobals();
        folder = new testsupport::ProgramFolder;
        windows = new apptest::StartUpWindows;
        SmartForm->Show();
        settle(testsupport::onXServer() ? 800 : 50);
    }
    static void TearDownTestSuite()
    {
        delete windows;
        windows = nullptr;
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        main = SmartForm->Widget();
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    // Whole on the screen and owned by `owner`.
    // Each menu command opens its one modal window, whole over the main window.
    void expectMenusOpenPlaced(std::initializer_list<MenuRow> rows)
    {
        int i = 0;
        for (const MenuRow& r : rows) {
            SCOPED_TRACE(r.what);
            TMenuItem* item = SmartForm->*r.item;
            const std::vector<Seen> seen =
                opened(std::string(r.window) + std::to_string(i++), [&] { item->Click(); }, {Step{}});
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_NE(seen[0].name.find(r.window), std::string::npos) << seen[0].name;
            expectPlaced(seen[0], main);
        }
    }
    void expectPlaced(const Seen& s, QWidget* owner)
    {
        EXPECT_TRUE(screen.contains(s.frame)) << s.name << " frame " << s.frame.x() << "," << s.frame.y() << " "
                                              << s.frame.width() << "x" << s.frame.height() << " on a screen of "
                                              << screen.width() << "x" << screen.height();
        EXPECT_GT(s.frame.height(), 0) << s.name;
        EXPECT_EQ(s.owner, owner->winId()) << s.name << " is not owned by " << describe(owner);
    }

    static inline testsupport::ProgramFolder* folder = nullptr;
    static inline apptest::StartUpWindows* windows = nullptr;
    QTemporaryDir dir;
    QWidget* main = nullptr;
    QRect screen;
};

TEST_F(DialogsOnScreen, EveryDialogOfTheFileMenuOpensWholeOverTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(expectMenusOpenPlaced({
        {"从模板新建", &TSmartForm::Nmodelnew, "QFileDialog"},
        {"保存模板", &TSmartForm::Nsave, "QFileDialog"},
        {"另存为...", &TSmartForm::SaveAs, "QFileDialog"},
        {"更改PDF背景", &TSmartForm::Npdfback, "QFileDialog"},
        {"页面设置", &TSmartForm::Npageset, "TPageSetForm"},
        {"拼版设置", &TSmartForm::ImpositeSet, "TCutForm"},
        {"输出PDF及打印", &TSmartForm::Noutprint, "TPrinterFrm"},
        {"打印", &TSmartForm::Nmakeprint, "TPrinterFrm"},
        {"拼版输出PPML", &TSmartForm::NMPPML, "TPrinterFrm"},
    }));
    // The splitter is no modal window; it opens beside the main window all the same.
    SmartForm->Nsplit->Click();
    settle(100);
    expectPlaced(look(Spliter->Widget()), main);
    screenshot("splitter");
    Spliter->Hide();
}

TEST_F(DialogsOnScreen, TheImpositionButtonAndTheDataSourceMenuOpenTheirDialogsWhole)
{
    // The tool bar's imposition button opens the output dialog for printing.
    {
        const std::vector<Seen> seen = opened("makeup", [] { SmartForm->SButtonmakeup->Click(); }, {Step{}});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].name.find("TPrinterFrm"), std::string::npos);
        expectPlaced(seen[0], main);
    }
    // 拼版设置 and its next step, the sheet dialog in the place of the first;
    // the margins dialog opens over the imposition settings.
    {
        const std::vector<Seen> seen =
            opened("imposition", [] { SmartForm->ImpositeSet->Click(); },
                   {Step{[](QWidget*) {
                        CutForm->SpaceChk->Checked = true;
                        CutForm->SpaceChkClick(CutForm->SpaceChk);
                        CutForm->SpaceBtn->Click();
                    }},
                    Step{[](QWidget* margins) {
                        cancel(margins);
                        QTimer::singleShot(0, [] { CutForm->NextBtn->Click(); });
                    }},
                    Step{}});
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_NE(seen[0].name.find("TCutForm"), std::string::npos) << seen[0].name;
        expectPlaced(seen[0], main);
        EXPECT_NE(seen[1].name.find("TMarginForm"), std::string::npos) << seen[1].name;
        expectPlaced(seen[1], CutForm->Widget());
        EXPECT_NE(seen[2].name.find("TImposition"), std::string::npos) << seen[2].name;
        expectPlaced(seen[2], main);
    }
    // Sorting before there is a source: the message box opens over the main window.
    {
        const std::vector<Seen> seen = opened("nosource", [] { SmartForm->N15->Click(); }, {Step{}});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].name.find("QMessageBox"), std::string::npos);
        expectPlaced(seen[0], main);
    }
    // A workbook of two sheets (made by Gnumeric): the wizard, then the sheet
    // chooser over it.
    const QString book = dir.filePath("book.xls");
    ASSERT_TRUE(QFile::copy(QString(TAVIK_SOURCE_DIR) + "/platform/libxl/tests/fixtures/gnumeric.xls", book));
    {
        const std::vector<Seen> seen = opened("wizard", [] { SmartForm->Nnewconnect->Click(); },
                                              {Step{[&](QWidget*) {
                                                   SeldatasrcForm->ListBox1->ItemIndex = 1;
                                                   SeldatasrcForm->ListBox1Click(SeldatasrcForm);
                                                   SeldatasrcForm->FileEdit->Text = String(book);
                                                   SeldatasrcForm->CheckBox1->Checked = true;
                                                   SeldatasrcForm->Button2->Click();
                                               }},
                                               Step{[](QWidget*) {
                                                   Sheetfrm->ListBox1->ItemIndex = 0;
                                                   Sheetfrm->Addbtn->Click();
                                                   Sheetfrm->Confirm->Click();
                                               }},
                                               // The sheet's empty row: the rows after it are left out.
                                               Step{[](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); }}});
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_NE(seen[2].name.find("QMessageBox"), std::string::npos) << seen[2].name;
        expectPlaced(seen[2], main);
        EXPECT_NE(seen[0].name.find("TSeldatasrcForm"), std::string::npos);
        expectPlaced(seen[0], main);
        EXPECT_NE(seen[1].name.find("TSheetfrm"), std::string::npos);
        expectPlaced(seen[1], SeldatasrcForm->Widget());
    }
    ASSERT_GT(SmartForm->recordcnt, 0);
    // Sorting and filtering want a source they can query: a text file.
    QFile csv(dir.filePath("fruit.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("name,qty\r\n苹果,3\r\n梨,5\r\n");
    csv.close();
    {
        const std::vector<Seen> seen = opened("wizard-text", [] { SmartForm->Nnewconnect->Click(); },
                                              {Step{[&](QWidget*) {
                                                  SeldatasrcForm->ListBox1->ItemIndex = 0;
                                                  SeldatasrcForm->ListBox1Click(SeldatasrcForm);
                                                  SeldatasrcForm->FileEdit1->Text = String(csv.fileName());
                                                  SeldatasrcForm->CheckBox2->Checked = true;
                                                  SeldatasrcForm->Button7->Click();
                                              }}});
        ASSERT_EQ(seen.size(), 1u);
        expectPlaced(seen[0], main);
    }
    ASSERT_EQ(SmartForm->datafilename, String(csv.fileName()));
    ASSERT_NO_FATAL_FAILURE(expectMenusOpenPlaced({
        {"排序 编辑", &TSmartForm::N15, "TSortForm"},
        // A text file takes no record condition: the refusal's box, placed as
        // the dialogs are.
        {"过滤 编辑", &TSmartForm::NWhereEdit, "QMessageBox"},
        {"生成防伪码", &TSmartForm::Ncode, "Tgencodefrm"},
    }));
}

// A form the program placed keeps its place; the user's move is kept for the
// next opening, and it does not creep by its title bar's height.
TEST_F(DialogsOnScreen, APlaceTheProgramOrTheUserGaveIsKept)
{
    TForm placed(nullptr);
    placed.SetBounds(300, 200, 320, 200);
    placed.Show();
    settle(testsupport::onXServer() ? 400 : 20);
    EXPECT_EQ(placed.Widget()->geometry().topLeft(), QPoint(300, 200));
    placed.Hide();
    TForm plain(nullptr);
    plain.Show();
    settle(testsupport::onXServer() ? 400 : 20);
    const QPoint first = plain.Widget()->geometry().topLeft();
    // Centred over the main window.
    EXPECT_NEAR(plain.Widget()->geometry().center().x(), main->geometry().center().x(), 2);
    EXPECT_NEAR(plain.Widget()->geometry().center().y(), main->geometry().center().y(), 2);
    plain.Hide();
    for (int i = 0; i < 3; ++i) {
        plain.Show();
        settle(testsupport::onXServer() ? 300 : 20);
        EXPECT_EQ(plain.Widget()->geometry().topLeft(), first) << "showing " << i + 2;
        plain.Hide();
    }
}

}  // namespace
