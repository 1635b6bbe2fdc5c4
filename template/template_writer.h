// The template writer: TSmartForm::savexml and the node writers it calls for
// each element control of a design page.
//
// Every node writer appends one element to the page's XML element and sets
// its attributes in the order older readers expect; attributes added since
// (which older readers skip) come after those. Paths are made relative to the
// template's folder here, by the writers, so the finished text needs no line
// pass that could touch user text.
#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

#include "vcl/vcl.h"
#include "vcl/xmldoc.h"

class TControl;
class TMyTrans;
struct DesignSettings;

namespace tplwrite {

// What the node writers need besides the control.
struct NodeContext {
    String folder;                        // the template's folder, with its "/"
    const DesignSettings* settings = nullptr;  // the QR encoder options (may be null)
    // The rich-text blocks, in node order: each block is its lines without
    // the markers.
    std::vector<std::vector<QByteArray>>* blocks = nullptr;
    // Whether a text element is a variable text (accepts dropped fields).
    std::function<bool(const TMyTrans*)> isvariabletext;
};

// The RTF document of a text element split into lines, markers guarded.
std::vector<QByteArray> rtflines(const TMyTrans* text);

// The node writers, one per kind; each returns whether it wrote a node.
bool writebarcode(IXMLNode* page, TControl* c, const NodeContext& cx);   // TMyCode
bool writemoncode(IXMLNode* page, TControl* c, const NodeContext& cx);   // TMonCode
bool writeqrcode(IXMLNode* page, TControl* c, const NodeContext& cx);    // TQrCode
bool writematrixcode(IXMLNode* page, TControl* c, const NodeContext& cx);  // TMatrxCode
bool writewecode(IXMLNode* page, TControl* c, const NodeContext& cx);    // TWeCode
bool writerandqr(IXMLNode* page, TControl* c, const NodeContext& cx);    // TRandQr
bool writetext(IXMLNode* page, TControl* c, const NodeContext& cx);      // TMyTrans
bool writeshape(IXMLNode* page, TControl* c, const NodeContext& cx);     // TMyShape
bool writepicture(IXMLNode* page, TControl* c, const NodeContext& cx);   // TMyImage
bool writecurvetext(IXMLNode* page, TControl* c, const NodeContext& cx); // TCurveImage
bool writerandline(IXMLNode* page, TControl* c, const NodeContext& cx);  // TRandLine
bool writerandgrid(IXMLNode* page, TControl* c, const NodeContext& cx);  // TRandGrid

// The node of any control, chosen by its class name; false (nothing written)
// for a class no template keeps, such as the picture of a text.
bool writenode(IXMLNode* page, TControl* c, const NodeContext& cx);

// The font-style text of a barcode font: geti18 of "327" .. "330", or the
// built-in 常规, 粗体, 斜体, 粗斜体 where the language file lacks the key.
String fontstyletext(bool bold, bool italic);

}  // namespace tplwrite
