/*
 * Finds the table entry for a class name, an object or a template type text. Object lookups go
 * through ClassName() to the class-name search, and both iskind forms build on them, while
 * templatekind searches the type texts. Results point into the constant table, so callers must not
 * free them.
 */
#include "model/element_kinds.h"

#include "vcl/classes.h"

namespace {

using K = ElementKind;

constexpr std::array<ElementKindEntry, elementkindcount> table{{
    {K::text, "TMyTrans", "stxt", "text", true},
    {K::richtext, "TRichImage", nullptr, nullptr, false},
    {K::picture, "TMyImage", "spic", "image", true},
    {K::curvetext, "TCurveImage", "curvetext", "curvetext", true},
    {K::shape, "TMyShape", nullptr, "shape", true},
    {K::shapeimage, "TShapeImage", nullptr, nullptr, false},
    {K::barcode, "TMyCode", "barcode", "code", true},
    {K::moncode, "TMonCode", "TMonCode", "moncode", true},
    {K::qrcode, "TQrCode", "qrcode", "qrcode", true},
    {K::randqr, "TRandQr", "randqr", "randqr", true},
    {K::datamatrix, "TMatrxCode", "matrixcode", "datamatrx", true},
    {K::randline, "TRandLine", "randline", "randline", true},
    {K::randgrid, "TRandGrid", "randgrid", "randgrid", true},
    {K::wecode, "TWeCode", "wecode", "wecode", true},
}};

// Code that indexes the table by kind, as templatekind does, would get another kind's entry if a
// row were out of place. A missing last row is caught too: it would be zero-filled, and its kind 0
// would not match index 13.
constexpr bool inorder()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::size_t(table[i].kind) != i) return false;
    return true;
}
static_assert(inorder(), "the kinds' table follows the order of ElementKind");

}  // namespace

const std::array<ElementKindEntry, elementkindcount>& elementkinds() { return table; }

const ElementKindEntry* elementkind(const String& classname)
{
    // Class names are compared exactly, as ClassName() spells them.
    for (const ElementKindEntry& e : table)
        if (classname == e.classname) return &e;
    return nullptr;
}

const ElementKindEntry* elementkind(const TObject* object)
{
    return object ? elementkind(object->ClassName()) : nullptr;
}

bool iskind(const TObject* object, ElementKind k)
{
    const ElementKindEntry* e = elementkind(object);
    return e && e->kind == k;
}

bool iskind(const TObject* object, std::initializer_list<ElementKind> kinds)
{
    const ElementKindEntry* e = elementkind(object);
    if (!e) return false;
    for (ElementKind k : kinds)
        if (e->kind == k) return true;
    return false;
}

const ElementKindEntry* templatekind(const String& type)
{
    // The table holds one type text per kind, so the further spellings are mapped here; "moncode"
    // joins the "TMonCode" that the loop below finds.
    if (type == "vtxt" || type == "etext") return &table[std::size_t(K::text)];
    if (type == "vpic") return &table[std::size_t(K::picture)];
    if (type == "moncode") return &table[std::size_t(K::moncode)];
    // Kinds without a type text hold null, which must be tested before the comparison.
    for (const ElementKindEntry& e : table)
        if (e.templatetype && type == e.templatetype) return &e;
    return nullptr;
}
