// Names of new element controls: a kind's prefix followed by a decimal
// number, unique among the components of the window that owns them. Every
// command that makes an element (the creators, Paste, field drops) names it
// through here, so that one kind's counter can never hand out a name that
// another path already gave ("BARCODE1" made by Paste, then by the barcode
// command). Names compare without case, as component names do.
#pragma once

#include <initializer_list>

#include "vcl/ustring.h"

class TComponent;

// The first number n >= `number` for which no component of `owner` is named
// prefix + n, for every one of `prefixes` at once (a text's editor and its
// picture share their number). A null owner makes every name free.
int freenumber(const TComponent* owner, std::initializer_list<String> prefixes, int number);

// prefix + the first free number from `number` on: prefix + number itself
// when no component of `owner` has that name.
String uniquename(const TComponent* owner, const String& prefix, int number);
