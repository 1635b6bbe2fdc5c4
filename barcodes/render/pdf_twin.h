#pragma once
// The vector twin of every linear symbology: draws one barcode element into
// the current page of a PDF job. On entry user space is in millimetres with
// the origin at the centre of the page or imposition cell and y upward; the
// call leaves it so, also when it fails.
#include <string>

#include "barcodes/render/code_input.h"
#include "pdflib.h"

namespace barcodes {

// Draws the element of symbology `index` (the dialog's list index, or 100 for
// the supervision code). Returns the data text after completion (EAN/UPC),
// which the caller writes back into the record. Throws InvalidData before
// anything is drawn when the data cannot be carried.
std::string drawLinearPdf(PDF* p, int index, const CodeInput& in, const RenderSettings& set,
                          BarColorMemory* colors = nullptr);

// Numbers in option lists: general format, up to 15 significant digits.
std::string optNumber(double v);

// "fillcolor"-style option text of a colour string ("r_g_b" or "c_m_y_k"),
// such as "{rgb 1 0 0}"; empty when the text has another number of parts.
// Throws InvalidData when a part is not an integer.
std::string colorOption(const std::string& colour);

}  // namespace barcodes
