// The rich edit over QTextEdit, with RTF in and out through vcl/rtf.h.
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <cmath>

#include "vcl/comctrls.h"
#include "vcl/rtf.h"
#include "document_lines.h"
#include "widgets.h"

namespace {

// One format name serves copying, the paste test and pasting, so the three stay in step.
const char* kRtfMime = "text/rtf";

// Adds RTF to what the edit offers and accepts on the clipboard and in drags. The
// using-declaration makes Qt's protected setViewportMargins callable from ApplyViewportMargins.
class RichWidget : public vcl::Bridged<QTextEdit> {
public:
    explicit RichWidget(TCustomRichEdit* e) : Bridged<QTextEdit>(e) {}
    using QTextEdit::setViewportMargins;

protected:
    // The base class supplies its usual formats and RTF is added beside them. documentToRtf takes
    // a whole document, so the selection is first copied into a temporary one.
    QMimeData* createMimeDataFromSelection() const override
    {
        QMimeData* m = QTextEdit::createMimeDataFromSelection();
        QTextDocument tmp;
        QTextCursor(&tmp).insertFragment(textCursor().selection());
        m->setData(kRtfMime, vcl::documentToRtf(&tmp));
        return m;
    }
    // Data that carries neither RTF nor text, such as a bare image, is refused here, before
    // insertFromMimeData is asked to handle it.
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source->hasFormat(kRtfMime) || source->hasText();
    }
    // RTF wins over plain text when both are present, so formatting survives a paste. Plain text
    // takes the format at the caret. textCursor() returns a copy, but the edit's own caret still
    // moves, because Qt shifts the cursors of a document when text goes in.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasFormat(kRtfMime)) {
            QTextDocument tmp;
            vcl::rtfToDocument(source->data(kRtfMime), &tmp);
            textCursor().insertFragment(QTextDocumentFragment(&tmp));
        } else if (source->hasText()) {
            textCursor().insertText(source->text());
        }
        ensureCursorVisible();
    }
};

// Decodes the bytes through AnsiString, the same route SaveToStream uses to encode, so plain text
// read back matches what was written.
QString gbkTextOf(const QByteArray& bytes) { return String(AnsiString::FromBytes(bytes)).qt(); }

}  // namespace

// The lines of a rich edit: one string per paragraph; streams and files hold RTF
// (TStrings' LoadFromFile and SaveToFile go through the streams).
class RichStrings : public vcl::DocumentLines {
public:
    explicit RichStrings(TCustomRichEdit* e) : e_(e) {}
    void Insert(int index, const String& s) override
    {
        // With three paragraphs, index 1 writes the text at the start of paragraph 1 and then
        // breaks, which pushes the old paragraph down to 2. Index 3 has no paragraph to stand
        // before, so the break comes first and the text follows it.
        check(index, true);
        QTextCursor c(doc());
        if (index < doc()->blockCount()) {   // before a paragraph, or into the empty last one
            c.setPosition(doc()->findBlockByNumber(index).position());
            c.insertText(plain(s));
            c.insertBlock();
        } else {   // after a last paragraph that has text
            c.movePosition(QTextCursor::End);
            c.insertBlock();
            c.insertText(plain(s));
        }
    }
    void Clear() override { e_->Clear(); }
    void SetText(const String& text) override { e_->SetText(text); }
    // plainText_ decides how the bytes are read, not their content, and SaveToStream makes the
    // same choice. The encoding argument plays no part in either.
    void LoadFromStream(TStream* stream, TEncoding*) override
    {
        QByteArray bytes = stream->ReadAll();
        if (e_->plainText_) e_->SetText(gbkTextOf(bytes));
        else e_->SetRtf(bytes);
    }
    void SaveToStream(TStream* stream, TEncoding*) const override
    {
        QByteArray bytes = e_->plainText_ ? AnsiString(e_->GetText()).bytes() : e_->Rtf();
        stream->WriteBuffer(bytes.constData(), int(bytes.size()));
    }

protected:
    QTextDocument* doc() const override { return e_->Document(); }

private:
    TCustomRichEdit* e_;
};

// ------------------------------------------------------------ attributes

namespace {

// A run without a foreground of its own, or with an empty brush, has no colour to report, so the
// caller's fallback stands in.
TColor colorOf(const QTextCharFormat& f, TColor fallback)
{
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        return QColorToTColor(f.foreground().color());
    return fallback;
}

// Tries the run's own size, then the default font's point size. A font set in pixels reports no
// positive point size, so its pixels are converted at 96 dots per inch: 16 pixels give 12 points.
double pointSizeOf(const QTextCharFormat& f, const QFont& fallback)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0) return f.fontPointSize();
    if (fallback.pointSizeF() > 0) return fallback.pointSizeF();
    return fallback.pixelSize() * 72.0 / 96.0;
}

QString faceOf(const QTextCharFormat& f, const QFont& fallback)
{
    QStringList fams = f.fontFamilies().toStringList();
    if (!fams.isEmpty() && !fams.first().isEmpty()) return fams.first();
    return fallback.family();
}

// Sets all four styles, those not in s off.
void setStyles(QTextCharFormat& f, const TFontStyles& s)
{
    // Normal weight and false are stored as explicit properties. A merge changes just the
    // properties a format holds, so leaving them out would keep the old bold or italic in the
    // text.
    f.setFontWeight(s.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Contains(fsItalic));
    f.setFontUnderline(s.Contains(fsUnderline));
    f.setFontStrikeOut(s.Contains(fsStrikeOut));
}

// The lines a laid-out paragraph shows (an empty one shows one).
int lineCountOf(const QTextBlock& b) { return std::max(1, b.layout() ? b.layout()->lineCount() : 1); }

}  // namespace

// Each getter asks Format() and picks out one value; each working setter fills a format with a
// single property and gives it to Apply, which merges it and leaves the rest of the text's look
// alone. The lambdas read edit_ and type_ when a property is used, not while the object is being
// built. Size rounds to whole points, so 10.5 reads as 11.
TTextAttributes::TTextAttributes(TCustomRichEdit* edit, TAttributeType type)
    : Name{[this] { return String(faceOf(Format(), edit_->Document()->defaultFont())); },
           [this](const String& v) {
               QTextCharFormat f;
               f.setFontFamilies(QStringList{v.qt()});
               Apply(f);
           }},
      Size{[this] { return int(std::lround(pointSizeOf(Format(), edit_->Document()->defaultFont()))); },
           [this](const int& v) {
               QTextCharFormat f;
               f.setFontPointSize(v);
               Apply(f);
           }},
      Height{[this] { return int(std::lround(pointSizeOf(Format(), edit_->Document()->defaultFont()) * 96.0 / 72.0)); },
             [this](const int& v) {
                 // The sign is dropped, so -16 and 16 both set 12 points, and the getter reports
                 // 16 for either.
                 QTextCharFormat f;
                 f.setFontPointSize(std::abs(v) * 72.0 / 96.0);
                 Apply(f);
             }},
      Color{[this] { return colorOf(Format(), edit_->Font()->Color); },
            [this](const TColor& c) {
                QTextCharFormat f;
                f.setForeground(TColorToQColor(c));
                Apply(f);
            }},
      Style{[this] {
                QTextCharFormat f = Format();
                TFontStyles s;
                // Bold and heavier weights count as bold; a demi-bold run reads as not bold.
                if (f.fontWeight() >= QFont::Bold) s << fsBold;
                if (f.fontItalic()) s << fsItalic;
                if (f.fontUnderline()) s << fsUnderline;
                if (f.fontStrikeOut()) s << fsStrikeOut;
                return s;
            },
            [this](const TFontStyles& s) {
                QTextCharFormat f;
                setStyles(f, s);
                Apply(f);
            }},
      Charset{[this] {
                  // The character set is worked out from the face name alone: one character beyond
                  // 127 in it gives GB2312_CHARSET, while a plain ASCII name gives
                  // DEFAULT_CHARSET.
                  QString face = faceOf(Format(), edit_->Document()->defaultFont());
                  for (QChar ch : face)
                      if (ch.unicode() > 127) return TFontCharset(GB2312_CHARSET);
                  return TFontCharset(DEFAULT_CHARSET);
              },
              [](const TFontCharset&) {}},
      Pitch{[] { return fpDefault; }, [](const TFontPitch&) {}},
      edit_(edit), type_(type)
{
}

// Gives one format for what may be mixed text: that of the first character of the document or of
// the selection. Without a selection it is the format the next typed text would take.
QTextCharFormat TTextAttributes::Format() const
{
    QTextDocument* doc = edit_->Document();
    if (type_ == atDefaultText) {
        QTextCursor c(doc);
        c.movePosition(QTextCursor::Start);
        // A cursor reports the format of the character before it, hence the step to the right. An
        // empty document still counts one character, its closing paragraph mark, and then there is
        // nothing to step over.
        if (doc->characterCount() > 1) c.movePosition(QTextCursor::NextCharacter);
        return c.charFormat();
    }
    QTextCursor c = edit_->TextCursor();
    if (c.hasSelection()) {
        QTextCursor first(doc);
        // One past the start, for the same reason: for a selection from 5 to 9 the cursor goes to
        // 6 and reports the character at 5.
        first.setPosition(c.selectionStart() + 1);
        return first.charFormat();
    }
    return edit_->CurrentFormat();
}

// Merges f, so properties it lacks keep their values in the text.
void TTextAttributes::Apply(const QTextCharFormat& f)
{
    if (type_ == atDefaultText) {
        QTextCursor c(edit_->Document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        // The caret's format is held apart from the text, so it is merged too; otherwise text
        // typed next could still come out in the old look.
        QTextCharFormat cur = edit_->CurrentFormat();
        cur.merge(f);
        edit_->SetCurrentFormat(cur);
        return;
    }
    QTextCursor c = edit_->TextCursor();
    if (c.hasSelection()) c.mergeCharFormat(f);
    else edit_->MergeCurrentFormat(f);
}

// A font sets face, size, colour and all four styles, while another attributes object hands over
// its whole format, including properties this class does not expose. Other sources are left to the
// base class.
void TTextAttributes::Assign(TPersistent* source)
{
    if (auto* font = dynamic_cast<TFont*>(source)) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{font->Name().qt()});
        f.setFontPointSize(font->Size);
        f.setForeground(TColorToQColor(font->Color));
        setStyles(f, font->Style);
        Apply(f);
        return;
    }
    if (auto* a = dynamic_cast<TTextAttributes*>(source)) {
        Apply(a->Format());
        return;
    }
    TPersistent::Assign(source);
}

void TTextAttributes::AssignTo(TPersistent* dest)
{
    if (auto* font = dynamic_cast<TFont*>(dest)) {
        // Read through the properties, so values the text does not set are already filled in from
        // the document's default font or the control's colour, and the size arrives rounded.
        font->Name = Name();
        font->Size = Size();
        font->Color = Color();
        font->Style = Style();
        return;
    }
    TPersistent::AssignTo(dest);
}

// Getters read the paragraph at the caret; setters merge one property into each paragraph the
// selection touches. TextCursor() returns a copy, which is enough here because the change goes to
// the document and not to the cursor. Indents and margins are cut to whole numbers on reading.
TParaAttributes::TParaAttributes(TCustomRichEdit* edit)
    : Alignment{[this] {
                    // Justified text has no value of its own here and reads as taLeftJustify;
                    // EM_GETPARAFORMAT does tell it apart.
                    Qt::Alignment a = edit_->TextCursor().blockFormat().alignment();
                    if (a & Qt::AlignHCenter) return taCenter;
                    if (a & Qt::AlignRight) return taRightJustify;
                    return taLeftJustify;
                },
                [this](const TAlignment& a) {
                    QTextBlockFormat f;
                    f.setAlignment(a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
                    edit_->TextCursor().mergeBlockFormat(f);
                }},
      FirstIndent{[this] { return int(edit_->TextCursor().blockFormat().textIndent()); },
                  [this](const int& v) {
                      QTextBlockFormat f;
                      f.setTextIndent(v);
                      edit_->TextCursor().mergeBlockFormat(f);
                  }},
      LeftIndent{[this] { return int(edit_->TextCursor().blockFormat().leftMargin()); },
                 [this](const int& v) {
                     QTextBlockFormat f;
                     f.setLeftMargin(v);
                     edit_->TextCursor().mergeBlockFormat(f);
                 }},
      RightIndent{[this] { return int(edit_->TextCursor().blockFormat().rightMargin()); },
                  [this](const int& v) {
                      QTextBlockFormat f;
                      f.setRightMargin(v);
                      edit_->TextCursor().mergeBlockFormat(f);
                  }},
      Numbering{[] { return nsNone; }, [](const TNumberingStyle&) {}},
      edit_(edit)
{
}

// ------------------------------------------------------------ the control

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomMemo(AOwner, nullptr)
{
    // The helpers just store the pointer to the control, so they can be made before the document
    // exists. Until WidgetNeeded runs, doc_ and cursor_ hold the whole state of the control, and
    // text, selection and formats work without a widget.
    lines_ = new RichStrings(this);
    selAttributes_ = new TTextAttributes(this, atSelected);
    defAttributes_ = new TTextAttributes(this, atDefaultText);
    paragraph_ = new TParaAttributes(this);
    // The document as the edit sets up its own: wrapped at word boundaries or
    // anywhere, a margin of one pixel.
    doc_ = new QTextDocument;
    QTextOption option = doc_->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc_->setDefaultTextOption(option);
    doc_->setDocumentMargin(1);
    cursor_ = QTextCursor(doc_);
    // Reports edits while there is no widget. The connection is kept so that WidgetNeeded can cut
    // it when the widget's own textChanged takes over.
    docChanged_ = QObject::connect(doc_, &QTextDocument::contentsChanged, doc_, [this] { Change(); });
    BorderStyle = bsSingle;
    // The size is set on the fields directly, so BoundsChanged has to be called by hand to pass it
    // on to the layout. BorderStyle comes earlier because the wrap width depends on the frame.
    width_ = 185;
    height_ = 89;
    BoundsChanged();
    FontChanged();
}

// Moves the control from its document-only state into a real edit. The order matters: the document
// goes in before the cursor, as Qt ignores a cursor that belongs to another document, and the
// state is passed on before the signals are connected, so setting up raises no events.
void TCustomRichEdit::WidgetNeeded()
{
    if (widget_) return;
    auto* e = new RichWidget(this);
    e->setAcceptRichText(true);
    e->setTabChangesFocus(false);
    e->setDocument(doc_);
    e->setTextCursor(cursor_);
    cursor_ = QTextCursor();
    if (readOnly_) e->setReadOnly(true);
    // Left connected, this would run Change() a second time for each edit, next to textChanged.
    QObject::disconnect(docChanged_);
    // The calls below find the edit through LiveEditor(), so they would pass it by if they ran
    // before it is adopted.
    AdoptWidget(e);
    SetScrollBars(scrollBars_);
    ApplyHideSelection();
    FontChanged();
    // The constructor assigns BorderStyle without setting borderSet_, so an edit whose border or
    // colours were not touched keeps Qt's own frame and palette.
    if (borderSet_) SetBorderStyle(BorderStyle);
    if (paletteSet_) ApplyTransparency();
    ApplyViewportMargins();
    UpdateLayoutWidth();
    QObject::connect(e, &QTextEdit::textChanged, e, [this] { Change(); });
    auto selChange = [this] {
        if (OnSelectionChange) OnSelectionChange(this);
    };
    QObject::connect(e, &QTextEdit::selectionChanged, e, selChange);
    // Adds plain caret moves, which selectionChanged does not cover. Moves that leave a selection
    // are skipped, since the handler above reports those.
    QObject::connect(e, &QTextEdit::cursorPositionChanged, e, [this, e] {
        if (!e->textCursor().hasSelection() && OnSelectionChange) OnSelectionChange(this);
    });
}

TCustomRichEdit::~TCustomRichEdit()
{
    // The edit goes before the document it shows.
    if (widget_) {
        // Signals are cut first, so that tearing down the edit cannot call back into a control
        // that is already being destroyed.
        QObject::disconnect(widget_.data(), nullptr, nullptr, nullptr);
        widget_->setProperty("vclControl", QVariant());
        delete widget_.data();
    }
    QObject::disconnect(docChanged_);
    cursor_ = QTextCursor();
    delete doc_;
    delete selAttributes_;
    delete defAttributes_;
    delete paragraph_;
}

// Null until the edit has been made. Methods that can work on the document alone test this one, so
// that reading or setting a property does not create a widget.
QTextEdit* TCustomRichEdit::LiveEditor() const { return static_cast<QTextEdit*>(widget_.data()); }

// For callers that need a real widget: they use the result without a null test. It goes through
// Widget() instead of reading widget_ directly.
QTextEdit* TCustomRichEdit::Editor() const { return static_cast<QTextEdit*>(Widget()); }

// Returns a copy. Edits made through it reach the document, but a new position or selection takes
// effect once it is handed to SetTextCursor.
QTextCursor TCustomRichEdit::TextCursor() const
{
    if (QTextEdit* e = LiveEditor()) return e->textCursor();
    return cursor_;
}

void TCustomRichEdit::SetTextCursor(const QTextCursor& c)
{
    if (QTextEdit* e = LiveEditor()) {
        e->setTextCursor(c);
        return;
    }
    // What the edit reports: a new selection, or a caret moved without one.
    const bool moved = c.position() != cursor_.position();
    // Without a widget the events are worked out by hand. Moving a bare caret from 3 to 7 counts
    // as a move; going from a selection of 2 to 5 to a caret at 5 counts as a selection change
    // although the position is the same; setting the same selection again reports nothing.
    const bool selection = c.hasSelection() != cursor_.hasSelection() ||
                           (c.hasSelection() && (moved || c.anchor() != cursor_.anchor()));
    // Stored before the event is raised, so a handler that asks for the selection sees the new
    // one.
    cursor_ = c;
    if ((selection || (moved && !c.hasSelection())) && OnSelectionChange) OnSelectionChange(this);
}

QTextCharFormat TCustomRichEdit::CurrentFormat() const
{
    if (QTextEdit* e = LiveEditor()) return e->currentCharFormat();
    return cursor_.charFormat();
}

// With a selection this formats the selected text; with a bare caret the format is remembered for
// text inserted there. Both branches behave alike.
void TCustomRichEdit::SetCurrentFormat(const QTextCharFormat& f)
{
    if (QTextEdit* e = LiveEditor()) e->setCurrentCharFormat(f);
    else cursor_.setCharFormat(f);
}

void TCustomRichEdit::MergeCurrentFormat(const QTextCharFormat& f)
{
    if (QTextEdit* e = LiveEditor()) e->mergeCurrentCharFormat(f);
    else cursor_.mergeCharFormat(f);
}

// A rich edit that is shown needs its edit.
void TCustomRichEdit::SetParent(TWinControl* p)
{
    // The edit is made once the control is both visible and parented. Whichever comes second
    // triggers it, here or in SetVisible.
    if (p && visible_) Editor();
    TCustomMemo::SetParent(p);
}

void TCustomRichEdit::SetVisible(bool v)
{
    if (v && parent_) Editor();
    TCustomMemo::SetVisible(v);
}

// Breaks become two characters here but count as one in selection positions. In a document of the
// paragraphs "ab" and "cd", the letter c is at index 4 of this text and at position 3 for
// SetSelStart.
String TCustomRichEdit::GetText() const
{
    QString t = Document()->toPlainText();
    t.replace('\n', "\r\n");
    return t;
}

void TCustomRichEdit::SetText(const String& s)
{
    QString t = s.qt();
    // The pair is replaced before the single return; the other way round, each "\r\n" would turn
    // into two breaks.
    t.replace("\r\n", "\n").replace('\r', '\n');
    // Taken before the text is replaced, since it is put back on the new text and the caret at the
    // end.
    QTextCharFormat f = CurrentFormat();
    if (QTextEdit* e = LiveEditor()) {
        e->setPlainText(t);
    } else {
        // As the edit puts in plain text: no undo step, the whole text in the
        // format the caret had.
        const bool undo = doc_->isUndoRedoEnabled();
        doc_->setUndoRedoEnabled(false);
        QTextCursor all(doc_);
        all.beginEditBlock();
        doc_->setPlainText(t);
        doc_->setUndoRedoEnabled(false);
        all.select(QTextCursor::Document);
        all.setCharFormat(f);
        all.endEditBlock();
        cursor_.setCharFormat(f);
        // Goes back to the earlier setting instead of simply on, so undo that was disabled by
        // EM_SETUNDOLIMIT stays disabled.
        doc_->setUndoRedoEnabled(undo);
        doc_->setModified(false);
    }
    QTextCursor c(Document());
    c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
    SetCurrentFormat(f);
}

int TCustomRichEdit::GetSelStart() const { return TextCursor().selectionStart(); }

void TCustomRichEdit::SetSelStart(int v)
{
    QTextCursor c = TextCursor();
    // characterCount() includes the closing paragraph mark: "abc" counts 4, so 3 is the last valid
    // position. Setting the start also drops any selection, so the length has to be set after it.
    c.setPosition(std::clamp(v, 0, int(Document()->characterCount()) - 1));
    SetTextCursor(c);
}

int TCustomRichEdit::GetSelLength() const
{
    QTextCursor c = TextCursor();
    return c.selectionEnd() - c.selectionStart();
}

// Anchors at the start of the present selection and extends forward: with the start at 2, a length
// of 3 selects 2 to 5. A negative length selects to the end of the text.
void TCustomRichEdit::SetSelLength(int v)
{
    QTextCursor c = TextCursor();
    int s = c.selectionStart();
    int last = int(Document()->characterCount()) - 1;
    c.setPosition(s);
    c.setPosition(v < 0 ? last : std::clamp(s + v, 0, last), QTextCursor::KeepAnchor);
    SetTextCursor(c);
}

String TCustomRichEdit::GetSelText() const
{
    QString t = TextCursor().selectedText();
    // Qt separates paragraphs in selected text with its own Unicode mark instead of a newline.
    t.replace(QChar::ParagraphSeparator, "\r\n");
    return t;
}

void TCustomRichEdit::SetSelText(const String& s)
{
    QString t = s.qt();
    t.replace("\r\n", "\n");
    QTextCursor c = TextCursor();
    // Replaces the selection if there is one. The caret ends up after the new text with nothing
    // selected, and each newline starts a paragraph.
    c.insertText(t);
    SetTextCursor(c);
}

void TCustomRichEdit::SelectAll()
{
    if (QTextEdit* e = LiveEditor()) return e->selectAll();
    // A copy is changed rather than cursor_ itself, because SetTextCursor compares the new cursor
    // with the old one to decide on the event.
    QTextCursor c = cursor_;
    c.select(QTextCursor::Document);
    SetTextCursor(c);
}

void TCustomRichEdit::ClearSelection()
{
    QTextCursor c = TextCursor();
    c.removeSelectedText();
    SetTextCursor(c);
}

// The clipboard code lives in RichWidget, so these commands ask for the edit even when the control
// is not shown yet.
void TCustomRichEdit::CopyToClipboard() { Editor()->copy(); }
void TCustomRichEdit::CutToClipboard() { Editor()->cut(); }
void TCustomRichEdit::PasteFromClipboard() { Editor()->paste(); }
void TCustomRichEdit::Clear() { Editor()->clear(); }
void TCustomRichEdit::Undo() { Editor()->undo(); }

void TCustomRichEdit::SetReadOnly(bool v)
{
    readOnly_ = v;
    if (QTextEdit* e = LiveEditor()) e->setReadOnly(v);
}

QByteArray TCustomRichEdit::Rtf() const { return vcl::documentToRtf(Document()); }

// Replaces the content and puts the caret at the start, with or without a widget, then applies the
// wrap width again.
void TCustomRichEdit::SetRtf(const QByteArray& bytes)
{
    vcl::rtfToDocument(bytes, Document());
    if (QTextEdit* e = LiveEditor()) {
        e->moveCursor(QTextCursor::Start);
    } else {
        QTextCursor c = cursor_;
        c.movePosition(QTextCursor::Start);
        SetTextCursor(c);
    }
    UpdateLayoutWidth();
}

// Returns the position of the first match, or -1. Breaks count as one character, so the result can
// go straight to SetSelStart. A negative Length searches to the end; otherwise the whole match
// must fit within StartPos + Length.
int TCustomRichEdit::FindText(const String& SearchStr, int StartPos, int Length, TSearchTypes Options)
{
    QString text = Document()->toPlainText();
    QString what = SearchStr.qt();
    if (what.isEmpty() || StartPos < 0 || StartPos > text.size()) return -1;
    int end = Length < 0 ? int(text.size()) : std::min<int>(int(text.size()), StartPos + Length);
    Qt::CaseSensitivity cs = Options.Contains(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The search goes on one character after a rejected match, so overlapping candidates are
    // tried. It can stop at the first match that runs past the end, as later ones would too.
    for (int p = int(text.indexOf(what, StartPos, cs)); p >= 0 && p + what.size() <= end;
         p = int(text.indexOf(what, p + 1, cs))) {
        if (Options.Contains(stWholeWord)) {
            // Neighbours are taken from the full text, even outside the searched range. In "cat
            // catalog" with StartPos 4, "cat" is found but followed by a letter, so the result is
            // -1. An underscore counts as a word boundary.
            bool before = p == 0 || !text[p - 1].isLetterOrNumber();
            bool after = p + what.size() >= text.size() || !text[p + what.size()].isLetterOrNumber();
            if (!before || !after) continue;
        }
        return p;
    }
    return -1;
}

int TCustomRichEdit::DisplayLineCount() const
{
    // The size itself is not wanted: asking for it makes Qt finish the layout, which it otherwise
    // does piecemeal, and the line counts below depend on that.
    Document()->documentLayout()->documentSize();
    int n = 0;
    for (QTextBlock b = Document()->begin(); b.isValid(); b = b.next()) n += lineCountOf(b);
    return n;
}

int TCustomRichEdit::DisplayLineStart(int line) const
{
    Document()->documentLayout()->documentSize();
    int n = 0;
    for (QTextBlock b = Document()->begin(); b.isValid(); b = b.next()) {
        const int lc = lineCountOf(b);
        if (line < n + lc) {
            if (!b.layout() || b.layout()->lineCount() == 0) return b.position();
            return b.position() + b.layout()->lineAt(line - n).textStart();
        }
        n += lc;
    }
    return -1;
}

int TCustomRichEdit::DisplayLineFromChar(int pos) const
{
    Document()->documentLayout()->documentSize();
    int n = 0;
    for (QTextBlock b = Document()->begin(); b.isValid(); b = b.next()) {
        // A paragraph's length includes its closing mark, so a caret at the end of a paragraph
        // still belongs to it. A position past the last paragraph falls out of the loop and gives
        // the last line.
        if (pos < b.position() + b.length()) {
            if (!b.layout() || b.layout()->lineCount() == 0) return n;
            QTextLine l = b.layout()->lineForTextPosition(pos - b.position());
            return n + (l.isValid() ? l.lineNumber() : 0);
        }
        n += lineCountOf(b);
    }
    return std::max(0, n - 1);
}

// The column counts from the start of the wrapped line, not of the paragraph: with the caret at 14
// on a line that begins at 10, x is 4. Both values start at zero.
TPoint TCustomRichEdit::GetCaretPos() const
{
    int pos = TextCursor().position();
    int line = DisplayLineFromChar(pos);
    return TPoint(pos - DisplayLineStart(line), line);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle s)
{
    // Kept even without an edit; WidgetNeeded calls this again with the stored value.
    scrollBars_ = s;
    if (QTextEdit* e = LiveEditor()) {
        e->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    UpdateLayoutWidth();
}

void TCustomRichEdit::SetWordWrap(bool v)
{
    wordWrap_ = v;
    UpdateLayoutWidth();
}

void TCustomRichEdit::SetHideSelection(bool v)
{
    hideSelection_ = v;
    ApplyHideSelection();
}

void TCustomRichEdit::ApplyHideSelection()
{
    QTextEdit* e = LiveEditor();
    if (!e) return;
    const bool v = hideSelection_;
    QPalette pal = e->palette();
    if (v) {
        // Qt paints the selection in the Inactive colours while the edit lacks the focus. A
        // transparent highlight with normal text colour hides it; the other branch copies the
        // Active colours so that it stays visible.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    } else {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    }
    e->setPalette(pal);
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle b)
{
    BorderStyle = b;
    borderSet_ = true;
    if (QTextEdit* e = LiveEditor()) e->setFrameShape(b == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    UpdateLayoutWidth();
}

void TCustomRichEdit::SetTransparent(bool v)
{
    transparent_ = v;
    ApplyTransparency();
}

void TCustomRichEdit::ApplyTransparency()
{
    // Set before the test for an edit, so that WidgetNeeded knows to apply the colours later.
    paletteSet_ = true;
    QTextEdit* e = LiveEditor();
    if (!e) return;
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, transparent_ ? QColor(Qt::transparent) : TColorToQColor(color_));
    e->setPalette(pal);
    e->setAutoFillBackground(!transparent_);
    // The viewport paints over the edit's inside, so both have to give up their fill for the
    // background to show through.
    e->viewport()->setAutoFillBackground(!transparent_);
    e->setAttribute(Qt::WA_TranslucentBackground, transparent_);
    e->viewport()->update();
}

void TCustomRichEdit::ColorChanged() { ApplyTransparency(); }

void TCustomRichEdit::FontChanged()
{
    TControl::FontChanged();
    // Text without a font of its own is drawn in this one, and the attribute getters fall back to
    // it.
    Document()->setDefaultFont(font_->qfont());
}

void TCustomRichEdit::BoundsChanged()
{
    TCustomMemo::BoundsChanged();
    UpdateLayoutWidth();
}

namespace {

// The frame an edit with a border draws, on each side.
int borderWidth()
{
    // Measured once from a throwaway edit, so the wrap width worked out before the widget exists
    // allows for a frame like the real one's. It creates a widget, so the application object must
    // exist by then.
    static const int width = [] {
        QTextEdit probe;
        return probe.frameWidth();
    }();
    return width;
}

}  // namespace

void TCustomRichEdit::UpdateLayoutWidth()
{
    QTextEdit* e = LiveEditor();
    if (!wordWrap_) {
        // Switching wrapping off needs the real edit, so this creates it if there is none yet.
        Editor()->setLineWrapMode(QTextEdit::NoWrap);
        return;
    }
    int w;
    if (formatRectSet_) {
        w = formatRect_.Width();
        // With a format rectangle the text spans its full width. EM_SETRECT without a rectangle
        // brings the one-pixel margin back.
        Document()->setDocumentMargin(0);
    } else {
        // The scroll bars are never always on, so none takes width here.
        int frame = BorderStyle == bsNone ? 0 : 2 * (e ? e->frameWidth() : borderWidth());
        // For example, a width of 185 with a frame of 1 on each side leaves 183 for the text.
        w = width_ - frame;
    }
    if (e) {
        e->setLineWrapMode(QTextEdit::FixedPixelWidth);
        e->setLineWrapColumnOrWidth(std::max(1, w));
    }
    // At least one pixel, because Qt takes a negative text width to mean no limit, and a control
    // narrower than its frame would then stop wrapping.
    Document()->setTextWidth(std::max(1, w));
}

// Turns the rectangle into distances from the edges: in a control 185 wide, a right edge at 175
// becomes a margin of 10. Edges beyond the control give 0. The cast relies on WidgetNeeded making
// nothing but a RichWidget.
void TCustomRichEdit::ApplyViewportMargins()
{
    auto* e = static_cast<RichWidget*>(LiveEditor());
    if (!e) return;
    if (formatRectSet_)
        e->setViewportMargins(formatRect_.Left, formatRect_.Top, std::max(0, width_ - formatRect_.Right),
                              std::max(0, height_ - formatRect_.Bottom));
    else
        e->setViewportMargins(0, 0, 0, 0);
}

// Answers the edit and rich edit messages from the Qt document and passes the rest to TCustomMemo.
// Structures come in as pointers inside the message parameters and are tested for null before use.
// Sizes in them are in twips: 20 to a point, 15 to a pixel at 96 dots per inch.
void TCustomRichEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case EM_SETRECT:
    case EM_SETRECT + 1: {   // EM_SETRECTNP
        auto* r = reinterpret_cast<const RECT*>(m.LParam);
        if (r) {
            formatRect_ = Rect(r->left, r->top, r->right, r->bottom);
            formatRectSet_ = true;
        } else {
            formatRectSet_ = false;
            formatRect_ = TRect();
            Document()->setDocumentMargin(1);
        }
        ApplyViewportMargins();
        UpdateLayoutWidth();
        m.Result = 0;
        return;
    }
    case EM_GETRECT: {
        if (auto* r = reinterpret_cast<RECT*>(m.LParam)) {
            TRect fr = formatRectSet_ ? formatRect_ : ClientRect();
            *r = RECT{fr.Left, fr.Top, fr.Right, fr.Bottom};
        }
        return;
    }
    case EM_SETCHARFORMAT: {
        auto* cf = reinterpret_cast<const CHARFORMATW*>(m.LParam);
        if (!cf) return;
        QTextCharFormat f;
        // Fields outside the mask are not put into the format, so the merge leaves them as they
        // are in the text. A height of 240 means 12 points.
        if (cf->dwMask & CFM_SIZE) f.setFontPointSize(cf->yHeight / 20.0);
        if (cf->dwMask & CFM_COLOR) {
            // The automatic colour is resolved to the control's font colour now and stored as a
            // fixed colour in the text.
            if (cf->dwEffects & CFE_AUTOCOLOR) f.setForeground(TColorToQColor(font_->Color));
            else f.setForeground(TColorToQColor(TColor(cf->crTextColor & 0xFFFFFF)));
        }
        if (cf->dwMask & CFM_BOLD) f.setFontWeight((cf->dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
        if (cf->dwMask & CFM_ITALIC) f.setFontItalic(cf->dwEffects & CFE_ITALIC);
        if (cf->dwMask & CFM_UNDERLINE) f.setFontUnderline(cf->dwEffects & CFE_UNDERLINE);
        if (cf->dwMask & CFM_STRIKEOUT) f.setFontStrikeOut(cf->dwEffects & CFE_STRIKEOUT);
        if (cf->dwMask & CFM_FACE) {
            std::wstring face(cf->szFaceName);
            f.setFontFamilies(QStringList{QString::fromStdWString(face)});
        }
        if (m.WParam & SCF_ALL) defAttributes_->Apply(f);
        else if (m.WParam & SCF_SELECTION) selAttributes_->Apply(f);
        else {
            QTextCharFormat cur = CurrentFormat();
            cur.merge(f);
            SetCurrentFormat(cur);
        }
        m.Result = 1;
        return;
    }
    case EM_GETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMATW*>(m.LParam);
        if (!cf) return;
        TTextAttributes* a = (m.WParam & SCF_SELECTION) ? selAttributes_ : defAttributes_;
        QTextCharFormat f = a->Format();
        cf->dwMask = CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE;
        cf->yHeight = int(std::lround(pointSizeOf(f, Document()->defaultFont()) * 20));
        cf->crTextColor = unsigned(ColorToRGB(colorOf(f, font_->Color)));
        cf->dwEffects = 0;
        if (f.fontWeight() >= QFont::Bold) cf->dwEffects |= CFE_BOLD;
        if (f.fontItalic()) cf->dwEffects |= CFE_ITALIC;
        if (f.fontUnderline()) cf->dwEffects |= CFE_UNDERLINE;
        if (f.fontStrikeOut()) cf->dwEffects |= CFE_STRIKEOUT;
        // Cut to 31 characters so that the 32-element array, filled with zeros first, keeps its
        // terminator.
        std::wstring face = faceOf(f, Document()->defaultFont()).left(31).toStdWString();
        std::fill(std::begin(cf->szFaceName), std::end(cf->szFaceName), 0);
        std::copy(face.begin(), face.end(), cf->szFaceName);
        m.Result = LRESULT(cf->dwMask);
        return;
    }
    case EM_SETPARAFORMAT: {
        auto* pf = reinterpret_cast<const PARAFORMAT2*>(m.LParam);
        if (!pf) return;
        QTextBlockFormat f;
        if (pf->dwMask & PFM_ALIGNMENT) {
            switch (pf->wAlignment) {
            case PFA_CENTER: f.setAlignment(Qt::AlignHCenter); break;
            case PFA_RIGHT: f.setAlignment(Qt::AlignRight); break;
            case PFA_JUSTIFY: f.setAlignment(Qt::AlignJustify); break;
            default: f.setAlignment(Qt::AlignLeft); break;
            }
        }
        if (pf->dwMask & PFM_SPACEBEFORE) f.setTopMargin(pf->dySpaceBefore / 15.0);
        if (pf->dwMask & PFM_SPACEAFTER) f.setBottomMargin(pf->dySpaceAfter / 15.0);
        if (pf->dwMask & PFM_LINESPACING) {
            switch (pf->bLineSpacingRule) {
            case 0: f.setLineHeight(100, QTextBlockFormat::ProportionalHeight); break;
            case 1: f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
            case 2: f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
            case 3: f.setLineHeight(pf->dyLineSpacing / 15.0, QTextBlockFormat::MinimumHeight); break;
            case 4: f.setLineHeight(pf->dyLineSpacing / 15.0, QTextBlockFormat::FixedHeight); break;
            // The rule counts twentieths of a line, so 30 becomes 150 percent.
            case 5: f.setLineHeight(pf->dyLineSpacing * 5.0, QTextBlockFormat::ProportionalHeight); break;
            default: break;
            }
        }
        QTextCursor c = TextCursor();
        c.mergeBlockFormat(f);
        m.Result = 1;
        return;
    }
    case EM_GETPARAFORMAT: {
        auto* pf = reinterpret_cast<PARAFORMAT2*>(m.LParam);
        if (!pf) return;
        QTextBlockFormat f = TextCursor().blockFormat();
        pf->dwMask = PFM_ALIGNMENT | PFM_LINESPACING | PFM_SPACEBEFORE | PFM_SPACEAFTER;
        Qt::Alignment a = f.alignment();
        pf->wAlignment = (a & Qt::AlignHCenter) ? PFA_CENTER : (a & Qt::AlignRight) ? PFA_RIGHT
                        : (a & Qt::AlignJustify) ? PFA_JUSTIFY : PFA_LEFT;
        pf->dySpaceBefore = int(std::lround(f.topMargin() * 15));
        pf->dySpaceAfter = int(std::lround(f.bottomMargin() * 15));
        switch (f.lineHeightType()) {
        case QTextBlockFormat::MinimumHeight: pf->bLineSpacingRule = 3; pf->dyLineSpacing = int(std::lround(f.lineHeight() * 15)); break;
        case QTextBlockFormat::FixedHeight: pf->bLineSpacingRule = 4; pf->dyLineSpacing = int(std::lround(f.lineHeight() * 15)); break;
        case QTextBlockFormat::ProportionalHeight:
            // Proportional heights are reported by this one rule, whichever rule set them: rule 1
            // stores 150 percent and reads back as rule 5 with 30.
            pf->bLineSpacingRule = 5;
            pf->dyLineSpacing = int(std::lround(f.lineHeight() / 5.0));
            break;
        default: pf->bLineSpacingRule = 0; pf->dyLineSpacing = 0; break;
        }
        m.Result = LRESULT(pf->dwMask);
        return;
    }
    case EM_SETZOOM: {
        // The ratio is WParam over LParam, and a zero in either one resets it: 3 over 2 gives 1.5,
        // which becomes 144 dots per inch below.
        double z = (m.WParam == 0 || m.LParam == 0) ? 1.0 : double(m.WParam) / double(m.LParam);
        // The platform accepts ratios between 1/64 and 64.
        if (z < 1.0 / 64 || z > 64) {
            m.Result = 0;
            return;
        }
        zoom_ = z;
        // Point sizes become pixels through the layout's device: a device of
        // 96 x zoom dots per inch draws the text zoomed, as the control does.
        zoomDevice_ = QImage(1, 1, QImage::Format_RGB32);
        int dpm = int(std::lround(96.0 * zoom_ / 0.0254));
        zoomDevice_.setDotsPerMeterX(dpm);
        zoomDevice_.setDotsPerMeterY(dpm);
        // The layout keeps the pointer, so the image has to be a member that outlives this call.
        // At a ratio of 1 the layout goes back to its default device.
        Document()->documentLayout()->setPaintDevice(zoom_ == 1.0 ? nullptr : &zoomDevice_);
        // Lines already laid out keep their old measurements until the document is marked as
        // changed.
        Document()->markContentsDirty(0, Document()->characterCount());
        if (QTextEdit* e = LiveEditor()) e->viewport()->update();
        m.Result = 1;
        return;
    }
    case EM_GETZOOM:
        // Reported as a fraction over 1000, so 1.5 comes back as 1500 and 1000.
        if (auto* n = reinterpret_cast<int*>(m.WParam)) *n = int(std::lround(zoom_ * 1000));
        if (auto* d = reinterpret_cast<int*>(m.LParam)) *d = 1000;
        m.Result = 1;
        return;
    case EM_SETUNDOLIMIT:
        undoLimit_ = int(m.WParam);
        // The number acts as a switch: a positive value enables undo, and zero disables it, which
        // also drops the recorded steps.
        Document()->setUndoRedoEnabled(undoLimit_ > 0);
        m.Result = undoLimit_;
        return;
    case EM_GETSCROLLPOS:
        if (auto* p = reinterpret_cast<POINT*>(m.LParam)) {
            // An edit not made yet has never scrolled.
            QTextEdit* e = LiveEditor();
            *p = e ? POINT{e->horizontalScrollBar()->value(), e->verticalScrollBar()->value()} : POINT{0, 0};
        }
        m.Result = 1;
        return;
    case EM_SETSCROLLPOS:
        if (auto* p = reinterpret_cast<const POINT*>(m.LParam)) {
            QTextEdit* e = Editor();
            e->horizontalScrollBar()->setValue(p->x);
            e->verticalScrollBar()->setValue(p->y);
        }
        m.Result = 1;
        return;
    case EM_SCROLL: {
        QScrollBar* v = Editor()->verticalScrollBar();
        switch (int(m.WParam)) {
        case SB_LINEUP: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case SB_LINEDOWN: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case SB_PAGEUP: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case SB_PAGEDOWN: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case SB_TOP: v->setValue(v->minimum()); break;
        case SB_BOTTOM: v->setValue(v->maximum()); break;
        default: break;
        }
        m.Result = 1;
        return;
    }
    case EM_GETLINECOUNT: m.Result = DisplayLineCount(); return;
    case EM_LINEINDEX: {
        // -1 asks for the line that holds the caret.
        int line = int(m.WParam) == -1 || m.WParam == WPARAM(-1) ? GetCaretPos().y : int(m.WParam);
        m.Result = line >= DisplayLineCount() ? -1 : DisplayLineStart(line);
        return;
    }
    case EM_LINEFROMCHAR: {
        int pos = m.WParam == WPARAM(-1) ? GetSelStart() : int(m.WParam);
        m.Result = DisplayLineFromChar(pos);
        return;
    }
    case EM_EXLINEFROMCHAR: m.Result = DisplayLineFromChar(int(m.LParam)); return;
    case EM_SETSEL: {
        int s = int(m.WParam), en = int(m.LParam);
        int last = int(Document()->characterCount()) - 1;
        // A negative start clears the selection and leaves the caret where it is.
        if (s < 0) {
            QTextCursor c = TextCursor();
            c.clearSelection();
            SetTextCursor(c);
            return;
        }
        // A negative end means the end of the text, so 0 and -1 select everything.
        if (en < 0) en = last;
        QTextCursor c = TextCursor();
        c.setPosition(std::clamp(s, 0, last));
        c.setPosition(std::clamp(en, 0, last), QTextCursor::KeepAnchor);
        SetTextCursor(c);
        return;
    }
    case EM_GETSEL: {
        QTextCursor c = TextCursor();
        if (auto* s = reinterpret_cast<DWORD*>(m.WParam)) *s = DWORD(c.selectionStart());
        if (auto* en = reinterpret_cast<DWORD*>(m.LParam)) *en = DWORD(c.selectionEnd());
        // The start goes in the low word and the end in the high word: 2 to 5 gives 327682.
        // Positions above 65535 do not fit a word, while the two pointers receive them in full.
        m.Result = LRESULT(c.selectionStart() | (c.selectionEnd() << 16));
        return;
    }
    // Claims the arrows, characters and other keys for the edit, so that dialog navigation does
    // not take them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS; return;
    default: TCustomMemo::WndProc(m);
    }
}

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
