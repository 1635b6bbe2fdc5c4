// The standard controls: labels, edits, memos, buttons, check boxes, radio
// buttons, group boxes, combo boxes and list boxes.
//
// As on the platform, setting a value from code does not fire OnChange of a
// combo box's ItemIndex or a list box's ItemIndex; setting Checked of a check
// box or radio button from code fires OnClick; setting an edit's Text fires
// OnChange.
#pragma once

#include "vcl/controls.h"

// Wraps Qt widgets as VCL-style controls, with state held partly in members here and partly behind
// the widget that accessors such as LineEdit() or Combo() return. Property lines pair a getter
// with a setter, so assigning one runs code, whereas assigning a plain public field such as Layout
// or CharCase only stores the value. The TCustom bases take the QWidget in a protected
// constructor, and the leaf classes add a public one that needs just the owner. TCustomEdit
// declares text selection and clipboard work as virtual methods, which TEdit and TMemo override
// for their different widgets.
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QComboBox;
class QListWidget;
class QLabel;

// Numbered from 0 in this order, so taCenter is 2 and right comes before centre; code that stores
// or casts the number depends on it.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
// The order makes the values combine as bits: ssHorizontal is 1, ssVertical is 2 and ssBoth is 3,
// which is 1 | 2.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// The numbers differ from Qt::CheckState, where 1 is partially checked and 2 is checked; here
// cbChecked is 1 and cbGrayed is 2, so converting needs a mapping and not a cast.
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual };

// These carry the Win32 values of the combo box messages, so code that sends them by number or by
// name means the same message. TCustomComboBox overrides WndProc, which receives a TMessage.
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    String ClassName() const override { return "TLabel"; }
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    VCL_PROP(bool, AutoSize, GetAutoSize, SetAutoSize);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    VCL_PROP(TAlignment, Alignment, GetAlignment, SetAlignment);
    TTextLayout Layout = tlTop;
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    VCL_PROP(bool, Transparent, GetTransparent, SetTransparent);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    VCL_PROP(bool, WordWrap, GetWordWrap, SetWordWrap);
    TWinControl* FocusControl = nullptr;

protected:
    // The three hooks let the label react when text, font or colour changes in the base class;
    // with AutoSize on, the first two can alter the size the label needs.
    void TextChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    void AdjustSize();
    QLabel* label() const;
    // A label starts with AutoSize on and WordWrap off, so changing a default here changes labels
    // whose creator never sets that property.
    bool autoSize_ = true, transparent_ = false, wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
};

class TCustomEdit : public TWinControl {
public:
    String ClassName() const override { return "TCustomEdit"; }
    virtual int GetSelStart() const;
    virtual void SetSelStart(int v);
    virtual int GetSelLength() const;
    virtual void SetSelLength(int v);
    virtual String GetSelText() const;
    virtual void SetSelText(const String& s);
    // These properties are declared once over virtual accessors, so assigning SelStart through a
    // TCustomEdit pointer reaches the SetSelStart of TEdit or TMemo, whichever the object is.
    // Neither subclass has to declare them again.
    VCL_PROP(int, SelStart, GetSelStart, SetSelStart);
    VCL_PROP(int, SelLength, GetSelLength, SetSelLength);
    VCL_PROP(String, SelText, GetSelText, SetSelText);
    virtual void SelectAll();
    virtual void ClearSelection();
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    virtual void Clear();
    // TEdit overrides this but TMemo does not, so a memo runs the version of this class. The same
    // goes for both of them with Clear and ClearSelection.
    virtual void Undo();
    bool GetReadOnly() const { return readOnly_; }
    // The setter is virtual but the getter just returns readOnly_, so an override has to keep that
    // member current as well as the widget, or ReadOnly reads back an old value.
    virtual void SetReadOnly(bool v);
    VCL_PROP(bool, ReadOnly, GetReadOnly, SetReadOnly);
    // Plain state that Change() sets; code that has saved the text can assign false without any
    // event firing.
    bool Modified = false;
    bool HideSelection = true;
    bool AutoSelect = true;
    TNotifyEvent OnChange;
    // Fires OnChange (and marks Modified).
    virtual void Change();

protected:
    // Protected because a subclass creates the widget that suits it and passes it in; the base
    // cannot know whether a one-line or a multi-line editor is needed.
    TCustomEdit(TComponent* AOwner, QWidget* w);
    bool readOnly_ = false;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner);
    String ClassName() const override { return "TEdit"; }
    String GetText() const override;
    void SetText(const String& s) override;
    int GetSelStart() const override;
    void SetSelStart(int v) override;
    int GetSelLength() const override;
    void SetSelLength(int v) override;
    String GetSelText() const override;
    void SetSelText(const String& s) override;
    void SelectAll() override;
    void SetReadOnly(bool v) override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Undo() override;
    WideChar GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(WideChar c);
    VCL_PROP(WideChar, PasswordChar, GetPasswordChar, SetPasswordChar);
    // Unlike PasswordChar and NumbersOnly, this has no member behind it in the class, so the
    // getter is not a simple field read.
    int GetMaxLength() const;
    void SetMaxLength(int n);
    VCL_PROP(int, MaxLength, GetMaxLength, SetMaxLength);
    // Only digits can be typed (the platform's ES_NUMBER style).
    bool GetNumbersOnly() const { return numbersOnly_; }
    void SetNumbersOnly(bool v);
    VCL_PROP(bool, NumbersOnly, GetNumbersOnly, SetNumbersOnly);
    TEditCharCase CharCase = ecNormal;
    QLineEdit* LineEdit() const;

private:
    // Zero follows the VCL convention for no masking, with the text shown as typed.
    WideChar passwordChar_ = 0;
    bool numbersOnly_ = false;
};

class TCustomMemo : public TCustomEdit {
public:
    String ClassName() const override { return "TCustomMemo"; }
    // Hands out the control's own list object and not a copy, so the pointer must not be deleted
    // by the caller or kept after the memo is gone.
    TStrings* Lines() const { return lines_; }
    void SetLines(TStrings* s);

protected:
    TCustomMemo(TComponent* AOwner, QWidget* w);
    // Being protected, it stops outside code from deleting through a TCustomMemo pointer. The
    // implicit destructor of TMemo is public and runs this one after its own members are
    // destroyed.
    ~TCustomMemo() override;
    TStrings* lines_ = nullptr;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* AOwner);
    String ClassName() const override { return "TMemo"; }
    String GetText() const override;
    void SetText(const String& s) override;
    int GetSelStart() const override;
    void SetSelStart(int v) override;
    int GetSelLength() const override;
    void SetSelLength(int v) override;
    String GetSelText() const override;
    void SetSelText(const String& s) override;
    void SelectAll() override;
    void SetReadOnly(bool v) override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    VCL_PROP(TScrollStyle, ScrollBars, GetScrollBars, SetScrollBars);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    VCL_PROP(bool, WordWrap, GetWordWrap, SetWordWrap);
    bool WantReturns = true;
    bool WantTabs = false;
    TAlignment Alignment = taLeftJustify;
    QPlainTextEdit* PlainEdit() const;

private:
    TScrollStyle scrollBars_ = ssNone;
    // Wrapping starts on here, the opposite of the TLabel default.
    bool wordWrap_ = true;
};

class TButtonControl : public TWinControl {
public:
    String ClassName() const override { return "TButtonControl"; }

protected:
    using TWinControl::TWinControl;
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    String ClassName() const override { return "TButton"; }
    // Fires OnClick, then sets the form's ModalResult when ModalResult is set.
    void Click() override;
    bool ClicksFromMouse() const override;
    // Zero is the unset value: a button left at the default fires OnClick on a click and leaves
    // the form's ModalResult alone.
    TModalResult ModalResult = 0;
    bool Default = false;
    bool Cancel = false;

protected:
    // For subclasses that bring their own widget; the public constructor takes only the owner.
    TButton(TComponent* AOwner, QWidget* w);
    void TextChanged() override;
};

class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    String ClassName() const override { return "TCheckBox"; }
    bool ClicksFromMouse() const override;
    bool GetChecked() const;
    void SetChecked(bool v);
    VCL_PROP(bool, Checked, GetChecked, SetChecked);
    // Carries three values where Checked carries two, so code that has to tell cbGrayed from the
    // others must read State.
    TCheckBoxState GetState() const;
    void SetState(TCheckBoxState s);
    VCL_PROP(TCheckBoxState, State, GetState, SetState);
    bool AllowGrayed = false;
    TAlignment Alignment = taRightJustify;
    QCheckBox* Box() const;

protected:
    void TextChanged() override;
    // A flag and not a counter, so if two uses nest, the inner one clears it while the outer one
    // is still running.
    bool settingFromCode_ = false;
};

// Radio buttons with the same parent exclude each other.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    String ClassName() const override { return "TRadioButton"; }
    bool ClicksFromMouse() const override;
    // Answers from checked_ without asking the QRadioButton, so code that changes the widget's
    // state, including when another button of the group takes over, has to update checked_ too.
    bool GetChecked() const { return checked_; }
    void SetChecked(bool v);
    VCL_PROP(bool, Checked, GetChecked, SetChecked);
    TAlignment Alignment = taRightJustify;
    QRadioButton* Radio() const;

protected:
    void TextChanged() override;
    bool checked_ = false;
};

class TCustomGroupBox : public TWinControl {
public:
    String ClassName() const override { return "TCustomGroupBox"; }
    QWidget* ClientWidget() const override;

protected:
    TCustomGroupBox(TComponent* AOwner, QWidget* w);
    void TextChanged() override;
};

class TGroupBox : public TCustomGroupBox {
public:
    explicit TGroupBox(TComponent* AOwner);
    String ClassName() const override { return "TGroupBox"; }
};

class TCustomComboBox : public TWinControl {
public:
    String ClassName() const override { return "TCustomComboBox"; }
    // The list belongs to the control, and callers edit entries through it; SetItems is the route
    // for handing over a whole list.
    TStrings* Items() const { return items_; }
    void SetItems(TStrings* s);
    int GetItemIndex() const;
    // From code: no OnChange, no OnSelect. -1 or out of range clears the selection.
    void SetItemIndex(int i);
    VCL_PROP(int, ItemIndex, GetItemIndex, SetItemIndex);
    String GetText() const override;
    void SetText(const String& s) override;
    TComboBoxStyle GetStyle() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    VCL_PROP(TComboBoxStyle, Style, GetStyle, SetStyle);
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool v);
    VCL_PROP(bool, Sorted, GetSorted, SetSorted);
    int DropDownCount = 8;
    int DroppedWidth = 0;
    bool GetDroppedDown() const;
    void SetDroppedDown(bool v);
    VCL_PROP(bool, DroppedDown, GetDroppedDown, SetDroppedDown);
    int MaxLength = 0;
    void SelectAll();
    void Clear();
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    QComboBox* Combo() const;
    void WndProc(TMessage& m) override;

protected:
    TCustomComboBox(TComponent* AOwner, QWidget* w);
    ~TCustomComboBox() override;
    TStrings* items_ = nullptr;
    TComboBoxStyle style_ = csDropDown;
    bool sorted_ = false;
    // As an int it can count nested sections: two increments need two decrements before it is 0
    // again, where a bool would be reset by the first to finish.
    int quiet_ = 0;
    // Gives ComboStrings access to the protected members, such as quiet_ and sorted_, so renaming
    // them or changing their meaning affects that class as well.
    friend class ComboStrings;
};

class TComboBox : public TCustomComboBox {
public:
    explicit TComboBox(TComponent* AOwner);
    String ClassName() const override { return "TComboBox"; }
};

class TCustomListBox : public TWinControl {
public:
    String ClassName() const override { return "TCustomListBox"; }
    bool ClicksFromMouse() const override;
    TStrings* Items() const { return items_; }
    void SetItems(TStrings* s);
    int GetItemIndex() const;
    void SetItemIndex(int i);
    VCL_PROP(int, ItemIndex, GetItemIndex, SetItemIndex);
    bool GetMultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    VCL_PROP(bool, MultiSelect, GetMultiSelect, SetMultiSelect);
    bool GetSelected(int i) const;
    void SetSelected(int i, bool v);
    // The value type comes first, then the index type: Selected[2] = true ends in SetSelected(2,
    // true), and reading Selected[2] ends in GetSelected(2).
    VCL_IPROP(bool, int, Selected, GetSelected, SetSelected);
    int SelCount() const;
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool v);
    VCL_PROP(bool, Sorted, GetSorted, SetSorted);
    int TopIndex = 0;
    int ItemHeight = 13;
    TListBoxStyle Style = lbStandard;
    int ItemAtPos(const TPoint& p, bool existing) const;
    void Clear();
    QListWidget* List() const;

protected:
    TCustomListBox(TComponent* AOwner, QWidget* w);
    ~TCustomListBox() override;
    TStrings* items_ = nullptr;
    bool multiSelect_ = false, sorted_ = false;
    int quiet_ = 0;
    // ListStrings can reach the protected state here, as ComboStrings can in the combo box; a
    // change to quiet_ or sorted_ has to take it into account.
    friend class ListStrings;
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* AOwner);
    String ClassName() const override { return "TListBox"; }
};
