// What the user is told where a command cannot do its work: the help
// document that is not there or that nothing opens, the preview that no
// reader shows, and the missing outside code library, said once when a
// command needs it (not at every start).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "app/smartform.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "win/wecode.h"

namespace {

struct AppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        testsupport::ensureQtApplication("app_tests");
        vcl::EnsureGlobals();
    }
};
[[maybe_unused]] ::testing::Environment* const appEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// A stand-in for the desktop's opener on PATH: it notes what it was asked to
// open and ends with `status` (3: xdg-open found no program for the file).
class Opener {
public:
    explicit Opener(int status, bool present = true) : oldPath_(qgetenv("PATH"))
    {
        if (present) {
            QFile f(dir_.filePath("xdg-open"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"%1\"\necho \"xdg-open: no method available for "
                            "opening '$1'\" >&2\nexit %2\n")
                        .arg(dir_.filePath("asked.txt"))
                        .arg(status)
                        .toUtf8());
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Nothing else of the machine's opens anything.
        qputenv("PATH", dir_.path().toUtf8());
    }
    ~Opener() { qputenv("PATH", oldPath_); }
    std::string asked() const
    {
        QFile f(dir_.filePath("asked.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toStdString() : std::string();
    }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

class Notices : public ::testing::Test {
protected:
    void SetUp() override
    {
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        form = std::make_unique<TSmartForm>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        vcl::SetMessageBoxHook(nullptr);
    }
    // Runs events until a box was shown or `ms` have passed.
    void waitForBox(int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (boxes.empty() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Runs events until the opener was asked (or five seconds have passed),
    // and a little longer for its end to be seen.
    void waitForOpener(const Opener& opener)
    {
        QElapsedTimer t;
        t.start();
        while (opener.asked().empty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        t.restart();
        while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    testsupport::ProgramFolder folder;
    std::vector<std::string> boxes;
    std::unique_ptr<TSmartForm> form;
};

TEST_F(Notices, HelpOpensTheHelpDocumentOrSaysWhereItLookedForIt)
{
    const std::string help = folder.path("help.pdf").toStdString();
    {
        // Not there: the user learns where it was looked for.
        Opener opener(0);
        form->N9->Click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("帮助文档"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(help), std::string::npos) << boxes[0];
        EXPECT_EQ(opener.asked(), "");
    }
    folder.write("help.pdf", "%PDF-1.4\n");
    struct Row {
        const char* name;
        int status;
        bool present;
        bool told;
    } rows[] = {
        {"a reader opens it", 0, true, false},
        {"no program for PDF files", 3, true, true},
        {"no opener at all", 0, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        Opener opener(r.status, r.present);
        form->N9->Click();
        if (r.told) waitForBox();
        else waitForOpener(opener);
        if (r.present) {
            EXPECT_EQ(opener.asked(), help);
        }
        ASSERT_EQ(boxes.size(), r.told ? 1u : 0u);
        if (r.told) {
            EXPECT_NE(boxes[0].find(help), std::string::npos) << boxes[0];
        }
    }
}

TEST_F(Notices, APreviewThatNoReaderShowsSaysWhereItIs)
{
    const String preview = String(folder.path("temp/preview.pdf"));
    folder.write("temp/preview.pdf", "%PDF-1.4\n");
    form->pdfopener = nullptr;
    form->adobefile = "";
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "xdg-open finds no reader" : "no xdg-open");
        boxes.clear();
        Opener opener(3, present);
        form->openpreview(preview);
        waitForBox();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(preview.toStdString()), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("预览"), std::string::npos) << boxes[0];
    }
    // A reader that shows it: nothing to say.
    boxes.clear();
    Opener opener(0);
    form->openpreview(preview);
    waitForOpener(opener);
    EXPECT_EQ(opener.asked(), preview.toStdString());
    EXPECT_TRUE(boxes.empty());
}

// The program folder has no outside code library: starting says nothing of
// it; the first 微点 element says what is missing and what the user goes
// without, and the next one says it no more.
TEST_F(Notices, TheMissingCodeLibraryIsToldOnceWhenAnElementNeedsIt)
{
    ASSERT_FALSE(QFile::exists(folder.path("libwecode_encoder.so")));
    ASSERT_TRUE(wecode && !wecode->ready());
    QFile log(logpath().qt());
    const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    log.close();
    EXPECT_FALSE(logged.contains("libwecode_encoder")) << logged.toStdString();
    EXPECT_TRUE(boxes.empty());
    // (Without its settings in design.ini the element itself is refused too,
    // with a message of its own.)
    auto told = [&] {
        std::vector<std::string> t;
        for (const std::string& b : boxes)
            if (b.find("libwecode_encoder.so") != std::string::npos) t.push_back(b);
        return t;
    };
    form->MicroDot->Click();
    ASSERT_EQ(told().size(), 1u) << testing::PrintToString(boxes);
    EXPECT_NE(told()[0].find("微点"), std::string::npos) << told()[0];
    form->MicroDot->Click();
    EXPECT_EQ(told().size(), 1u);
}

}  // namespace
