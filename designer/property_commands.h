// The editing commands of the property grid's group that are bound from
// more than one file: their bind steps and the rich-edit height helpers.
#pragma once

#include "vcl/graphics.h"

class TSmartForm;
class TRichEdit;
class TCustomRichEdit;

void bindrotationcommands(TSmartForm* f);
void bindfontcommands(TSmartForm* f);
void bindcolourcommands(TSmartForm* f);

// The character height of the rich edit's selection, in twips.
int GetRichEditSelFontHeight(TCustomRichEdit* re);
// Sets the selection's character height (twips) and gives the line of the
// selection's start an exact line spacing of its largest character plus the
// face's line-spacing percentage.
void SetRichEditSelFontHeight(TCustomRichEdit* re, int height);

// The pen style of an item of the line-style box (0 solid, 1 dotted,
// 2 dash-dot-dot, 3 dash-dot, 4 dashed); false for no item.
bool penstyleofitem(int item, TPenStyle& style);
