// RTF reader: a group-state machine over the bytes, producing paragraphs of
// formatted runs that are then put into the QTextDocument in one pass.
#include "vcl/rtf.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <optional>
#include <vector>

namespace vcl {

bool isRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

namespace {

struct CharState {
  // -1 means that no \f is in force; charFormat then uses the \deff font.
  int font = -1;
  double size = 12.0;  // RTF's default \fs24
  int color = 0;       // 0: automatic
  int highlight = 0;   // 0: none
  bool bold = false, italic = false, underline = false, strike = false;
  int vertical = 0;  // 1 superscript, 2 subscript
  // Replaces font only while dbch is set, and only for a piece of text holding a character at or
  // above U+2E80.
  int assocFont = -1;
  bool dbch = false;
};

struct ParaState {
  int align = 0;  // 0 left, 1 centre, 2 right, 3 justified
  int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;  // twips
  int sl = 0, slmult = 0;
};

// Inherited by child groups, so a group nested in a skipped one starts out skipped.
enum class Dest { Text, FontTable, ColorTable, Skip };

struct Group {
  CharState ch;
  ParaState para;
  Dest dest = Dest::Text;
  int uc = 1;
  bool firstInGroup = true;  // nothing read in this group yet
  bool starred = false;      // the group began with \*
};

struct FontEntry {
  QString name;
  // rtfCharsetCodePage has no entry for 1, so a font without \fcharset or \cpg decodes in the
  // document's code page.
  int charset = 1;
  int cpg = -1;
};

struct Run {
  QString text;
  QTextCharFormat fmt;
};

struct Para {
  QTextBlockFormat fmt;
  QTextCharFormat emptyFmt;
  std::vector<Run> runs;
};

// Destinations whose text is not document text.
const QSet<QByteArray>& skippedDestinations() {
  static const QSet<QByteArray> s = {
      "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
      "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable",
      "revtbl", "rsidtbl", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
      "datastore", "generator", "pgdsctbl", "fldinst", "shp", "shpinst", "nonshppict",
      "bkmkstart", "bkmkend", "annotation", "atnid", "atnauthor", "filetbl", "pntext",
      "pntxta", "pntxtb", "listtext", "mmathPr", "userprops", "docvar", "template",
      "title", "subject", "author", "operator", "keywords", "comment", "doccomm"};
  return s;
}

// Text passes through three buffers. Literal bytes gather in pending_ until flushBytes decodes
// them, appendText turns the result into runs in paraRuns_, and finishParagraph moves those into
// paras_. groups_ is the stack of states: a new group copies its parent, so popping it restores
// the old formatting. The top group decides both where a byte goes and how text looks. As the
// format is read at flush time, whatever pushes, pops or reformats a group has to flush first.
// run() uses up the instance.
class Reader {
public:
  // Keeps a reference, so the array has to outlive the reader.
  explicit Reader(const QByteArray& src) : src_(src) {}

  std::vector<Para> run() {
    // A base group below the document's own gives cur() something to return even for input with
    // stray closing braces.
    groups_.push_back(Group{});
    const qsizetype n = src_.size();
    while (pos_ < n) {
      const char c = src_[pos_++];
      if (c == '{') {
        flushBytes();
        Group g = groups_.back();
        g.firstInGroup = true;
        g.starred = false;
        groups_.push_back(g);
        skip_ = 0;
      } else if (c == '}') {
        flushBytes();
        const bool outermost = groups_.size() == 2;
        endGroup();
        skip_ = 0;
        // The document ends with its group: what follows is no part of it.
        if (outermost) break;
      } else if (c == '\\') {
        controlWord();
      } else if (c == '\r' || c == '\n') {
        // Line ends in RTF source carry no meaning.
      } else {
        cur().firstInGroup = false;
        literal(static_cast<unsigned char>(c));
      }
    }
    flushBytes();
    // Text left without a closing \par still becomes a paragraph, while a document that ends in
    // \par gets no extra empty one.
    if (!paraRuns_.empty()) finishParagraph();
    return std::move(paras_);
  }

private:
  Group& cur() { return groups_.back(); }

  void endGroup() {
    // A font entry may end with its group instead of a ';'.
    if (cur().dest == Dest::FontTable) finishFontEntry();
    if (groups_.size() > 1) groups_.pop_back();
  }

  void literal(unsigned char c) {
    // A \'xx escape comes here as a single byte, so it uses up one fallback character just as a
    // plain letter does.
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (cur().dest) {
      case Dest::Skip:
        return;
      case Dest::ColorTable:
        if (c == ';') {
          // Entries are numbered by their semicolons. In {\colortbl ;\red255;} the first one
          // stores an empty entry 0 and the second stores red as entry 1, which \cf1 selects.
          colors_.push_back(colorSet_ ? std::optional<QColor>(QColor(red_, green_, blue_))
                                      : std::nullopt);
          red_ = green_ = blue_ = 0;
          colorSet_ = false;
        }
        return;
      case Dest::FontTable:
        if (c == ';')
          finishFontEntry();
        else
          fontBytes_.append(static_cast<char>(c));
        return;
      case Dest::Text:
        // Bytes stay together while the code page holds, because a double-byte character may come
        // as two escapes: \'d6\'d0 in code page 936 is one character, and decoding each byte alone
        // would give two U+FFFD.
        if (pendingCp_ != codePage()) flushBytes();
        pendingCp_ = codePage();
        pending_.append(static_cast<char>(c));
        return;
    }
  }

  // Runs at a ';', at the next \f and at the end of a group; once an entry is finished, fontNum_
  // is -1 and a further call only drops stray bytes. The name is decoded this late because the
  // \fcharset or \cpg read after \f decides its code page.
  void finishFontEntry() {
    if (fontNum_ < 0) {
      fontBytes_.clear();
      return;
    }
    FontEntry& e = fonts_[fontNum_];
    QString name = rtfDecode(fontBytes_, codePageOf(e)).trimmed();
    if (!name.isEmpty() || e.name.isEmpty()) e.name = name;
    fontBytes_.clear();
    fontNum_ = -1;
  }

  // A font's \cpg, else the code page of its \fcharset, else the document's.
  int codePageOf(const FontEntry& e) const {
    if (e.cpg > 0) return e.cpg;
    const int cp = rtfCharsetCodePage(e.charset);
    return cp > 0 ? cp : ansiCp_;
  }

  int codePage() const {
    auto it = fonts_.find(groups_.back().ch.font);
    return it != fonts_.end() ? codePageOf(it->second) : ansiCp_;
  }

  void flushBytes() {
    if (pending_.isEmpty()) return;
    appendText(rtfDecode(pending_, pendingCp_));
    pending_.clear();
  }

  void appendText(QString s) {
    // U+FFFC marks an embedded object in a document: as text it would be
    // taken for one, and the writer has none to give back. U+FEFF (a byte
    // order mark, or the old zero-width no-break space) is no text a
    // document's fragments give back either.
    s.remove(QChar(0xFFFC));
    s.remove(QChar(0xFEFF));
    if (s.isEmpty() || cur().dest != Dest::Text) return;
    CharState st = cur().ch;
    if (st.dbch && st.assocFont >= 0) {
      for (QChar c : s)
        if (c.unicode() >= 0x2E80) { st.font = st.assocFont; break; }
    }
    QTextCharFormat fmt = charFormat(st);
    if (!paraRuns_.empty() && paraRuns_.back().fmt == fmt)
      paraRuns_.back().text += s;
    else
      paraRuns_.push_back(Run{s, fmt});
  }

  // Flushing first keeps the character behind the bytes read before it. The skip count matters for
  // \~, \_ and the escaped tab; words from handleWord get here with skip_ already 0.
  void appendChar(QChar ch) {
    flushBytes();
    if (skip_ > 0) {
      --skip_;
      return;
    }
    appendText(QString(ch));
  }

  QTextCharFormat charFormat(const CharState& s) const {
    QTextCharFormat f;
    int fontNum = s.font >= 0 ? s.font : deff_;
    auto it = fonts_.find(fontNum);
    if (it != fonts_.end() && !it->second.name.isEmpty())
      f.setFontFamilies(QStringList{it->second.name});
    f.setFontPointSize(s.size);
    // Entry 0 of the colour table is normally the empty "automatic" entry.
    if (s.color > 0 && s.color < static_cast<int>(colors_.size()) && colors_[s.color])
      f.setForeground(*colors_[s.color]);
    if (s.highlight > 0 && s.highlight < static_cast<int>(colors_.size()) && colors_[s.highlight])
      f.setBackground(*colors_[s.highlight]);
    if (s.bold) f.setFontWeight(QFont::Bold);
    if (s.italic) f.setFontItalic(true);
    if (s.underline) f.setFontUnderline(true);
    if (s.strike) f.setFontStrikeOut(true);
    if (s.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (s.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
  }

  // Lengths go from twips to pixels at 15 twips each, so \li720 gives a margin of 48; the writer's
  // twips() multiplies by the same 15.
  static QTextBlockFormat blockFormat(const ParaState& p) {
    QTextBlockFormat f;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                           Qt::AlignJustify};
    f.setAlignment(aligns[p.align]);
    if (p.li) f.setLeftMargin(p.li / 15.0);
    if (p.ri) f.setRightMargin(p.ri / 15.0);
    if (p.fi) f.setTextIndent(p.fi / 15.0);
    if (p.sb) f.setTopMargin(p.sb / 15.0);
    if (p.sa) f.setBottomMargin(p.sa / 15.0);
    // With \slmult1, \sl counts 240ths of a line: 360 gives 150 percent. Without it, \sl300 means
    // at least 20 pixels and \sl-300 exactly 20. A zero leaves the line height unset.
    if (p.sl != 0) {
      if (p.slmult)
        f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
      else if (p.sl > 0)
        f.setLineHeight(p.sl / 15.0, QTextBlockFormat::MinimumHeight);
      else
        f.setLineHeight(-p.sl / 15.0, QTextBlockFormat::FixedHeight);
    }
    return f;
  }

  // A paragraph takes the format in force at its end, so a \qc after the text but before \par
  // still centres it. emptyFmt keeps the character format for a paragraph without runs.
  void finishParagraph() {
    flushBytes();
    Para p;
    p.fmt = blockFormat(cur().para);
    p.emptyFmt = charFormat(cur().ch);
    p.runs = std::move(paraRuns_);
    paraRuns_.clear();
    paras_.push_back(std::move(p));
  }

  void controlWord() {
    const qsizetype n = src_.size();
    if (pos_ >= n) return;
    const char c = src_[pos_];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      ++pos_;
      controlSymbol(c);
      return;
    }
    const qsizetype start = pos_;
    while (pos_ < n && ((src_[pos_] >= 'a' && src_[pos_] <= 'z') ||
                        (src_[pos_] >= 'A' && src_[pos_] <= 'Z')))
      ++pos_;
    QByteArray word = src_.mid(start, pos_ - start);
    bool hasParam = false;
    int param = 0;
    bool neg = false;
    // The minus belongs to the word only when a digit follows, so the hyphen in \tab-x stays text.
    if (pos_ < n && src_[pos_] == '-' && pos_ + 1 < n && src_[pos_ + 1] >= '0' &&
        src_[pos_ + 1] <= '9') {
      neg = true;
      ++pos_;
    }
    long long v = 0;
    while (pos_ < n && src_[pos_] >= '0' && src_[pos_] <= '9') {
      hasParam = true;
      // Later digits are read but dropped, which holds v to 999999999 at most and lets it fit an
      // int.
      if (v < 100000000) v = v * 10 + (src_[pos_] - '0');
      ++pos_;
    }
    param = static_cast<int>(neg ? -v : v);
    // One space ends the word and is no text; a second one is.
    if (pos_ < n && src_[pos_] == ' ') ++pos_;
    handleWord(word, hasParam, param);
  }

  void controlSymbol(char c) {
    switch (c) {
      case '\'': {
        if (pos_ + 2 > src_.size()) {
          pos_ = src_.size();  // an escape cut off by the end of the input is dropped
          return;
        }
        bool ok = false;
        int b = src_.mid(pos_, 2).toInt(&ok, 16);
        pos_ += 2;
        if (!ok) return;
        cur().firstInGroup = false;
        literal(static_cast<unsigned char>(b));
        return;
      }
      case '*':
        // firstInGroup stays set, because handleWord tests both flags on the word after \*.
        cur().starred = true;
        return;
      case '\\': case '{': case '}':
        cur().firstInGroup = false;
        literal(static_cast<unsigned char>(c));
        return;
      case '~':
        if (cur().dest == Dest::Text) appendChar(QChar(0x00A0));
        return;
      case '_':
        if (cur().dest == Dest::Text) appendChar(QChar(0x2011));
        return;
      case '-':
        return;  // optional hyphen: not shown
      case '\r': case '\n':
        // A backslash before a line end counts as \par. If that line end is \r\n, run() ignores
        // the \n left over, so one paragraph ends and not two.
        if (cur().dest == Dest::Text) finishParagraph();
        return;
      case '\t':
        if (cur().dest == Dest::Text) appendChar(QChar('\t'));
        return;
      default:
        return;
    }
  }

  void handleWord(const QByteArray& w, bool hasParam, int p) {
    Group& g = cur();
    const bool first = g.firstInGroup;
    g.firstInGroup = false;

    // Binary data (pictures): its bytes are no RTF, whatever they hold.
    if (w == "bin") {
        // Done even in a skipped group, where a brace in the data would otherwise end the group; a
        // length past the end stops at the end.
        if (hasParam && p > 0) pos_ = qMin(src_.size(), pos_ + p);
        return;
    }
    // Destinations.
    if (w == "fonttbl") { flushBytes(); g.dest = Dest::FontTable; return; }
    if (w == "colortbl") { flushBytes(); g.dest = Dest::ColorTable; return; }
    if (g.dest == Dest::Skip) return;
    if (g.starred && first) {
      // {\* ...}: a destination this reader does not know.
      flushBytes();
      g.dest = Dest::Skip;
      return;
    }
    if (first && skippedDestinations().contains(w)) {
      flushBytes();
      g.dest = Dest::Skip;
      return;
    }

    if (g.dest == Dest::FontTable) {
      if (w == "f") {
        finishFontEntry();
        fontNum_ = p;
        fonts_[p];
      } else if (w == "fcharset" && fontNum_ >= 0) {
        fonts_[fontNum_].charset = p;
      } else if (w == "cpg" && fontNum_ >= 0) {
        fonts_[fontNum_].cpg = p;
      }
      return;
    }
    if (g.dest == Dest::ColorTable) {
      // colorSet_ tells an explicit black, \red0\green0\blue0, from an empty entry that means
      // automatic.
      if (w == "red") { red_ = qBound(0, p, 255); colorSet_ = true; }
      else if (w == "green") { green_ = qBound(0, p, 255); colorSet_ = true; }
      else if (w == "blue") { blue_ = qBound(0, p, 255); colorSet_ = true; }
      return;
    }

    // Header words.
    if (w == "ansicpg") { ansiCp_ = p; return; }
    if (w == "deff") { deff_ = p; return; }

    if (w == "u") {
      flushBytes();
      // Units above 32767 come as negative 16-bit numbers: -10179 becomes 55357, the surrogate
      // half D83D.
      int code = p < 0 ? p + 65536 : p;
      // A \u without its number (or of 0) is no character: nothing is added.
      if (!hasParam || code == 0) return;
      skip_ = 0;
      appendText(QString(QChar(static_cast<char16_t>(code))));
      skip_ = g.uc;
      return;
    }
    if (w == "uc") { g.uc = qMax(0, p); return; }

    // Anything below changes formatting or adds text: pending bytes belong to
    // the format they were read in.
    flushBytes();
    // Formatting ends a fallback early, so a count not used up cannot swallow the text after it.
    skip_ = 0;
    CharState& ch = g.ch;
    ParaState& pa = g.para;
    const bool on = !hasParam || p != 0;

    if (w == "par") { finishParagraph(); return; }
    if (w == "line") { appendChar(QChar::LineSeparator); return; }
    if (w == "tab") { appendChar(QChar('\t')); return; }
    // Tables are flattened: cells are parted by tabs, and each row ends a paragraph.
    if (w == "cell") { appendChar(QChar('\t')); return; }
    if (w == "row" || w == "page") { finishParagraph(); return; }
    if (w == "emdash") { appendChar(QChar(0x2014)); return; }
    if (w == "endash") { appendChar(QChar(0x2013)); return; }
    if (w == "bullet") { appendChar(QChar(0x2022)); return; }
    if (w == "lquote") { appendChar(QChar(0x2018)); return; }
    if (w == "rquote") { appendChar(QChar(0x2019)); return; }
    if (w == "ldblquote") { appendChar(QChar(0x201C)); return; }
    if (w == "rdblquote") { appendChar(QChar(0x201D)); return; }
    if (w == "emspace" || w == "enspace" || w == "qmspace") { appendChar(QChar(' ')); return; }

    if (w == "pard") { pa = ParaState{}; return; }
    if (w == "plain") { ch = CharState{}; return; }
    if (w == "ql") { pa.align = 0; return; }
    if (w == "qc") { pa.align = 1; return; }
    if (w == "qr") { pa.align = 2; return; }
    if (w == "qj") { pa.align = 3; return; }
    if (w == "li") { pa.li = p; return; }
    if (w == "ri") { pa.ri = p; return; }
    if (w == "fi") { pa.fi = p; return; }
    if (w == "sb") { pa.sb = p; return; }
    if (w == "sa") { pa.sa = p; return; }
    if (w == "sl") { pa.sl = p; return; }
    if (w == "slmult") { pa.slmult = p; return; }

    if (w == "f") { ch.font = p; return; }
    // The number is in half points: \fs21 gives 10.5. The cap of 3276 limits the size to 1638
    // points, and a missing, zero or negative number gives 12.
    if (w == "fs") { ch.size = hasParam && p > 0 ? qMin(p, 3276) / 2.0 : 12.0; return; }
    if (w == "cf") { ch.color = p; return; }
    if (w == "highlight" || w == "cb" || w == "chcbpat") { ch.highlight = p; return; }
    if (w == "b") { ch.bold = on; return; }
    if (w == "i") { ch.italic = on; return; }
    if (w == "strike" || w == "striked") { ch.strike = on; return; }
    if (w == "ulnone") { ch.underline = false; return; }
    // \ul and its variants (\uldb, \ulw, ...); \ulc is the underline's colour.
    if (w.startsWith("ul") && w != "ulc") { ch.underline = on; return; }
    if (w == "super") { ch.vertical = 1; return; }
    if (w == "up") { ch.vertical = p > 0 ? 1 : 0; return; }
    if (w == "dn") { ch.vertical = p > 0 ? 2 : 0; return; }
    // Faces of double-byte text given as associated fonts (\dbch\afN).
    if (w == "af") { ch.assocFont = p; return; }
    if (w == "dbch") { ch.dbch = true; return; }
    if (w == "loch" || w == "hich") { ch.dbch = false; return; }
    if (w == "sub") { ch.vertical = 2; return; }
    if (w == "nosupersub") { ch.vertical = 0; return; }
  }

  const QByteArray& src_;
  qsizetype pos_ = 0;
  std::vector<Group> groups_;
  int skip_ = 0;  // characters still to skip after \uN

  int ansiCp_ = 1252;
  int deff_ = 0;
  std::map<int, FontEntry> fonts_;
  int fontNum_ = -1;
  QByteArray fontBytes_;

  std::vector<std::optional<QColor>> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;

  QByteArray pending_;
  int pendingCp_ = 1252;
  std::vector<Run> paraRuns_;
  std::vector<Para> paras_;
};

}  // namespace

// Replaces the whole content of doc. Input that does not start with the RTF signature is read as
// code page 936 text, and RTF without paragraphs leaves the document empty.
void rtfToDocument(const QByteArray& rtf, QTextDocument* doc) {
  doc->clear();
  QTextCursor cursor(doc);
  if (!isRtf(rtf)) {
    QString text = rtfDecode(rtf, 936);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cursor.insertText(text);
    return;
  }
  std::vector<Para> paras = Reader(rtf).run();
  cursor.beginEditBlock();
  bool firstBlock = true;
  for (const Para& p : paras) {
    // The cleared document already holds one block, so the first paragraph formats that one;
    // inserting another would leave an empty paragraph on top.
    if (firstBlock) {
      cursor.setBlockFormat(p.fmt);
      cursor.setBlockCharFormat(p.emptyFmt);
      firstBlock = false;
    } else {
      cursor.insertBlock(p.fmt, p.emptyFmt);
    }
    for (const Run& r : p.runs) cursor.insertText(r.text, r.fmt);
  }
  cursor.endEditBlock();
}

}  // namespace vcl
