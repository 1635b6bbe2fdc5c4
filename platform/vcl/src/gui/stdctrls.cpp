// Labels, edits, memos, buttons, check boxes, radio buttons, group boxes,
// combo boxes and list boxes.
#include "vcl/stdctrls.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "document_lines.h"
#include "vcl/forms.h"
#include "widgets.h"

// ------------------------------------------------------------ TLabel

namespace {
// Puts the standard controls on Qt widgets. A control's constructor hands a bridged widget to its
// base class, connects the signals it needs and sets a default size. Text, selection and items are
// mostly kept in the widget itself and read back from it, and the string lists for memo lines,
// combo items and list items are thin adapters over that same data, deleted by their control.
// Changes made by code raise quiet_ or settingFromCode_ where a signal handler must not take them
// for the user's.
class LabelWidget : public vcl::Bridged<QLabel> {
public:
    explicit LabelWidget(TControl* c) : Bridged<QLabel>(c) { native = false; }
};
}  // namespace

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner, new LabelWidget(this))
{
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label()->setTextFormat(Qt::PlainText);
    width_ = 65;
    height_ = 17;
    BoundsChanged();
}

QLabel* TLabel::label() const { return static_cast<QLabel*>(widget_.data()); }

void TLabel::SetAutoSize(bool v)
{
    autoSize_ = v;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment a)
{
    alignment_ = a;
    Qt::Alignment h = a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    label()->setAlignment(h | Qt::AlignTop);
}

void TLabel::SetTransparent(bool v)
{
    transparent_ = v;
    ColorChanged();
}

void TLabel::SetWordWrap(bool v)
{
    wordWrap_ = v;
    label()->setWordWrap(v);
    AdjustSize();
}

void TLabel::TextChanged()
{
    // "&" marks an accelerator on the platform; "&&" is a plain "&".
    QString t = text_.qt();
    QString shown;
    // The character after an "&" is copied as it stands, so "&File" shows as "File" and "A&&B" as
    // "A&B". A single "&" at the very end is dropped.
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size()) {
            ++i;
            shown += t[i];
        } else if (t[i] != u'&') {
            shown += t[i];
        }
    }
    label()->setText(shown);
    AdjustSize();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustSize();
}

// SetTransparent comes through here too, so the background fill follows both a new colour and a
// new transparency.
void TLabel::ColorChanged()
{
    label()->setAutoFillBackground(!transparent_);
    TGraphicControl::ColorChanged();
}

void TLabel::AdjustSize()
{
    // Wrapped text needs a given width to wrap at, so a wrapping label keeps its bounds even when
    // AutoSize is on.
    if (!autoSize_ || wordWrap_) return;
    QSize s = label()->sizeHint();
    SetBounds(left_, top_, s.width(), s.height());
}

// ------------------------------------------------------------ edits

TCustomEdit::TCustomEdit(TComponent* AOwner, QWidget* w)
    : TWinControl(AOwner, w)
{
    color_ = clWindow;
}

// Neutral answers for an edit without an editor behind it: nothing is selected and the clipboard
// calls do nothing. TEdit and TMemo supply their own versions on top of their Qt widgets.
int TCustomEdit::GetSelStart() const { return 0; }
void TCustomEdit::SetSelStart(int) {}
int TCustomEdit::GetSelLength() const { return 0; }
void TCustomEdit::SetSelLength(int) {}
String TCustomEdit::GetSelText() const { return String(); }
void TCustomEdit::SetSelText(const String&) {}
void TCustomEdit::SelectAll() {}
void TCustomEdit::ClearSelection() { SetSelText(String()); }
void TCustomEdit::CopyToClipboard() {}
void TCustomEdit::CutToClipboard() {}
void TCustomEdit::PasteFromClipboard() {}
void TCustomEdit::Clear() { SetText(String()); }
void TCustomEdit::Undo() {}
void TCustomEdit::SetReadOnly(bool v) { readOnly_ = v; }

// TEdit and TMemo connect their textChanged signals here. Qt sends these for typing and for text
// set from code alike, so assigning a new text also sets Modified and runs OnChange.
void TCustomEdit::Change()
{
    Modified = true;
    if (OnChange) OnChange(this);
}

namespace {
using LineEditWidget = vcl::Bridged<QLineEdit>;
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, new LineEditWidget(this))
{
    QObject::connect(LineEdit(), &QLineEdit::textChanged, LineEdit(), [this](const QString&) { Change(); });
    width_ = 121;
    height_ = 21;
    BoundsChanged();
}

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(widget_.data()); }
String TEdit::GetText() const { return LineEdit()->text(); }

void TEdit::SetText(const String& s)
{
    QString t = s.qt();
    if (CharCase == ecUpperCase) t = t.toUpper();
    else if (CharCase == ecLowerCase) t = t.toLower();
    // Compared after the case change: with ecUpperCase, setting "abc" over "ABC" does nothing.
    // Going on to setText would move the cursor to the end and empty the undo history.
    if (t == LineEdit()->text()) return;
    LineEdit()->setText(t);
}

int TEdit::GetSelStart() const
{
    QLineEdit* e = LineEdit();
    // The cursor may stand at either end of a selection, so the selection's own start is asked
    // for; without one, the cursor position is the start.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

// Moving the cursor drops the selection, so SelStart has to be set before SelLength, which counts
// from it.
void TEdit::SetSelStart(int v) { LineEdit()->setCursorPosition(v); }
int TEdit::GetSelLength() const { return int(LineEdit()->selectedText().size()); }
void TEdit::SetSelLength(int v) { LineEdit()->setSelection(GetSelStart(), v); }
String TEdit::GetSelText() const { return LineEdit()->selectedText(); }
// insert first deletes what is selected, so this replaces the selection, and an empty text just
// removes it. ClearSelection relies on that.
void TEdit::SetSelText(const String& s) { LineEdit()->insert(s.qt()); }
void TEdit::SelectAll() { LineEdit()->selectAll(); }

void TEdit::SetReadOnly(bool v)
{
    readOnly_ = v;
    LineEdit()->setReadOnly(v);
}

void TEdit::CopyToClipboard() { LineEdit()->copy(); }
void TEdit::CutToClipboard() { LineEdit()->cut(); }
void TEdit::PasteFromClipboard() { LineEdit()->paste(); }
void TEdit::Undo() { LineEdit()->undo(); }

void TEdit::SetPasswordChar(WideChar c)
{
    passwordChar_ = c;
    // Only whether c is zero matters to the widget: Qt draws a mask character of its own, while
    // passwordChar_ keeps the one asked for.
    LineEdit()->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

int TEdit::GetMaxLength() const
{
    int m = LineEdit()->maxLength();
    // 32767 is QLineEdit's default limit and stands for "no limit", which callers see as 0. A
    // limit of 32767 set on purpose therefore reads back as 0 as well.
    return m == 32767 ? 0 : m;
}

void TEdit::SetMaxLength(int n) { LineEdit()->setMaxLength(n > 0 ? n : 32767); }

void TEdit::SetNumbersOnly(bool v)
{
    numbersOnly_ = v;
    // The pattern takes digits only, and an empty field passes. setValidator takes no ownership,
    // so the line edit is made the parent and frees the validator with itself.
    if (v) LineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), LineEdit()));
    else LineEdit()->setValidator(nullptr);
}

// ------------------------------------------------------------ memo

namespace {

// The lines of a plain-text editor. Every line but the last ends in a line
// break; an empty last line is not counted, so "a\r\n" is one line, "\r\n" one
// empty line and "" none. Add therefore ends each line with a break, and a blank
// line added to an empty memo is kept.
class MemoStrings : public vcl::DocumentLines {
public:
    explicit MemoStrings(QPlainTextEdit* e) : e_(e) {}
    void Insert(int index, const String& s) override
    {
        check(index, true);
        QTextCursor c(doc());
        // An empty document still has one block, so inserting "a" at 0 gives "a\n", and "b" at 1
        // then goes into the empty last block and gives "a\nb\n". If the text is "a" without a
        // break, there is no block 1 and the other branch gives "a\nb".
        if (index < doc()->blockCount()) {
            c.setPosition(doc()->findBlockByNumber(index).position());
            c.insertText(plain(s) + '\n');
        } else {   // after a last line that has no break yet
            c.movePosition(QTextCursor::End);
            c.insertText('\n' + plain(s));
        }
    }
    void Clear() override { e_->clear(); }
    // The text as given: a final line break stays, so the lines read back are
    // the lines written ("a\r\n\r\n" is "a" and a blank line).
    void SetText(const String& text) override { e_->setPlainText(plain(text)); }

protected:
    QTextDocument* doc() const override { return e_->document(); }

private:
    QPlainTextEdit* e_;
};

using PlainEditWidget = vcl::Bridged<QPlainTextEdit>;

}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner, QWidget* w) : TCustomEdit(AOwner, w) {}
// The descendant's constructor creates the adapter, as TMemo does, but it is deleted here. It
// points into the editor and does not own it.
TCustomMemo::~TCustomMemo() { delete lines_; }
void TCustomMemo::SetLines(TStrings* s) { lines_->Assign(s); }

TMemo::TMemo(TComponent* AOwner) : TCustomMemo(AOwner, new PlainEditWidget(this))
{
    lines_ = new MemoStrings(PlainEdit());
    QObject::connect(PlainEdit(), &QPlainTextEdit::textChanged, PlainEdit(), [this] { Change(); });
    width_ = 185;
    height_ = 89;
    BoundsChanged();
    SetScrollBars(ssNone);
}

QPlainTextEdit* TMemo::PlainEdit() const { return static_cast<QPlainTextEdit*>(widget_.data()); }

String TMemo::GetText() const
{
    QString t = PlainEdit()->toPlainText();
    // Qt separates lines with "\n" alone, while callers get "\r\n": "a\nb" comes back as "a\r\nb".
    // SetText makes the opposite change.
    t.replace('\n', "\r\n");
    return t;
}

void TMemo::SetText(const String& s)
{
    QString t = s.qt();
    t.replace("\r\n", "\n");
    PlainEdit()->setPlainText(t);
}

int TMemo::GetSelStart() const { return PlainEdit()->textCursor().selectionStart(); }

void TMemo::SetSelStart(int v)
{
    QTextCursor c = PlainEdit()->textCursor();
    // characterCount includes the closing paragraph separator that a document has even when empty,
    // so the last valid position is one less: for "abc" it is 4 - 1 = 3. Qt refuses a position
    // beyond that.
    c.setPosition(std::clamp(v, 0, int(PlainEdit()->document()->characterCount()) - 1));
    // textCursor returns a copy, so the move shows only once the cursor is set back.
    PlainEdit()->setTextCursor(c);
}

int TMemo::GetSelLength() const
{
    QTextCursor c = PlainEdit()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TMemo::SetSelLength(int v)
{
    QTextCursor c = PlainEdit()->textCursor();
    int s = c.selectionStart();
    // The first setPosition puts both anchor and cursor at the start, the second moves only the
    // cursor and so spans the selection. In "hello" with start 1, a length of 3 selects "ell", and
    // a length of 99 stops at position 5, the end.
    c.setPosition(s);
    c.setPosition(std::clamp(s + v, 0, int(PlainEdit()->document()->characterCount()) - 1), QTextCursor::KeepAnchor);
    PlainEdit()->setTextCursor(c);
}

// selectedText marks a line break with the paragraph separator U+2029, not with "\n", so that is
// the character to replace.
String TMemo::GetSelText() const { return PlainEdit()->textCursor().selectedText().replace(QChar::ParagraphSeparator, "\r\n"); }
void TMemo::SetSelText(const String& s) { PlainEdit()->textCursor().insertText(s.qt()); }
void TMemo::SelectAll() { PlainEdit()->selectAll(); }

void TMemo::SetReadOnly(bool v)
{
    readOnly_ = v;
    PlainEdit()->setReadOnly(v);
}

void TMemo::CopyToClipboard() { PlainEdit()->copy(); }
void TMemo::CutToClipboard() { PlainEdit()->cut(); }
void TMemo::PasteFromClipboard() { PlainEdit()->paste(); }

// Each bar is forced on or off and never left to Qt's "as needed" policy, so the room for text
// does not change with its length.
void TMemo::SetScrollBars(TScrollStyle s)
{
    scrollBars_ = s;
    PlainEdit()->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    PlainEdit()->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool v)
{
    wordWrap_ = v;
    PlainEdit()->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ------------------------------------------------------------ buttons

namespace {
using PushButtonWidget = vcl::Bridged<QPushButton>;
using CheckBoxWidget = vcl::Bridged<QCheckBox>;
using RadioButtonWidget = vcl::Bridged<QRadioButton>;
}  // namespace

TButton::TButton(TComponent* AOwner) : TButton(AOwner, new PushButtonWidget(this)) {}

// A descendant may pass another kind of widget. Neither the click signal nor, in TextChanged, the
// caption is then connected to it.
TButton::TButton(TComponent* AOwner, QWidget* w) : TButtonControl(AOwner, w)
{
    if (auto* b = qobject_cast<QPushButton*>(w))
        QObject::connect(b, &QPushButton::clicked, b, [this] { vcl::Safely(this, [this] { Click(); }); });
    width_ = 75;
    height_ = 25;
    BoundsChanged();
}

// Click is run by the connected clicked signal, which Qt also sends when the button is pressed
// from the keyboard.
bool TButton::ClicksFromMouse() const { return false; }

void TButton::Click()
{
    TControl::Click();
    // The inherited Click has run by now, so a ModalResult changed during it is the one the form
    // gets. mrNone leaves the form's result as it was.
    if (ModalResult != mrNone)
        if (TForm* f = GetParentForm(this)) f->ModalResult = ModalResult;
}

void TButton::TextChanged()
{
    if (auto* b = qobject_cast<QPushButton*>(widget_.data())) b->setText(text_.qt());
}

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner, new CheckBoxWidget(this))
{
    QObject::connect(Box(), &QCheckBox::stateChanged, Box(), [this](int) {
        // stateChanged is also sent when SetState changes the box. SetState calls Click itself, so
        // without the flag one change would count as two clicks.
        if (!settingFromCode_) Click();
    });
    width_ = 97;
    height_ = 17;
    BoundsChanged();
}

QCheckBox* TCheckBox::Box() const { return static_cast<QCheckBox*>(widget_.data()); }
bool TCheckBox::ClicksFromMouse() const { return false; }
bool TCheckBox::GetChecked() const { return Box()->checkState() == Qt::Checked; }

void TCheckBox::SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }

TCheckBoxState TCheckBox::GetState() const
{
    switch (Box()->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState s)
{
    // Setting the state it already has is no change and runs no Click.
    if (s == GetState()) return;
    settingFromCode_ = true;
    // A grey state set from code needs a tristate box even if AllowGrayed is off. The next
    // SetState to checked or unchecked then turns tristate off again, and the user's clicks go
    // between two states only.
    Box()->setTristate(AllowGrayed || s == cbGrayed);
    Box()->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    settingFromCode_ = false;
    // As on the platform, a change from code runs OnClick too.
    Click();
}

void TCheckBox::TextChanged() { Box()->setText(text_.qt()); }

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner, new RadioButtonWidget(this))
{
    // Qt's own grouping would switch buttons off without touching checked_. SetChecked does the
    // grouping instead, among the radio buttons with the same parent.
    Radio()->setAutoExclusive(false);
    QObject::connect(Radio(), &QRadioButton::clicked, Radio(), [this](bool) {
        // Without Qt's grouping, a click on a button that is on would turn it off, so it is turned
        // on again. checked_ still holds the old state and tells whether the click changed
        // anything.
        Radio()->setChecked(true);
        if (!checked_) SetChecked(true);
    });
    width_ = 113;
    height_ = 17;
    BoundsChanged();
}

QRadioButton* TRadioButton::Radio() const { return static_cast<QRadioButton*>(widget_.data()); }
bool TRadioButton::ClicksFromMouse() const { return false; }

void TRadioButton::SetChecked(bool v)
{
    if (v == checked_) {
        Radio()->setChecked(v);
        return;
    }
    checked_ = v;
    Radio()->setChecked(v);
    // Only turning a button on touches the others. They are turned off by a nested call with
    // false, which skips this block, so it neither loops again nor runs their Click. This button's
    // Click comes last, when the rest of the group is already off.
    if (v) {
        if (parent_)
            for (int i = 0; i < parent_->ControlCount(); ++i)
                if (auto* r = dynamic_cast<TRadioButton*>(parent_->GetControl(i)); r && r != this && r->checked_)
                    r->SetChecked(false);
        Click();
    }
}

void TRadioButton::TextChanged() { Radio()->setText(text_.qt()); }

// ------------------------------------------------------------ group box

namespace {
// A group box with an inner widget as its client area, so that child controls are placed relative
// to the space below the title. The inner widget is a Qt child of the box and is destroyed with
// it.
class GroupBoxWidget : public vcl::Bridged<QGroupBox> {
public:
    explicit GroupBoxWidget(TControl* c) : Bridged<QGroupBox>(c)
    {
        native = false;
        client = new QWidget(this);
        client->show();
    }
    QWidget* client;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        Bridged<QGroupBox>::resizeEvent(e);
        // One line of text is left for the title. With a font height of 16, a box of 185 by 105
        // gets a client area at 2, 16 that is 181 wide and 87 high; a box too small for this gets
        // 0, not a negative size.
        int top = fontMetrics().height();
        client->setGeometry(2, top, std::max(0, width() - 4), std::max(0, height() - top - 2));
    }
};
}  // namespace

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner, QWidget* w) : TWinControl(AOwner, w)
{
    width_ = 185;
    height_ = 105;
    BoundsChanged();
}

// Below the title when the box has its client area (a radio group places its
// buttons on the box itself).
QWidget* TCustomGroupBox::ClientWidget() const
{
    auto* g = dynamic_cast<GroupBoxWidget*>(widget_.data());
    return g ? g->client : widget_.data();
}

// The cast is unchecked, so descendants must hand the constructor a QGroupBox or a class derived
// from it.
void TCustomGroupBox::TextChanged() { static_cast<QGroupBox*>(widget_.data())->setTitle(text_.qt()); }

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner, new GroupBoxWidget(this)) {}

// ------------------------------------------------------------ combo box

// The items of a combo box, stored in the QComboBox.
class ComboStrings : public vcl::ControlStrings {
public:
    explicit ComboStrings(TCustomComboBox* c) : c_(c) {}
    QComboBox* cb() const { return c_->Combo(); }
    String Get(int index) const override
    {
        check(index, false);
        return cb()->itemText(index);
    }
    int GetCount() const override { return cb()->count(); }
    void Insert(int index, const String& s) override
    {
        // Add passes GetCount() when the list is not sorted, so here the index may be one past the
        // last item.
        check(index, true);
        quiet q(c_);
        QString text = cb()->currentText();
        cb()->insertItem(index, s.qt());
        restore(text);
    }
    int Add(const String& s) override
    {
        // Only Add looks at sorted_; a direct Insert keeps the index it is given, even in a sorted
        // list.
        int i = c_->sorted_ ? SortedIndex(s) : GetCount();
        Insert(i, s);
        return i;
    }
    void Delete(int index) override
    {
        check(index, false);
        quiet q(c_);
        cb()->removeItem(index);
    }
    void Clear() override
    {
        quiet q(c_);
        cb()->clear();
        // Text typed by the user need not belong to an item, so it is emptied separately.
        if (cb()->isEditable()) cb()->setEditText(QString());
    }
    void Put(int index, const String& s) override
    {
        check(index, false);
        cb()->setItemText(index, s.qt());
    }
    TObject* GetObject(int index) const override
    {
        check(index, false);
        // The pointer is stored as void*, which QVariant holds without a registered type. An item
        // that was never given an object has an empty QVariant and yields null. Removing an item
        // does not delete its object.
        return static_cast<TObject*>(cb()->itemData(index).value<void*>());
    }
    void PutObject(int index, TObject* o) override
    {
        check(index, false);
        cb()->setItemData(index, QVariant::fromValue(static_cast<void*>(o)));
    }

private:
    // Silences the control's change events for as long as it lives, also when the scope is left by
    // an exception. quiet_ is a counter, so nested silent sections do not end the outer one early.
    struct quiet {
        explicit quiet(TCustomComboBox* c) : c_(c) { ++c_->quiet_; }
        ~quiet() { --c_->quiet_; }
        TCustomComboBox* c_;
    };
    // Inserting into an empty editable combo box would select the new item.
    void restore(const QString& text)
    {
        if (cb()->isEditable() && cb()->currentText() != text) {
            // The index goes first, because setting it to -1 empties the edit field; the saved
            // text is put back after that.
            cb()->setCurrentIndex(-1);
            cb()->setEditText(text);
        }
    }
    TCustomComboBox* c_;
};

namespace {
class ComboWidget : public vcl::Bridged<QComboBox> {
public:
    explicit ComboWidget(TCustomComboBox* c) : Bridged<QComboBox>(c), combo_(c) {}
    void showPopup() override
    {
        // Runs before anything is read, so the handler can still fill the list or change
        // DroppedWidth and DropDownCount for this very popup.
        if (combo_->OnDropDown) combo_->OnDropDown(combo_);
        if (combo_->DroppedWidth > 0) view()->setMinimumWidth(combo_->DroppedWidth);
        setMaxVisibleItems(std::max(1, combo_->DropDownCount));
        Bridged<QComboBox>::showPopup();
    }
    void hidePopup() override
    {
        Bridged<QComboBox>::hidePopup();
        if (combo_->OnCloseUp) combo_->OnCloseUp(combo_);
    }

private:
    TCustomComboBox* combo_;
};

// Keys typed in an editable combo box reach the control's key events.
class ComboKeyFilter : public QObject {
public:
    ComboKeyFilter(QObject* parent, TCustomComboBox* c) : QObject(parent), c_(c) {}

protected:
    // In an editable combo box the line edit has the keyboard focus, so its events are watched
    // there. A key event stops here if HandleKey returns true; focus events are reported and
    // always passed on.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            return c_->HandleKey(static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress);
        if (e->type() == QEvent::FocusIn) c_->DoEnter();
        if (e->type() == QEvent::FocusOut) c_->DoExit();
        return false;
    }

private:
    TCustomComboBox* c_;
};
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner, QWidget* w) : TWinControl(AOwner, w)
{
    items_ = new ComboStrings(this);
    color_ = clWindow;
    QComboBox* cb = Combo();
    // Otherwise Qt would add the typed text to the items when Enter is pressed.
    cb->setInsertPolicy(QComboBox::NoInsert);
    SetStyle(csDropDown);
    // activated is sent when the user picks an item, even the current one again, and not when code
    // sets the index. OnSelect runs before OnChange.
    QObject::connect(cb, &QComboBox::activated, cb, [this](int) {
        if (quiet_) return;
        vcl::Safely(this, [this] {
            if (OnSelect) OnSelect(this);
            if (OnChange) OnChange(this);
        });
    });
    width_ = 145;
    height_ = 21;
    BoundsChanged();
}

TCustomComboBox::~TCustomComboBox() { delete items_; }

QComboBox* TCustomComboBox::Combo() const { return static_cast<QComboBox*>(widget_.data()); }
void TCustomComboBox::SetItems(TStrings* s) { items_->Assign(s); }
int TCustomComboBox::GetItemIndex() const { return Combo()->currentIndex(); }

void TCustomComboBox::SetItemIndex(int i)
{
    ++quiet_;
    // An index out of range means "no item" and is not an error. An editable box then loses its
    // text as well.
    if (i < 0 || i >= Combo()->count()) {
        Combo()->setCurrentIndex(-1);
        if (Combo()->isEditable()) Combo()->setEditText(QString());
    } else {
        Combo()->setCurrentIndex(i);
    }
    --quiet_;
}

String TCustomComboBox::GetText() const { return Combo()->currentText(); }

void TCustomComboBox::SetText(const String& s)
{
    ++quiet_;
    if (Combo()->isEditable()) {
        // An editable box shows the text as given, with an index only if an item matches in case
        // too. With an item "Red", setting "red" shows "red" and gives index -1. The text is set
        // last, because setting the index overwrites it. In the other styles case is ignored, so
        // "red" selects "Red", and an unknown text selects nothing.
        int i = Combo()->findText(s.qt(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        Combo()->setCurrentIndex(i);
        Combo()->setEditText(s.qt());
    } else {
        Combo()->setCurrentIndex(Combo()->findText(s.qt(), Qt::MatchFixedString));
    }
    --quiet_;
}

void TCustomComboBox::SetStyle(TComboBoxStyle s)
{
    style_ = s;
    QComboBox* cb = Combo();
    bool editable = s == csDropDown || s == csSimple;
    // Switching between two editable styles keeps the same line edit. Without this return, it
    // would get a second key filter and a second handler, and each key would be reported twice.
    if (editable == cb->isEditable() && cb->lineEdit()) return;
    cb->setEditable(editable);
    if (QLineEdit* le = cb->lineEdit()) {
        // The filter and the connection belong to the line edit, so they go with it when the box
        // stops being editable. textEdited is sent for the user's typing only, not for text set
        // from code.
        le->installEventFilter(new ComboKeyFilter(le, this));
        QObject::connect(le, &QLineEdit::textEdited, le, [this](const QString&) {
            if (!quiet_ && OnChange) OnChange(this);
        });
    }
}

void TCustomComboBox::SetSorted(bool v)
{
    sorted_ = v;
    if (v) {
        ++quiet_;
        QString text = Combo()->currentText();
        // Sorts the items already present; later ones are put in place by Add. Turning sorting off
        // leaves the order as it is.
        Combo()->model()->sort(0);
        if (Combo()->isEditable()) Combo()->setEditText(text);
        --quiet_;
    }
}

bool TCustomComboBox::GetDroppedDown() const { return Combo()->view()->isVisible(); }

void TCustomComboBox::SetDroppedDown(bool v)
{
    if (v) Combo()->showPopup();
    else Combo()->hidePopup();
}

void TCustomComboBox::SelectAll()
{
    if (QLineEdit* le = Combo()->lineEdit()) le->selectAll();
}

void TCustomComboBox::Clear()
{
    items_->Clear();
    SetItemIndex(-1);
}

void TCustomComboBox::WndProc(TMessage& m)
{
    // These messages are answered here and do not reach the base class. A new width is only stored
    // and takes effect when the list next drops down.
    switch (m.Msg) {
    case CB_SETDROPPEDWIDTH: DroppedWidth = int(m.WParam); m.Result = DroppedWidth; return;
    case CB_GETDROPPEDWIDTH: m.Result = DroppedWidth; return;
    case CB_SHOWDROPDOWN: SetDroppedDown(m.WParam != 0); m.Result = 1; return;
    default: TWinControl::WndProc(m);
    }
}

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner, new ComboWidget(this)) {}

namespace vcl {
// ComboWidget is local to this file, so code elsewhere gets one through this function.
QWidget* NewComboWidget(TCustomComboBox* c) { return new ComboWidget(c); }
}

// ------------------------------------------------------------ list box

class ListStrings : public vcl::ControlStrings {
public:
    explicit ListStrings(TCustomListBox* l) : l_(l) {}
    QListWidget* lw() const { return l_->List(); }
    String Get(int index) const override
    {
        check(index, false);
        return lw()->item(index)->text();
    }
    int GetCount() const override { return lw()->count(); }
    void Insert(int index, const String& s) override
    {
        check(index, true);
        ++l_->quiet_;
        lw()->insertItem(index, s.qt());
        --l_->quiet_;
    }
    int Add(const String& s) override
    {
        int i = l_->sorted_ ? SortedIndex(s) : GetCount();
        Insert(i, s);
        return i;
    }
    void Delete(int index) override
    {
        check(index, false);
        ++l_->quiet_;
        // takeItem removes the item from the widget and hands over its ownership, so it has to be
        // deleted here.
        delete lw()->takeItem(index);
        --l_->quiet_;
    }
    void Clear() override
    {
        ++l_->quiet_;
        lw()->clear();
        --l_->quiet_;
    }
    void Put(int index, const String& s) override
    {
        check(index, false);
        lw()->item(index)->setText(s.qt());
    }
    TObject* GetObject(int index) const override
    {
        check(index, false);
        return static_cast<TObject*>(lw()->item(index)->data(Qt::UserRole).value<void*>());
    }
    void PutObject(int index, TObject* o) override
    {
        check(index, false);
        lw()->item(index)->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(o)));
    }

private:
    TCustomListBox* l_;
};

namespace {
using ListWidget = vcl::Bridged<QListWidget>;
}

TCustomListBox::TCustomListBox(TComponent* AOwner, QWidget* w) : TWinControl(AOwner, w)
{
    items_ = new ListStrings(this);
    color_ = clWindow;
    QObject::connect(List(), &QListWidget::itemClicked, List(), [this](QListWidgetItem*) {
        if (!quiet_) Click();
    });
    width_ = 121;
    height_ = 97;
    BoundsChanged();
}

TCustomListBox::~TCustomListBox() { delete items_; }

bool TCustomListBox::ClicksFromMouse() const { return false; }
QListWidget* TCustomListBox::List() const { return static_cast<QListWidget*>(widget_.data()); }
void TCustomListBox::SetItems(TStrings* s) { items_->Assign(s); }
int TCustomListBox::GetItemIndex() const { return List()->currentRow(); }

void TCustomListBox::SetItemIndex(int i)
{
    ++quiet_;
    if (i < 0 || i >= List()->count()) {
        List()->setCurrentRow(-1);
        // Qt keeps the current row and the selected rows apart, so rows selected in a multi-select
        // list are cleared as well.
        List()->clearSelection();
    } else {
        List()->setCurrentRow(i);
    }
    --quiet_;
}

void TCustomListBox::SetMultiSelect(bool v)
{
    multiSelect_ = v;
    List()->setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::GetSelected(int i) const
{
    // item returns null for an index outside the list, so the index must be checked before the
    // result is used.
    vcl::CheckListIndex(i, List()->count());
    return List()->item(i)->isSelected();
}

void TCustomListBox::SetSelected(int i, bool v)
{
    vcl::CheckListIndex(i, List()->count());
    List()->item(i)->setSelected(v);
}

// -1 marks a single-selection list; a multi-select list with nothing selected gives 0.
int TCustomListBox::SelCount() const { return multiSelect_ ? int(List()->selectedItems().size()) : -1; }

void TCustomListBox::SetSorted(bool v)
{
    sorted_ = v;
    if (v) List()->sortItems();
}

int TCustomListBox::ItemAtPos(const TPoint& p, bool existing) const
{
    // The point is relative to the client widget, while itemAt expects viewport coordinates. Where
    // there is no item, a list of 3 gives -1 if existing is set and otherwise 3, the index after
    // the last.
    QListWidgetItem* it = List()->itemAt(List()->viewport()->mapFrom(ClientWidget(), QPoint(p.x, p.y)));
    if (it) return List()->row(it);
    return existing ? -1 : List()->count();
}

void TCustomListBox::Clear() { items_->Clear(); }

TListBox::TListBox(TComponent* AOwner) : TCustomListBox(AOwner, new ListWidget(this)) {}
