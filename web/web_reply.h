// Writing the web services' requests and reading their replies.
//
// The replies are JSON texts that are read by their members' markers, not
// parsed whole. Letter case and every character are kept; a key is matched
// whole (it must stand between its own quotes) and without regard to case;
// a string value ends at its first unescaped quote and is unescaped; a bare
// value ends at ",", "}" or a quote.
#pragma once

#include <utility>
#include <vector>

#include "vcl/vcl.h"

// Unescapes the JSON escapes of a text (\uXXXX with surrogate pairs, \n, \t,
// \r, \b, \f, \", \\, \/). An escape that is cut short or not one of these
// stays as it is. Nothing else changes.
String UTFStrToUnicode(const String& text);

// The value of member `key` within text[from, to) (0-based, `to` -1 for the
// end), or false when the key is not there. `end`, when given, receives the
// position just after the value.
bool WebMember(const String& text, const String& key, String& value, int from = 0, int to = -1, int* end = nullptr);
// The value of member `key`, empty when absent.
String WebValue(const String& text, const String& key);

// The records of a reply: each runs from an occurrence of member `firstkey`
// to the next one (or the end), so that a record's members are sought only
// within it.
std::vector<String> WebRecords(const String& text, const String& firstkey);

// A value percent-encoded for a query or a form (UTF-8, every byte but
// letters, digits and "-._~").
String WebEncode(const String& value);
// A text escaped to stand between single or double quotes of a JSON text.
String WebJsonEscape(const String& value);
// The "json=" form body of an object of string members written with single
// quotes, the whole value form-encoded, so every character arrives as typed.
std::string WebJsonForm(const std::vector<std::pair<String, String>>& members);
