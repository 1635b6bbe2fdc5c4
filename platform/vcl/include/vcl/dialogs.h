// The common dialogs and message dialogs.
//
// A test (or a program without a user) can answer every dialog through
// vcl::SetDialogHook: the hook receives the dialog and returns what Execute
// returns, after setting FileName, Color, Font, ... as a user would.
#pragma once

#include "vcl/controls.h"
#include "vcl/forms.h"

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
                   ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist,
                   ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
                   ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
                   ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
                   ofForceShowHidden };
typedef SetOf<TOpenOption> TOpenOptions;

class TCommonDialog : public TComponent {
public:
    String ClassName() const override { return "TCommonDialog"; }
    virtual bool Execute() = 0;
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    using TComponent::TComponent;
    // The hook's answer, when a hook is set.
    bool Hooked(bool& result);
};

// Filter in the platform's syntax: "Pictures|*.jpg;*.png|All files|*.*".
// DefaultExt (without the dot) is added when the chosen name has no extension.
class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;
    String ClassName() const override { return "TOpenDialog"; }
    bool Execute() override;
    String FileName;
    String Filter;
    int FilterIndex = 1;
    String DefaultExt;
    String InitialDir;
    String Title;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
    TStrings* Files() const { return files_; }
    // Filter as Qt's name filters ("Pictures (*.jpg *.png)").
    static QStringList QtFilters(const String& filter);
    // name with ".ext" added when it has no extension and DefaultExt is set.
    String WithDefaultExt(const String& name) const;

protected:
    bool Run(bool save);
    TStringList* files_;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    String ClassName() const override { return "TSaveDialog"; }
    bool Execute() override;
};

class TColorDialog : public TCommonDialog {
public:
    explicit TColorDialog(TComponent* AOwner);
    ~TColorDialog() override;
    String ClassName() const override { return "TColorDialog"; }
    bool Execute() override;
    TColor Color = clBlack;
    TStrings* CustomColors() const { return custom_; }

private:
    TStringList* custom_;
};

class TFontDialog : public TCommonDialog {
public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;
    String ClassName() const override { return "TFontDialog"; }
    bool Execute() override;
    TFont* Font() const { return font_; }

private:
    TFont* font_;
};

enum TPrintRange { prAllPages, prSelection, prPageNums };

class TPrintDialog : public TCommonDialog {
public:
    explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
    String ClassName() const override { return "TPrintDialog"; }
    bool Execute() override;
    int MinPage = 0, MaxPage = 0, FromPage = 0, ToPage = 0, Copies = 1;
    bool Collate = false;
    TPrintRange PrintRange = prAllPages;
    // The printer chosen (a CUPS queue name), empty for the default.
    String PrinterName;
};

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
                  mbYesToAll, mbHelp, mbClose };
typedef SetOf<TMsgDlgBtn> TMsgDlgButtons;

// Answers mrOk, mrCancel, mrYes, mrNo, ...
int MessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const String& msg);
// A line of text from the user; false when cancelled. In password mode the
// box shows what is typed masked.
bool InputQuery(const String& caption, const String& prompt, String& value, bool password = false);

namespace vcl {
using DialogHook = std::function<bool(TCommonDialog* dialog)>;
void SetDialogHook(DialogHook hook);
// Answers InputQuery in place of the box: sets value and returns what the
// box would (false for Cancel); it is told whether the box would mask.
using InputQueryHook = std::function<bool(const String& caption, const String& prompt, String& value, bool password)>;
void SetInputQueryHook(InputQueryHook hook);
}
