// The main window with the dialogs a connect and a record preview reach,
// message boxes answered at once and remembered.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "ado.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "layout/imposition_form.h"
#include "output/output_forms.h"
#include "testsupport/db_servers.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "testsupport/work_windows.h"
#include "vcl/dialogs.h"

namespace datatest {

template <class F>
void make(F*& global)
{
    testsupport::makewindow(global);
}

// Open dialogs answered with the file `answer` holds when they are shown,
// left to themselves while it is empty; each dialog counted in `shown` when
// given. The test ends it with vcl::SetDialogHook(nullptr).
inline void answeropendialogs(const QString& answer, int* shown = nullptr)
{
    vcl::SetDialogHook([&answer, shown](TCommonDialog* d) {
        if (shown) ++*shown;
        auto* open = dynamic_cast<TOpenDialog*>(d);
        if (!open || answer.isEmpty()) return false;
        open->FileName = String(answer);
        return true;
    });
}

// The program's own data-source wizard in place of the one the work windows
// made, with the kind list of the shipped language file.
inline TSeldatasrcForm* ownwizard()
{
    delete SeldatasrcForm;
    SeldatasrcForm = new TSeldatasrcForm(nullptr);
    return SeldatasrcForm;
}

class DataWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("data_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        testsupport::makeworkwindows();
        SelectDataForm->MemoSql->Text = "";
        form = std::make_unique<TSmartForm>(nullptr);
        form->maxsize = 50;
        TStrings* kinds = SeldatasrcForm->ListBox1->Items();
        kinds->Clear();
        for (int i = 0; i < 12; ++i) kinds->Add("kind" + IntToStr(i));
        SeldatasrcForm->ADOQuery1->Close();
        SeldatasrcForm->ADOConnection1->Close();
        SeldatasrcForm->ADOConnection1->ConnectionString = "";
        SeldatasrcForm->ADOQuery1->SQL->Clear();
        Sheetfrm->ListBox2->Items()->Clear();
        Varfrm->VarGrid->RowCount = 1;
        dbflag = 1;
    }
    void TearDown() override
    {
        SeldatasrcForm->ADOQuery1->Close();
        SeldatasrcForm->ADOConnection1->Close();
        form.reset();
        vcl::SetMessageBoxHook(nullptr);
        dbflag = 0;
    }
    // Connects the file as a source of the kind, without the wizard.
    void connect(const QString& file, int kind, bool header)
    {
        SeldatasrcForm->ListBox1->ItemIndex = kind;
        SeldatasrcForm->CheckBox1->Checked = header;
        SeldatasrcForm->CheckBox2->Checked = header;
        form->datafilename = String(file);
        form->NnewconnectClick(nullptr);
    }
    // A SQLite database in the test folder, made by the Python script (its
    // path is sys.argv[1]), set as the wizard's database source (kind 9).
    ::testing::AssertionResult databasesource(const char* script)
    {
        const std::string db = dir.filePath("t.db").toStdString();
        const auto made = testsupport::runTool({"/usr/bin/python3", "-c", script, db});
        if (made.exitCode != 0) return ::testing::AssertionFailure() << "exit " << made.exitCode << ": " << made.output;
        SeldatasrcForm->ADOConnection1->ConnectionString = String(testsupport::sqliteOdbcString(db));
        SeldatasrcForm->ListBox1->ItemIndex = 9;
        return ::testing::AssertionSuccess();
    }
    std::vector<String> names() const
    {
        std::vector<String> out;
        for (int r = 1; r < form->StringGrid1->RowCount; ++r) out.push_back(form->StringGrid1->Cells[0][r]);
        return out;
    }
    // The record list's values of record r.
    std::vector<String> record(int r) const
    {
        std::vector<String> out;
        for (int c = 2; c + 1 < RecordFrm->StringGrid1->ColCount; ++c) out.push_back(RecordFrm->StringGrid1->Cells[c][r]);
        return out;
    }
    std::vector<String> values() const
    {
        std::vector<String> out;
        for (int i = 0; i < form->data2list->Count(); ++i) out.push_back(form->data2list->Get(i));
        return out;
    }
    testsupport::ProgramFolder folder;
    QTemporaryDir dir;
    std::unique_ptr<TSmartForm> form;
    std::vector<std::string> boxes;
};

}  // namespace datatest
