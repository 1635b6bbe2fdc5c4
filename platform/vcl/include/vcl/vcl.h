// Every non-visual name of the VCL-shaped layer over Qt.
//
// The names live in the global namespace, as on the platform.
//
// Property convention (follow it in every class of the layer):
// - Read-only values and counts are member functions:
//     list->Count(), stream->Memory(), thread->Terminated().
// - Simple settable values without a side effect are public fields:
//     list->Delimiter = '_'; list->StrictDelimiter = true; t->FreeOnTerminate = true;
// - Settable values with a side effect are Property<T> members (property.h):
//     list->Text = "a\r\nb";  String s = list->Text;  list->Text().Length();
//     stream->Position = 0;   control->Left += 5;
// - Indexed values are IndexedProperty<T, I> members:
//     list->Strings[i] = "x";  list->Strings[i].Length();  (*list)[i];
//     list->Objects[i];  list->Values["key"] = "v";  ini reads are functions.
//   The storage behind them is reachable as plain functions too
//   (list->Get(i), list->Put(i, s), stream->GetPosition()).
// - Events are std::function members named as on the platform (OnChange,
//   OnTerminate); TNotifyEvent is std::function<void(TObject*)>.
//
// Strings: see ustring.h. String is UTF-16 (c_str() gives const char16_t*),
// AnsiString is GBK bytes (c_str() gives const char*), literals are UTF-8.
#pragma once

#include "vcl/property.h"
#include "vcl/types.h"
#include "vcl/ustring.h"
#include "vcl/sysutils.h"
#include "vcl/math.h"
#include "vcl/strutils.h"
#include "vcl/dateutils.h"
#include "vcl/classes.h"
#include "vcl/inifiles.h"
