// What an element is, decided in one place. Every element kind of the design
// page has one entry here: its class, the "type" values the template gives
// it, the name of its job record and what it is made of. Code that needs to
// know what kind an element is looks the kind up here instead of comparing
// class names; code of a higher folder that does something per kind keeps an
// array indexed by `ElementKind` (see `PerKind`), so that adding a kind is a
// compile-time question everywhere that has to answer it.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "vcl/ustring.h"

class TObject;

enum class ElementKind : unsigned char {
    text,        // TMyTrans: static, variable and expression text ("stxt", "vtxt", "etext")
    richtext,    // TRichImage: the rendered preview of a text, shown in its place
    picture,     // TMyImage: static and variable pictures ("spic", "vpic")
    curvetext,   // TCurveImage: text along a curve ("curvetext")
    shape,       // TMyShape: lines, rectangles, ellipses (nodes "v_line", "v_rect", ...)
    shapeimage,  // TShapeImage: the drawn preview of a shape
    barcode,     // TMyCode: one-dimensional codes ("barcode")
    moncode,     // TMonCode: the drug-supervision code ("TMonCode")
    qrcode,      // TQrCode: QR ("qrcode")
    randqr,      // TRandQr: the anti-counterfeit random QR ("randqr")
    datamatrix,  // TMatrxCode: Data Matrix ("matrixcode")
    randline,    // TRandLine: random lines ("randline")
    randgrid,    // TRandGrid: random grids ("randgrid")
    wecode,      // TWeCode: the outside library's code ("wecode")
};
constexpr std::size_t elementkindcount = std::size_t(ElementKind::wecode) + 1;

struct ElementKindEntry {
    ElementKind kind;
    const char* classname;    // what the element's ClassName() returns
    const char* templatetype;  // the "type" written for it; null: not written
    const char* jobclass;     // the job record's classname; null: no record
    bool element;             // an element of its own (not a preview)
};

// Every kind, in the order of ElementKind.
const std::array<ElementKindEntry, elementkindcount>& elementkinds();

// The entry of a class name or of an object; null when it is no element kind
// (a handle, a form, a control of the window).
const ElementKindEntry* elementkind(const String& classname);
const ElementKindEntry* elementkind(const TObject* object);

// True when `object` is an element of kind `k` (false for null).
bool iskind(const TObject* object, ElementKind k);
// True when `object` is of one of `kinds`.
bool iskind(const TObject* object, std::initializer_list<ElementKind> kinds);

// The kind a template "type" reads as; null for a type nobody knows. "stxt",
// "vtxt" and "etext" read as text, "spic" and "vpic" as picture.
const ElementKindEntry* templatekind(const String& type);

// One value per element kind, looked up by kind.
template <class T>
struct PerKind {
    std::array<T, elementkindcount> at{};
    T& operator[](ElementKind k) { return at[std::size_t(k)]; }
    const T& operator[](ElementKind k) const { return at[std::size_t(k)]; }
};
