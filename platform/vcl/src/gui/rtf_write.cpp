// RTF writer in the rich-edit control's form (see vcl/rtf.h).
#include "vcl/rtf.h"

#include <QColor>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>
#include <memory>
#include <vector>

#include "rtf_codepage.h"

namespace vcl {

namespace {

// chinese decides the font's \fcharset and the encoder for its name and text together, so it has
// to be settled before the font table is written.
struct FontInfo {
  QString face;
  bool chinese = false;
};

// font is an index into fonts_; colour numbers start at 1, with 0 for none.
struct CharAttrs {
  int font = 0;
  int halfPoints = 24;
  int color = 0;
  int highlight = 0;
  bool bold = false, italic = false, underline = false, strike = false;
  int vertical = 0;
};

struct ParaAttrs {
  int align = 0;
  int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
  int sl = 0, slmult = 0;
  bool operator==(const ParaAttrs&) const = default;
};

int twips(qreal px) { return static_cast<int>(std::lround(px * 15.0)); }

// Only the first family counts; a format without one takes the document's default font.
QString faceOf(const QTextCharFormat& f, const QTextDocument* doc) {
  QStringList fam = f.property(QTextFormat::FontFamilies).toStringList();
  if (!fam.isEmpty() && !fam.first().isEmpty()) return fam.first();
  return doc->defaultFont().family();
}

bool isAscii(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// RTF puts the font and colour tables ahead of the text, so run() walks the document twice:
// collect() fills fonts_ and colors_ and settles each font's code page, then the second walk
// writes the text. state_ holds the attributes last written, so that formatWords can leave out
// what has not changed, and text() relies on state_.font being the font of the run it writes.
// Table entries are only appended, never moved, so their numbers stay valid.
class Writer {
public:
  explicit Writer(const QTextDocument* doc) : doc_(doc), gbk_(936), latin_(1252) {}

  QByteArray run() {
    collect();
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
    for (size_t i = 0; i < fonts_.size(); ++i) {
      out += "{\\f" + QByteArray::number(static_cast<int>(i)) + "\\fnil\\fcharset" +
             (fonts_[i].chinese ? "134" : "0") + ' ';
      out += escapedName(fonts_[i]);
      out += ";}";
    }
    out += "}\r\n";
    if (!colors_.empty()) {
      // The lone ';' is the automatic entry 0, which is why colorIndex counts from 1.
      out += "{\\colortbl ;";
      for (const QColor& c : colors_)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
               "\\blue" + QByteArray::number(c.blue()) + ';';
      out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";

    bool firstPara = true;
    ParaAttrs prevPara;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
      ParaAttrs pa = paraAttrs(b.blockFormat());
      bool fresh = false;
      // Paragraph attributes carry over in RTF, so \pard and its words go out only where they
      // change: three centred paragraphs in a row get one \qc.
      if (firstPara || !(pa == prevPara)) {
        out += "\\pard";
        out += paraWords(pa);
        fresh = true;
        prevPara = pa;
        firstPara = false;
      }
      bool anyText = false;
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        QTextFragment frag = it.fragment();
        if (!frag.isValid() || frag.text().isEmpty()) continue;
        formatWords(out, charAttrs(frag.charFormat()), fresh);
        fresh = false;
        text(out, frag.text());
        anyText = true;
      }
      // An empty paragraph has no fragment, so the block's own character format is written to keep
      // its font and size.
      if (!anyText) formatWords(out, charAttrs(b.charFormat()), fresh);
      out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
  }

private:
  // Any format that run() will write has to pass through here, since a font or colour first met
  // later would get a number the written tables lack.
  void collect() {
    // The default font comes first, so \deff0 names it, unless the text names others only.
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
      bool any = false;
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        QTextFragment frag = it.fragment();
        if (!frag.isValid()) continue;
        noteFormat(frag.charFormat(), frag.text());
        any = true;
      }
      if (!any) noteFormat(b.charFormat(), QString());
    }
    if (fonts_.empty()) fontIndex(doc_->defaultFont().family());
  }

  // Enters the format's font and colours in the tables, and marks the font as
  // Chinese when the text needs GBK.
  void noteFormat(const QTextCharFormat& f, const QString& text) {
    const int fi = charAttrs(f).font;
    if (!fonts_[fi].chinese) {
      for (QChar c : text) {
        if (c.unicode() >= 0x80 && !latin_.canEncode(c.unicode()) && gbk_.canEncode(c.unicode())) {
          fonts_[fi].chinese = true;
          break;
        }
      }
    }
  }

  int fontIndex(const QString& face) {
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i].face == face) return static_cast<int>(i);
    // A face that is not ASCII starts out as Chinese, so escapedName writes it in code page 936.
    fonts_.push_back(FontInfo{face, !isAscii(face)});
    return static_cast<int>(fonts_.size() - 1);
  }

  int colorIndex(const QColor& c) {
    QColor rgb = c.toRgb();
    // rgb() leaves out alpha, so colours that differ only in opacity share an entry.
    for (size_t i = 0; i < colors_.size(); ++i)
      if (colors_[i].rgb() == rgb.rgb()) return static_cast<int>(i) + 1;
    colors_.push_back(rgb);
    return static_cast<int>(colors_.size());
  }

  QByteArray escapedName(const FontInfo& f) {
    QByteArray out;
    rtfcp::Encoder& enc = f.chinese ? gbk_ : latin_;
    for (char32_t u : f.face.toUcs4()) {
      if (u < 0x80) {
        if (u == '\\' || u == '{' || u == '}') out += '\\';
        // A ';' would end the table entry early, so it is dropped from the name.
        if (u != ';') out += static_cast<char>(u);
        continue;
      }
      QByteArray bytes = enc.encode(u);
      for (char b : bytes) out += hexByte(static_cast<unsigned char>(b));
    }
    return out;
  }

  static QByteArray hexByte(unsigned char b) {
    static const char* digits = "0123456789abcdef";
    QByteArray s = "\\'";
    s += digits[b >> 4];
    s += digits[b & 15];
    return s;
  }

  CharAttrs charAttrs(const QTextCharFormat& f) {
    CharAttrs a;
    a.font = fontIndex(faceOf(f, doc_));
    qreal pt = f.fontPointSize();
    // pointSizeF() is -1 for a font sized in pixels, hence the last resort of 12.
    if (pt <= 0) pt = doc_->defaultFont().pointSizeF();
    if (pt <= 0) pt = 12;
    a.halfPoints = static_cast<int>(std::lround(pt * 2));
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
      a.color = colorIndex(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
      a.highlight = colorIndex(f.background().color());
    // Weights from DemiBold up become \b, so they read back as Bold.
    a.bold = f.fontWeight() >= QFont::DemiBold;
    a.italic = f.fontItalic();
    a.underline = f.fontUnderline();
    a.strike = f.fontStrikeOut();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) a.vertical = 1;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) a.vertical = 2;
    return a;
  }

  static ParaAttrs paraAttrs(const QTextBlockFormat& f) {
    ParaAttrs p;
    Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify) p.align = 3;
    else if (h & Qt::AlignHCenter) p.align = 1;
    else if (h & (Qt::AlignRight | Qt::AlignTrailing)) p.align = 2;
    p.li = twips(f.leftMargin());
    p.ri = twips(f.rightMargin());
    p.fi = twips(f.textIndent());
    p.sb = twips(f.topMargin());
    p.sa = twips(f.bottomMargin());
    // The reader's blockFormat undoes this: 150 percent becomes \sl360\slmult1, at least 20 pixels
    // becomes \sl300, and exactly 20 pixels \sl-300. Other types leave sl at 0, and no \sl is
    // written.
    switch (f.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        p.sl = static_cast<int>(std::lround(f.lineHeight() * 240.0 / 100.0));
        p.slmult = 1;
        break;
      case QTextBlockFormat::MinimumHeight:
        p.sl = twips(f.lineHeight());
        break;
      case QTextBlockFormat::FixedHeight:
        p.sl = -twips(f.lineHeight());
        break;
      default:
        break;
    }
    return p;
  }

  static QByteArray paraWords(const ParaAttrs& p) {
    QByteArray w;
    static const char* aligns[] = {"", "\\qc", "\\qr", "\\qj"};
    w += aligns[p.align];
    auto num = [&w](const char* name, int v) {
      // Zeros are left out because the \pard just before has reset them.
      if (v) w += QByteArray(name) + QByteArray::number(v);
    };
    num("\\li", p.li);
    num("\\ri", p.ri);
    num("\\fi", p.fi);
    num("\\sb", p.sb);
    num("\\sa", p.sa);
    if (p.sl) w += "\\sl" + QByteArray::number(p.sl) + "\\slmult" + QByteArray::number(p.slmult);
    return w;
  }

  // Emits the words that move the reader's state to a; after \pard ("fresh") the
  // font and size are always repeated, since the system's parser resets its style
  // there. The words always end with one that the system's parser takes as "text
  // follows" (\f, \fs, \cf, \b, \i, \ul, \ulnone).
  void formatWords(QByteArray& out, const CharAttrs& a, bool fresh) {
    QByteArray w;
    bool flagWord = false;
    auto flag = [&](const QByteArray& s) { w += s; flagWord = true; };
    if (fresh || !known_ || a.font != state_.font) flag("\\f" + QByteArray::number(a.font));
    if (fresh || !known_ || a.halfPoints != state_.halfPoints)
      flag("\\fs" + QByteArray::number(a.halfPoints));
    // Returning to the automatic colour needs an explicit \cf0; when the colour was 0 all along,
    // nothing is written.
    if ((!known_ && a.color) || (known_ && a.color != state_.color) || (fresh && a.color))
      flag("\\cf" + QByteArray::number(a.color));
    if ((!known_ && a.highlight) || (known_ && a.highlight != state_.highlight))
      w += "\\highlight" + QByteArray::number(a.highlight);
    auto toggle = [&](bool want, bool have, const char* on, const char* off, bool isFlag) {
      // The first call writes only what is wanted. After \pard, an attribute that is wanted or was
      // on before is written, as on or off; otherwise only a change is.
      if ((!known_ || fresh) ? want || (known_ && have) : want != have) {
        if (isFlag) flag(want ? on : off);
        else w += want ? on : off;
      }
    };
    toggle(a.bold, state_.bold, "\\b", "\\b0", true);
    toggle(a.italic, state_.italic, "\\i", "\\i0", true);
    toggle(a.underline, state_.underline, "\\ul", "\\ulnone", true);
    toggle(a.strike, state_.strike, "\\strike", "\\strike0", false);
    if ((!known_ && a.vertical) || (known_ && a.vertical != state_.vertical))
      w += a.vertical == 1 ? "\\super" : a.vertical == 2 ? "\\sub" : "\\nosupersub";
    if (!w.isEmpty() && !flagWord) w += "\\f" + QByteArray::number(a.font);
    state_ = a;
    known_ = true;
    if (!w.isEmpty()) {
      out += w;
      // The space ends the last word; without it, a text of 12 after \fs24 would be read as part
      // of the number.
      out += ' ';
      reflag_ = false;
    }
  }

  void text(QByteArray& out, const QString& s) {
    rtfcp::Encoder& enc = fonts_[state_.font].chinese ? gbk_ : latin_;
    for (char32_t u : s.toUcs4()) {
      // No space is needed after \tab: resume() puts a \f word before any literal text that
      // follows.
      if (u == '\t') { out += "\\tab"; reflag_ = true; continue; }
      if (u == QChar::LineSeparator || u == '\n' || u == 0x2029) {
        out += "\\line";
        reflag_ = true;
        continue;
      }
      if (u == 0xFFFC || u < 0x20) continue;  // embedded objects, control characters
      if (u < 0x80) {
        resume(out);
        if (u == '\\' || u == '{' || u == '}') out += '\\';
        out += static_cast<char>(u);
        continue;
      }
      QByteArray bytes = enc.encode(u);
      if (!bytes.isEmpty()) {
        resume(out);
        for (char b : bytes) out += hexByte(static_cast<unsigned char>(b));
        continue;
      }
      // Not in the font's code page: Unicode with a one-character fallback.
      QString units = QString::fromUcs4(&u, 1);
      for (QChar c : units) {
        out += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(c.unicode()))) + '?';
      }
      reflag_ = true;
    }
  }

  // After a word inside a run, repeat the font so that the text that follows is
  // a run again for the system's parser.
  void resume(QByteArray& out) {
    // Delayed until text really follows, so a tab at the end of a paragraph adds no stray \f.
    if (!reflag_) return;
    out += "\\f" + QByteArray::number(state_.font) + ' ';
    reflag_ = false;
  }

  const QTextDocument* doc_;
  rtfcp::Encoder gbk_;
  rtfcp::Encoder latin_;
  std::vector<FontInfo> fonts_;
  std::vector<QColor> colors_;
  CharAttrs state_;
  // False until the first formatWords, as state_ does not yet describe anything written.
  bool known_ = false;
  bool reflag_ = false;
};

}  // namespace

// Each call uses a new Writer, because the tables and state_ belong to one output.
QByteArray documentToRtf(const QTextDocument* doc) { return Writer(doc).run(); }

}  // namespace vcl
