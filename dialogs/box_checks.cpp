/*
 * Turns a box's text into a number within bounds. Both checks report through refuse, so message,
 * focus and the false result come together; after a range refusal v already holds the rejected
 * number.
 */
#include "dialogs/box_checks.h"

#include "base/i18.h"

bool refuse(TWinControl* box, const String& message)
{
    ShowMessage(message);
    if (box->CanFocus()) box->SetFocus();
    return false;
}

bool wholebox(TWinControl* box, int low, int high, int& v)
{
    if (!TryStrToInt(box->Text().Trim(), v)) return refuse(box, geti18("342"));
    if (v < low || v > high) return refuse(box, Format(geti18("334"), high));
    return true;
}

bool realbox(TWinControl* box, const String& text, double low, double high, double& v)
{
    if (!TryStrToFloat(text.Trim(), v)) return refuse(box, geti18("342"));
    if (!(v > low && v <= high)) return refuse(box, Format(geti18("334"), int(high)));
    return true;
}
