// The outside-encoder code control: its parameters from design.ini, its key
// from the credentials file only, and that key nowhere else.
#include "model/tests/code_controls_support.h"

#include <QDirIterator>
#include <QFile>
#include <sys/stat.h>

#include "base/credentials.h"
#include "base/log.h"
#include "model/trans_edit.h"
#include "model/outside_code.h"
#include "testsupport/element_page.h"
#include "testsupport/program_folder.h"

namespace {

struct WeEnvironment : ::testing::Environment {
    void SetUp() override { codetest::ensureApp(); }
};
[[maybe_unused]] ::testing::Environment* const weEnv = ::testing::AddGlobalTestEnvironment(new WeEnvironment);

TEST(WeCode, ReadsItsParametersAndRefusesMissingSizes)
{
    testsupport::ProgramFolder folder(false);
    struct Row {
        const char* name;
        const char* ini;
        const char* key;  // the key the conversion error names; null: made
    } rows[] = {
        {"all given", "[WECODE]\nappid_id=A-1\nd=4\nc=30\n", nullptr},
        {"no application id", "[WECODE]\nd=4\nc=30\n", nullptr},
        {"no d", "[WECODE]\nc=30\n", "d"},
        {"no c", "[WECODE]\nd=4\n", "c"},
        {"c not a number", "[WECODE]\nd=4\nc=3O\n", "c"},
        {"no section", "", "d"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        folder.write("design.ini", r.ini);
        try {
            TWeCode c(nullptr);
            EXPECT_EQ(r.key, nullptr) << "made without its size";
            EXPECT_EQ(c.d, 4);
            EXPECT_EQ(c.cx, 30);
            EXPECT_EQ(c.cy, 30);
            EXPECT_EQ(c.app_secret, String(""));
        } catch (const EConvertError& e) {
            ASSERT_NE(r.key, nullptr) << e.Message.toStdString();
            EXPECT_GT(e.Message.Pos("WECODE"), 0) << e.Message.toStdString();
            EXPECT_GT(e.Message.Pos(r.key), 0) << e.Message.toStdString();
        }
    }
}

// Every text the program folder holds (the log included) and every text the
// page's widgets show.
QString everythingVisible(const testsupport::ProgramFolder& folder, QWidget* window)
{
    QString all;
    QDirIterator it(folder.dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith("credentials.ini")) continue;
        QFile file(f);
        if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll()) + "\n";
    }
    for (QWidget* w : window->findChildren<QWidget*>())
        all += w->windowTitle() + w->toolTip() + w->statusTip() + w->accessibleName() + w->whatsThis() + "\n";
    return all;
}

TEST(WeCode, TakesItsKeyFromTheCredentialsFileOnly)
{
    testsupport::ProgramFolder folder(false);
    const char* secret = "S3cr3t-9a7f-credentials";
    folder.write("design.ini", "[WECODE]\nappid_id=A-1\napp_key=old-key-in-design-ini\nd=4\nc=30\n");
    TCredentials store(credentialspath());
    store.WriteString("WECODE", "app_key", secret);
    store.UpdateFile();

    testsupport::ElementPage page(1, 300, 300);
    auto* c = new TWeCode(page.page());
    page.place(c, 5, 5, 30, 30);
    EXPECT_EQ(c->app_secret, String(secret));
    EXPECT_EQ(c->app_id, String("A-1"));
    WriteLog("a job line after the element was made");
    page.grab();
    const QString seen = everythingVisible(folder, page.page()->Widget()->window());
    EXPECT_TRUE(seen.contains("a job line after"));  // the log was read
    EXPECT_FALSE(seen.contains(secret));
    delete c;

    // A credentials file others may read is not used, and what is logged of
    // it names the file, not the value.
    ::chmod(credentialspath().qt().toLocal8Bit().constData(), 0644);
    TWeCode refused(nullptr);
    EXPECT_EQ(refused.app_secret, String(""));
    const QString after = everythingVisible(folder, page.page()->Widget()->window());
    EXPECT_TRUE(after.contains("credentials.ini"));
    EXPECT_FALSE(after.contains(secret));
}

}  // namespace
