// The common controls: page controls, track bars, up-downs, progress bars,
// tree views, list views, tool bars, extended combo boxes, image lists and the
// rich edit.
#pragma once

#include <QTextCursor>

#include "vcl/controls.h"
#include "vcl/stdctrls.h"

class QTabBar;
class QSlider;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class QTextEdit;
class QTextDocument;
class QTextCharFormat;

// ------------------------------------------------------------ page control

class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    String ClassName() const override { return "TTabSheet"; }
    TPageControl* GetPageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    VCL_PROP(TPageControl*, PageControl, GetPageControl, SetPageControl);
    bool GetTabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    VCL_PROP(bool, TabVisible, GetTabVisible, SetTabVisible);
    int PageIndex() const;
    // The index among the visible tabs, -1 when hidden.
    int TabIndex() const;
    int BorderWidth = 0;
    int ImageIndex = -1;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    void SetParent(TWinControl* p) override;
    void TextChanged() override;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    friend class TPageControl;
};

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
typedef Closure<void(TObject* Sender, bool& AllowChange)> TTabChangingEvent;

// Pages switch through the tab bar (a click asks OnChanging first, and a veto
// keeps the page), through SelectNextPage (OnChanging, then OnChange) or
// through ActivePageIndex / ActivePage from code (no events).
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    String ClassName() const override { return "TPageControl"; }
    int PageCount() const { return int(pages_.size()); }
    TTabSheet* GetPage(int i) const;
    VCL_IRPROP(TTabSheet*, int, Pages, GetPage);
    TTabSheet* GetActivePage() const { return active_; }
    void SetActivePage(TTabSheet* p);
    VCL_PROP(TTabSheet*, ActivePage, GetActivePage, SetActivePage);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int i);
    VCL_PROP(int, ActivePageIndex, GetActivePageIndex, SetActivePageIndex);
    void SelectNextPage(bool goForward, bool checkTabVisible = true);
    TTabSheet* FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const;
    TTabPosition GetTabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition p);
    VCL_PROP(TTabPosition, TabPosition, GetTabPosition, SetTabPosition);
    int GetTabHeight() const { return tabHeight_; }
    void SetTabHeight(int h);
    VCL_PROP(int, TabHeight, GetTabHeight, SetTabHeight);
    int GetTabWidth() const { return tabWidth_; }
    void SetTabWidth(int w);
    VCL_PROP(int, TabWidth, GetTabWidth, SetTabWidth);
    bool MultiLine = false;
    TTabStyle Style = tsTabs;
    bool HotTrack = false;
    // The tab index under p (client coordinates), -1 when none.
    int IndexOfTabAt(int X, int Y) const;
    // The tab bar asks for a change to visible tab index `tab`; true when done.
    bool TabClicked(int tab);
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    QWidget* ClientWidget() const override;
    int GetClientWidth() const override;
    int GetClientHeight() const override;
    QTabBar* TabBar() const;

protected:
    void BoundsChanged() override;
    void InsertPage(TTabSheet* p);
    void RemovePage(TTabSheet* p);
    void UpdateTabs();
    void LayoutPages();
    bool CanChange();
    void Change();
    friend class TTabSheet;
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
    TTabPosition tabPosition_ = tpTop;
    int tabHeight_ = 0, tabWidth_ = 0;
    int quiet_ = 0;
};

// ------------------------------------------------------------ simple ones

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);
    String ClassName() const override { return "TTrackBar"; }
    int GetPosition() const;
    void SetPosition(int v);
    VCL_PROP(int, Position, GetPosition, SetPosition);
    int GetMin() const;
    void SetMin(int v);
    VCL_PROP(int, Min, GetMin, SetMin);
    int GetMax() const;
    void SetMax(int v);
    VCL_PROP(int, Max, GetMax, SetMax);
    int Frequency = 1;
    int LineSize = 1;
    int PageSize = 2;
    TTrackBarOrientation Orientation = trHorizontal;
    TTickStyle TickStyle = tsAuto;
    TNotifyEvent OnChange;
    QSlider* Slider() const;
};

enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };
typedef Closure<void(TObject* Sender, TUDBtnType Button)> TUDClickEvent;
typedef Closure<void(TObject* Sender, bool& AllowChange)> TUDChangingEvent;

// Up-down arrows; with an Associate edit it writes Position into its Text.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* AOwner);
    String ClassName() const override { return "TUpDown"; }
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    VCL_PROP(int, Position, GetPosition, SetPosition);
    int Min = 0;
    int Max = 100;
    int Increment = 1;
    bool Wrap = false;
    bool Thousands = true;
    TUDOrientation Orientation = udVertical;
    TWinControl* GetAssociate() const { return associate_; }
    void SetAssociate(TWinControl* c);
    VCL_PROP(TWinControl*, Associate, GetAssociate, SetAssociate);
    // One step as the arrow button does it.
    void ClickButton(TUDBtnType b);
    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;
    TNotifyEvent OnChange;

private:
    void UpdateAssociate();
    int position_ = 0;
    TWinControl* associate_ = nullptr;
};

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    String ClassName() const override { return "TProgressBar"; }
    int GetPosition() const;
    void SetPosition(int v);
    VCL_PROP(int, Position, GetPosition, SetPosition);
    int GetMin() const;
    void SetMin(int v);
    VCL_PROP(int, Min, GetMin, SetMin);
    int GetMax() const;
    void SetMax(int v);
    VCL_PROP(int, Max, GetMax, SetMax);
    int Step = 10;
    void StepIt();
    void StepBy(int delta);
    QProgressBar* Bar() const;
};

// ------------------------------------------------------------ tree view

class TTreeView;
class TTreeNodes;

class TTreeNode : public TObject {
public:
    String ClassName() const override { return "TTreeNode"; }
    String GetText() const;
    void SetText(const String& s);
    VCL_PROP(String, Text, GetText, SetText);
    void* Data = nullptr;
    int ImageIndex = -1;
    int SelectedIndex = -1;
    int Level() const;
    TTreeNode* Parent() const;
    int Count() const;
    TTreeNode* GetItem(int i) const;
    VCL_IRPROP(TTreeNode*, int, Item, GetItem);
    int Index() const;
    bool HasChildren() const { return Count() > 0; }
    TTreeNode* getFirstChild() const;
    TTreeNode* GetNext() const;          // the next node in the whole tree, depth first
    TTreeNode* getNextSibling() const;
    bool GetExpanded() const;
    void SetExpanded(bool v);
    VCL_PROP(bool, Expanded, GetExpanded, SetExpanded);
    bool GetSelected() const;
    void SetSelected(bool v);
    VCL_PROP(bool, Selected, GetSelected, SetSelected);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void DeleteChildren();
    void Delete();
    TTreeNodes* Owner() const { return owner_; }
    QTreeWidgetItem* QtItem() const { return item_; }

private:
    friend class TTreeNodes;
    TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item) : owner_(owner), item_(item) {}
    TTreeNodes* owner_;
    QTreeWidgetItem* item_;
};

class TTreeNodes : public TObject {
public:
    explicit TTreeNodes(TTreeView* owner);
    ~TTreeNodes() override;
    String ClassName() const override { return "TTreeNodes"; }
    int Count() const;   // every node of the tree
    TTreeNode* GetFirstNode() const;
    TTreeNode* GetItem(int i) const;   // depth-first order
    VCL_IRPROP(TTreeNode*, int, Item, GetItem);
    TTreeNode* operator[](int i) const { return GetItem(i); }
    TTreeNode* Add(TTreeNode* sibling, const String& s);
    TTreeNode* AddChild(TTreeNode* parent, const String& s);
    TTreeNode* AddObject(TTreeNode* sibling, const String& s, void* data);
    TTreeNode* AddChildObject(TTreeNode* parent, const String& s, void* data);
    TTreeNode* Insert(TTreeNode* sibling, const String& s);
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate() {}
    void EndUpdate() {}
    TTreeNode* NodeOf(QTreeWidgetItem* item) const;
    TTreeView* Owner() const { return owner_; }

private:
    friend class TTreeNode;
    TTreeNode* Wrap(QTreeWidgetItem* item);
    void Forget(QTreeWidgetItem* item);
    TTreeView* owner_;
    std::vector<std::unique_ptr<TTreeNode>> nodes_;
};

typedef Closure<void(TObject* Sender, TTreeNode* Node)> TTVChangedEvent;
typedef Closure<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)> TTVChangingEvent;

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;
    String ClassName() const override { return "TTreeView"; }
    TTreeNodes* Items() const { return items_; }
    TTreeNode* GetSelected() const;
    void SetSelected(TTreeNode* n);
    VCL_PROP(TTreeNode*, Selected, GetSelected, SetSelected);
    TTreeNode* GetNodeAt(int X, int Y) const;
    void FullExpand();
    void FullCollapse();
    bool ReadOnly = false;
    bool HideSelection = true;
    bool ShowRoot = true;
    bool ShowLines = true;
    bool ShowButtons = true;
    bool RowSelect = false;
    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnCollapsed;
    QTreeWidget* Tree() const;

private:
    TTreeNodes* items_;
    int quiet_ = 0;
};

// ------------------------------------------------------------ list view

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
class TListView;
class TListItems;

class TListItem : public TObject {
public:
    String ClassName() const override { return "TListItem"; }
    TListItem(TListItems* owner);
    ~TListItem() override;
    Property<String> Caption;
    TStrings* SubItems() const { return subItems_; }
    void* Data = nullptr;
    int ImageIndex = -1;
    int Index() const;
    bool GetSelected() const;
    void SetSelected(bool v);
    VCL_PROP(bool, Selected, GetSelected, SetSelected);
    bool GetChecked() const;
    void SetChecked(bool v);
    VCL_PROP(bool, Checked, GetChecked, SetChecked);
    void Delete();
    void Refresh();

private:
    friend class TListItems;
    TListItems* owner_;
    String caption_;
    TStrings* subItems_;
    bool checked_ = false;
};

class TListItems : public TObject {
public:
    explicit TListItems(TListView* owner) : owner_(owner) {}
    ~TListItems() override;
    String ClassName() const override { return "TListItems"; }
    int Count() const { return int(items_.size()); }
    TListItem* GetItem(int i) const;
    VCL_IRPROP(TListItem*, int, Item, GetItem);
    TListItem* operator[](int i) const { return GetItem(i); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    void BeginUpdate() {}
    void EndUpdate() {}
    int IndexOf(const TListItem* it) const;
    TListView* Owner() const { return owner_; }

private:
    friend class TListItem;
    TListView* owner_;
    std::vector<TListItem*> items_;
};

class TListColumn : public TObject {
public:
    String ClassName() const override { return "TListColumn"; }
    String Caption;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
};

class TListColumns : public TObject {
public:
    explicit TListColumns(TListView* owner) : owner_(owner) {}
    ~TListColumns() override;
    String ClassName() const override { return "TListColumns"; }
    TListColumn* Add();
    int Count() const { return int(cols_.size()); }
    TListColumn* GetItem(int i) const { return cols_.at(i); }
    TListColumn* operator[](int i) const { return GetItem(i); }
    void Clear();

private:
    TListView* owner_;
    std::vector<TListColumn*> cols_;
};

typedef Closure<void(TObject* Sender, TListItem* Item, bool Selected)> TLVSelectItemEvent;

// A list view over a QTreeWidget (report style: one row per item).
class TListView : public TWinControl {
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;
    String ClassName() const override { return "TListView"; }
    TListItems* Items() const { return items_; }
    TListColumns* Columns() const { return columns_; }
    TListItem* GetSelected() const;
    void SetSelected(TListItem* it);
    VCL_PROP(TListItem*, Selected, GetSelected, SetSelected);
    int GetItemIndex() const;
    void SetItemIndex(int i);
    VCL_PROP(int, ItemIndex, GetItemIndex, SetItemIndex);
    TViewStyle ViewStyle = vsReport;
    bool RowSelect = true;
    bool MultiSelect = false;
    bool ReadOnly = true;
    bool GridLines = false;
    bool Checkboxes = false;
    bool ShowColumnHeaders = true;
    TLVSelectItemEvent OnSelectItem;
    TNotifyEvent OnChange;
    QTreeWidget* Tree() const;
    // Rebuilds the rows from Items and Columns.
    void Rebuild();

private:
    friend class TListItems;
    friend class TListItem;
    friend class TListColumns;
    TListItems* items_;
    TListColumns* columns_;
    int quiet_ = 0;
};

// ------------------------------------------------------------ image list

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;
    String ClassName() const override { return "TCustomImageList"; }
    int Width = 16;
    int Height = 16;
    int Count() const { return int(images_.size()); }
    // A copy of the bitmap; the index it got.
    int Add(TBitmap* image, TBitmap* mask);
    int AddMasked(TBitmap* image, TColor maskColor);
    void Delete(int index);
    void Clear();
    bool GetBitmap(int index, TBitmap* image) const;
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
    QImage Image(int index) const;

private:
    std::vector<QImage> images_;
};

class TImageList : public TCustomImageList {
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
    String ClassName() const override { return "TImageList"; }
};

// ------------------------------------------------------------ tool bar

class TToolBar;
enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// A tool button: Down with Grouped buttons of tbsCheck style behaves as the
// speed button's group; a click fires OnClick.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);
    String ClassName() const override { return "TToolButton"; }
    bool GetDown() const { return down_; }
    void SetDown(bool v);
    VCL_PROP(bool, Down, GetDown, SetDown);
    TToolButtonStyle Style = tbsButton;
    bool Grouped = false;
    bool AllowAllUp = false;
    int ImageIndex = -1;
    class TPopupMenu* DropdownMenu = nullptr;
    class TMenuItem* MenuItem = nullptr;
    void Click() override;
    void Paint() override;
    int Index() const;

private:
    bool down_ = false;
};

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);
    String ClassName() const override { return "TToolBar"; }
    int ButtonCount() const;
    TToolButton* Buttons(int i) const;
    int ButtonWidth = 23;
    int ButtonHeight = 22;
    bool Flat = true;
    bool ShowCaptions = false;
    bool Wrapable = true;
    TCustomImageList* Images = nullptr;
    TCustomImageList* DisabledImages = nullptr;
    TCustomImageList* HotImages = nullptr;
    // Places the buttons left to right in their order.
    void ArrangeButtons();
};

// ------------------------------------------------------------ combo box ex

class TComboExItem : public TObject {
public:
    String ClassName() const override { return "TComboExItem"; }
    String Caption;
    int ImageIndex = -1;
    int SelectedImageIndex = -1;
    int Indent = 0;
    void* Data = nullptr;
};

class TComboBoxEx;

class TComboExItems : public TObject {
public:
    explicit TComboExItems(TComboBoxEx* owner) : owner_(owner) {}
    ~TComboExItems() override;
    String ClassName() const override { return "TComboExItems"; }
    TComboExItem* Add();
    TComboExItem* AddItem(const String& caption, int imageIndex, int selectedImageIndex,
                          int overlayImageIndex, int indent, void* data);
    int Count() const { return int(items_.size()); }
    TComboExItem* GetItem(int i) const { return items_.at(i); }
    TComboExItem* operator[](int i) const { return GetItem(i); }
    void Clear();
    void Delete(int i);

private:
    TComboBoxEx* owner_;
    std::vector<TComboExItem*> items_;
};

// A combo box whose items carry images of Images.
class TComboBoxEx : public TCustomComboBox {
public:
    explicit TComboBoxEx(TComponent* AOwner);
    ~TComboBoxEx() override;
    String ClassName() const override { return "TComboBoxEx"; }
    TComboExItems* ItemsEx() const { return itemsEx_; }
    TCustomImageList* GetImages() const { return images_; }
    void SetImages(TCustomImageList* l);
    VCL_PROP(TCustomImageList*, Images, GetImages, SetImages);
    // Shows the ItemsEx entries (called after they change).
    void RebuildItems();

private:
    TComboExItems* itemsEx_;
    TCustomImageList* images_ = nullptr;
};

// ------------------------------------------------------------ rich edit

class TCustomRichEdit;

enum TAttributeType { atSelected, atDefaultText };
enum TNumberingStyle { nsNone, nsBullet };

// Character formatting of the selection (SelAttributes) or of the whole text
// (DefAttributes). Reading the selection's gives the format at its start.
class TTextAttributes : public TPersistent {
public:
    TTextAttributes(TCustomRichEdit* edit, TAttributeType type);
    String ClassName() const override { return "TTextAttributes"; }
    void Assign(TPersistent* source) override;   // from TFont or TTextAttributes
    Property<String> Name;
    Property<int> Size;      // points
    Property<int> Height;    // pixels at 96 ppi
    Property<TColor> Color;
    Property<TFontStyles> Style;
    Property<TFontCharset> Charset;
    Property<TFontPitch> Pitch;
    // Assigns to a TFont (for measuring on a canvas).
    void AssignTo(TPersistent* dest) override;
    QTextCharFormat Format() const;
    void Apply(const QTextCharFormat& f);

private:
    TCustomRichEdit* edit_;
    TAttributeType type_;
};

// Paragraph formatting of the selected paragraphs. Indents are in pixels.
class TParaAttributes : public TPersistent {
public:
    explicit TParaAttributes(TCustomRichEdit* edit);
    String ClassName() const override { return "TParaAttributes"; }
    Property<TAlignment> Alignment;
    Property<int> FirstIndent;
    Property<int> LeftIndent;
    Property<int> RightIndent;
    Property<TNumberingStyle> Numbering;
    int TabCount = 0;

private:
    TCustomRichEdit* edit_;
};

enum TSearchType { stWholeWord, stMatchCase };
typedef SetOf<TSearchType> TSearchTypes;
enum TFindOption { frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
                   frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll,
                   frWholeWord, frShowHelp };
typedef SetOf<TFindOption> TFindOptions;

// A rich edit over QTextEdit. Lines->LoadFromStream/LoadFromFile read RTF
// (bytes starting "{\rtf") or plain text in the system code page;
// SaveToStream/SaveToFile write RTF (plain text when PlainText).
//
// Positions (SelStart, FindText, EM_ messages) count characters with one per
// paragraph break; Text joins paragraphs with "\r\n", as on the platform.
//
// The messages: EM_SETRECT / EM_GETRECT (the formatting rectangle),
// EM_GETCHARFORMAT / EM_SETCHARFORMAT (CHARFORMATW*, SCF_SELECTION, SCF_ALL,
// heights in twips), EM_SETPARAFORMAT / EM_GETPARAFORMAT (PARAFORMAT2*:
// alignment, line spacing, space before/after), EM_SETZOOM / EM_GETZOOM,
// EM_SETUNDOLIMIT, EM_GETSCROLLPOS / EM_SETSCROLLPOS (POINT*), EM_SCROLL,
// EM_GETLINECOUNT / EM_LINEINDEX / EM_LINEFROMCHAR / EM_EXLINEFROMCHAR (display
// lines), EM_SETSEL / EM_GETSEL.
//
// The Qt edit is made on first need: until the control is shown, focused,
// scrolled, edited through the clipboard or undo, or its Editor() or Widget()
// is asked for, it holds only its document and a caret of its own, which the
// edit takes over when it is made. Loading, formatting, selecting, laying out
// and saving work the same either way (a page of thousands of text elements
// that are only drawn keeps no edit for each). Without the edit, selection
// changes made through the selection properties fire OnSelectionChange, a
// caret moved by a change of the document does not.
class TCustomRichEdit : public TCustomMemo {
public:
    ~TCustomRichEdit() override;
    String ClassName() const override { return "TCustomRichEdit"; }

    String GetText() const override;
    void SetText(const String& s) override;
    int GetSelStart() const override;
    void SetSelStart(int v) override;
    int GetSelLength() const override;
    void SetSelLength(int v) override;
    String GetSelText() const override;
    void SetSelText(const String& s) override;
    void SelectAll() override;
    void ClearSelection() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Clear() override;
    void Undo() override;
    void SetReadOnly(bool v) override;
    TTextAttributes* SelAttributes() const { return selAttributes_; }
    TTextAttributes* DefAttributes() const { return defAttributes_; }
    TParaAttributes* Paragraph() const { return paragraph_; }
    // The position of the first match in [StartPos, StartPos + Length), -1 when none.
    int FindText(const String& SearchStr, int StartPos, int Length, TSearchTypes Options);
    // Column and display line of the caret.
    TPoint GetCaretPos() const;
    VCL_RPROP(TPoint, CaretPos, GetCaretPos);
    bool GetPlainText() const { return plainText_; }
    void SetPlainText(bool v) { plainText_ = v; }
    VCL_PROP(bool, PlainText, GetPlainText, SetPlainText);
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    VCL_PROP(TScrollStyle, ScrollBars, GetScrollBars, SetScrollBars);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    VCL_PROP(bool, WordWrap, GetWordWrap, SetWordWrap);
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    VCL_PROP(bool, HideSelection, GetHideSelection, SetHideSelection);
    void SetBorderStyle(TBorderStyle b);
    TBorderStyle GetBorderStyle() const { return BorderStyle; }
    // A see-through background (the parent shows underneath).
    bool GetTransparent() const { return transparent_; }
    virtual void SetTransparent(bool v);
    VCL_PROP(bool, Transparent, GetTransparent, SetTransparent);
    bool WantReturns = true;
    bool WantTabs = false;
    int MaxLength = 0;

    // Display lines: the lines as wrapped at the formatting width.
    int DisplayLineCount() const;
    int DisplayLineStart(int line) const;
    int DisplayLineFromChar(int pos) const;
    // The formatting rectangle (client coordinates).
    TRect FormatRect() const { return formatRect_; }
    double Zoom() const { return zoom_; }
    int UndoLimit() const { return undoLimit_; }

    void WndProc(TMessage& m) override;
    void SetParent(TWinControl* p) override;
    void SetVisible(bool v) override;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnProtectChange;

    // The Qt edit, made now if it was not yet.
    QTextEdit* Editor() const;
    bool HasEditor() const { return widget_ != nullptr; }
    QTextDocument* Document() const { return doc_; }
    // RTF of the whole text, and back (as Lines->SaveToStream / LoadFromStream).
    QByteArray Rtf() const;
    void SetRtf(const QByteArray& bytes);

protected:
    explicit TCustomRichEdit(TComponent* AOwner);
    void WidgetNeeded() override;
    void BoundsChanged() override;
    void ColorChanged() override;
    void FontChanged() override;
    void UpdateLayoutWidth();
    void ApplyTransparency();
    friend class RichStrings;
    friend class TTextAttributes;
    friend class TParaAttributes;

    // The edit when it was made, else nullptr.
    QTextEdit* LiveEditor() const;
    // The caret and selection, and the format the next typed text takes:
    // the edit's, or the control's own while it has no edit.
    QTextCursor TextCursor() const;
    void SetTextCursor(const QTextCursor& c);
    QTextCharFormat CurrentFormat() const;
    void SetCurrentFormat(const QTextCharFormat& f);
    void MergeCurrentFormat(const QTextCharFormat& f);
    void ApplyHideSelection();
    void ApplyViewportMargins();

    QTextDocument* doc_;
    QTextCursor cursor_;             // the caret while there is no edit
    QMetaObject::Connection docChanged_;
    bool borderSet_ = false;         // SetBorderStyle was called
    bool paletteSet_ = false;        // the background was set (colour, transparency)

    TTextAttributes* selAttributes_;
    TTextAttributes* defAttributes_;
    TParaAttributes* paragraph_;
    bool plainText_ = false;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool hideSelection_ = true;
    bool transparent_ = false;
    TRect formatRect_;
    bool formatRectSet_ = false;
    double zoom_ = 1.0;
    QImage zoomDevice_;
    int undoLimit_ = 100;
};

class TRichEdit : public TCustomRichEdit {
public:
    explicit TRichEdit(TComponent* AOwner);
    String ClassName() const override { return "TRichEdit"; }
};
