// How a record's values enter an element's expression: as data, never as
// script text.
#pragma once

#include <utility>
#include <vector>

#include "vcl/vcl.h"

class TScrollBoxEx;
class TTabSheet;

// The scroll box of a design tab: its own page, whatever the tab is called
// (null for a tab without one).
TScrollBoxEx* tabscrollbox(TTabSheet* tab);

using NamedValues = std::vector<std::pair<String, String>>;

// The expression text T prepared for the evaluator: every CR LF becomes one
// blank; for every global variable whose name occurs in T, each "[name]" and
// "【name】" takes its value; for every field, in field order, the first
// occurrence of its placeholder (bracket) takes its value.
//
// A value never becomes code: where the placeholder stands inside a quoted
// string of T ('...', "..." or `...`) the value is escaped for that string;
// elsewhere a plain decimal number ("12", "3.5") goes in as that number and
// any other value as a double-quoted string literal.
String prepareexpression(const String& T, const NamedValues& variables, const NamedValues& fields);

// The random QR code's caption text: `code` after its last "=", cut into
// rows x cols groups of length(code) div (rows x cols) characters, the last
// group taking the rest (at most 100), separated by single blanks. A grid of
// no cell or of more than 256 gives the text unsplit.
String randqrdisplay(const String& code, int rows, int cols);
