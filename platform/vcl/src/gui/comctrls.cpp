// Page controls, track bars, up-downs, progress bars, tree and list views,
// image lists, tool bars and extended combo boxes. The rich edit is in
// richedit.cpp.
#include "vcl/comctrls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include "vcl/forms.h"
#include "vcl/menus.h"
#include "widgets.h"

// ------------------------------------------------------------ page control

namespace {

// A tab bar whose clicks ask the page control first (so a veto keeps the page).
// Tabs keep their own width (TabWidth or the caption's) instead of stretching
// over the whole bar.
class PageTabBar : public QTabBar {
public:
    PageTabBar(QWidget* parent, TPageControl* pc) : QTabBar(parent), pc_(pc)
    {
        // Without a focus policy, a click on a tab leaves the keyboard focus where it is.
        setFocusPolicy(Qt::NoFocus);
        setExpanding(false);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        int tab = tabAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && tab >= 0 && tab != currentIndex()) {
            // The base class is not called, so Qt does not switch the tab itself. The tab moves
            // when TabClicked reaches SetActivePage, after OnChanging has agreed.
            vcl::Safely(pc_, [&] { pc_->TabClicked(tab); });
            e->accept();
            return;
        }
        if (e->button() == Qt::RightButton) {
            // An ignored press travels on to the parent widget, so the right button reaches the
            // page control.
            e->ignore();
            return;
        }
        QTabBar::mousePressEvent(e);
    }
    // The wheel and the arrow keys would make QTabBar change its current tab without asking the
    // page control.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }

private:
    TPageControl* pc_;
};

// Holds the tab strip and the client area side by side; LayoutPages places both. They are children
// of this widget, so Qt deletes them with it.
class PageControlWidget : public vcl::Bridged<QWidget> {
public:
    explicit PageControlWidget(TPageControl* pc) : Bridged<QWidget>(pc)
    {
        native = false;
        tabs = new PageTabBar(this, pc);
        client = new QWidget(this);
        client->show();
        tabs->show();
    }
    PageTabBar* tabs;
    QWidget* client;
};

}  // namespace

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner, new vcl::Bridged<QWidget>(this))
{
    static_cast<vcl::Bridged<QWidget>*>(widget_.data())->native = false;
    widget_->setAutoFillBackground(true);
    // A sheet starts hidden and is shown when SetActivePage picks it.
    visible_ = false;
}

TTabSheet::~TTabSheet()
{
    // Keeps the page list from holding a dangling pointer. When the page control itself goes down,
    // it has already cleared pageControl_ and this is skipped.
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) { SetParent(pc); }

// The sheet leaves its old page control before the base class moves it and joins the new one
// afterwards, because InsertPage may show it and give it its size.
void TTabSheet::SetParent(TWinControl* p)
{
    auto* pc = dynamic_cast<TPageControl*>(p);
    if (pageControl_ && pageControl_ != pc) pageControl_->RemovePage(this);
    TWinControl::SetParent(p);
    // Comparing with the current owner keeps a repeated call with the same parent from inserting
    // the page again.
    if (pc && pageControl_ != pc) {
        pageControl_ = pc;
        pc->InsertPage(this);
    } else if (!pc) {
        pageControl_ = nullptr;
    }
}

void TTabSheet::SetTabVisible(bool v)
{
    tabVisible_ = v;
    if (pageControl_) pageControl_->UpdateTabs();
}

// Position among all pages, hidden tabs included, or -1 without a page control.
int TTabSheet::PageIndex() const
{
    if (!pageControl_) return -1;
    auto& p = pageControl_->pages_;
    auto it = std::find(p.begin(), p.end(), this);
    return it == p.end() ? -1 : int(it - p.begin());
}

// Position among the visible tabs, which is the index the tab bar uses. With pages A, B and C and
// B's tab hidden, C has PageIndex 2 but TabIndex 1. A hidden tab gives -1.
int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_) return -1;
    int n = 0;
    for (TTabSheet* s : pageControl_->pages_) {
        if (s == this) return n;
        if (s->tabVisible_) ++n;
    }
    return -1;
}

void TTabSheet::TextChanged()
{
    if (pageControl_) pageControl_->UpdateTabs();
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner, new PageControlWidget(this))
{
    width_ = 289;
    height_ = 193;
    BoundsChanged();
}

TPageControl::~TPageControl()
{
    // The sheets are children; they are freed by the base, which must not call back here.
    for (TTabSheet* s : pages_) s->pageControl_ = nullptr;
    pages_.clear();
    active_ = nullptr;
}

QTabBar* TPageControl::TabBar() const { return static_cast<PageControlWidget*>(widget_.data())->tabs; }
QWidget* TPageControl::ClientWidget() const { return static_cast<PageControlWidget*>(widget_.data())->client; }
int TPageControl::GetClientWidth() const { return ClientWidget()->width(); }
int TPageControl::GetClientHeight() const { return ClientWidget()->height(); }

TTabSheet* TPageControl::GetPage(int i) const
{
    vcl::CheckListIndex(i, PageCount());
    return pages_[size_t(i)];
}

// The tab is created before the page is activated, since SetActivePage selects the tab by its
// index. The first page to arrive becomes the active one.
void TPageControl::InsertPage(TTabSheet* p)
{
    if (std::find(pages_.begin(), pages_.end(), p) != pages_.end()) return;
    pages_.push_back(p);
    UpdateTabs();
    if (!active_) SetActivePage(p);
    LayoutPages();
}

void TPageControl::RemovePage(TTabSheet* p)
{
    auto it = std::find(pages_.begin(), pages_.end(), p);
    if (it == pages_.end()) return;
    int idx = int(it - pages_.begin());
    pages_.erase(it);
    p->pageControl_ = nullptr;
    if (active_ == p) {
        // Cleared first, so that SetActivePage sees no previous page and does not call OnHide on
        // the sheet that is leaving.
        active_ = nullptr;
        // The page that moved into the gap takes over, or the new last one: removing index 2 of
        // three pages picks min(2, 1) = 1.
        if (!pages_.empty()) SetActivePage(pages_[size_t(std::min(idx, PageCount() - 1))]);
    }
    // Comes last, to drop the surplus tab and select the right one among those that remain.
    UpdateTabs();
}

int TPageControl::GetActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

// An index out of range leaves no page active.
void TPageControl::SetActivePageIndex(int i)
{
    SetActivePage(i >= 0 && i < PageCount() ? pages_[size_t(i)] : nullptr);
}

// Switches pages and calls OnHide and OnShow, but neither OnChanging nor OnChange. Those two
// belong to the user's actions in TabClicked and SelectNextPage.
void TPageControl::SetActivePage(TTabSheet* p)
{
    // A sheet of another page control is ignored.
    if (p && p->pageControl_ != this) return;
    TTabSheet* old = active_;
    // Set before the handlers run, so they already see the new active page.
    active_ = p;
    for (TTabSheet* s : pages_) {
        bool show = s == p;
        s->visible_ = show;
        if (s->Widget()) s->Widget()->setVisible(show);
    }
    // Both handlers need a real change; setting the same page again just reapplies the visibility.
    if (old && old != p && old->OnHide) old->OnHide(old);
    if (p && old != p && p->OnShow) p->OnShow(p);
    ++quiet_;
    // A page whose tab is hidden can still be active, and the tab bar then keeps its selection.
    if (p && p->TabIndex() >= 0) TabBar()->setCurrentIndex(p->TabIndex());
    --quiet_;
    LayoutPages();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const
{
    int n = PageCount();
    if (!n) return nullptr;
    // Without a current page, the search starts so that its first step lands on the first page
    // going forward and on the last one going backward.
    int start = cur ? cur->PageIndex() : (goForward ? n - 1 : 0);
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second modulo keeps the index positive: with three pages, one step
        // back from 0 gives (-1 + 3) % 3 = 2. The last round, k = n, comes back to the start
        // itself.
        int i = ((start + (goForward ? k : -k)) % n + n) % n;
        TTabSheet* s = pages_[size_t(i)];
        if (!checkTabVisible || s->tabVisible_) return s;
    }
    return nullptr;
}

// Without a handler the change is allowed.
bool TPageControl::CanChange()
{
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TPageControl::Change()
{
    if (OnChange) OnChange(this);
}

// Asks first, then switches, then reports. Nothing is asked when the search finds no other page.
void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet* next = FindNextPage(active_, goForward, checkTabVisible);
    if (!next || next == active_) return;
    if (!CanChange()) return;
    SetActivePage(next);
    Change();
}

// Returns true only when the page did change; an unknown tab, the active page and a veto all give
// false.
bool TPageControl::TabClicked(int tab)
{
    TTabSheet* target = nullptr;
    for (TTabSheet* s : pages_)
        if (s->TabIndex() == tab) target = s;
    if (!target || target == active_) return false;
    if (!CanChange()) return false;
    SetActivePage(target);
    Change();
    return true;
}

// X and Y are relative to the page control, while the tab bar wants its own coordinates.
int TPageControl::IndexOfTabAt(int X, int Y) const
{
    QPoint p = TabBar()->mapFrom(widget_, QPoint(X, Y));
    return TabBar()->tabAt(p);
}

void TPageControl::SetTabPosition(TTabPosition p)
{
    tabPosition_ = p;
    // The shape affects how the tabs are drawn; LayoutPages is what moves the strip.
    TabBar()->setShape(p == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    LayoutPages();
}

void TPageControl::SetTabHeight(int h)
{
    tabHeight_ = h;
    UpdateTabs();
}

void TPageControl::SetTabWidth(int w)
{
    tabWidth_ = w;
    UpdateTabs();
}

void TPageControl::UpdateTabs()
{
    QTabBar* tb = TabBar();
    ++quiet_;
    // Only what changed is touched: rebuilding every tab made each new page
    // cost as much as all pages before it.
    QStringList want;
    for (TTabSheet* s : pages_)
        if (s->tabVisible_) want << s->GetText().qt();
    while (tb->count() > want.size()) tb->removeTab(tb->count() - 1);
    // Tabs are matched by position, not by page. When the first of three goes away, the last tab
    // is removed and the other two get new texts.
    for (int i = 0; i < want.size(); ++i) {
        if (i < tb->count()) {
            if (tb->tabText(i) != want[i]) tb->setTabText(i, want[i]);
        } else {
            tb->addTab(want[i]);
        }
    }
    QString css;
    if (tabHeight_ > 0) css += QString("height: %1px;").arg(tabHeight_);
    // A tab is at least TabWidth wide and grows to show its whole caption
    // (a fixed width cut "Page1" down to "age").
    if (tabWidth_ > 0) css += QString("min-width: %1px; padding: 0 4px;").arg(tabWidth_);
    const QString sheet = css.isEmpty() ? QString() : "QTabBar::tab { " + css + " }";
    // Setting a style sheet makes Qt restyle the widget, so it is skipped when nothing differs.
    if (tb->styleSheet() != sheet) tb->setStyleSheet(sheet);
    // Since tabs are reused by position, the current one may now stand for another page and has to
    // be selected again.
    if (active_ && active_->TabIndex() >= 0) tb->setCurrentIndex(active_->TabIndex());
    --quiet_;
    LayoutPages();
}

void TPageControl::BoundsChanged()
{
    TControl::BoundsChanged();
    LayoutPages();
}

// Divides the control between the strip and the client area, then gives every sheet the full
// client area, so a hidden one already has its size when shown.
void TPageControl::LayoutPages()
{
    auto* w = static_cast<PageControlWidget*>(widget_.data());
    if (!w) return;
    bool anyTab = w->tabs->count() > 0;
    // Without tabs the strip takes no height. With TabHeight 20 in a control 193 high, the strip
    // gets 24 and the pages 169.
    int th = anyTab ? (tabHeight_ > 0 ? tabHeight_ + 4 : w->tabs->sizeHint().height()) : 0;
    w->tabs->setVisible(anyTab);
    if (tabPosition_ == tpBottom) {
        w->client->setGeometry(0, 0, width_, std::max(0, height_ - th));
        w->tabs->setGeometry(0, std::max(0, height_ - th), width_, th);
    } else {
        w->tabs->setGeometry(0, 0, width_, th);
        w->client->setGeometry(0, th, width_, std::max(0, height_ - th));
    }
    for (TTabSheet* s : pages_) s->SetBounds(0, 0, w->client->width(), w->client->height());
}

// ------------------------------------------------------------ track bar, up-down, progress bar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner, new vcl::Bridged<QSlider>(this))
{
    Slider()->setOrientation(Qt::Horizontal);
    Slider()->setRange(0, 10);
    // Qt sends this signal whenever the value changes, so OnChange also runs for a change made in
    // code, but not when the same value is set again.
    QObject::connect(Slider(), &QSlider::valueChanged, Slider(), [this](int) {
        if (OnChange) OnChange(this);
    });
    width_ = 150;
    height_ = 45;
    BoundsChanged();
}

QSlider* TTrackBar::Slider() const { return static_cast<QSlider*>(widget_.data()); }
int TTrackBar::GetPosition() const { return Slider()->value(); }
void TTrackBar::SetPosition(int v) { Slider()->setValue(v); }
int TTrackBar::GetMin() const { return Slider()->minimum(); }
void TTrackBar::SetMin(int v) { Slider()->setMinimum(v); }
int TTrackBar::GetMax() const { return Slider()->maximum(); }
void TTrackBar::SetMax(int v) { Slider()->setMaximum(v); }

namespace {
class UpDownWidget : public vcl::Bridged<QWidget> {
public:
    explicit UpDownWidget(TUpDown* u) : Bridged<QWidget>(u)
    {
        native = false;
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        // Both arrows end in ClickButton, which holds the rules for stepping and the events.
        QObject::connect(up, &QToolButton::clicked, up, [u] { u->ClickButton(btNext); });
        QObject::connect(down, &QToolButton::clicked, down, [u] { u->ClickButton(btPrev); });
    }
    QToolButton* up;
    QToolButton* down;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The lower button takes the odd pixel: a height of 21 is split into 10 and 11.
        up->setGeometry(0, 0, width(), height() / 2);
        down->setGeometry(0, height() / 2, width(), height() - height() / 2);
    }
};
}  // namespace

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner, new UpDownWidget(this))
{
    width_ = 17;
    height_ = 21;
    BoundsChanged();
}

void TUpDown::SetPosition(int v)
{
    // The limits are put in order first because std::clamp is undefined when the lower bound
    // exceeds the upper one. No event is raised for a position set in code.
    position_ = std::clamp(v, std::min(Min, Max), std::max(Min, Max));
    UpdateAssociate();
}

void TUpDown::SetAssociate(TWinControl* c)
{
    // The associated control receives the current position at once.
    associate_ = c;
    UpdateAssociate();
}

void TUpDown::UpdateAssociate()
{
    if (!associate_) return;
    String t = IntToStr(position_);
    if (Thousands && std::abs(position_) >= 1000) {
        // The digits are grouped without the sign, so it never counts as one. Commas go in from
        // the right: 1234567 becomes 1234,567 and then 1,234,567.
        QString s = QString::number(std::abs(position_));
        for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(i, ',');
        t = (position_ < 0 ? "-" : "") + String(s);
    }
    associate_->Text = t;
}

// Takes one step unless OnChanging refuses. The position and the associated text are updated
// before OnClick and then OnChange run, so handlers read the new values.
void TUpDown::ClickButton(TUDBtnType b)
{
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    int v = position_ + (b == btNext ? Increment : -Increment);
    // A wrap goes to the other end without carrying the excess: with limits 0 and 100, going from
    // 95 by 10 gives 0 when wrapping and 100 when not.
    if (v > Max) v = Wrap ? Min : Max;
    if (v < Min) v = Wrap ? Max : Min;
    position_ = v;
    UpdateAssociate();
    if (OnClick) OnClick(this, b);
    if (OnChange) OnChange(this);
}

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner, new vcl::Bridged<QProgressBar>(this))
{
    Bar()->setRange(0, 100);
    Bar()->setValue(0);
    Bar()->setTextVisible(false);
    width_ = 150;
    height_ = 17;
    BoundsChanged();
}

QProgressBar* TProgressBar::Bar() const { return static_cast<QProgressBar*>(widget_.data()); }
int TProgressBar::GetPosition() const { return Bar()->value(); }
// QProgressBar ignores a value outside its range, so clamping is what makes the bar fill up
// instead of standing still.
void TProgressBar::SetPosition(int v) { Bar()->setValue(std::clamp(v, Bar()->minimum(), Bar()->maximum())); }
int TProgressBar::GetMin() const { return Bar()->minimum(); }
void TProgressBar::SetMin(int v) { Bar()->setMinimum(v); }
int TProgressBar::GetMax() const { return Bar()->maximum(); }
void TProgressBar::SetMax(int v) { Bar()->setMaximum(v); }

void TProgressBar::StepIt()
{
    int v = GetPosition() + Step;
    // StepIt carries the excess over to the start: in a range of 0 to 100, 95 plus a step of 10
    // gives 5. Reaching 100 exactly stays at 100.
    SetPosition(v > GetMax() ? GetMin() + (v - GetMax()) : v);
}

// Unlike StepIt, this stops at the ends of the range.
void TProgressBar::StepBy(int delta) { SetPosition(GetPosition() + delta); }

// ------------------------------------------------------------ tree view

static QTreeWidget* treeOf(const TTreeNodes* n) { return n->Owner()->Tree(); }

String TTreeNode::GetText() const { return item_->text(0); }
void TTreeNode::SetText(const String& s) { item_->setText(0, s.qt()); }

// Counts the ancestors, so a top-level node has level 0.
int TTreeNode::Level() const
{
    int l = 0;
    for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent()) ++l;
    return l;
}

TTreeNode* TTreeNode::Parent() const { return item_->parent() ? owner_->NodeOf(item_->parent()) : nullptr; }
int TTreeNode::Count() const { return item_->childCount(); }

TTreeNode* TTreeNode::GetItem(int i) const
{
    vcl::CheckListIndex(i, Count());
    return owner_->NodeOf(item_->child(i));
}

int TTreeNode::Index() const
{
    if (item_->parent()) return item_->parent()->indexOfChild(item_);
    return treeOf(owner_)->indexOfTopLevelItem(item_);
}

TTreeNode* TTreeNode::getFirstChild() const { return Count() ? GetItem(0) : nullptr; }

// Top-level items have no parent item and are looked up in the tree widget instead. Returns null
// after the last sibling.
TTreeNode* TTreeNode::getNextSibling() const
{
    QTreeWidgetItem* p = item_->parent();
    int i = Index() + 1;
    QTreeWidgetItem* n = p ? (i < p->childCount() ? p->child(i) : nullptr)
                           : (i < treeOf(owner_)->topLevelItemCount() ? treeOf(owner_)->topLevelItem(i) : nullptr);
    return n ? owner_->NodeOf(n) : nullptr;
}

// Walks the tree in display order as if fully expanded: first child, then next sibling, then the
// next sibling of the nearest ancestor that has one. Null marks the end.
TTreeNode* TTreeNode::GetNext() const
{
    if (Count()) return GetItem(0);
    for (const TTreeNode* n = this; n; n = n->Parent())
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

bool TTreeNode::GetExpanded() const { return item_->isExpanded(); }
void TTreeNode::SetExpanded(bool v) { item_->setExpanded(v); }
// Selected means being the tree's current item, so at most one node is selected at a time.
bool TTreeNode::GetSelected() const { return treeOf(owner_)->currentItem() == item_; }

void TTreeNode::SetSelected(bool v)
{
    if (v) treeOf(owner_)->setCurrentItem(item_);
    else if (GetSelected()) treeOf(owner_)->setCurrentItem(nullptr);
}

void TTreeNode::Expand(bool recurse)
{
    item_->setExpanded(true);
    if (recurse)
        for (int i = 0; i < Count(); ++i) GetItem(i)->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    item_->setExpanded(false);
    if (recurse)
        for (int i = 0; i < Count(); ++i) GetItem(i)->Collapse(true);
}

// Takes the first child each time, because every deletion moves the others up.
void TTreeNode::DeleteChildren()
{
    while (item_->childCount()) owner_->Delete(owner_->NodeOf(item_->child(0)));
}

void TTreeNode::Delete() { owner_->Delete(this); }

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {}
TTreeNodes::~TTreeNodes() = default;

int TTreeNodes::Count() const { return int(nodes_.size()); }

TTreeNode* TTreeNodes::GetFirstNode() const
{
    QTreeWidget* t = treeOf(this);
    return t->topLevelItemCount() ? NodeOf(t->topLevelItem(0)) : nullptr;
}

// The index counts nodes in GetNext order. The nodes_ vector is in order of creation, so the tree
// has to be walked, and the cost grows with the index.
TTreeNode* TTreeNodes::GetItem(int i) const
{
    TTreeNode* n = GetFirstNode();
    for (int k = 0; n && k < i; ++k) n = n->GetNext();
    // A negative index passes the loop without a step and would otherwise return the first node.
    if (!n || i < 0) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
    return n;
}

// Each item carries the address of its node in the user data of column 0, which Wrap puts there.
TTreeNode* TTreeNodes::NodeOf(QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    return static_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<void*>());
}

// The node is owned by nodes_ and the item by the tree widget. The stored address stays good as
// the vector grows because each node is allocated separately.
TTreeNode* TTreeNodes::Wrap(QTreeWidgetItem* item)
{
    nodes_.push_back(std::unique_ptr<TTreeNode>(new TTreeNode(this, item)));
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(nodes_.back().get())));
    return nodes_.back().get();
}

// Frees the nodes of a whole subtree but leaves the items alone. The children come first, and the
// items must still exist because NodeOf reads the address from them.
void TTreeNodes::Forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
    TTreeNode* n = NodeOf(item);
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [n](auto& p) { return p.get() == n; }), nodes_.end());
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const String& s, void* data)
{
    auto* item = new QTreeWidgetItem(QStringList{s.qt()});
    if (parent) parent->item_->addChild(item);
    else treeOf(this)->addTopLevelItem(item);
    TTreeNode* n = Wrap(item);
    n->Data = data;
    return n;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const String& s) { return AddChildObject(parent, s, nullptr); }
// The sibling only names the level: the new node becomes the last child of the same parent.
// Without a sibling it goes to the end of the top level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const String& s, void* data)
{
    return AddChildObject(sibling ? sibling->Parent() : nullptr, s, data);
}
TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const String& s) { return AddObject(sibling, s, nullptr); }

// Places the new node directly before the sibling, which moves down by one. Without a sibling it
// is appended at the top level.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const String& s)
{
    if (!sibling) return Add(nullptr, s);
    auto* item = new QTreeWidgetItem(QStringList{s.qt()});
    if (QTreeWidgetItem* p = sibling->item_->parent()) p->insertChild(sibling->Index(), item);
    else treeOf(this)->insertTopLevelItem(sibling->Index(), item);
    return Wrap(item);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node) return;
    QTreeWidgetItem* item = node->item_;
    // The nodes go before the items, as they are found through them. Deleting the item then takes
    // it and its children out of the tree widget.
    Forget(item);
    delete item;
}

void TTreeNodes::Clear()
{
    // The items go first, so a signal sent while the tree empties cannot lead to a node that has
    // been freed.
    treeOf(this)->clear();
    nodes_.clear();
}

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner, new vcl::Bridged<QTreeWidget>(this))
{
    items_ = new TTreeNodes(this);
    Tree()->setHeaderHidden(true);
    Tree()->setColumnCount(1);
    QObject::connect(Tree(), &QTreeWidget::currentItemChanged, Tree(),
                     [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
                         // While quiet_ is not zero, a change of the current item is not reported;
                         // the destructor relies on this. NodeOf gives null when no item is
                         // current.
                         if (!quiet_ && OnChange) OnChange(this, items_->NodeOf(cur));
                     });
    QObject::connect(Tree(), &QTreeWidget::itemExpanded, Tree(), [this](QTreeWidgetItem* i) {
        if (OnExpanded) OnExpanded(this, items_->NodeOf(i));
    });
    QObject::connect(Tree(), &QTreeWidget::itemCollapsed, Tree(), [this](QTreeWidgetItem* i) {
        if (OnCollapsed) OnCollapsed(this, items_->NodeOf(i));
    });
    color_ = clWindow;
    width_ = 121;
    height_ = 97;
    BoundsChanged();
}

TTreeView::~TTreeView()
{
    ++quiet_;
    // The tree is emptied while items_ still exists, because the signal handlers use it. The
    // widget may already be gone.
    if (widget_) Tree()->clear();
    delete items_;
}

QTreeWidget* TTreeView::Tree() const { return static_cast<QTreeWidget*>(widget_.data()); }
TTreeNode* TTreeView::GetSelected() const { return items_->NodeOf(Tree()->currentItem()); }
void TTreeView::SetSelected(TTreeNode* n) { Tree()->setCurrentItem(n ? n->QtItem() : nullptr); }

TTreeNode* TTreeView::GetNodeAt(int X, int Y) const
{
    // itemAt expects coordinates of the viewport, the scrolled area inside the tree's frame. A
    // point below the last row gives null.
    return items_->NodeOf(Tree()->itemAt(Tree()->viewport()->mapFrom(widget_, QPoint(X, Y))));
}

void TTreeView::FullExpand() { Tree()->expandAll(); }
void TTreeView::FullCollapse() { Tree()->collapseAll(); }

// ------------------------------------------------------------ list view

namespace {
// A string list that redraws its row whenever it changes, so editing the sub-items is enough to
// update the view.
class ListSubItemsList : public TStringList {
public:
    explicit ListSubItemsList(TListItem* it) : it_(it) { OnChange = [this](TObject*) { it_->Refresh(); }; }

private:
    TListItem* it_;
};
}  // namespace

TListItem::TListItem(TListItems* owner)
    : Caption{[this] { return caption_; }, [this](const String& s) { caption_ = s; Refresh(); }},
      owner_(owner), subItems_(new ListSubItemsList(this))
{
}

TListItem::~TListItem() { delete subItems_; }

// Row i of the tree widget belongs to item i of the list, and all access to rows rests on that. An
// item not in the list gives -1, for which the tree returns no row.
int TListItem::Index() const { return owner_->IndexOf(this); }

bool TListItem::GetSelected() const
{
    QTreeWidgetItem* row = owner_->Owner()->Tree()->topLevelItem(Index());
    return row && row->isSelected();
}

void TListItem::SetSelected(bool v)
{
    QTreeWidget* t = owner_->Owner()->Tree();
    if (QTreeWidgetItem* row = t->topLevelItem(Index())) {
        row->setSelected(v);
        // Making the row current is what triggers OnSelectItem and OnChange in the list view.
        if (v) t->setCurrentItem(row);
    }
}

bool TListItem::GetChecked() const { return checked_; }

void TListItem::SetChecked(bool v)
{
    checked_ = v;
    Refresh();
}

void TListItem::Delete() { owner_->Delete(Index()); }

// Copies the item's state into its row; the row stores nothing of its own. The caption takes
// column 0 and sub-item i goes to column i + 1.
void TListItem::Refresh()
{
    TListView* lv = owner_->Owner();
    QTreeWidgetItem* row = lv->Tree()->topLevelItem(Index());
    if (!row) return;
    row->setText(0, caption_.qt());
    for (int i = 0; i < subItems_->Count(); ++i) row->setText(i + 1, subItems_->Get(i).qt());
    // Setting a check state is what makes Qt show a box, so it is left out when the view has no
    // check boxes.
    if (lv->Checkboxes) row->setCheckState(0, checked_ ? Qt::Checked : Qt::Unchecked);
}

TListItems::~TListItems() { Clear(); }

TListItem* TListItems::GetItem(int i) const
{
    vcl::CheckListIndex(i, Count());
    return items_[size_t(i)];
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index)
{
    // An index past the end appends, and a negative one inserts at the front.
    index = std::clamp(index, 0, Count());
    auto* it = new TListItem(this);
    items_.insert(items_.begin() + index, it);
    // The list already holds the item while the row is still missing, so events stay off until
    // both sides match again. Refresh comes after that, as it finds the row by index.
    ++owner_->quiet_;
    owner_->Tree()->insertTopLevelItem(index, new QTreeWidgetItem);
    --owner_->quiet_;
    it->Refresh();
    return it;
}

void TListItems::Delete(int index)
{
    // Throws for a bad index before anything has changed.
    TListItem* it = GetItem(index);
    // Removing the current row makes Qt choose another while the list still holds the old item. An
    // event at that point would name the wrong one.
    ++owner_->quiet_;
    delete owner_->Tree()->takeTopLevelItem(index);
    --owner_->quiet_;
    items_.erase(items_.begin() + index);
    delete it;
}

void TListItems::Clear()
{
    // The destructor also comes here, when the widget may already be gone; the items are freed
    // either way.
    if (owner_->Widget()) {
        ++owner_->quiet_;
        owner_->Tree()->clear();
        --owner_->quiet_;
    }
    for (TListItem* i : items_) delete i;
    items_.clear();
}

int TListItems::IndexOf(const TListItem* it) const
{
    auto i = std::find(items_.begin(), items_.end(), it);
    return i == items_.end() ? -1 : int(i - items_.begin());
}

TListColumns::~TListColumns() { Clear(); }

TListColumn* TListColumns::Add()
{
    cols_.push_back(new TListColumn);
    owner_->Rebuild();
    return cols_.back();
}

void TListColumns::Clear()
{
    for (TListColumn* c : cols_) delete c;
    cols_.clear();
}

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner, new vcl::Bridged<QTreeWidget>(this))
{
    items_ = new TListItems(this);
    columns_ = new TListColumns(this);
    Tree()->setRootIsDecorated(false);
    // Reports the row that lost the selection first, then the one that gained it, and OnChange
    // last.
    QObject::connect(Tree(), &QTreeWidget::currentItemChanged, Tree(), [this](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
        if (quiet_) return;
        if (OnSelectItem) {
            if (prev) {
                int i = Tree()->indexOfTopLevelItem(prev);
                // A row that has already left the tree has index -1 and is passed over.
                if (i >= 0) OnSelectItem(this, items_->GetItem(i), false);
            }
            if (cur) {
                int i = Tree()->indexOfTopLevelItem(cur);
                if (i >= 0) OnSelectItem(this, items_->GetItem(i), true);
            }
        }
        if (OnChange) OnChange(this);
    });
    color_ = clWindow;
    width_ = 250;
    height_ = 150;
    BoundsChanged();
}

TListView::~TListView()
{
    delete items_;
    delete columns_;
}

QTreeWidget* TListView::Tree() const { return static_cast<QTreeWidget*>(widget_.data()); }

TListItem* TListView::GetSelected() const
{
    int i = Tree()->indexOfTopLevelItem(Tree()->currentItem());
    return i >= 0 && i < items_->Count() ? items_->GetItem(i) : nullptr;
}

void TListView::SetSelected(TListItem* it)
{
    if (it) it->SetSelected(true);
    else Tree()->setCurrentItem(nullptr);
}

int TListView::GetItemIndex() const { return Tree()->indexOfTopLevelItem(Tree()->currentItem()); }

// An index out of range removes the selection.
void TListView::SetItemIndex(int i)
{
    Tree()->setCurrentItem(i >= 0 && i < items_->Count() ? Tree()->topLevelItem(i) : nullptr);
}

// Brings the header, the widths and all rows in line with the column list. One column remains even
// without any defined, since the captions need it, and the header is hidden in that case.
void TListView::Rebuild()
{
    int n = std::max(1, columns_->Count());
    Tree()->setColumnCount(n);
    QStringList heads;
    for (int i = 0; i < columns_->Count(); ++i) {
        heads << columns_->GetItem(i)->Caption.qt();
        Tree()->setColumnWidth(i, columns_->GetItem(i)->Width);
    }
    Tree()->setHeaderLabels(heads);
    Tree()->setHeaderHidden(!ShowColumnHeaders || columns_->Count() == 0);
    for (int i = 0; i < items_->Count(); ++i) items_->GetItem(i)->Refresh();
}

// ------------------------------------------------------------ image list

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() = default;

int TCustomImageList::Add(TBitmap* image, TBitmap*)
{
    // A null bitmap still takes a place as an empty image, so the returned index holds.
    images_.push_back(image ? image->ToImage() : QImage());
    return Count() - 1;
}

// Turns every pixel of the mask colour fully transparent. The mask 0xFFFFFF leaves alpha out of
// the comparison, so the colour alone decides.
int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    QImage img = image ? image->ToImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    QRgb key = TColorToQColor(maskColor).rgb();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF)) img.setPixel(x, y, 0);
    images_.push_back(img);
    return Count() - 1;
}

void TCustomImageList::Delete(int index)
{
    // The images behind the deleted one move down by one index. An index out of range is ignored.
    if (index >= 0 && index < Count()) images_.erase(images_.begin() + index);
}

void TCustomImageList::Clear() { images_.clear(); }

bool TCustomImageList::GetBitmap(int index, TBitmap* image) const
{
    if (index < 0 || index >= Count() || !image) return false;
    image->FromImage(images_[size_t(index)]);
    return true;
}

// The greyed picture is made afresh from the stored one at each call, and a bad index draws
// nothing.
void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count() || !canvas) return;
    TBitmap b;
    b.FromImage(enabled ? images_[size_t(index)] : vcl::DisabledImage(images_[size_t(index)]));
    canvas->Draw(x, y, &b);
}

QImage TCustomImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? images_[size_t(index)] : QImage();
}

// ------------------------------------------------------------ tool bar

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    width_ = 23;
    height_ = 22;
    BoundsChanged();
}

int TToolButton::Index() const
{
    auto* tb = dynamic_cast<TToolBar*>(parent_);
    if (!tb) return -1;
    for (int i = 0; i < tb->ButtonCount(); ++i)
        if (tb->Buttons(i) == this) return i;
    return -1;
}

// All grouped check buttons of one tool bar form a single group, so pressing one raises the
// others. They are changed directly and so do not run through this method again.
void TToolButton::SetDown(bool v)
{
    if (v == down_) return;
    down_ = v;
    if (v && Grouped && Style == tbsCheck)
        if (auto* tb = dynamic_cast<TToolBar*>(parent_))
            for (int i = 0; i < tb->ButtonCount(); ++i)
                if (TToolButton* b = tb->Buttons(i); b != this && b->Grouped && b->Style == tbsCheck) b->down_ = false, b->Invalidate();
    Invalidate();
}

// The state changes before any handler runs. A grouped button that is down stays down unless
// AllowAllUp is set.
void TToolButton::Click()
{
    if (Style == tbsCheck) {
        if (!down_) SetDown(true);
        else if (!Grouped || AllowAllUp) SetDown(false);
    }
    // An attached menu item takes the click in place of the button's own handler.
    if (MenuItem) MenuItem->Click();
    else TGraphicControl::Click();
}

void TToolButton::Paint()
{
    // Separators paint nothing, so the tool bar's background shows through.
    if (Style == tbsSeparator || Style == tbsDivider) return;
    canvas_->Brush->Color = down_ ? clSilver : clBtnFace;
    canvas_->Brush->Style = bsSolid;
    canvas_->FillRect(ClientRect());
    if (down_) {
        canvas_->Pen->Color = clGray;
        canvas_->Brush->Style = bsClear;
        canvas_->Rectangle(0, 0, width_, height_);
    }
    auto* tb = dynamic_cast<TToolBar*>(parent_);
    // An image takes precedence, and the text is drawn only when there is none to show.
    if (tb && tb->Images && ImageIndex >= 0) {
        int x = (width_ - tb->Images->Width) / 2, y = (height_ - tb->Images->Height) / 2;
        tb->Images->Draw(canvas_, x, y, ImageIndex, enabled_);
    } else if (!text_.IsEmpty()) {
        canvas_->Brush->Style = bsClear;
        if (!enabled_) canvas_->Font->Color = clGrayText;
        TSize s = canvas_->TextExtent(text_);
        canvas_->TextOut((width_ - s.cx) / 2, (height_ - s.cy) / 2, text_);
    }
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner, new vcl::Bridged<QWidget>(this))
{
    static_cast<vcl::Bridged<QWidget>*>(widget_.data())->native = false;
    widget_->setAutoFillBackground(true);
    widget_->setFocusPolicy(Qt::NoFocus);
    width_ = 150;
    height_ = 29;
    BoundsChanged();
    ColorChanged();
}

int TToolBar::ButtonCount() const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(GetControl(i))) ++n;
    return n;
}

// The index counts tool buttons and skips other controls: among button, edit, button, index 1 is
// the second button. Past the end the result is null, not an exception.
TToolButton* TToolBar::Buttons(int index) const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(GetControl(i))) {
            if (n == index) return b;
            ++n;
        }
    return nullptr;
}

// Puts the buttons in one row from the left. Hidden ones take no room, and separators and dividers
// are 8 pixels wide whatever ButtonWidth says.
void TToolBar::ArrangeButtons()
{
    int x = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        if (!b->GetVisible()) continue;
        int w = b->Style == tbsSeparator || b->Style == tbsDivider ? 8 : ButtonWidth;
        b->SetBounds(x, 0, w, ButtonHeight);
        x += w;
    }
}

// ------------------------------------------------------------ combo box ex

namespace vcl {
QWidget* NewComboWidget(TCustomComboBox* c);
}

TComboExItems::~TComboExItems() { Clear(); }

TComboExItem* TComboExItems::Add()
{
    items_.push_back(new TComboExItem);
    owner_->RebuildItems();
    return items_.back();
}

TComboExItem* TComboExItems::AddItem(const String& caption, int imageIndex, int selectedImageIndex, int,
                                     int indent, void* data)
{
    auto* it = new TComboExItem;
    it->Caption = caption;
    it->ImageIndex = imageIndex;
    it->SelectedImageIndex = selectedImageIndex;
    it->Indent = indent;
    it->Data = data;
    // The item is complete before it joins the list, so the rebuild that follows already shows its
    // caption and image.
    items_.push_back(it);
    owner_->RebuildItems();
    return it;
}

void TComboExItems::Clear()
{
    for (TComboExItem* i : items_) delete i;
    items_.clear();
    // The widget may be gone by the time the destructor runs this.
    if (owner_->Widget()) owner_->RebuildItems();
}

void TComboExItems::Delete(int i)
{
    vcl::CheckListIndex(i, Count());
    delete items_[size_t(i)];
    items_.erase(items_.begin() + i);
    owner_->RebuildItems();
}

TComboBoxEx::TComboBoxEx(TComponent* AOwner)
    : TCustomComboBox(AOwner, vcl::NewComboWidget(this)), itemsEx_(new TComboExItems(this))
{
    SetStyle(csDropDownList);
}

TComboBoxEx::~TComboBoxEx()
{
    // Freed while this object and its widget still exist, because clearing the items rebuilds the
    // combo box. The null set afterwards turns any later rebuild into a no-op.
    delete itemsEx_;
    itemsEx_ = nullptr;
}

void TComboBoxEx::SetImages(TCustomImageList* l)
{
    images_ = l;
    RebuildItems();
}

// Fills the combo box again from the item list, which is the master copy; the widget's entries are
// never edited one by one.
void TComboBoxEx::RebuildItems()
{
    if (!itemsEx_) return;
    // Clearing the combo box loses the selection, so its index is kept and set again below, with
    // quiet_ raised in between.
    int cur = GetItemIndex();
    ++quiet_;
    Combo()->clear();
    for (int i = 0; i < itemsEx_->Count(); ++i) {
        TComboExItem* it = itemsEx_->GetItem(i);
        QIcon icon;
        if (images_ && it->ImageIndex >= 0) icon = QIcon(QPixmap::fromImage(images_->Image(it->ImageIndex)));
        Combo()->addItem(icon, it->Caption.qt());
    }
    if (images_) Combo()->setIconSize(QSize(images_->Width, images_->Height));
    // The selection is restored by position, not by item. If the last of three entries was
    // selected and deleted, index 2 no longer exists and nothing stays selected.
    Combo()->setCurrentIndex(cur < Combo()->count() ? cur : -1);
    --quiet_;
}
