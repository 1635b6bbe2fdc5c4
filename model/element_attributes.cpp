/*
 * Holds, for each kind of page element, a table that ties the attribute names of its saved node to
 * the members of the object, with the form each value has when it is read and written. Small
 * constexpr builders make the entries, and wrappers such as only(), when() and caption() then
 * narrow a finished entry. A value travels between node and object as an AttrValue, so an entry's
 * read form, getter and setter have to agree on the alternative held there. elementattributes()
 * hands out a kind's whole table, in order, and attributefortype() tells which entries count for
 * one type name.
 */
#include "model/element_attributes.h"

#include <type_traits>

#include "model/datamatrix_code.h"
#include "model/myimage.h"
#include "model/mycode.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"

namespace {

using R = AttrRead;
using W = AttrWrite;
using A = AttrAbsent;

// Takes the type of a pointer to member apart into class and member type, so that a single
// template argument such as &TMonCode::thin tells getmember and setmember both what to cast to and
// what to fetch. Only the specialization below is defined; anything but a pointer to member fails
// to compile.
template <class M>
struct memberof;
// For &TMonCode::thin this gives the owner TMonCode and the type double. For a member inherited
// from a base class the language makes that base the owner, and the casts from TObject then go to
// the base, which reaches the same member.
template <class C, class T>
struct memberof<T C::*> {
    using owner = C;
    using type = T;
};

// A plain member read and written as it stands (a float member as a double).
template <auto M>
AttrValue getmember(const TObject* o) {
    using C = typename memberof<decltype(M)>::owner;
    using T = typename memberof<decltype(M)>::type;
    // The cast is unchecked: o has to be an element of the kind whose table holds this entry, and
    // not null, or the read is undefined.
    const T& v = static_cast<const C*>(o)->*M;
    // Widening is exact, so the float nearest to 0.2 arrives as about 0.200000003 and not as 0.2.
    // Without this branch the value would not be the double that setmember takes back.
    if constexpr (std::is_same_v<T, float>) return double(v);
    else return v;
}
// The inverse of getmember. std::get converts nothing: a value that holds an int for a double
// member throws std::bad_variant_access. The read form named in an entry therefore has to yield
// exactly the member's type, with double standing in for float.
template <auto M>
void setmember(TObject* o, const AttrValue& v) {
    using C = typename memberof<decltype(M)>::owner;
    using T = typename memberof<decltype(M)>::type;
    // Narrowing rounds to the nearest float, yet a double that came from a float member returns to
    // the same float.
    if constexpr (std::is_same_v<T, float>) static_cast<C*>(o)->*M = float(std::get<double>(v));
    else static_cast<C*>(o)->*M = std::get<T>(v);
}

// An attribute held by a plain member.
template <auto M>
constexpr ElementAttribute plain(const char* name, AttrRead r, AttrWrite w, AttrAbsent absent = A::required,
                                 const char* fallback = nullptr) {
    // The case of a name counts: the barcode table holds both "forecolor" and "Forecolor", the
    // Data Matrix table both "forecolor" and "ForeColor", and each of them belongs to a member of
    // its own.
    ElementAttribute a{name};
    a.read = r;
    a.absent = absent;
    // Stays null unless absent is A::fallback; withdefault sets the two together, so an entry with
    // a default is best made through it.
    a.fallback = fallback;
    a.write = w;
    // Each member gets an instantiation of its own, so the entry needs no state beyond two plain
    // function pointers and a table can be a constant array.
    a.get = &getmember<M>;
    a.set = &setmember<M>;
    return a;
}
// The fallback is text as it would stand in a node, whatever type the member has: "100" for the
// whole number horizscale, "0.2" for the decimal thin, "0_0_0_100" for a colour kept as text. It
// has to be spelled to suit the read form r.
template <auto M>
constexpr ElementAttribute withdefault(const char* name, AttrRead r, AttrWrite w, const char* fallback) {
    return plain<M>(name, r, w, A::fallback, fallback);
}
// An absent attribute leaves the member as the object already has it, such as the 0 that TMonCode
// gives degree or the 0 (automatic) of TMatrxCode's ver. Changing such an initial value in the
// class thus also changes how nodes without the attribute load.
template <auto M>
constexpr ElementAttribute kept(const char* name, AttrRead r, AttrWrite w) {
    return plain<M>(name, r, w, A::keep);
}
// An attribute the kind's own steps read and write.
constexpr ElementAttribute own(const char* name, AttrWrite w = W::own, AttrValue (*get)(const TObject*) = nullptr) {
    // The read form, the rule for absence and the setter stay at the defaults of ElementAttribute,
    // because the kind's own step does the reading. Writing can still go through the table, as for
    // "picid", which has a form and a getter. The entries made here without a getter are those
    // with the write forms own and type.
    ElementAttribute a{name};
    a.write = w;
    // A plain function pointer: a lambda passed for it can capture nothing and has to take all it
    // needs from the object it is given.
    a.get = get;
    return a;
}
// Takes a finished entry and returns the changed copy, which lets the wrappers nest inside a
// table's initializer. An entry has room for one type name, so an attribute that two types treat
// differently is listed twice: "degree" is required for "spic" but falls back to "0" for "vpic".
constexpr ElementAttribute only(ElementAttribute a, const char* type) {
    a.only = type;
    return a;
}
// There is room for one condition, and a second when() around the entry would replace the first.
// Joint conditions go into one function, as for the random QR code's "color", whose lambda tests
// hascaption and FColorType together.
constexpr ElementAttribute when(ElementAttribute a, bool (*written)(const TObject*)) {
    a.written = written;
    return a;
}
// Makes the entry depend on another attribute of the same node, named by other. One name fits, and
// caption() uses the same field, so the two wrappers cannot be combined on an entry: the outer one
// would win.
constexpr ElementAttribute with(ElementAttribute a, const char* other) {
    a.with = other;
    return a;
}
// Puts the entry into the caption part and ties it to "foreground1", the caption's own box. Many
// caption attributes are A::required, and this tie is what lets a random QR code without a caption
// leave them out.
constexpr ElementAttribute caption(ElementAttribute a) {
    a.part = AttrPart::caption;
    a.with = "foreground1";
    return a;
}
// For a value picked by d instead of by a pointer to member, which is why the entry gets neither
// getter nor setter. Both QR tables use it for the same three names. No fallback text can be
// passed, so absent has to be A::required or A::keep, as it is in both tables.
constexpr ElementAttribute design(const char* name, AttrRead r, AttrWrite w, AttrDesign d, AttrAbsent absent) {
    ElementAttribute a{name};
    a.read = r;
    a.absent = absent;
    a.write = w;
    a.design = d;
    return a;
}
// The arguments stand in another order than in plain: absent and fallback come before w here. It
// serves values a pointer to member cannot handle alone, because they live in a second object,
// need a conversion, or have to update something else when set. A null set goes with R::none, for
// an attribute that is written but never taken back.
constexpr ElementAttribute custom(const char* name, AttrRead r, AttrAbsent absent, const char* fallback, AttrWrite w,
                                  AttrValue (*get)(const TObject*), void (*set)(TObject*, const AttrValue&)) {
    ElementAttribute a{name};
    a.read = r;
    a.absent = absent;
    a.fallback = fallback;
    a.write = w;
    a.get = get;
    a.set = set;
    return a;
}

// A static_cast without a check at run time. It holds only because lists() registers each table
// under the kind its class belongs to; a getter from one table given an element of another kind
// would read memory that is not what it expects.
template <class C>
const C* as(const TObject* o) {
    return static_cast<const C*>(o);
}
// The const form above and this one are overloads, so a getter, which receives a const TObject,
// cannot change the element by accident, while a setter can.
template <class C>
C* as(TObject* o) {
    return static_cast<C*>(o);
}
// The braces fill AttrBox by position, in the order l, t, w, h. TMonCode and TMatrxCode declare
// the same members as w, h, l, t, so copying the order from there would still compile, all four
// being numbers, and would save a wrong box.
template <class C>
AttrBox boxof(const C* c) {
    return {c->l, c->t, c->w, c->h};
}
// This and the next three functions each name the alternative they expect, and std::get throws
// std::bad_variant_access on another one; an int is not accepted as a double. str returns a
// reference into v, good no longer than v itself, so a setter has to copy the text, as the
// assignments below do.
const String& str(const AttrValue& v) { return std::get<String>(v); }
int whole(const AttrValue& v) { return std::get<int>(v); }
double real(const AttrValue& v) { return std::get<double>(v); }
bool flag(const AttrValue& v) { return std::get<bool>(v); }

// --- text ("stxt", "vtxt", "etext") ---------------------------------------
// The preview picture's own settings are kept on the text's node.

bool haspattern(const TObject* o) { return !as<TMyTrans>(o)->pattern.IsEmpty(); }

// Three types share this table, and only "title" is limited to one of them. Names and members do
// not always match: "type" is the element's type name, while the member type is stored as
// "autotype" and id as "picid". Settings such as hollow, stroke and pathwidth belong to the Image
// object, which a pointer to a member of TMyTrans cannot reach, hence their lambdas.
const ElementAttribute textattributes[] = {
    own("type", W::type),
    only(own("title", W::text, [](const TObject*) -> AttrValue { return String(); }), "etext"),
    when(own("pattern", W::text, &getmember<&TMyTrans::pattern>), haspattern),
    when(own("xlines", W::integer, &getmember<&TMyTrans::xlines>), haspattern),
    when(own("ylines", W::integer, &getmember<&TMyTrans::ylines>), haspattern),
    custom("pathwidth", R::number, A::required, nullptr, W::decimal,
           [](const TObject* o) -> AttrValue {
               // A text without an Image is written with 0. The setter that follows has no such
               // way out: it stores through the pointer, so Image has to exist before the
               // attribute is read. The same split holds for the other Image settings in this
               // table.
               const TRichImage* i = as<TMyTrans>(o)->Image;
               return i ? i->pathwidth : 0.0;
           },
           [](TObject* o, const AttrValue& v) { as<TMyTrans>(o)->Image->pathwidth = real(v); }),
    own("foreground", W::box,
        [](const TObject* o) -> AttrValue {
            // Where there is an Image its box is the one saved, and the element's own box counts
            // only without it. Code that moves or resizes a text therefore has to bring the
            // Image's values up to date, or the change is missing from the saved node.
            const TMyTrans* e = as<TMyTrans>(o);
            return e->Image ? boxof(e->Image) : boxof(e);
        }),
    plain<&TMyTrans::degree>("degree", R::integertext, W::integer),
    plain<&TMyTrans::type>("autotype", R::integertext, W::integer),
    plain<&TMyTrans::RowSpace>("RowSpace", R::integer, W::integer),
    plain<&TMyTrans::LetterSpace>("LetterSpace", R::integer, W::integer),
    plain<&TMyTrans::VPosition>("VPosition", R::text, W::text),
    plain<&TMyTrans::angle>("angle", R::integer, W::integer),
    withdefault<&TMyTrans::alignment>("alignment", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::rangle>("rangle", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::patternindex>("patternindex", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::horizscale>("horizscale", R::integer, W::integer, "100"),
    // Read after the rich text, which gives a font when the node has none.
    own("fontname", W::text, &getmember<&TMyTrans::fontname>),
    withdefault<&TMyTrans::spacestr>("spacestr", R::text, W::text, ""),
    withdefault<&TMyTrans::rotate>("rotate", R::integertext, W::integer, "0"),
    withdefault<&TMyTrans::opacity>("opacity", R::integer, W::integer, "100"),
    // Required of a variable text only.
    own("expstr", W::urlenc, &getmember<&TMyTrans::expstr>),
    // Its colour table is as large as the rows and columns read before it.
    own("codecolor", W::text, &getmember<&TMyTrans::codecolor>),
    withdefault<&TMyTrans::spacecnt>("spacecnt", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::rows>("rows", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::cols>("cols", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::randomchk>("randomchk", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::newlinechk>("newlinechk", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::filename>("filename", R::text, W::relpath, ""),
    custom("hollow", R::istrue, A::required, nullptr, W::boolean,
           [](const TObject* o) -> AttrValue {
               // The test of the pointer and the flag form one bool, so a missing Image is written
               // as false.
               const TRichImage* i = as<TMyTrans>(o)->Image;
               return i && i->hollow;
           },
           [](TObject* o, const AttrValue& v) { as<TMyTrans>(o)->Image->hollow = flag(v); }),
    custom("stroke", R::istrue, A::required, nullptr, W::boolean,
           [](const TObject* o) -> AttrValue {
               const TRichImage* i = as<TMyTrans>(o)->Image;
               return i && i->stroke;
           },
           [](TObject* o, const AttrValue& v) { as<TMyTrans>(o)->Image->stroke = flag(v); }),
    custom("vertical", R::istrue, A::required, nullptr, W::boolean,
           [](const TObject* o) -> AttrValue {
               const TRichImage* i = as<TMyTrans>(o)->Image;
               return i && i->vertical;
           },
           [](TObject* o, const AttrValue& v) { as<TMyTrans>(o)->Image->vertical = flag(v); }),
    withdefault<&TMyTrans::randflag>("randflag", R::integer, W::integer, "0"),
    withdefault<&TMyTrans::supcheck>("supcheck", R::integer, W::integer, "0"),
    // The colour, its form and the text's own colour decided together.
    own("fcolor", W::text, &getmember<&TMyTrans::FColor>),
    custom("fspotcolor", R::text, A::fallback, "", W::text,
           [](const TObject* o) -> AttrValue {
               // The empty string equals the fallback of this entry, so a text saved without an
               // Image and a node that lacks the attribute load alike.
               const TRichImage* i = as<TMyTrans>(o)->Image;
               return i ? i->fspotcolor : String();
           },
           [](TObject* o, const AttrValue& v) { as<TMyTrans>(o)->Image->fspotcolor = str(v); }),
    custom("lspotcolor", R::text, A::fallback, "", W::text,
           [](const TObject* o) -> AttrValue {
               const TRichImage* i = as<TMyTrans>(o)->Image;
               return i ? i->lspotcolor : String();
           },
           [](TObject* o, const AttrValue& v) { as<TMyTrans>(o)->Image->lspotcolor = str(v); }),
    withdefault<&TMyTrans::colorstart>("colorstart", R::integer, W::integer, "0"),
    own("lcolor", W::text,
        [](const TObject* o) -> AttrValue {
            // Serves writing only: the entry has no setter, since the text's reading step takes
            // the value up.
            const TRichImage* i = as<TMyTrans>(o)->Image;
            return i ? i->Lcolor : String();
        }),
    // "0" or absent: the size the rich text has.
    own("fontsize", W::text, &getmember<&TMyTrans::fontsize>),
    withdefault<&TMyTrans::overprintfill>("overprintfill", R::istrue, W::boolean, ""),
    withdefault<&TMyTrans::color_colname>("color_colname", R::urltext, W::urlenc, ""),
    own("picid", W::integer, &getmember<&TMyTrans::id>),
};

// --- pictures ("spic", "vpic") ----------------------------------------------

const ElementAttribute pictureattributes[] = {
    own("picid", W::integer, &getmember<&TMyImage::id>),
    own("type", W::type),
    // The file a static picture shows; its reading step looks for it.
    only(own("path", W::text, &getmember<&TMyImage::filename>), "spic"),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TMyImage>(o)); }),
    withdefault<&TMyImage::expstr>("expstr", R::urltext, W::urlenc, ""),
    only(withdefault<&TMyImage::option>("option", R::integer, W::integer, "1"), "spic"),
    only(plain<&TMyImage::degree>("degree", R::integer, W::integer), "spic"),
    only(withdefault<&TMyImage::degree>("degree", R::integer, W::integer, "0"), "vpic"),
    only(withdefault<&TMyImage::option>("option", R::integer, W::integer, "1"), "vpic"),
    // Where a moved template finds its static picture, beside it.
    only(own("filename", W::relpath, &getmember<&TMyImage::filename>), "spic"),
    // A variable picture's file name is its data field: no path to change.
    only(plain<&TMyImage::filename>("filename", R::text, W::text), "vpic"),
};

// --- curve text ("curvetext") -----------------------------------------------

const ElementAttribute curvetextattributes[] = {
    own("type", W::type),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TCurveImage>(o)); }),
    plain<&TCurveImage::expstr>("expstr", R::text, W::text),
    own("picid", W::integer, &getmember<&TCurveImage::id>),
    kept<&TCurveImage::itemindex>("itemindex", R::integer, W::integer),
    plain<&TCurveImage::fontsize>("fontsize", R::number, W::decimal),
    plain<&TCurveImage::fontname>("fontname", R::text, W::text),
    plain<&TCurveImage::fontcolor>("fontcolor", R::text, W::text),
    withdefault<&TCurveImage::degree>("degree", R::integer, W::integer, "0"),
    withdefault<&TCurveImage::bold_ratio>("bold_ratio", R::integer, W::integer, "20"),
    withdefault<&TCurveImage::charspacing>("charspacing", R::integer, W::integer, "0"),
    kept<&TCurveImage::filename>("f", R::text, W::text),
    kept<&TCurveImage::wordfilename>("w", R::text, W::text),
};

// --- one-dimensional barcodes ("barcode") -----------------------------------

const ElementAttribute barcodeattributes[] = {
    own("type", W::type),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TMyCode>(o)); }),
    // The code is drawn once, at the end of the load: the member is set
    // without the redraw SetDegree makes.
    plain<&TMyCode::Fdegree>("degree", R::integer, W::integer),
    own("picid", W::integer, &getmember<&TMyCode::id>),
    plain<&TMyCode::colname>("colname", R::urltext, W::urlenc),
    custom("fontname", R::urltext, A::required, nullptr, W::urlenc,
           [](const TObject* o) -> AttrValue {
               // The name is A::required, so something has to be written even when there is no
               // font, and "Arial" fills in. The setter needs a real FFont, which therefore must
               // exist before the node is read.
               const TFont* f = as<TMyCode>(o)->FFont;
               return f ? String(f->Name) : String("Arial");
           },
           [](TObject* o, const AttrValue& v) { as<TMyCode>(o)->FFont->Name = str(v); }),
    plain<&TMyCode::thin>("thin", R::number, W::decimal),
    plain<&TMyCode::autothin>("autothin", R::integer, W::integer),
    plain<&TMyCode::autoerr>("autoerr", R::istrue, W::boolean),
    plain<&TMyCode::rows>("rows", R::integer, W::integer),
    plain<&TMyCode::cols>("cols", R::integer, W::integer),
    custom("fontsize", R::number, A::required, nullptr, W::decimal, &getmember<&TMyCode::fontsize>,
           [](TObject* o, const AttrValue& v) {
               TMyCode* c = as<TMyCode>(o);
               c->fontsize = real(v);
               // int() cuts the fraction: a stored 10.5 gives the font size 10, while fontsize
               // keeps 10.5, and the getter writes that member back. Taking the value from the
               // font instead would lose the half point on each save.
               c->FFont->Size = int(c->fontsize);
           }),
    custom("fontcolor", R::colour, A::required, nullptr, W::colorvalue,
           [](const TObject* o) -> AttrValue {
               // The colour passes as an int because whole() in the setter expects that
               // alternative. Without a font the window text colour is written, so the required
               // attribute is present in that case too.
               const TFont* f = as<TMyCode>(o)->FFont;
               return f ? int(TColor(f->Color)) : int(clWindowText);
           },
           [](TObject* o, const AttrValue& v) { as<TMyCode>(o)->FFont->Color = TColor(whole(v)); }),
    kept<&TMyCode::forecolor>("forecolor", R::text, W::text),
    kept<&TMyCode::ForeColor>("Forecolor", R::colour, W::colorvalue),
    // "0" unless the node has "outcolor" too.
    own("pathwidth", W::text, &getmember<&TMyCode::pathwidth>),
    withdefault<&TMyCode::outcolor>("outcolor", R::text, W::text, "0_0_0_100"),
    withdefault<&TMyCode::overprintfill>("overprintfill", R::istrue, W::boolean, ""),
    // An empty offset reads as "0".
    custom("offset", R::text, A::keep, nullptr, W::text, &getmember<&TMyCode::offset>,
           [](TObject* o, const AttrValue& v) { as<TMyCode>(o)->offset = str(v).IsEmpty() ? String("0") : str(v); }),
    // Absent: the box less the text below the bars (the reading step).
    kept<&TMyCode::bh>("bh", R::number, W::decimal),
    kept<&TMyCode::offseth>("offseth", R::number, W::decimal),
    kept<&TMyCode::offsetx1>("offsetx1", R::number, W::decimal),
    withdefault<&TMyCode::horizscaling>("horizscaling", R::integer, W::integer, "100"),
    plain<&TMyCode::codecolor>("codecolor", R::text, W::text),
    // The style's text in the language of the program.
    own("fontstyle"),
    plain<&TMyCode::hasText>("hastext", R::istruenocase, W::boolean),
    withdefault<&TMyCode::upcscale>("upcscale", R::istruenocase, W::boolean, ""),
    // Set after the code type, which decides what the caption may hold.
    own("caption", W::urlenc, &getmember<&TMyCode::FCaption>),
    plain<&TMyCode::expstr>("expstr", R::urltext, W::urlenc),
    own("codetype", W::integer, &getmember<&TMyCode::FBarcodeType>),
    own("codealign", W::integer, &getmember<&TMyCode::BarcodeAlign>),
    custom("transparent", R::istrue, A::keep, nullptr, W::boolean,
           [](const TObject* o) -> AttrValue { return bool(as<TMyCode>(o)->Transparent); },
           [](TObject* o, const AttrValue& v) { as<TMyCode>(o)->Transparent = flag(v); }),
    // Kept since: older readers skip it.
    kept<&TMyCode::PDF417ECLevel>("pdf417eclevel", R::integer, W::integer),
};

// --- the drug-supervision code ("TMonCode", read as "moncode" too) ---------

const ElementAttribute moncodeattributes[] = {
    own("type", W::type),
    own("picid", W::integer, &getmember<&TMonCode::id>),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TMonCode>(o)); }),
    plain<&TMonCode::colname>("colname", R::urltext, W::urlenc),
    plain<&TMonCode::expstr>("expstr", R::urltext, W::urlenc),
    plain<&TMonCode::fontname>("fontname", R::urltext, W::urlenc),
    plain<&TMonCode::fontsize>("fontsize", R::text, W::text),
    // Stored as it stands, not URL-encoded.
    kept<&TMonCode::caption>("caption", R::text, W::text),
    // Older templates never stored the width: they get a new code's.
    withdefault<&TMonCode::thin>("thin", R::number, W::decimal, "0.2"),
    kept<&TMonCode::autothin>("autothin", R::integer, W::integer),
    kept<&TMonCode::degree>("degree", R::integer, W::integer),
    kept<&TMonCode::offseth>("offseth", R::number, W::decimal),
};

// --- QR codes ("qrcode") ----------------------------------------------------

const ElementAttribute qrcodeattributes[] = {
    own("type", W::type),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TQrCode>(o)); }),
    own("picid", W::integer, &getmember<&TQrCode::id>),
    plain<&TQrCode::colname>("colname", R::urltext, W::urlenc),
    kept<&TQrCode::color_colname>("color_colname", R::text, W::text),
    // The fixed data, read only when no field is bound.
    own("caption", W::urlenc, &getmember<&TQrCode::caption>),
    plain<&TQrCode::expstr>("expstr", R::urltext, W::urlenc),
    kept<&TQrCode::shapetype>("shapetype", R::integer, W::integer),
    plain<&TQrCode::ForeColor>("ForeColor", R::hexcolour, W::hexcolor),
    plain<&TQrCode::BackColor>("BackColor", R::hexcolour, W::hexcolor),
    // Eleven points of the gradient curve.
    own("curve"),
    plain<&TQrCode::SquareColor>("SquareColor", R::hexcolour, W::hexcolor),
    plain<&TQrCode::GradientColor>("GradientColor", R::hexcolour, W::hexcolor),
    kept<&TQrCode::Fdegree>("degree", R::integer, W::integer),
    kept<&TQrCode::FColorType>("colortype", R::integer, W::integer),
    kept<&TQrCode::FSquareColorType>("SquareColorType", R::integertext, W::integer),
    plain<&TQrCode::forecolor>("forecolor", R::text, W::text),
    plain<&TQrCode::backcolor>("backcolor", R::text, W::text),
    plain<&TQrCode::gradientcolor>("gradientcolor", R::text, W::text),
    plain<&TQrCode::squarecolor>("squarecolor", R::text, W::text),
    // The colour tables of these lists are filled by the reading step.
    plain<&TQrCode::randomcolor>("randomcolor", R::text, W::text),
    plain<&TQrCode::crosscolor>("crosscolor", R::text, W::text),
    plain<&TQrCode::cols>("cols", R::integer, W::integer),
    plain<&TQrCode::rows>("rows", R::integer, W::integer),
    withdefault<&TQrCode::gs1>("gs1", R::integer, W::integer, "0"),
    plain<&TQrCode::qrtype>("qrtype", R::integer, W::integer),
    plain<&TQrCode::randomnum>("randomnum", R::integer, W::integer),
    plain<&TQrCode::Level>("level", R::integer, W::integer),
    design("autoextent", R::istrue, W::boolean, AttrDesign::autoextent, A::required),
    design("maskno", R::integer, W::integer, AttrDesign::maskno, A::required),
    design("version", R::integer, W::integer, AttrDesign::version, A::keep),
    withdefault<&TQrCode::overfillprint1>("overfillprint1", R::integer, W::integer, "0"),
    withdefault<&TQrCode::overfillprint2>("overfillprint2", R::integer, W::integer, "0"),
    withdefault<&TQrCode::GradientDirect>("gradientdirect", R::integer, W::integer, "0"),
};

// --- the random QR code ("randqr") and the caption it carries --------------

bool hascaption(const TObject* o) {
    // The caption hangs on the picture, so both links are tested, and in this order: the && stops
    // before a null image is followed.
    const TRandQr* q = as<TRandQr>(o);
    return q->image && q->image->myedit;
}
// The four functions from here on follow the pointers unchecked. For writing, each caption entry
// is wrapped in when() with hascaption, so that condition has to be asked before the getter is
// called. The table sets no such guard for reading: image and, for the setters that use cap(),
// myedit must exist before a caption setter runs.
const TMyTrans* cap(const TObject* o) { return as<TRandQr>(o)->image->myedit; }
TMyTrans* cap(TObject* o) { return as<TRandQr>(o)->image->myedit; }
// The caption's settings are split over two objects: layout such as RowSpace, LetterSpace and
// angle lies in myedit, while hollow, stroke, vertical and pathwidth lie in the picture that
// carries it. A new caption attribute has to pick the right one of the two.
const TRichImage* capimage(const TObject* o) { return as<TRandQr>(o)->image; }
TRichImage* capimage(TObject* o) { return as<TRandQr>(o)->image; }

// The code and its caption share one node, so their names must not meet. "degree" is the caption's
// rotation and the code's own is "qrdegree"; "foreground" is the box of the code and "foreground1"
// that of the caption. "caption" itself is a member of the code, not of the caption text. The two
// colours differ as well: "fcolor" comes from the picture's Fcolor, "color" from myedit's FColor
// and only when FColorType is 2.
const ElementAttribute randqrattributes[] = {
    own("type", W::type),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TRandQr>(o)); }),
    own("picid", W::integer, &getmember<&TRandQr::id>),
    plain<&TRandQr::colname>("colname", R::urltext, W::urlenc),
    plain<&TRandQr::caption>("caption", R::urltext, W::urlenc),
    plain<&TRandQr::expstr>("expstr", R::urltext, W::urlenc),
    // As written: it was never encoded.
    plain<&TRandQr::url>("url", R::text, W::text),
    kept<&TRandQr::degree>("qrdegree", R::integer, W::integer),
    plain<&TRandQr::code>("code", R::text, W::text),
    plain<&TRandQr::crosscolor>("crosscolor", R::text, W::text),
    plain<&TRandQr::cols>("cols", R::integer, W::integer),
    plain<&TRandQr::rows>("rows", R::integer, W::integer),
    plain<&TRandQr::Level>("level", R::integer, W::integer),
    design("autoextent", R::istrue, W::boolean, AttrDesign::autoextent, A::required),
    design("maskno", R::integer, W::integer, AttrDesign::maskno, A::required),
    design("version", R::integer, W::integer, AttrDesign::version, A::keep),
    // The caption, when the code has one.
    when(caption(own("foreground1", W::box, [](const TObject* o) -> AttrValue { return boxof(capimage(o)); })),
         hascaption),
    when(caption(custom(
             "degree", R::integertext, A::required, nullptr, W::integer,
             [](const TObject* o) -> AttrValue { return cap(o)->degree; },
             [](TObject* o, const AttrValue& v) { cap(o)->degree = whole(v); })),
         hascaption),
    when(caption(custom(
             "autotype", R::integertext, A::required, nullptr, W::integer,
             [](const TObject* o) -> AttrValue { return cap(o)->type; },
             [](TObject* o, const AttrValue& v) { cap(o)->type = whole(v); })),
         hascaption),
    when(caption(custom(
             "RowSpace", R::integer, A::required, nullptr, W::integer,
             [](const TObject* o) -> AttrValue { return cap(o)->RowSpace; },
             [](TObject* o, const AttrValue& v) { cap(o)->RowSpace = whole(v); })),
         hascaption),
    when(caption(custom(
             "LetterSpace", R::integer, A::required, nullptr, W::integer,
             [](const TObject* o) -> AttrValue { return cap(o)->LetterSpace; },
             [](TObject* o, const AttrValue& v) { cap(o)->LetterSpace = whole(v); })),
         hascaption),
    when(caption(custom(
             "VPosition", R::text, A::required, nullptr, W::text,
             [](const TObject* o) -> AttrValue { return cap(o)->VPosition; },
             [](TObject* o, const AttrValue& v) { cap(o)->VPosition = str(v); })),
         hascaption),
    when(caption(custom(
             "angle", R::integer, A::required, nullptr, W::integer,
             [](const TObject* o) -> AttrValue { return cap(o)->angle; },
             [](TObject* o, const AttrValue& v) { cap(o)->angle = whole(v); })),
         hascaption),
    when(caption(custom(
             "horizscale", R::integer, A::required, nullptr, W::integer,
             [](const TObject* o) -> AttrValue { return cap(o)->horizscale; },
             [](TObject* o, const AttrValue& v) { cap(o)->horizscale = whole(v); })),
         hascaption),
    when(caption(custom(
             "fontname", R::text, A::fallback, "", W::text,
             [](const TObject* o) -> AttrValue { return cap(o)->fontname; },
             [](TObject* o, const AttrValue& v) { cap(o)->fontname = str(v); })),
         hascaption),
    // Written since the caption could name a file; no reader takes it back.
    when(caption(custom(
             "filename", R::none, A::keep, nullptr, W::relpath,
             [](const TObject* o) -> AttrValue { return cap(o)->filename; }, nullptr)),
         hascaption),
    // With "color", the caption's colour (the reading step).
    when(caption(own("fcolor", W::text, [](const TObject* o) -> AttrValue { return capimage(o)->Fcolor; })),
         hascaption),
    when(caption(custom(
             "hollow", R::istrue, A::required, nullptr, W::boolean,
             [](const TObject* o) -> AttrValue { return capimage(o)->hollow; },
             [](TObject* o, const AttrValue& v) { capimage(o)->hollow = flag(v); })),
         hascaption),
    when(caption(custom(
             "stroke", R::istrue, A::required, nullptr, W::boolean,
             [](const TObject* o) -> AttrValue { return capimage(o)->stroke; },
             [](TObject* o, const AttrValue& v) { capimage(o)->stroke = flag(v); })),
         hascaption),
    when(caption(custom(
             "vertical", R::istrue, A::required, nullptr, W::boolean,
             [](const TObject* o) -> AttrValue { return capimage(o)->vertical; },
             [](TObject* o, const AttrValue& v) { capimage(o)->vertical = flag(v); })),
         hascaption),
    when(caption(custom(
             "pathwidth", R::number, A::required, nullptr, W::decimal,
             [](const TObject* o) -> AttrValue { return capimage(o)->pathwidth; },
             [](TObject* o, const AttrValue& v) { capimage(o)->pathwidth = real(v); })),
         hascaption),
    // A CMYK caption colour only.
    when(caption(own("color", W::text, [](const TObject* o) -> AttrValue { return cap(o)->FColor; })),
         [](const TObject* o) { return hascaption(o) && cap(o)->FColorType == 2; }),
    withdefault<&TRandQr::qrtype>("qrtype", R::integer, W::integer, "3"),
    // Kept since: the palette of random-colour mode (older readers skip it).
    kept<&TRandQr::randomcolor>("randomcolor", R::text, W::text),
    kept<&TRandQr::randomnum>("randomnum", R::integer, W::integer),
};

// --- DataMatrix ("matrixcode") ----------------------------------------------

const ElementAttribute datamatrixattributes[] = {
    own("type", W::type),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TMatrxCode>(o)); }),
    own("picid", W::integer, &getmember<&TMatrxCode::id>),
    kept<&TMatrxCode::degree>("degree", R::integer, W::integer),
    plain<&TMatrxCode::colname>("colname", R::urltext, W::urlenc),
    plain<&TMatrxCode::caption>("caption", R::urltext, W::urlenc),
    plain<&TMatrxCode::expstr>("expstr", R::urltext, W::urlenc),
    kept<&TMatrxCode::gs1>("gs1", R::text, W::text),
    kept<&TMatrxCode::ver>("ver", R::integer, W::integer),
    // An empty value keeps the colour the code was made with.
    custom("forecolor", R::text, A::keep, nullptr, W::text, &getmember<&TMatrxCode::forecolor>,
           [](TObject* o, const AttrValue& v) {
               // For a new TMatrxCode that colour is the "0_0_0_100" set by its constructor, so an
               // empty attribute and an absent one end the same way.
               if (!str(v).IsEmpty()) as<TMatrxCode>(o)->forecolor = str(v);
           }),
    kept<&TMatrxCode::ForeColor>("ForeColor", R::hexcolour, W::hexcolor),
};

// --- random lines ("randline") ----------------------------------------------

const ElementAttribute randlineattributes[] = {
    own("picid", W::integer, &getmember<&TRandLine::id>),
    own("type", W::type),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TRandLine>(o)); }),
    // The pattern is read only from a node that has "count".
    with(kept<&TRandLine::rows>("rows", R::integer, W::integer), "count"),
    with(kept<&TRandLine::cols>("cols", R::integer, W::integer), "count"),
    with(withdefault<&TRandLine::type>("rtype", R::integer, W::integer, "2"), "count"),
    plain<&TRandLine::count>("count", R::integer, W::integer, A::keep),
    // The whole-page switch stands apart from the pattern.
    kept<&TRandLine::checked>("checked", R::integer, W::integer),
    with(withdefault<&TRandLine::len>("len", R::number, W::decimal, "1"), "count"),
    with(withdefault<&TRandLine::color>("color", R::text, W::text, "0_0_0_100"), "count"),
    with(withdefault<&TRandLine::colornum>("colornum", R::integer, W::integer, "0"), "count"),
    with(withdefault<&TRandLine::thick>("thick", R::number, W::decimal, "0.2"), "count"),
};

// --- random grids ("randgrid") ----------------------------------------------
// No "picid": the number is given anew at each load.

const ElementAttribute randgridattributes[] = {
    own("type", W::type),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TRandGrid>(o)); }),
    plain<&TRandGrid::colname>("colname", R::urltext, W::urlenc),
    plain<&TRandGrid::filename>("filename", R::text, W::text),
    plain<&TRandGrid::pathname>("pathname", R::text, W::text),
    plain<&TRandGrid::randomcolor>("randomcolor", R::text, W::text),
};

// --- the outside library's code ("wecode") ----------------------------------

const ElementAttribute wecodeattributes[] = {
    own("type", W::type),
    own("picid", W::integer, &getmember<&TWeCode::id>),
    own("foreground", W::box, [](const TObject* o) -> AttrValue { return boxof(as<TWeCode>(o)); }),
    plain<&TWeCode::expstr>("expstr", R::urltext, W::urlenc),
};

// --- shapes ("v_line", "v_rect", "v_oval", "v_roundrect") ------------------
// The vector-markup form: the box is one "style" text (and a line's end
// "to"), the colours are "#" hexadecimal or CMYK by the shape's colour form.
// A horizontal line, the other lines and the boxes put the pen and spot
// attributes in orders of their own; each order is listed, and the reader
// reads a name once, at its first entry.

bool horizontal(const TObject* o) { return as<TMyShape>(o)->FShape == lsHorLine; }
// horizontal, sloped and boxed split the shapes into three groups without overlap, as long as
// lsHorLine does not come after lsRightDiagonal in the enumeration. The table depends on it:
// "strokeweight" and the spot colours are listed once per group, and a shape that met two
// conditions would get the same name twice on its node.
bool sloped(const TObject* o) {
    const TLineShape k = as<TMyShape>(o)->FShape;
    return k != lsHorLine && k <= lsRightDiagonal;
}
// Whatever the enumeration has after lsRightDiagonal counts as a box. A new kind of line has to be
// placed before that value and a new kind of box after it, or it is saved with the wrong group's
// attributes.
bool boxed(const TObject* o) { return as<TMyShape>(o)->FShape > lsRightDiagonal; }
// A line is not filled whatever FTransparent says, and a transparent box gets no "fillcolor" at
// all instead of some neutral colour.
bool filled(const TObject* o) { return boxed(o) && !as<TMyShape>(o)->FTransparent; }
// Among the boxes only the kinds up to and including lsSquare carry a pattern. The same condition
// guards "xlines" and "ylines", so the three attributes appear together or not at all; inserting a
// kind before lsSquare makes it one that can be tiled.
bool tiled(const TObject* o) {
    const TMyShape* s = as<TMyShape>(o);
    return boxed(o) && s->FShape <= lsSquare && !s->pattern.IsEmpty();
}
// Ignores the element: the value is the constant "t". Its entries have R::none and a null setter,
// so whatever a node holds under this name does not reach the shape through the table.
AttrValue stroked(const TObject*) { return String("t"); }

// The repeated names give three orders. A horizontal line gets fspotcolor, bspotcolor,
// strokeweight, stroked; another line gets strokeweight, stroked, fspotcolor, bspotcolor; a box
// gets stroked, strokeweight, fspotcolor, bspotcolor. A change to one of these attributes has to
// be made in all three places, and since reading uses the first entry of a name, the fallback that
// counts is the one in the horizontal group.
const ElementAttribute shapeattributes[] = {
    own("style"),
    only(own("to"), "v_line"),
    only(own("arcsize", W::single, &getmember<&TMyShape::x1>), "v_roundrect"),
    own("strokecolor"),
    when(own("fillcolor"), filled),
    when(own("pattern", W::text, &getmember<&TMyShape::pattern>), tiled),
    when(own("xlines", W::decimal, [](const TObject* o) -> AttrValue { return double(as<TMyShape>(o)->xlines); }), tiled),
    when(own("ylines", W::decimal, [](const TObject* o) -> AttrValue { return double(as<TMyShape>(o)->ylines); }), tiled),
    when(withdefault<&TMyShape::fspotcolor>("fspotcolor", R::text, W::text, ""), horizontal),
    when(withdefault<&TMyShape::bspotcolor>("bspotcolor", R::text, W::text, ""), horizontal),
    // Older files carry "penwidth", which wins when present.
    when(own("strokeweight", W::decimal, &getmember<&TMyShape::pen_width>), horizontal),
    when(custom("stroked", R::none, A::keep, nullptr, W::text, stroked, nullptr), horizontal),
    when(own("strokeweight", W::decimal, &getmember<&TMyShape::pen_width>), sloped),
    when(custom("stroked", R::none, A::keep, nullptr, W::text, stroked, nullptr), sloped),
    when(withdefault<&TMyShape::fspotcolor>("fspotcolor", R::text, W::text, ""), sloped),
    when(withdefault<&TMyShape::bspotcolor>("bspotcolor", R::text, W::text, ""), sloped),
    when(custom("stroked", R::none, A::keep, nullptr, W::text, stroked, nullptr), boxed),
    when(own("strokeweight", W::decimal, &getmember<&TMyShape::pen_width>), boxed),
    when(withdefault<&TMyShape::fspotcolor>("fspotcolor", R::text, W::text, ""), boxed),
    when(withdefault<&TMyShape::bspotcolor>("bspotcolor", R::text, W::text, ""), boxed),
};

using K = ElementKind;

// The static is built at the first call, whenever that comes, and the language makes other threads
// wait until it is complete. Afterwards it is only read, so no lock is needed.
const PerKind<std::span<const ElementAttribute>>& lists() {
    static const PerKind<std::span<const ElementAttribute>> all = [] {
        // A kind that gets no assignment below keeps a default span, which is empty, and would
        // have no attributes at all without any error being raised. A new ElementKind therefore
        // needs its line here.
        PerKind<std::span<const ElementAttribute>> p;
        // The array turns into a span of its full length, so an entry added to a table is counted
        // by itself. Nothing is copied: the spans point into the arrays above, which live until
        // the program ends.
        p[K::text] = textattributes;
        p[K::picture] = pictureattributes;
        p[K::curvetext] = curvetextattributes;
        p[K::shape] = shapeattributes;
        p[K::barcode] = barcodeattributes;
        p[K::moncode] = moncodeattributes;
        p[K::qrcode] = qrcodeattributes;
        p[K::randqr] = randqrattributes;
        p[K::datamatrix] = datamatrixattributes;
        p[K::randline] = randlineattributes;
        p[K::randgrid] = randgridattributes;
        p[K::wecode] = wecodeattributes;
        return p;
    }();
    return all;
}

}  // namespace

// The table comes whole, including entries meant for other types of the same kind, so each entry
// has to pass attributefortype before its name is acted on. In the picture table a search for
// "degree" by name alone would stop at the "spic" entry even for a "vpic" node, and so treat the
// attribute as required. The span may be kept, as its array is never freed.
std::span<const ElementAttribute> elementattributes(ElementKind k) { return lists()[k]; }

// A null only fits every type of the kind. Otherwise the type name is compared: for "stxt" the
// entry "title", marked "etext", is left out, while "degree", which has no mark, stays.
bool attributefortype(const ElementAttribute& a, const String& type) { return !a.only || type == a.only; }
