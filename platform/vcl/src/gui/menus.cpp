// Menus over QMenu and QAction. Shortcuts are shown in the item text and
// handled by the layer (see menus.h), never registered with Qt.
#include "vcl/menus.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "widgets.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner)
{
    action_ = new QAction();
    // Only triggered is connected: the setChecked call in Rebuild emits toggled, so updating the
    // tick never runs Click.
    QObject::connect(action_, &QAction::triggered, action_, [this] { vcl::Safely(this, [this] { Click(); }); });
}

TMenuItem::~TMenuItem()
{
    // Leaving the parent first keeps it from holding a dead pointer. Each child's parent_ is
    // cleared before the delete, so its destructor does not call back into Remove here. Children
    // with an Owner are detached and left to it.
    if (parent_) parent_->Remove(this);
    for (TMenuItem* i : std::vector<TMenuItem*>(items_)) {
        i->parent_ = nullptr;
        if (!i->Owner()) delete i;
    }
    items_.clear();
    delete submenu_;
    delete action_;
}

void TMenuItem::Rebuild()
{
    QString t = caption_.qt();
    if (caption_ == "-") {
        action_->setSeparator(true);
    } else {
        action_->setSeparator(false);
        // QMenu shows the text after a tab in its shortcut column, so this displays the keys
        // without registering them.
        if (shortCut_) t += "\t" + ShortCutToText(shortCut_).qt();
        action_->setText(t);
    }
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
    // A tick needs a checkable action, so checked_ alone is enough to make it one, and this must
    // precede setChecked.
    action_->setCheckable(checked_ || AutoCheck || RadioItem);
    action_->setChecked(checked_);
}

void TMenuItem::SetCaption(const String& s)
{
    caption_ = s;
    Rebuild();
}

void TMenuItem::SetEnabled(bool v)
{
    enabled_ = v;
    Rebuild();
}

void TMenuItem::SetVisible(bool v)
{
    visible_ = v;
    Rebuild();
}

void TMenuItem::SetChecked(bool v)
{
    checked_ = v;
    // Checking one radio item clears its checked siblings of the same GroupIndex: with A and B in
    // group 1 and C in group 2, checking B clears A and leaves C. Unchecking touches no sibling,
    // so a group can have none checked.
    if (v && RadioItem && parent_)
        for (TMenuItem* s : parent_->items_)
            if (s != this && s->RadioItem && s->GroupIndex == GroupIndex && s->checked_) {
                s->checked_ = false;
                s->Rebuild();
            }
    Rebuild();
}

void TMenuItem::SetShortCut(TShortCut sc)
{
    shortCut_ = sc;
    Rebuild();
}

TMenuItem* TMenuItem::GetItem(int i) const
{
    vcl::CheckListIndex(i, Count());
    return items_[size_t(i)];
}

QMenu* TMenuItem::SubMenu()
{
    // Created on first use, because attaching a menu turns the action into a submenu opener.
    // setMenu does not take ownership, hence the delete in the destructor.
    if (!submenu_) {
        submenu_ = new QMenu();
        action_->setMenu(submenu_);
    }
    return submenu_;
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item) return;
    if (item->parent_) throw EInvalidOperation("Menu inserted twice");
    // With 3 items, index 10 becomes 3 and appends, since a null before means the end; -1 becomes
    // 0. The neighbour is looked up before items_ shifts, which keeps the QMenu and items_ in the
    // same order.
    index = std::clamp(index, 0, Count());
    QMenu* m = SubMenu();
    QAction* before = index < Count() ? items_[size_t(index)]->action_ : nullptr;
    m->insertAction(before, item->action_);
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    if (submenu_) submenu_->removeAction(item->action_);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index)
{
    TMenuItem* i = GetItem(index);
    // The item is detached but not freed, unlike in Clear, which also deletes items that have an
    // Owner.
    Remove(i);
}

void TMenuItem::Clear()
{
    while (!items_.empty()) {
        TMenuItem* i = items_.back();
        Remove(i);
        delete i;
    }
}

int TMenuItem::IndexOf(TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

TMenuItem* TMenuItem::FindShortCut(TShortCut sc)
{
    // Zero means no shortcut and would otherwise match the first item without one. The search goes
    // depth first and ignores the enabled state, which IsShortCut checks.
    if (sc == 0) return nullptr;
    for (TMenuItem* i : items_) {
        if (i->shortCut_ == sc) return i;
        if (TMenuItem* f = i->FindShortCut(sc)) return f;
    }
    return nullptr;
}

void TMenuItem::Click()
{
    // The tick flips first, so OnClick sees the new state.
    if (AutoCheck) SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) {}

TMenu::~TMenu() { delete items_; }

bool TMenu::IsShortCut(TShortCut sc)
{
    TMenuItem* i = items_->FindShortCut(sc);
    if (!i) return false;
    for (TMenuItem* p = i; p && p != items_; p = p->Parent())
        if (!p->GetEnabled()) return false;
    // The parents' OnClick runs first, so they can update their items.
    std::vector<TMenuItem*> chain;
    // Collected from the inside out, then run in reverse: for File > Recent > Item the chain is
    // Recent, File, and File's handler runs first. The root item is left out.
    for (TMenuItem* p = i->Parent(); p && p != items_; p = p->Parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->OnClick) (*it)->OnClick(*it);
    // Checked again because a parent's handler may just have disabled the item.
    if (!i->GetEnabled()) return false;
    i->Click();
    return true;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

namespace {
std::function<void(TPopupMenu*, int, int)> gPopupHook;
}

namespace vcl {
void SetPopupHook(std::function<void(TPopupMenu*, int x, int y)> hook) { gPopupHook = std::move(hook); }
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int X, int Y)
{
    // Runs before the menu is shown, so the handler can still change the items. A hook, when set,
    // replaces exec, which blocks until the menu closes.
    if (OnPopup) OnPopup(this);
    if (gPopupHook) {
        gPopupHook(this, X, Y);
        return;
    }
    items_->SubMenu()->exec(QPoint(X, Y));
}

TMenuItem* NewItem(const String& caption, TShortCut sc, bool checked, bool enabled,
                   TNotifyEvent onClick, int, const String& name)
{
    // Without an Owner, the item is freed by the parent it is added to; until then it belongs to
    // the caller.
    auto* i = new TMenuItem(nullptr);
    i->Caption = caption;
    i->ShortCut = sc;
    i->Checked = checked;
    i->Enabled = enabled;
    i->OnClick = std::move(onClick);
    i->Name = name;
    return i;
}

TMenuItem* NewLine()
{
    auto* i = new TMenuItem(nullptr);
    i->Caption = "-";
    return i;
}
