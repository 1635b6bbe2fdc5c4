// Qt's own texts in the interface's language: the buttons of the message
// boxes and the file dialogs read as the rest of the interface does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/i18.h"
#include "testsupport/modal_guard.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/buttons.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace {

// The texts of the buttons of the modal window that opens while `open` runs
// (which then closes it), without their shortcut marks: "是(&Y)" reads "是".
std::vector<std::string> buttonsOf(const std::function<void()>& open)
{
    std::vector<std::string> texts;
    testsupport::ModalExpected modal;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        for (QDialogButtonBox* box : w->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons()) {
                QString t = b->text();
                t.remove(QRegularExpression("\\(&.\\)")).remove('&');
                texts.push_back(t.trimmed().toStdString());
            }
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    open();
    return texts;
}

bool has(const std::vector<std::string>& texts, const char* text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(QtTexts, MessageBoxesAndFileDialogsSpeakTheInterfaceLanguage)
{
    testsupport::ensureQtApplication("app_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    struct Row {
        const char* language;   // i18.ini [lang] language
        const char* installed;  // the catalogue's locale, empty for Qt's English
        const char *yes, *no, *cancel, *ok, *open, *save;
    } rows[] = {
        {"zh", "zh_CN", "是", "否", "取消", "确定", "打开", "保存"},
        {"en", "", "Yes", "No", "Cancel", "OK", "Open", "Save"},
        {"ZH_TW", "zh_TW", "是", "否", "取消", "確定", "開啟", "儲存"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        folder.write("i18.ini", QString("[lang]\r\nlanguage=%1\r\n").arg(r.language), true);
        EXPECT_EQ(loadqttexts(i18reader().language()), String(r.installed));
        const auto question =
            buttonsOf([] { vcl::ShowMessageBox("保存修改吗？", "Tavik", MB_YESNOCANCEL | MB_ICONQUESTION); });
        EXPECT_TRUE(has(question, r.yes) && has(question, r.no) && has(question, r.cancel))
            << testing::PrintToString(question);
        EXPECT_TRUE(has(buttonsOf([] { vcl::ShowMessageBox("完成", "Tavik", MB_OK); }), r.ok));
        TOpenDialog open(nullptr);
        const auto opening = buttonsOf([&] { open.Execute(); });
        EXPECT_TRUE(has(opening, r.open) && has(opening, r.cancel)) << testing::PrintToString(opening);
        TSaveDialog save(nullptr);
        const auto saving = buttonsOf([&] { save.Execute(); });
        EXPECT_TRUE(has(saving, r.save) && has(saving, r.cancel)) << testing::PrintToString(saving);
        // The layer's own standard buttons read the same.
        TBitBtn cancel(nullptr);
        cancel.Kind = bkCancel;
        EXPECT_EQ(cancel.Caption, String(r.cancel));
    }
    EXPECT_EQ(loadqttexts("en"), String());
}

}  // namespace
