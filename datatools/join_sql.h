// Query texts over the tables of the current source. Table and field names
// come only from the source's own lists (the picker, the query's fields);
// one that holds anything but letters, digits, "_" or CJK characters is
// written in brackets, which the ado layer turns into the driver's quoted
// identifier, so a blank or a reserved word ("order") cannot break the text.
#pragma once

#include "vcl/vcl.h"

class TADOQuery;

// The name as it goes into a query: bare, or "[name]" with "]" inside doubled.
String quoteident(const String& name);
// The reference of a table: always "[t]" for a workbook sheet, else as
// quoteident.
String tableref(const String& table, bool workbook);
// "select * from " and the tables to use, comma-separated.
String selectfrom(TStrings* tables, bool workbook);
// True when the wizard's chosen source kind is a workbook.
bool workbooksource();
// The wizard's record query, or null before the wizard exists.
TADOQuery* recordquery();
