// Menus: TMenuItem, TMainMenu, TPopupMenu.
//
// Shortcuts are the layer's own: a key pressed in a form first goes to the
// popup menus of the focused control and its parents, then to the form's main
// menu (TForm::IsShortCut), before the focused control sees it, as on the
// platform. An item with that ShortCut that is Enabled (with its parents)
// gets Click(); the key is then consumed.
#pragma once

#include "vcl/controls.h"

class QMenu;
class QAction;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    String ClassName() const override { return "TMenuItem"; }

    String GetCaption() const { return caption_; }
    void SetCaption(const String& s);
    VCL_PROP(String, Caption, GetCaption, SetCaption);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool v);
    VCL_PROP(bool, Enabled, GetEnabled, SetEnabled);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    VCL_PROP(bool, Visible, GetVisible, SetVisible);
    bool GetChecked() const { return checked_; }
    void SetChecked(bool v);
    VCL_PROP(bool, Checked, GetChecked, SetChecked);
    TShortCut GetShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut sc);
    VCL_PROP(TShortCut, ShortCut, GetShortCut, SetShortCut);
    String Hint;
    bool RadioItem = false;
    bool AutoCheck = false;
    int GroupIndex = 0;
    int ImageIndex = -1;

    int Count() const { return int(items_.size()); }
    TMenuItem* GetItem(int i) const;
    VCL_IRPROP(TMenuItem*, int, Items, GetItem);
    TMenuItem* operator[](int i) const { return GetItem(i); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    int IndexOf(TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }
    bool IsLine() const { return caption_ == "-"; }
    // The item (this or below) with that shortcut, or nullptr.
    TMenuItem* FindShortCut(TShortCut sc);
    // Runs OnClick (after AutoCheck).
    virtual void Click();
    TNotifyEvent OnClick;

    QAction* Action() const { return action_; }
    QMenu* SubMenu();

private:
    void Rebuild();
    QAction* action_ = nullptr;
    QMenu* submenu_ = nullptr;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    String caption_;
    bool enabled_ = true, visible_ = true, checked_ = false;
    TShortCut shortCut_ = 0;
};

class TMenu : public TComponent {
public:
    ~TMenu() override;
    String ClassName() const override { return "TMenu"; }
    TMenuItem* Items() const { return items_; }
    bool IsShortCut(TShortCut sc);

protected:
    explicit TMenu(TComponent* AOwner);
    TMenuItem* items_;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    String ClassName() const override { return "TMainMenu"; }
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    String ClassName() const override { return "TPopupMenu"; }
    // Runs OnPopup, then shows the menu at the screen point (unless
    // vcl::SetPopupHook is set, which receives the menu instead).
    virtual void Popup(int X, int Y);
    bool AutoPopup = true;
    TPopupAlignment Alignment = paLeft;
    TComponent* PopupComponent = nullptr;
    TNotifyEvent OnPopup;
};

namespace vcl {
// Tests: called instead of showing a popup menu.
void SetPopupHook(std::function<void(TPopupMenu*, int x, int y)> hook);
}

TMenuItem* NewItem(const String& caption, TShortCut sc, bool checked, bool enabled,
                   TNotifyEvent onClick, int helpContext, const String& name);
TMenuItem* NewLine();
