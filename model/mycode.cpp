/*
 * Stores a barcode element's properties and keeps its preview in step with them. Changing the
 * symbology, data or angle stores the value, then calls PaintCode if mainwindowvisible() allows;
 * PaintCode picks a TBardataBind method and hands it this control. A new title is only stored, and
 * a new font only invalidates the control.
 */
#include "model/mycode.h"

#include <cmath>

#include "barcodes/encode/element.h"
#include "dialogs/bardatabind.h"
#include "model/stretch_handle.h"
#include "model/element_host.h"

const char* const kBarcodeTypeNames[29] = {
    "EAN-13",  "EAN-8",  "EAN-5",  "EAN-2",      "UPC-A",   "UPC-E",      "Code39", "Code39Extended",
    "Code128", "Code128A", "Code128B", "Code128C", "UCC/EAN-128", "ISSN", "ISBN",  "Codebar",
    "Custom",  "ITF-25", "ITF-14", "Code25",     "POSTNet", "Post2/5",    "Code93", "Plessey",
    "MSIPlessey", "PDF417", "Code11", "PLANET",  "GS1-128"};

std::function<bool()> TMyCode::mainWindowVisible;
int TMyCode::gid = 0;

TMyCode::TMyCode(TComponent* owner) : TImage(owner), FFont(new TFont)
{
    Stretch = true;
    FFont->Name = String("Arial");
}

TMyCode::~TMyCode()
{
    TStretchHandle::ReleaseFromAll(this);
    delete FFont;
}

void TMyCode::PaintCode()
{
    // Returning here leaves the present picture as it is.
    if (FCaption.IsEmpty() || !BardataBind) return;
    using F = void (TBardataBind::*)(TObject*);
    // The cases only select a method; the default case selects one too, so the call after the
    // switch never goes through a null pointer.
    F draw = nullptr;
    switch (FBarcodeType) {
    case barcodes::kEan13: draw = &TBardataBind::drawisbn; break;
    case barcodes::kEan8: draw = &TBardataBind::drawisbn8; break;
    case barcodes::kUpcA: draw = &TBardataBind::drawvpca; break;
    case barcodes::kUpcE: draw = &TBardataBind::drawvpce; break;
    case barcodes::kCode39: draw = &TBardataBind::Draw39; break;
    case barcodes::kCode128Auto: draw = &TBardataBind::Draw128; break;
    case barcodes::kCode128A: draw = &TBardataBind::Draw128A; break;
    case barcodes::kCode128B: draw = &TBardataBind::Draw128B; break;
    case barcodes::kCode128C: draw = &TBardataBind::Draw128C; break;
    case barcodes::kUccEan128: draw = &TBardataBind::DrawEAN128; break;
    case barcodes::kCodabar: draw = &TBardataBind::Drawbar; break;
    case barcodes::kItf: draw = &TBardataBind::DrawITF25; break;
    case barcodes::kItf14: draw = &TBardataBind::DrawITF14; break;
    case barcodes::kCode25: draw = &TBardataBind::Draw25; break;
    case barcodes::kCode93: draw = &TBardataBind::Draw93; break;
    case barcodes::kGs1_128: draw = &TBardataBind::Drawgs128; break;
    // Stored like the others; the design page shows an empty box for them.
    default: draw = &TBardataBind::drawBlank; break;
    }
    (BardataBind->*draw)(this);
}

void TMyCode::SetBarcodeType(int value)
{
    // The store comes first because PaintCode chooses its renderer from this field. While the
    // window is hidden only the field changes, and the picture waits for a later PaintCode call.
    FBarcodeType = value;
    if (mainwindowvisible()) PaintCode();
}

void TMyCode::SetCaption(const String& value)
{
    FCaption = value;
    if (mainwindowvisible()) PaintCode();
}

void TMyCode::SetDegree(int value)
{
    Fdegree = value;
    if (mainwindowvisible()) PaintCode();
}

void TMyCode::SetTitle(const String& value) { FTitle = value; }

void TMyCode::SetFont(TFont* value)
{
    // Assign copies into the control's own font, so the caller keeps its object. Null leaves the
    // font unchanged but still invalidates.
    if (value) FFont->Assign(value);
    Invalidate();
}

double screentomm(int value, bool horizontal, double screenX, double screenY)
{
    const double product = value * (horizontal ? screenX : screenY);
    // With a factor of 0.125, 1 pixel gives 12.5, which rounds to 12 and returns 0.12, while 3
    // pixels give 37.5, which rounds to 38 and returns 0.38.
    return std::nearbyint(product * 100) / 100;  // the default rounding mode: ties to even
}
