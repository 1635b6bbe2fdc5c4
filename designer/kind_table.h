// What the designer does per element kind, looked up in the kinds' table
// (model/element_kinds.h) instead of comparing class names. A file that does
// something per kind keeps a `PerKind` array of its own functions, filled
// once with `perkind`, which refuses to compile unless every kind has its
// row: a new kind is a compile error in each place that must answer for it.
#pragma once

#include <cstddef>

#include "model/element_kinds.h"

class TObject;
class TMyTrans;
class TRichImage;
class TMyImage;
class TCurveImage;
class TMyShape;
class TShapeImage;
class TMyCode;
class TMonCode;
class TQrCode;
class TRandQr;
class TMatrxCode;
class TRandLine;
class TRandGrid;
class TWeCode;

// The class of each element kind.
template <class E>
struct ElementClass;
#define TAVIK_ELEMENT_CLASS(C, K)                               \
    template <>                                                 \
    struct ElementClass<C> {                                    \
        static constexpr ElementKind kind = ElementKind::K;     \
    }
TAVIK_ELEMENT_CLASS(TMyTrans, text);
TAVIK_ELEMENT_CLASS(TRichImage, richtext);
TAVIK_ELEMENT_CLASS(TMyImage, picture);
TAVIK_ELEMENT_CLASS(TCurveImage, curvetext);
TAVIK_ELEMENT_CLASS(TMyShape, shape);
TAVIK_ELEMENT_CLASS(TShapeImage, shapeimage);
TAVIK_ELEMENT_CLASS(TMyCode, barcode);
TAVIK_ELEMENT_CLASS(TMonCode, moncode);
TAVIK_ELEMENT_CLASS(TQrCode, qrcode);
TAVIK_ELEMENT_CLASS(TRandQr, randqr);
TAVIK_ELEMENT_CLASS(TMatrxCode, datamatrix);
TAVIK_ELEMENT_CLASS(TRandLine, randline);
TAVIK_ELEMENT_CLASS(TRandGrid, randgrid);
TAVIK_ELEMENT_CLASS(TWeCode, wecode);
#undef TAVIK_ELEMENT_CLASS

// O as an element of class E when the table says it is one (exactly that
// kind), else null. E must be complete where this is used.
template <class E, class O>
E* elementas(O* o)
{
    return iskind(o, ElementClass<E>::kind) ? static_cast<E*>(o) : nullptr;
}

// The kind of O; false for null and for any control that is no element.
inline bool kindof(const TObject* o, ElementKind& k)
{
    const ElementKindEntry* e = elementkind(o);
    if (!e) return false;
    k = e->kind;
    return true;
}

template <class T>
struct KindRow {
    ElementKind kind;
    T value;
};

// A per-kind array from one row per kind, in any order. A kind left out or
// given twice stops the compile (the throw is no constant expression).
template <class T, std::size_t N>
consteval PerKind<T> perkind(const KindRow<T> (&rows)[N])
{
    PerKind<T> t{};
    bool seen[elementkindcount] = {};
    for (const KindRow<T>& r : rows) {
        const std::size_t i = std::size_t(r.kind);
        if (i >= elementkindcount || seen[i]) throw "a kind given twice";
        seen[i] = true;
        t.at[i] = r.value;
    }
    for (bool s : seen)
        if (!s) throw "a kind without its row";
    return t;
}

// The row of O's kind in T; null for a control that is no element.
template <class T>
const T* kindrow(const PerKind<T>& t, const TObject* o)
{
    const ElementKindEntry* e = elementkind(o);
    return e ? &t[e->kind] : nullptr;
}
