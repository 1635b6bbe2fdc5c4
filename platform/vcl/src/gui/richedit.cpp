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

const char* kRtfMime = "text/rtf";

class RichWidget : public vcl::Bridged<QTextEdit> {
public:
    explicit RichWidget(TCustomRichEdit* e) : Bridged<QTextEdit>(e) {}
    using QTextEdit::setViewportMargins;

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        QMimeData* m = QTextEdit::createMimeDataFromSelection();
        QTextDocument tmp;
        QTextCursor(&tmp).insertFragment(textCursor().selection());
        m->setData(kRtfMime, vcl::documentToRtf(&tmp));
        return m;
    }
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source->hasFormat(kRtfMime) || source->hasText();
    }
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

QString gbkTextOf(const QByteArray& bytes) { return String(AnsiString::FromBytes(bytes)).qt(); }

}  // namespace

// The lines of a rich edit: one string per paragraph; streams and files hold RTF
// (TStrings' LoadFromFile and SaveToFile go through the streams).
class RichStrings : public vcl::DocumentLines {
public:
    explicit RichStrings(TCustomRichEdit* e) : e_(e) {}
    void Insert(int index, const String& s) override
    {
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

TColor colorOf(const QTextCharFormat& f, TColor fallback)
{
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        return QColorToTColor(f.foreground().color());
    return fallback;
}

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
    f.setFontWeight(s.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Contains(fsItalic));
    f.setFontUnderline(s.Contains(fsUnderline));
    f.setFontStrikeOut(s.Contains(fsStrikeOut));
}

// The lines a laid-out paragraph shows (an empty one shows one).
int lineCountOf(const QTextBlock& b) { return std::max(1, b.layout() ? b.layout()->lineCount() : 1); }

}  // namespace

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

QTextCharFormat TTextAttributes::Format() const
{
    QTextEdit* e = edit_->Editor();
    if (type_ == atDefaultText) {
        QTextCursor c(e->document());
        c.movePosition(QTextCursor::Start);
        if (e->document()->characterCount() > 1) c.movePosition(QTextCursor::NextCharacter);
        return c.charFormat();
    }
    QTextCursor c = e->textCursor();
    if (c.hasSelection()) {
        QTextCursor first(e->document());
        first.setPosition(c.selectionStart() + 1);
        return first.charFormat();
    }
    return e->currentCharFormat();
}

void TTextAttributes::Apply(const QTextCharFormat& f)
{
    QTextEdit* e = edit_->Editor();
    if (type_ == atDefaultText) {
        QTextCursor c(e->document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        QTextCharFormat cur = e->currentCharFormat();
        cur.merge(f);
        e->setCurrentCharFormat(cur);
        return;
    }
    QTextCursor c = e->textCursor();
    if (c.hasSelection()) c.mergeCharFormat(f);
    else e->mergeCurrentCharFormat(f);
}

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
        font->Name = Name();
        font->Size = Size();
        font->Color = Color();
        font->Style = Style();
        return;
    }
    TPersistent::AssignTo(dest);
}

TParaAttributes::TParaAttributes(TCustomRichEdit* edit)
    : Alignment{[this] {
                    Qt::Alignment a = edit_->Editor()->textCursor().blockFormat().alignment();
                    if (a & Qt::AlignHCenter) return taCenter;
                    if (a & Qt::AlignRight) return taRightJustify;
                    return taLeftJustify;
                },
                [this](const TAlignment& a) {
                    QTextBlockFormat f;
                    f.setAlignment(a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
                    edit_->Editor()->textCursor().mergeBlockFormat(f);
                }},
      FirstIndent{[this] { return int(edit_->Editor()->textCursor().blockFormat().textIndent()); },
                  [this](const int& v) {
                      QTextBlockFormat f;
                      f.setTextIndent(v);
                      edit_->Editor()->textCursor().mergeBlockFormat(f);
                  }},
      LeftIndent{[this] { return int(edit_->Editor()->textCursor().blockFormat().leftMargin()); },
                 [this](const int& v) {
                     QTextBlockFormat f;
                     f.setLeftMargin(v);
                     edit_->Editor()->textCursor().mergeBlockFormat(f);
                 }},
      RightIndent{[this] { return int(edit_->Editor()->textCursor().blockFormat().rightMargin()); },
                  [this](const int& v) {
                      QTextBlockFormat f;
                      f.setRightMargin(v);
                      edit_->Editor()->textCursor().mergeBlockFormat(f);
                  }},
      Numbering{[] { return nsNone; }, [](const TNumberingStyle&) {}},
      edit_(edit)
{
}

// ------------------------------------------------------------ the control

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner, QWidget* w) : TCustomMemo(AOwner, w)
{
    lines_ = new RichStrings(this);
    selAttributes_ = new TTextAttributes(this, atSelected);
    defAttributes_ = new TTextAttributes(this, atDefaultText);
    paragraph_ = new TParaAttributes(this);
    QTextEdit* e = Editor();
    e->setAcceptRichText(true);
    e->setTabChangesFocus(false);
    e->document()->setDocumentMargin(1);
    BorderStyle = bsSingle;
    QObject::connect(e, &QTextEdit::textChanged, e, [this] { Change(); });
    auto selChange = [this] {
        if (OnSelectionChange) OnSelectionChange(this);
    };
    QObject::connect(e, &QTextEdit::selectionChanged, e, selChange);
    QObject::connect(e, &QTextEdit::cursorPositionChanged, e, [this, e] {
        if (!e->textCursor().hasSelection() && OnSelectionChange) OnSelectionChange(this);
    });
    width_ = 185;
    height_ = 89;
    BoundsChanged();
    SetScrollBars(ssNone);
    SetHideSelection(true);
    FontChanged();
}

TCustomRichEdit::~TCustomRichEdit()
{
    if (widget_) QObject::disconnect(Editor(), nullptr, nullptr, nullptr);
    delete selAttributes_;
    delete defAttributes_;
    delete paragraph_;
}

QTextEdit* TCustomRichEdit::Editor() const { return static_cast<QTextEdit*>(widget_.data()); }
QTextDocument* TCustomRichEdit::Document() const { return Editor()->document(); }

String TCustomRichEdit::GetText() const
{
    QString t = Document()->toPlainText();
    t.replace('\n', "\r\n");
    return t;
}

void TCustomRichEdit::SetText(const String& s)
{
    QString t = s.qt();
    t.replace("\r\n", "\n").replace('\r', '\n');
    QTextCharFormat f = Editor()->currentCharFormat();
    Editor()->setPlainText(t);
    QTextCursor c(Document());
    c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
    Editor()->setCurrentCharFormat(f);
}

int TCustomRichEdit::GetSelStart() const { return Editor()->textCursor().selectionStart(); }

void TCustomRichEdit::SetSelStart(int v)
{
    QTextCursor c = Editor()->textCursor();
    c.setPosition(std::clamp(v, 0, int(Document()->characterCount()) - 1));
    Editor()->setTextCursor(c);
}

int TCustomRichEdit::GetSelLength() const
{
    QTextCursor c = Editor()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TCustomRichEdit::SetSelLength(int v)
{
    QTextCursor c = Editor()->textCursor();
    int s = c.selectionStart();
    int last = int(Document()->characterCount()) - 1;
    c.setPosition(s);
    c.setPosition(v < 0 ? last : std::clamp(s + v, 0, last), QTextCursor::KeepAnchor);
    Editor()->setTextCursor(c);
}

String TCustomRichEdit::GetSelText() const
{
    QString t = Editor()->textCursor().selectedText();
    t.replace(QChar::ParagraphSeparator, "\r\n");
    return t;
}

void TCustomRichEdit::SetSelText(const String& s)
{
    QString t = s.qt();
    t.replace("\r\n", "\n");
    QTextCursor c = Editor()->textCursor();
    c.insertText(t);
    Editor()->setTextCursor(c);
}

void TCustomRichEdit::SelectAll() { Editor()->selectAll(); }

void TCustomRichEdit::ClearSelection()
{
    QTextCursor c = Editor()->textCursor();
    c.removeSelectedText();
    Editor()->setTextCursor(c);
}

void TCustomRichEdit::CopyToClipboard() { Editor()->copy(); }
void TCustomRichEdit::CutToClipboard() { Editor()->cut(); }
void TCustomRichEdit::PasteFromClipboard() { Editor()->paste(); }
void TCustomRichEdit::Clear() { Editor()->clear(); }
void TCustomRichEdit::Undo() { Editor()->undo(); }

void TCustomRichEdit::SetReadOnly(bool v)
{
    readOnly_ = v;
    Editor()->setReadOnly(v);
}

QByteArray TCustomRichEdit::Rtf() const { return vcl::documentToRtf(Document()); }

void TCustomRichEdit::SetRtf(const QByteArray& bytes)
{
    vcl::rtfToDocument(bytes, Document());
    Editor()->moveCursor(QTextCursor::Start);
    UpdateLayoutWidth();
}

int TCustomRichEdit::FindText(const String& SearchStr, int StartPos, int Length, TSearchTypes Options)
{
    QString text = Document()->toPlainText();
    QString what = SearchStr.qt();
    if (what.isEmpty() || StartPos < 0 || StartPos > text.size()) return -1;
    int end = Length < 0 ? int(text.size()) : std::min<int>(int(text.size()), StartPos + Length);
    Qt::CaseSensitivity cs = Options.Contains(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int p = int(text.indexOf(what, StartPos, cs)); p >= 0 && p + what.size() <= end;
         p = int(text.indexOf(what, p + 1, cs))) {
        if (Options.Contains(stWholeWord)) {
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
        if (pos < b.position() + b.length()) {
            if (!b.layout() || b.layout()->lineCount() == 0) return n;
            QTextLine l = b.layout()->lineForTextPosition(pos - b.position());
            return n + (l.isValid() ? l.lineNumber() : 0);
        }
        n += lineCountOf(b);
    }
    return std::max(0, n - 1);
}

TPoint TCustomRichEdit::GetCaretPos() const
{
    int pos = Editor()->textCursor().position();
    int line = DisplayLineFromChar(pos);
    return TPoint(pos - DisplayLineStart(line), line);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle s)
{
    scrollBars_ = s;
    Editor()->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    Editor()->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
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
    QPalette pal = Editor()->palette();
    if (v) {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    } else {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    }
    Editor()->setPalette(pal);
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle b)
{
    BorderStyle = b;
    Editor()->setFrameShape(b == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    UpdateLayoutWidth();
}

void TCustomRichEdit::SetTransparent(bool v)
{
    transparent_ = v;
    ApplyTransparency();
}

void TCustomRichEdit::ApplyTransparency()
{
    QTextEdit* e = Editor();
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, transparent_ ? QColor(Qt::transparent) : TColorToQColor(color_));
    e->setPalette(pal);
    e->setAutoFillBackground(!transparent_);
    e->viewport()->setAutoFillBackground(!transparent_);
    e->setAttribute(Qt::WA_TranslucentBackground, transparent_);
    e->viewport()->update();
}

void TCustomRichEdit::ColorChanged() { ApplyTransparency(); }

void TCustomRichEdit::FontChanged()
{
    TControl::FontChanged();
    Document()->setDefaultFont(font_->qfont());
}

void TCustomRichEdit::BoundsChanged()
{
    TCustomMemo::BoundsChanged();
    UpdateLayoutWidth();
}

void TCustomRichEdit::UpdateLayoutWidth()
{
    QTextEdit* e = Editor();
    if (!wordWrap_) {
        e->setLineWrapMode(QTextEdit::NoWrap);
        return;
    }
    int w;
    if (formatRectSet_) {
        w = formatRect_.Width();
        Document()->setDocumentMargin(0);
    } else {
        int frame = BorderStyle == bsNone ? 0 : 2 * e->frameWidth();
        int bar = e->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? e->verticalScrollBar()->sizeHint().width() : 0;
        w = width_ - frame - bar;
    }
    e->setLineWrapMode(QTextEdit::FixedPixelWidth);
    e->setLineWrapColumnOrWidth(std::max(1, w));
    Document()->setTextWidth(std::max(1, w));
}

void TCustomRichEdit::WndProc(TMessage& m)
{
    QTextEdit* e = Editor();
    switch (m.Msg) {
    case EM_SETRECT:
    case EM_SETRECT + 1: {   // EM_SETRECTNP
        auto* r = reinterpret_cast<const RECT*>(m.LParam);
        if (r) {
            formatRect_ = Rect(r->left, r->top, r->right, r->bottom);
            formatRectSet_ = true;
            static_cast<RichWidget*>(e)->setViewportMargins(r->left, r->top, std::max(0, width_ - r->right),
                                                            std::max(0, height_ - r->bottom));
        } else {
            formatRectSet_ = false;
            formatRect_ = TRect();
            static_cast<RichWidget*>(e)->setViewportMargins(0, 0, 0, 0);
            Document()->setDocumentMargin(1);
        }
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
        if (cf->dwMask & CFM_SIZE) f.setFontPointSize(cf->yHeight / 20.0);
        if (cf->dwMask & CFM_COLOR) {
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
            QTextCharFormat cur = e->currentCharFormat();
            cur.merge(f);
            e->setCurrentCharFormat(cur);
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
            case 5: f.setLineHeight(pf->dyLineSpacing * 5.0, QTextBlockFormat::ProportionalHeight); break;
            default: break;
            }
        }
        QTextCursor c = e->textCursor();
        c.mergeBlockFormat(f);
        m.Result = 1;
        return;
    }
    case EM_GETPARAFORMAT: {
        auto* pf = reinterpret_cast<PARAFORMAT2*>(m.LParam);
        if (!pf) return;
        QTextBlockFormat f = e->textCursor().blockFormat();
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
            pf->bLineSpacingRule = 5;
            pf->dyLineSpacing = int(std::lround(f.lineHeight() / 5.0));
            break;
        default: pf->bLineSpacingRule = 0; pf->dyLineSpacing = 0; break;
        }
        m.Result = LRESULT(pf->dwMask);
        return;
    }
    case EM_SETZOOM: {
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
        Document()->documentLayout()->setPaintDevice(zoom_ == 1.0 ? nullptr : &zoomDevice_);
        Document()->markContentsDirty(0, Document()->characterCount());
        e->viewport()->update();
        m.Result = 1;
        return;
    }
    case EM_GETZOOM:
        if (auto* n = reinterpret_cast<int*>(m.WParam)) *n = int(std::lround(zoom_ * 1000));
        if (auto* d = reinterpret_cast<int*>(m.LParam)) *d = 1000;
        m.Result = 1;
        return;
    case EM_SETUNDOLIMIT:
        undoLimit_ = int(m.WParam);
        Document()->setUndoRedoEnabled(undoLimit_ > 0);
        m.Result = undoLimit_;
        return;
    case EM_GETSCROLLPOS:
        if (auto* p = reinterpret_cast<POINT*>(m.LParam)) *p = POINT{e->horizontalScrollBar()->value(), e->verticalScrollBar()->value()};
        m.Result = 1;
        return;
    case EM_SETSCROLLPOS:
        if (auto* p = reinterpret_cast<const POINT*>(m.LParam)) {
            e->horizontalScrollBar()->setValue(p->x);
            e->verticalScrollBar()->setValue(p->y);
        }
        m.Result = 1;
        return;
    case EM_SCROLL: {
        QScrollBar* v = e->verticalScrollBar();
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
        if (s < 0) {
            QTextCursor c = e->textCursor();
            c.clearSelection();
            e->setTextCursor(c);
            return;
        }
        if (en < 0) en = last;
        QTextCursor c = e->textCursor();
        c.setPosition(std::clamp(s, 0, last));
        c.setPosition(std::clamp(en, 0, last), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
        return;
    }
    case EM_GETSEL: {
        QTextCursor c = e->textCursor();
        if (auto* s = reinterpret_cast<DWORD*>(m.WParam)) *s = DWORD(c.selectionStart());
        if (auto* en = reinterpret_cast<DWORD*>(m.LParam)) *en = DWORD(c.selectionEnd());
        m.Result = LRESULT(c.selectionStart() | (c.selectionEnd() << 16));
        return;
    }
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS; return;
    default: TCustomMemo::WndProc(m);
    }
}

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner, new RichWidget(this)) {}

namespace vcl {
QWidget* NewRichWidget(TCustomRichEdit* e) { return new RichWidget(e); }
}
