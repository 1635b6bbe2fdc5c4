// The value forms of template attributes, shared by every node writer, and
// the path and marker rules of the written file.
//
// Templates are GB18030 bytes under encoding="GB2312", so the "narrow" form
// (the system code page and back) keeps every character: no character turns
// into "?" on the way to the file.
#pragma once

#include <vector>

#include <QByteArray>

#include "vcl/vcl.h"

namespace tplwrite {

// General decimal form: 15 significant digits, "." as the separator, no
// trailing zeros (12.5, 3, 1E-6).
String decimal(double v);
// A single-precision member widened first, so its rounding shows
// (0.1f gives 0.100000001490116).
String single(float v);
String integer(int v);
String boolean(bool v);
// "#" and the lower-case hexadecimal digits of the colour value, at least six
// (red, 0x0000FF, gives #0000ff).
String hexcolor(TColor c);
// A colour value as the stored files hold it: an explicit colour as its
// number, a system colour in the 0xFF0000nn form (clWindowText gives
// -16777208).
String colorvalue(TColor c);
// "l,t,w,h" as four decimals.
String box(double l, double t, double w, double h);
// The system code page and back (identity under GB18030).
String narrow(const String& s);
// URLEncode of the text's GB18030 bytes.
String urlenc(const String& s);

// The path relative to folder (which ends with its separator): a file in the
// folder or below keeps the rest of its path ("sub/x.txt"), one elsewhere
// under the same root climbs with "../" steps; an empty or already relative
// path, and one the folder cannot reach, stay as they are. "\" and "/" are
// both separators on the way in; "/" is written.
String relativepath(const String& path, const String& folder);

// The two marker lines that frame the rich-text blocks.
extern const char* const kBlockBegin;  // "rtf vdp begin"
extern const char* const kBlockEnd;    // "rtf vdp end"

// XML text of the document (attribute values already escaped): a marker text
// inside a value gets its first blank as "&#32;", so no line of the XML part
// can be taken for a marker; the reader turns it back into the text.
QByteArray guardxmlmarkers(const QByteArray& xml);
// One RTF line of a block: a marker text gets its first blank as the RTF
// escape \'20, which every RTF reader turns back into a blank.
QByteArray guardrtfmarkers(const QByteArray& line);
// The bytes of a template file: the XML part (markers guarded, ended by a
// line break), then each rich-text block between its marker lines, every
// line ended by CR LF.
QByteArray templatefile(const QByteArray& xml, const std::vector<std::vector<QByteArray>>& blocks);

}  // namespace tplwrite
