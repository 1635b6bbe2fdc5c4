// RTF reading and writing over QTextDocument.
//
// Qt has no RTF support, but templates keep the rich text of every text element
// as RTF, and the output side parses those bytes again with its own small
// parser. These two functions are what TRichEdit uses for Lines->LoadFromStream
// and Lines->SaveToStream.
//
// Reading understands what stored templates and other word processors hold:
// \fonttbl (with \fcharset and face names escaped in the font's code page),
// \colortbl, \pard, \plain, \ql \qc \qr \qj, \li \ri \fi \sb \sa (twips), \sl
// with \slmult, \f, \fs, \cf, \highlight (and \cb, \chcbpat), \b, \i, \ul and
// its variants, \ulnone, \strike, \super, \sub, \nosupersub, \par, \line, \tab,
// \'hh decoded in the current font's code page (fcharset 134 GBK, 136 Big5,
// 128 Shift-JIS, 0 cp1252, ...; otherwise \ansicpg), \uN with \ucN skipping, and
// the escapes \\ \{ \} \~ \- \_. Ignorable destinations ({\* ...}) and the
// known non-text destinations (stylesheet, info, pict, headers, ...) are skipped.
//
// Units in the document: font sizes in points (QTextCharFormat::fontPointSize),
// indents and paragraph spacing in pixels at 96 dpi (1 px = 15 twips), line
// spacing as QTextBlockFormat line height: ProportionalHeight in percent for
// \slmult1, MinimumHeight / FixedHeight in pixels for \slmult0 with a positive /
// negative \sl. A soft line break is QChar::LineSeparator.
//
// Writing produces the rich-edit control's form:
//   {\rtf1\ansi\ansicpg936\deff0\deflang1033\deflangfe2052{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;}...}
//   {\colortbl ;\red255\green0\blue0;}
//   \viewkind4\uc1\pard\f0\fs24 text\par
//   }
// Faces with a non-ASCII name, or whose text needs it, get \fcharset134 and
// their names and text are written as GBK \'hh escapes; characters the font's
// code page cannot hold are written as \uN?. The body is flat (no groups), and
// every run of text follows a \f, \fs, \cf, \b, \i, \ul or \ulnone word, so the
// system's own RTF parser (which ignores groups and words it does not know) sees
// every run.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace vcl {

// Replaces the content of doc by the RTF document rtf. Bytes that do not start
// with "{\rtf" are taken as plain text in the system code page (GBK), as the
// rich edit does when it is given plain text.
void rtfToDocument(const QByteArray& rtf, QTextDocument* doc);

// The whole document as RTF in the rich-edit control's form (see above).
QByteArray documentToRtf(const QTextDocument* doc);

// True when the bytes start with "{\rtf".
bool isRtf(const QByteArray& bytes);

// The Windows code page of an RTF \fcharset value; -1 for "the document's
// \ansicpg" (DEFAULT_CHARSET and unknown values).
int rtfCharsetCodePage(int charset);

// Bytes in Windows code page cp (as \ansicpg or rtfCharsetCodePage give it) as
// text; bytes the code page lacks become U+FFFD.
QString rtfDecode(const QByteArray& bytes, int cp);

}  // namespace vcl
