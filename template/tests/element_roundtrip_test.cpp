// Every attribute of every element kind's list, set to a value other than its
// default: opened, saved, reopened and saved again, the node keeps each
// attribute in the list's order with its value, both saves are the same
// bytes, and the job record each element becomes is the same, field for
// field, before the save and after the reopening. The samples below name
// each (kind, attribute); an attribute added to a list without one fails
// here, and so does a sample whose attribute has left its kind's list (the
// template still carries it, for the kind's own reading step to take).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "model/element_attributes.h"
#include "model/element_kinds.h"
#include "model/elements.h"
#include "model/myshape.h"
#include "model/pages.h"
#include "template/template_writer.h"
#include "vcl/forms.h"
#include "vcl/vcl_gui.h"
#include "testsupport/program_folder.h"

namespace {

using K = ElementKind;

// One row of the table below: the text an attribute carries in the template that the test builds.
// A row for one template type is preferred to a row for every type, which sampleof decides.
struct Sample {
    K kind;
    const char* type;  // null: every template type of the kind
    const char* name;
    const char* value;  // as the writer writes it
};

// The curve's eleven points, each as single() writes it.
const char* const kCurve = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22";

// Each value serves twice, as input in the built template and as the text expected in the saved
// one, so it must be spelled exactly as the writer spells it: "0.5" and not "0.50". It must also
// differ from the attribute's fallback, or samplenode reports it. The bound fields name columns of
// the bound.csv that the test writes, so a new column name here needs a column there.
const Sample samples[] = {
    // Texts, with their picture's settings.
    {K::text, "etext", "title", ""},
    {K::text, nullptr, "pattern", "pat.bmp"},
    {K::text, nullptr, "xlines", "2"},
    {K::text, nullptr, "ylines", "3"},
    {K::text, nullptr, "pathwidth", "0.5"},
    {K::text, nullptr, "foreground", "5,6,40,12.5"},
    {K::text, nullptr, "degree", "180"},
    {K::text, nullptr, "autotype", "1"},
    {K::text, nullptr, "RowSpace", "25"},
    {K::text, nullptr, "LetterSpace", "2"},
    {K::text, nullptr, "VPosition", "bottom"},
    {K::text, nullptr, "angle", "5"},
    {K::text, nullptr, "alignment", "1"},
    {K::text, nullptr, "rangle", "10"},
    {K::text, nullptr, "patternindex", "2"},
    {K::text, nullptr, "horizscale", "80"},
    {K::text, nullptr, "fontname", "DejaVu Sans"},
    {K::text, nullptr, "spacestr", "-"},
    {K::text, nullptr, "rotate", "1"},
    {K::text, nullptr, "opacity", "50"},
    {K::text, nullptr, "expstr", "%61%62"},
    {K::text, nullptr, "codecolor", "0_0_0_100:100_0_0_0"},
    {K::text, nullptr, "spacecnt", "2"},
    {K::text, nullptr, "rows", "2"},
    {K::text, nullptr, "cols", "3"},
    {K::text, nullptr, "randomchk", "1"},
    {K::text, nullptr, "newlinechk", "1"},
    {K::text, nullptr, "filename", "sub/x.txt"},
    {K::text, nullptr, "hollow", "true"},
    {K::text, nullptr, "stroke", "true"},
    {K::text, nullptr, "vertical", "true"},
    {K::text, nullptr, "randflag", "1"},
    {K::text, nullptr, "supcheck", "1"},
    {K::text, nullptr, "fcolor", "0_100_0_0"},
    {K::text, nullptr, "fspotcolor", "PANTONE 1"},
    {K::text, nullptr, "lspotcolor", "PANTONE 2"},
    {K::text, nullptr, "colorstart", "1"},
    {K::text, nullptr, "lcolor", "0_0_255"},
    {K::text, nullptr, "fontsize", "12"},
    {K::text, nullptr, "overprintfill", "true"},
    {K::text, nullptr, "color_colname", "%63"},
    {K::text, "stxt", "picid", "7"},
    {K::text, "vtxt", "picid", "8"},
    {K::text, "etext", "picid", "9"},
    // Pictures: a static one's "filename" is its path made relative.
    {K::picture, "spic", "picid", "7"},
    {K::picture, "vpic", "picid", "8"},
    {K::picture, nullptr, "path", "pics/logo.png"},
    {K::picture, nullptr, "foreground", "1,2,30,20"},
    {K::picture, nullptr, "expstr", "%61"},
    {K::picture, nullptr, "option", "0"},
    {K::picture, nullptr, "degree", "90"},
    {K::picture, "spic", "filename", "pics/logo.png"},
    {K::picture, "vpic", "filename", "照片"},
    {K::curvetext, nullptr, "foreground", "3,4,30,10"},
    {K::curvetext, nullptr, "expstr", "ab"},
    {K::curvetext, nullptr, "picid", "7"},
    {K::curvetext, nullptr, "itemindex", "2"},
    {K::curvetext, nullptr, "fontsize", "9.5"},
    {K::curvetext, nullptr, "fontname", "DejaVu Sans"},
    {K::curvetext, nullptr, "fontcolor", "0_100_0_0"},
    {K::curvetext, nullptr, "degree", "90"},
    {K::curvetext, nullptr, "bold_ratio", "30"},
    {K::curvetext, nullptr, "charspacing", "2"},
    {K::curvetext, nullptr, "f", "curve.txt"},
    {K::curvetext, nullptr, "w", "words.txt"},
    {K::barcode, nullptr, "foreground", "10,20,50,20"},
    {K::barcode, nullptr, "degree", "90"},
    {K::barcode, nullptr, "picid", "7"},
    {K::barcode, nullptr, "colname", "%63"},
    {K::barcode, nullptr, "fontname", "%44%65%6A%61%56%75+%53%61%6E%73"},
    {K::barcode, nullptr, "thin", "0.33"},
    {K::barcode, nullptr, "autothin", "1"},
    {K::barcode, nullptr, "autoerr", "true"},
    {K::barcode, nullptr, "rows", "2"},
    {K::barcode, nullptr, "cols", "3"},
    {K::barcode, nullptr, "fontsize", "8.5"},
    {K::barcode, nullptr, "fontcolor", "255"},
    {K::barcode, nullptr, "forecolor", "0_100_0_0"},
    {K::barcode, nullptr, "Forecolor", "65280"},
    {K::barcode, nullptr, "pathwidth", "0.3"},
    {K::barcode, nullptr, "outcolor", "100_0_0_0"},
    {K::barcode, nullptr, "overprintfill", "true"},
    {K::barcode, nullptr, "offset", "1.5"},
    {K::barcode, nullptr, "bh", "10.5"},
    {K::barcode, nullptr, "offseth", "1.5"},
    {K::barcode, nullptr, "offsetx1", "2.5"},
    {K::barcode, nullptr, "horizscaling", "90"},
    {K::barcode, nullptr, "codecolor", "0_0_0_100:100_0_0_0"},
    {K::barcode, nullptr, "fontstyle", nullptr},  // the bold style's text, below
    {K::barcode, nullptr, "hastext", "false"},
    {K::barcode, nullptr, "upcscale", "true"},
    {K::barcode, nullptr, "caption", "6901234567892"},
    {K::barcode, nullptr, "expstr", "%61"},
    {K::barcode, nullptr, "codetype", "8"},
    {K::barcode, nullptr, "codealign", "2"},
    {K::barcode, nullptr, "transparent", "true"},
    {K::barcode, nullptr, "pdf417eclevel", "3"},
    {K::moncode, nullptr, "picid", "7"},
    {K::moncode, nullptr, "foreground", "5,50,30,10"},
    {K::moncode, nullptr, "colname", "%63"},
    {K::moncode, nullptr, "expstr", "%61"},
    {K::moncode, nullptr, "fontname", "%41%72%69%61%6C"},
    {K::moncode, nullptr, "fontsize", "9"},
    {K::moncode, nullptr, "caption", "81234"},
    {K::moncode, nullptr, "thin", "0.3"},
    {K::moncode, nullptr, "autothin", "1"},
    {K::moncode, nullptr, "degree", "90"},
    {K::moncode, nullptr, "offseth", "1.5"},
    {K::qrcode, nullptr, "foreground", "60,20,20,20"},
    {K::qrcode, nullptr, "picid", "7"},
    {K::qrcode, nullptr, "colname", "%63"},
    {K::qrcode, nullptr, "color_colname", "cc"},
    {K::qrcode, nullptr, "caption", ""},  // a bound code keeps no data: see the variant below
    {K::qrcode, nullptr, "expstr", "%61"},
    {K::qrcode, nullptr, "shapetype", "2"},
    {K::qrcode, nullptr, "ForeColor", "#0000ff"},
    {K::qrcode, nullptr, "BackColor", "#00ff00"},
    {K::qrcode, nullptr, "curve", kCurve},
    {K::qrcode, nullptr, "SquareColor", "#ff0000"},
    {K::qrcode, nullptr, "GradientColor", "#123456"},
    {K::qrcode, nullptr, "degree", "90"},
    {K::qrcode, nullptr, "colortype", "1"},
    {K::qrcode, nullptr, "SquareColorType", "1"},
    {K::qrcode, nullptr, "forecolor", "0_100_0_0"},
    {K::qrcode, nullptr, "backcolor", "0_0_0_0"},
    {K::qrcode, nullptr, "gradientcolor", "100_0_0_0"},
    {K::qrcode, nullptr, "squarecolor", "0_0_100_0"},
    {K::qrcode, nullptr, "randomcolor", "255_0_0:0_255_0"},
    {K::qrcode, nullptr, "crosscolor", "255_0_0:0_255_0:0_0_255:0_0_0"},
    {K::qrcode, nullptr, "cols", "2"},
    {K::qrcode, nullptr, "rows", "2"},
    {K::qrcode, nullptr, "gs1", "1"},
    {K::qrcode, nullptr, "qrtype", "1"},
    {K::qrcode, nullptr, "randomnum", "3"},
    {K::qrcode, nullptr, "level", "2"},
    {K::qrcode, nullptr, "autoextent", "true"},
    {K::qrcode, nullptr, "maskno", "3"},
    {K::qrcode, nullptr, "version", "5"},
    {K::qrcode, nullptr, "overfillprint1", "1"},
    {K::qrcode, nullptr, "overfillprint2", "1"},
    {K::qrcode, nullptr, "gradientdirect", "2"},
    {K::randqr, nullptr, "foreground", "5,35,20,20"},
    {K::randqr, nullptr, "picid", "7"},
    {K::randqr, nullptr, "colname", "%63"},
    {K::randqr, nullptr, "caption", "%41"},
    {K::randqr, nullptr, "expstr", "%61"},
    {K::randqr, nullptr, "url", "http://a.example/"},
    {K::randqr, nullptr, "qrdegree", "90"},
    {K::randqr, nullptr, "code", "X1"},
    {K::randqr, nullptr, "crosscolor", "255_0_0:0_255_0:0_0_255:0_0_0"},
    {K::randqr, nullptr, "cols", "2"},
    {K::randqr, nullptr, "rows", "2"},
    {K::randqr, nullptr, "level", "1"},
    {K::randqr, nullptr, "autoextent", "true"},
    {K::randqr, nullptr, "maskno", "3"},
    {K::randqr, nullptr, "version", "5"},
    {K::randqr, nullptr, "foreground1", "5,56,30,8"},
    {K::randqr, nullptr, "degree", "180"},
    {K::randqr, nullptr, "autotype", "1"},
    {K::randqr, nullptr, "RowSpace", "25"},
    {K::randqr, nullptr, "LetterSpace", "2"},
    {K::randqr, nullptr, "VPosition", "bottom"},
    {K::randqr, nullptr, "angle", "5"},
    {K::randqr, nullptr, "horizscale", "80"},
    {K::randqr, nullptr, "fontname", "DejaVu Sans"},
    {K::randqr, nullptr, "filename", "cap.txt"},
    {K::randqr, nullptr, "fcolor", "0_100_100_0"},
    {K::randqr, nullptr, "hollow", "true"},
    {K::randqr, nullptr, "stroke", "true"},
    {K::randqr, nullptr, "vertical", "true"},
    {K::randqr, nullptr, "pathwidth", "0.5"},
    {K::randqr, nullptr, "color", "0_100_100_0"},
    {K::randqr, nullptr, "qrtype", "1"},
    {K::randqr, nullptr, "randomcolor", "255_0_0:0_255_0"},
    {K::randqr, nullptr, "randomnum", "3"},
    {K::datamatrix, nullptr, "foreground", "30,35,20,20"},
    {K::datamatrix, nullptr, "picid", "7"},
    {K::datamatrix, nullptr, "degree", "90"},
    {K::datamatrix, nullptr, "colname", "%63"},
    {K::datamatrix, nullptr, "caption", "%41%42%43"},
    {K::datamatrix, nullptr, "expstr", "%61"},
    {K::datamatrix, nullptr, "gs1", "1"},
    {K::datamatrix, nullptr, "ver", "3"},
    {K::datamatrix, nullptr, "forecolor", "0_100_0_0"},
    {K::datamatrix, nullptr, "ForeColor", "#0000ff"},
    {K::randline, nullptr, "picid", "7"},
    {K::randline, nullptr, "foreground", "55,35,20,20"},
    {K::randline, nullptr, "rows", "3"},
    {K::randline, nullptr, "cols", "4"},
    {K::randline, nullptr, "rtype", "1"},
    {K::randline, nullptr, "count", "5"},
    {K::randline, nullptr, "checked", "1"},
    {K::randline, nullptr, "len", "2.5"},
    {K::randline, nullptr, "color", "0_100_0_0"},
    {K::randline, nullptr, "colornum", "2"},
    {K::randline, nullptr, "thick", "0.5"},
    {K::randgrid, nullptr, "foreground", "80,35,20,20"},
    {K::randgrid, nullptr, "colname", "%63"},
    {K::randgrid, nullptr, "filename", "a.png"},
    {K::randgrid, nullptr, "pathname", "b.png"},
    {K::randgrid, nullptr, "randomcolor", "255_0_0:0_255_0"},
    // Shapes: the box and the colours of each form are below.
    {K::shape, nullptr, "arcsize", "1.5"},
    {K::shape, nullptr, "pattern", "pat.bmp"},
    {K::shape, nullptr, "xlines", "2"},
    {K::shape, nullptr, "ylines", "3"},
    {K::shape, nullptr, "fspotcolor", "PANTONE 1"},
    {K::shape, nullptr, "bspotcolor", "PANTONE 2"},
    {K::shape, nullptr, "strokeweight", "0.5"},
    {K::shape, nullptr, "stroked", "t"},
    {K::wecode, nullptr, "picid", "7"},
    {K::wecode, nullptr, "foreground", "5,60,15,15"},
    {K::wecode, nullptr, "expstr", "%41%42"},
};

// A second node of a kind, where one attribute hides another: an unbound QR
// code keeps its fixed data.
struct Variant {
    // The changes take the place of samples when the node is built. This one empties "colname" so
    // that "caption" can hold data, and gives the node a picid and a box of its own, apart from
    // those of the sampled QR code.
    K kind;
    std::map<std::string, std::string> changes;
} variants[] = {
    {K::qrcode, {{"colname", ""}, {"caption", "%41%42"}, {"picid", "8"}, {"foreground", "85,20,20,20"}}},
};

// The forms of a shape: each writes its own attributes in its own order.
struct ShapeForm {
    // The shape, transparent and pattern members are set on a real TMyShape, which the attribute
    // list is asked about to learn what it writes for that form. The style, end point and colours
    // have no row in the samples, so a form whose list writes one of them must give it in values.
    const char* tag;
    TLineShape shape;
    bool transparent;
    const char* pattern;
    std::map<std::string, std::string> values;
} shapeforms[] = {
    {"v_line", lsHorLine, true, "",
     {{"style", "Z-INDEX:6;LEFT:10;POSITION:absolute;TOP:20"}, {"to", "50,20"}, {"strokecolor", "0_0_0_100"}}},
    {"v_line", lsLeftDiagonal, true, "",
     {{"style", "Z-INDEX:6;LEFT:10;POSITION:absolute;TOP:20"}, {"to", "40,35"}, {"strokecolor", "#0000ff"}}},
    {"v_rect", lsRect, false, "pat.bmp",
     {{"style", "Z-INDEX:6;LEFT:5;POSITION:absolute;TOP:6;WIDTH:30;HEIGHT:20"},
      {"strokecolor", "#0000ff"},
      {"fillcolor", "0_100_0_0"}}},
    {"v_oval", lsEllipse, false, "",
     {{"style", "Z-INDEX:6;LEFT:40;POSITION:absolute;TOP:6;WIDTH:20;HEIGHT:10"},
      {"strokecolor", "0_0_0_100"},
      {"fillcolor", "#00ff00"}}},
    {"v_roundrect", lsRoundRect, true, "",
     {{"style", "Z-INDEX:6;LEFT:70;POSITION:absolute;TOP:6;WIDTH:20;HEIGHT:10"}, {"strokecolor", "0_0_0_100"}}},
};

using Node = std::vector<std::pair<std::string, std::string>>;

// The samples some node took; one that none took names an attribute no list has.
std::set<const Sample*> used;

// The sample of (kind, type, name): the one of that type before one of every type.
const Sample* sampleof(K kind, const String& type, const std::string& name) {
    // Returns null when no row fits, which samplenode reports as a missing sample.
    const Sample* found = nullptr;
    for (const Sample& s : samples)
        if (s.kind == kind && s.name == name && (!s.type || type == s.type)) {
            // A row for the exact type replaces one for every type whatever their order in the
            // table, and a later general row never replaces a found one. So "spic" and "vpic" each
            // get their own "filename" but share the "path" row.
            if (!found || s.type) found = &s;
        }
    return found;
}

// The one row without a value is the barcode's "fontstyle". Its text depends on the language file,
// so it is asked for at run time, for bold without italic, from the same function the writer
// offers.
std::string samplevalue(const Sample& s) {
    return s.value ? s.value : tplwrite::fontstyletext(true, false).toStdString();
}

// Only "&" is escaped, which is enough for the present samples. A sample with a quotation mark or
// an angle bracket would need more here and in objects(), which turns back only "&amp;".
std::string xmlquoted(const std::string& v) {
    std::string out;
    for (char c : v) out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// The node of `type` the list gives, with the samples: the attributes in
// the writer's order. False when a sample is missing (reported).
// With form, only the attributes the list writes for that element.
bool samplenode(K kind, const String& type, const std::map<std::string, std::string>& changes, Node& node,
                const TObject* form = nullptr) {
    // Problems are collected and not returned at once, so one run names every attribute that lacks
    // a sample. The caller drops a node that ends incomplete.
    bool complete = true;
    for (const ElementAttribute& a : elementattributes(kind)) {
        if (!attributefortype(a, type)) continue;
        // An attribute without a written function counts as written for every element. Without
        // form the question is not asked at all, so an "object" node gets the whole list of its
        // type.
        if (form && a.written && !a.written(form)) continue;
        std::string value;
        // The attribute that holds the template type needs no row: its value is the type being
        // built, and objects() later recognises the node by it.
        if (a.write == AttrWrite::type) {
            value = type.toStdString();
        } else if (auto c = changes.find(a.name); c != changes.end()) {
            // A change is taken before the samples are searched, so the row it hides is not marked
            // as used. Some other node has to take that row, or the check for unused samples
            // fails.
            value = c->second;
        } else {
            const Sample* found = sampleof(kind, type, a.name);
            if (!found) {
                ADD_FAILURE() << type.toStdString() << " \"" << a.name << "\" has no sample";
                complete = false;
                continue;
            }
            // The address of the row is the key, so two rows with the same kind, type and name
            // stay distinct: the one that sampleof never picks is later reported as unused.
            used.insert(found);
            value = samplevalue(*found);
            // With a value equal to the fallback, an attribute that was lost on the way would read
            // back the same and the test would not notice. The expectation is reported and the
            // node is built all the same.
            if (a.absent == AttrAbsent::fallback) {
                EXPECT_NE(value, a.fallback) << type.toStdString() << " \"" << a.name << "\": the sample is its default";
            }
        }
        node.push_back({a.name, value});
    }
    return complete;
}

// The element lines of a template file ("object" and shape nodes), their
// attributes in order, each known by its type (a shape by its tag).
std::vector<std::pair<std::string, Node>> objects(const QByteArray& file) {
    // GB18030 includes the GB2312 that the file's first line declares. The text is cut at the end
    // of the root element because the rich-text blocks follow it, and their lines are not nodes.
    QStringDecoder dec("GB18030");
    const QString text = dec.decode(file.left(file.indexOf("</root>")));
    // This relies on the writer putting each node on a line of its own. The optional "/" accepts a
    // node that is closed at once as well as one with children, and the trailing white space takes
    // in the "\r" left over from splitting at "\n".
    static const QRegularExpression tag("^\\s*<(object|v_\\w+) (.*?)/?>\\s*$");
    static const QRegularExpression pair("(\\w+)=\"([^\"]*)\"");
    std::vector<std::pair<std::string, Node>> out;
    for (const QString& line : text.split('\n')) {
        const QRegularExpressionMatch m = tag.match(line);
        if (!m.hasMatch()) continue;
        Node n;
        // Starts as the tag. For an "object" node it is replaced by the value of its "type"
        // attribute once that is met, while a shape keeps its tag, such as "v_rect".
        std::string type = m.captured(1).toStdString();
        for (auto it = pair.globalMatch(m.captured(2)); it.hasNext();) {
            const QRegularExpressionMatch p = it.next();
            QString v = p.captured(2);
            v.replace("&amp;", "&");
            // A vector of pairs and not a map, because the order of the attributes is part of what
            // the test compares.
            n.push_back({p.captured(1).toStdString(), v.toStdString()});
            if (type == "object" && n.back().first == "type") type = n.back().second;
        }
        out.push_back({type, n});
    }
    return out;
}

// A job record's fields as texts, in the record's order: numbers in full,
// colour tables whole, what a pointer points at (a caption text's code as
// the place of its record among the random QR codes' records).
struct Fields {
    // The texts are compared by position, so two records of one class must push the same fields in
    // the same order. The names serve the failure messages and the search for "randqr" in the
    // test.
    std::vector<std::pair<std::string, std::string>> at;
    void operator()(const char* name, const String& v) { at.push_back({name, v.toStdString()}); }
    void operator()(const char* name, const std::string& v) { at.push_back({name, v}); }
    // Needed for string literals such as "(none)": without this overload the language would prefer
    // the conversion from pointer to bool over the one to a string class, and the field would read
    // "true".
    void operator()(const char* name, const char* v) { at.push_back({name, v}); }
    void operator()(const char* name, bool v) { at.push_back({name, v ? "true" : "false"}); }
    void operator()(const char* name, int v) { at.push_back({name, std::to_string(v)}); }
    void operator()(const char* name, double v) {
        // Seventeen significant digits tell any two different doubles apart, so a value that
        // changes in its last bit on the way through the file shows up as a difference.
        char b[40];
        std::snprintf(b, sizeof b, "%.17g", v);
        at.push_back({name, b});
    }
    // The array arrives as a bare pointer, so the caller gives its length, which must not exceed
    // the member's real size.
    void operator()(const char* name, const TColor* v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += std::to_string(v[i]) + " ";
        at.push_back({name, s});
    }
    void operator()(const char* name, const TStringList* l) {
        // A missing list and an empty one give different texts, "(none)" and "". Each entry is
        // closed with "|", so a list with one empty entry differs from an empty list too.
        std::string s = l ? "" : "(none)";
        for (int i = 0; l && i < l->Count(); ++i) s += l->Get(i).toStdString() + "|";
        at.push_back({name, s});
    }
};

void basefields(const hobject& r, Fields& f) {
    // These fields of the common base class go in first for every record, ahead of those of its
    // kind, so the positions agree between two records of the same class.
    f("l", r.l), f("t", r.t), f("w", r.w), f("h", r.h), f("degree", r.degree), f("color", r.color);
    f("colname", r.colname), f("classname", r.classname), f("expstr", r.expstr);
}

// Where a caption text's code pointer leads: the place of that code's record
// among the page's random QR records.
using Linked = std::function<std::string(const void*)>;

// Each kind's record, field by field; null for the previews, which make none.
using FieldsOf = void (*)(const hobject&, Fields&, const Linked&);
const PerKind<FieldsOf>& recordfields() {
    // Built once, on the first call. A new kind with a job record needs an entry here, and a new
    // member of a record class needs a line in its kind's function, or a change in it passes
    // unnoticed.
    static const PerKind<FieldsOf> table = [] {
        PerKind<FieldsOf> m;
        m[K::text] = [](const hobject& o, Fields& f, const Linked& linked) {
            // The cast is to a reference, so a record whose real class does not fit its class name
            // raises std::bad_cast and is not read as something else.
            const auto& r = dynamic_cast<const htext&>(o);
            // `par` is the rich-text parser's own state, made afresh for
            // each record.
            f("rtf", r.rtf), f("hollow", r.hollow), f("stroke", r.stroke), f("vertical", r.vertical);
            f("randflag", r.randflag), f("underline", r.underline), f("italic", r.italic), f("align", r.align);
            f("pathwidth", r.pathwidth), f("vposition", r.vposition), f("angle", r.angle);
            f("letterspace", r.letterspace), f("horizscale", r.horizscale), f("type", r.type), f("cols", r.cols);
            f("rows", r.rows), f("codecolor", r.codecolor), f("spacecnt", r.spacecnt), f("randomchk", r.randomchk);
            f("newlinechk", r.newlinechk), f("rotatecheck", r.rotatecheck), f("supcheck", r.supcheck);
            f("rotate", r.rotate), f("opacity", r.opacity), f("spacestr", r.spacestr), f("fontname", r.fontname);
            f("fontsize", r.fontsize), f("Text", r.Text), f("code", r.code), f("color_colname", r.color_colname);
            f("spotcolor", r.spotcolor), f("lspotcolor", r.lspotcolor);
            // The address of the linked code differs from one job to the next, so it is compared
            // by the place it leads to. The test also looks for this field by its name to see that
            // the caption was linked.
            f.at.push_back({"randqr", linked(r.randqr)});
            f("rotatedir", r.rotatedir), f("rangle", r.rangle), f("patternindex", r.patternindex);
            f("rowspace", r.rowspace), f("qrtype", r.qrtype), f("randomnum", r.randomnum);
            // The whole table of 256 entries is compared, not only the part in use, so entries
            // must be set the same way in both jobs.
            f("colorstart", r.colorstart), f("currentcolorarr", r.currentcolorarr, 256);
            f("strokecolor", r.strokecolor), f("pattern", r.pattern), f("Fcolor", r.Fcolor), f("xlines", r.xlines);
            f("ylines", r.ylines), f("patternid", r.patternid), f("alignment", r.alignment);
            f("overprintfill", r.overprintfill);
        };
        m[K::picture] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const himage&>(o);
            f("pathname", r.pathname), f("option", r.option), f("imghandle", r.imghandle), f("size", r.size);
        };
        m[K::curvetext] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hcurvetext&>(o);
            f("fontname", r.fontname), f("fontsize", r.fontsize), f("fontcolor", r.fontcolor), f("id", r.id);
            f("itemindex", r.itemindex), f("filename", r.filename), f("wordfilename", r.wordfilename);
            f("list", r.list), f("rlist", r.rlist), f("bold_ratio", r.bold_ratio), f("charspacing", r.charspacing);
        };
        m[K::shape] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hshape&>(o);
            f("pen_width", r.pen_width);
            // The pen is an object of its own for each record, so its colour, width, style and
            // mode are put into one text and its address stays out of the comparison. A record
            // without a pen gives "(none)".
            f("Pen", r.Pen ? std::to_string(TColor(r.Pen->Color)) + " " + std::to_string(int(r.Pen->Width)) + " " +
                                 std::to_string(int(r.Pen->Style.get())) + " " + std::to_string(int(r.Pen->Mode.get()))
                           : std::string("(none)"));
            f("Brush", r.Brush ? std::to_string(TColor(r.Brush->Color)) + " " + std::to_string(int(r.Brush->Style.get()))
                               : std::string("(none)"));
            f("Shape", int(r.Shape)), f("Transparent", r.Transparent), f("bcolortype", r.bcolortype);
            f("fcolortype", r.fcolortype), f("x1", r.x1), f("y1", r.y1), f("x3", r.x3), f("y3", r.y3);
            f("fcolor", r.fcolor), f("bcolor", r.bcolor), f("fspotcolor", r.fspotcolor), f("bspotcolor", r.bspotcolor);
            f("pattern", r.pattern), f("xlines", r.xlines), f("ylines", r.ylines), f("patternid", r.patternid);
        };
        m[K::barcode] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hcode&>(o);
            f("BarcodeType", r.BarcodeType), f("fontname", r.fontname), f("fontsize", r.fontsize);
            f("hasText", r.hasText), f("upcscale", r.upcscale), f("outcolor", r.outcolor);
            // ForeColor and forecolor are two members that differ only in the case of one letter,
            // and the template has an attribute for each as well. Both are listed under their
            // exact spelling so that a mix-up between them can be told from the message.
            f("pathwidth", r.pathwidth), f("ForeColor", r.ForeColor), f("forecolor", r.forecolor);
            f("PDF417ECLevel", r.PDF417ECLevel), f("cols", r.cols), f("rows", r.rows), f("caption", r.caption);
            f("codecolor", r.codecolor), f("BarcodeAlign", r.BarcodeAlign), f("autothin", r.autothin);
            f("offset", r.offset), f("horizscaling", r.horizscaling), f("offseth", r.offseth);
            f("offsetx1", r.offsetx1), f("thin", r.thin), f("bh", r.bh), f("overprintfill", r.overprintfill);
        };
        m[K::moncode] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hmoncode&>(o);
            f("fontname", r.fontname), f("fontsize", r.fontsize), f("caption", r.caption);
            f("autothin", r.autothin), f("thin", r.thin), f("offseth", r.offseth);
        };
        m[K::qrcode] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hqrcode&>(o);
            f("forecolor", r.forecolor), f("backcolor", r.backcolor), f("squarecolor", r.squarecolor);
            f("randomcolor", r.randomcolor), f("crosscolor", r.crosscolor), f("gradientcolor", r.gradientcolor);
            f("caption", r.caption), f("color_colname", r.color_colname);
            // All points of the curve become a single field, so one moved point counts as one
            // difference when records are matched. Nine significant digits are enough to tell any
            // two single-precision values apart.
            std::string p;
            for (const CvPoint& c : r.p) {
                char b[64];
                std::snprintf(b, sizeof b, "%.9g,%.9g,%d ", c.x, c.y, c.type);
                p += b;
            }
            f("p", p);
            f("level", r.level), f("qrtype", r.qrtype), f("shapetype", r.shapetype), f("randomnum", r.randomnum);
            f("GradientDirect", r.GradientDirect), f("rows", r.rows), f("cols", r.cols), f("gs1", r.gs1);
            f("randomcolorarr", r.randomcolorarr, 256), f("crosscolorarr", r.crosscolorarr, 256);
            f("ForeColor", r.ForeColor), f("BackColor", r.BackColor), f("GradientColor", r.GradientColor);
            f("SquareColor", r.SquareColor), f("pmaskno", r.pmaskno), f("pversion", r.pversion);
            f("pautoextent", r.pautoextent), f("overfillprint1", r.overfillprint1);
            f("overfillprint2", r.overfillprint2), f("overprintfill", r.overprintfill);
        };
        m[K::randqr] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hrandqr&>(o);
            f("ramdomcolorarr", r.ramdomcolorarr, 256), f("crosscolorarr", r.crosscolorarr, 256);
            f("currentcolorarr", r.currentcolorarr, 256), f("crosscolor", r.crosscolor);
            f("forecolor", r.forecolor), f("caption", r.caption), f("url", r.url), f("level", r.level);
            f("randomnum", r.randomnum), f("rows", r.rows), f("cols", r.cols), f("qrtype", r.qrtype);
            f("pmaskno", r.pmaskno), f("pversion", r.pversion), f("pautoextent", r.pautoextent);
            f("overprintfill", r.overprintfill);
        };
        m[K::datamatrix] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hdatamatrx&>(o);
            // The encoder is the element's own: the record only points at it.
            f("datamatrx", r.datamatrx ? "(the element's)" : "(none)");
            f("caption", r.caption), f("gs1", r.gs1), f("forecolor", r.forecolor), f("ver", r.ver);
        };
        m[K::randline] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hrandline&>(o);
            f("caption", r.caption), f("rows", r.rows), f("cols", r.cols), f("count", r.count), f("type", r.type);
            f("checked", r.checked), f("thick", r.thick), f("len", r.len), f("colornum", r.colornum);
        };
        m[K::randgrid] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hrandgrid&>(o);
            f("rows", r.rows), f("cols", r.cols), f("count", r.count), f("randomcolor", r.randomcolor);
            // This table has 10 entries, unlike the tables of 256 in the other kinds.
            f("randomcolorarr", r.randomcolorarr, 10);
        };
        m[K::wecode] = [](const hobject& o, Fields& f, const Linked&) {
            const auto& r = dynamic_cast<const hwecode&>(o);
            // The secret is compared, never shown.
            f("app_id", r.app_id), f("app_secret", std::to_string(std::hash<std::string>()(r.app_secret.toStdString())));
            f("wdatapath", r.wdatapath), f("d", r.d), f("cx", r.cx), f("cy", r.cy);
            f("bit_per_point", r.bit_per_point);
        };
        return m;
    }();
    return table;
}

// One record of the job: its kind's record class and its fields.
struct Record {
    // Both members hold copies of the texts and nothing that points into the job, so a record can
    // still be compared after the job is gone and another design has been opened.
    std::string jobclass;
    Fields fields;
};

// The records of the open design's first page, as the output command makes
// them: the job is cancelled where its file is asked for, when the records
// are complete and nothing has run. Empty when the job stopped earlier.
std::vector<Record> jobrecords() {
    // Runs the real output command and reads its records from inside the dialog hook. The result
    // is filled there, before MPDFPrint returns.
    std::vector<Record> out;
    bool asked = false;
    vcl::SetDialogHook([&](TCommonDialog* d) {
        // Any other dialog, and a save dialog that appears before there is a page, is cancelled
        // without being counted, so asked stays false and the expectation at the end reports it.
        if (!dynamic_cast<TSaveDialog*>(d) || !SmartForm->pages || SmartForm->pages->count < 1) return false;
        asked = true;
        const hpage* pg = SmartForm->pages->page[0];
        // pg is captured by value because the function is handed on, while the pointer it is given
        // is only compared and never followed.
        const Linked linked = [pg](const void* p) -> std::string {
            if (!p) return "(none)";
            int nth = 0;
            for (int i = 0; i < pg->count; ++i) {
                if (static_cast<const void*>(pg->object[i]) == p) return "randqr #" + std::to_string(nth);
                // Counts the random QR records that stand before the one looked for. With records
                // barcode, random QR, text, random QR, a pointer to the last gives "randqr #1".
                nth += dynamic_cast<const hrandqr*>(pg->object[i]) != nullptr;
            }
            return "(a record of no code of this page)";
        };
        for (int i = 0; i < pg->count; ++i) {
            const hobject* r = pg->object[i];
            // A slot of the page may be empty; it is passed over and takes no part in the count of
            // records.
            if (!r) continue;
            Record rec{r->classname.toStdString(), {}};
            basefields(*r, rec.fields);
            // The record knows its class only as a text, so the kind is found by comparing that
            // text with the job class of each entry. Entries without a job class are skipped
            // before the comparison.
            const ElementKindEntry* kind = nullptr;
            for (const ElementKindEntry& e : elementkinds())
                if (e.jobclass && rec.jobclass == e.jobclass) kind = &e;
            // The test for null comes first, since the second half reads through kind. A record
            // that fails here is reported and left out, and the rest of the page is still read.
            if (!kind || !recordfields()[kind->kind]) {
                ADD_FAILURE() << "a record \"" << rec.jobclass << "\" of no kind with a record";
                continue;
            }
            recordfields()[kind->kind](*r, rec.fields, linked);
            out.push_back(rec);
        }
        // Answering false cancels the dialog, so no output file is chosen. That is also why
        // MPDFPrint is expected to return false below.
        return false;
    });
    // Set afresh before each run, so that the way the command takes does not depend on what an
    // earlier test or job left in these members.
    SmartForm->previewchk = 0;
    SmartForm->print = 0;
    SmartForm->tiff = 0;
    SmartForm->ppmloutfile = "";
    EXPECT_FALSE(SmartForm->MPDFPrint());
    // The hook above refers to local variables of this function, so it must be replaced before
    // returning. The one put in its place cancels every dialog.
    vcl::SetDialogHook([](TCommonDialog*) { return false; });
    EXPECT_TRUE(asked) << "the job stopped before its file was asked for";
    return out;
}

// A file that cannot be opened gives an empty array, the same as an empty file. The test therefore
// checks that the first save is not empty before it compares it with the second.
QByteArray readall(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns the node into one text, so a single comparison covers the names, the values and their
// order, and a failure prints both nodes in full.
std::string show(const Node& n) {
    std::string s;
    for (const auto& [k, v] : n) s += k + "=\"" + v + "\" ";
    return s;
}

// Two chains run over the same nodes. every.vdp is saved as a.vdp, reopened and saved as b.vdp,
// which checks the bytes and the attributes. bound.vdp, with a data source, makes job records, is
// saved as c.vdp, reopened and makes them again, which checks the records. All samples are
// accounted for before any file is written.
TEST(ElementRoundTrip, EveryAttributeOfEveryKindKeepsItsValue) {
    // One node of each template type of each kind the lists cover, in the
    // order of the table, with the variants after.
    std::vector<std::pair<K, String>> nodes;
    for (const ElementKindEntry& e : elementkinds()) {
        // A kind without a list gives no node here. If it has a template type and is not a shape,
        // the check further down reports it, so it cannot drop out silently.
        if (elementattributes(e.kind).empty()) continue;
        if (e.kind == K::text) {
            for (const char* t : {"stxt", "vtxt", "etext"}) nodes.push_back({e.kind, t});
        } else if (e.kind == K::picture) {
            for (const char* t : {"spic", "vpic"}) nodes.push_back({e.kind, t});
        } else {
            nodes.push_back({e.kind, e.templatetype});
        }
    }
    // want and types grow together: the same index gives a node's expected attributes and the type
    // it is looked up by.
    std::vector<Node> want;
    std::vector<std::string> types;
    QString body, blocks;
    // Kept apart from the other nodes so that the shapes can stand first on the page although they
    // are added last.
    QString shapes;
    const auto add = [&](K kind, const String& type, const std::map<std::string, std::string>& changes,
                         const TObject* form = nullptr) {
        Node n;
        // An incomplete node has already been reported, so it is neither written to the template
        // nor expected back.
        if (!samplenode(kind, type, changes, n, form)) return;
        // The samples of the kind that its list no longer names go on the
        // node too: a kind's own reading step may still take them.
        Node extra;
        if (kind != K::shape)
            for (const Sample& s : samples) {
                // Takes only rows that fit this type and that sampleof would choose for it, so a
                // general row hidden by a more exact one does not put the same attribute on the
                // node twice.
                if (s.kind != kind || (s.type && type != s.type) || sampleof(kind, type, s.name) != &s) continue;
                bool listed = false;
                for (const ElementAttribute& a : elementattributes(kind))
                    listed = listed || (attributefortype(a, type) && s.name == std::string(a.name));
                // These rows are not marked as used, so the check for unused samples still names
                // them even though the template carries them.
                if (!listed) extra.push_back({s.name, samplevalue(s)});
            }
        QString& to = kind == K::shape ? shapes : body;
        to += "    <" + (kind == K::shape ? type.qt() : QString("object"));
        Node all = n;
        all.insert(all.end(), extra.begin(), extra.end());
        // Both places are filled in one call, so a value such as "%61%62", which contains what arg
        // takes for place markers, is inserted as it is.
        for (const auto& [k, v] : all) to += QString(" %1=\"%2\"").arg(QString::fromStdString(k), QString::fromStdString(xmlquoted(v)));
        to += "/>\r\n";
        // Only the listed attributes are expected back. Since whole nodes are compared, an extra
        // attribute that turned up in the saved node would fail the test.
        want.push_back(n);
        types.push_back(type.toStdString());
        if (kind == K::shape) return;
        // Every text, and the random QR's caption, takes the next block.
        if (kind == K::text || kind == K::randqr)
            blocks += "rtf vdp begin\r\n{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + type.qt() +
                      "\\par\r\n}\r\nrtf vdp end\r\n";
    };
    // Shapes are left out here because one node cannot show all their attributes; they are added
    // below, once for each form.
    for (const auto& [kind, type] : nodes)
        if (kind != K::shape) add(kind, type, {});
    // The table of kinds is indexed by the value of the enumeration, so its entries must stand in
    // the same order as the enumerators.
    for (const Variant& v : variants) add(v.kind, elementkinds()[size_t(v.kind)].templatetype, v.changes);
    // Each form of shape, its attributes as the list writes them for it.
    TForm owner(nullptr);
    // Gathers the attributes over all the forms, since none of them writes the whole list: a line
    // has "to", for example, and a transparent shape has no fill colour. Each attribute must occur
    // in at least one form.
    std::set<std::string> shapenames;
    for (const ShapeForm& s : shapeforms) {
        // This shape is never shown or saved. It exists so that the list's written functions can
        // look at its members, and these three must be set before add asks them.
        auto* shape = new TMyShape(&owner);
        shape->FShape = s.shape;
        shape->FTransparent = s.transparent;
        shape->pattern = s.pattern;
        add(K::shape, s.tag, s.values, shape);
        for (const auto& [name, value] : want.back()) shapenames.insert(name);
    }
    for (const ElementAttribute& a : elementattributes(K::shape))
        EXPECT_TRUE(shapenames.count(a.name)) << "no form of shape has \"" << a.name << "\"";
    // Must come after the last call of add, because used is filled while the nodes are built.
    for (const Sample& s : samples)
        EXPECT_TRUE(used.count(&s)) << elementkinds()[size_t(s.kind)].classname << " " << (s.type ? s.type : "") << " \""
                                    << s.name << "\": a sample of no attribute of the kind's list";
    // Every kind an "object" node can be is covered.
    for (const ElementKindEntry& e : elementkinds()) {
        if (e.templatetype && e.kind != K::shape) {
            EXPECT_FALSE(elementattributes(e.kind).empty()) << e.classname << " has no attribute list";
        }
    }
    // Fatal when it fails, as are the checks on the folder and files below: the openings and jobs
    // that follow would only add misleading failures.
    ASSERT_TRUE(testsupport::addwecodesettings());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The page size, margins and origin are the same for both templates, so the data source is the
    // only difference between them.
    const QString root = "width=\"150\" height=\"100\" tmargin=\"1\" bmargin=\"2\" lmargin=\"3\" rmargin=\"4\" "
                         "originx=\"0\" originy=\"0\" bl=\"1\"";
    // The same elements with a source of the bound fields, without which
    // the job does not start. A bound code shows (and saves) the record's
    // value, so the nodes are compared on the design without it.
    const QString bound = root +
                          " datafilename=\"bound.csv\" connectstr=\"Provider=Microsoft.Jet.OLEDB.4.0;Data "
                          "Source=.\\;Extended Properties=&quot;text;HDR=Yes;FMT=Delimited&quot;\" sql=\"select * from [bound#csv]\"";
    for (const auto& [name, top] : {std::pair{"every.vdp", root}, std::pair{"bound.vdp", bound}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("GB18030");
        // The blocks go after the closing root tag, in the order in which their nodes were added,
        // because the nodes take them by position.
        f.write(enc.encode("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root " + top + ">\r\n  <page>\r\n" + shapes + body +
                           "  </page>\r\n</root>\r\n" + blocks));
    }
    {
        QFile f(dir.filePath("bound.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A header line and a single record. The columns are those that the samples bind to, and
        // the job needs the source only to start.
        f.write("c,cc,\xe7\x85\xa7\xe7\x89\x87\r\n1,2,3\r\n");
    }
    // No data source of an earlier test comes along.
    SmartForm->datafilename = "";
    // SmartForm is shared by the tests of the program, so these members would otherwise carry a
    // source into every.vdp, which has none of its own.
    SmartForm->connstr = "";
    SmartForm->sql = "";
    SmartForm->mergefilename = "";
    SmartForm->openxml(String(dir.filePath("every.vdp")));
    // savexml takes no path and writes to the file named here. The name is changed after each
    // opening, so a save makes a new file and leaves the one just read as it was.
    SmartForm->vdpfilename = String(dir.filePath("a.vdp"));
    SmartForm->savexml();
    SmartForm->openxml(String(dir.filePath("a.vdp")));
    SmartForm->vdpfilename = String(dir.filePath("b.vdp"));
    SmartForm->savexml();
    SmartForm->openxml(String(dir.filePath("bound.vdp")));
    // Made from the design as it was first opened, before any save. The second set below comes
    // from the saved and reopened file, so a value lost in either writing or reading makes the two
    // differ.
    const std::vector<Record> made = jobrecords();
    SmartForm->vdpfilename = String(dir.filePath("c.vdp"));
    SmartForm->savexml();
    SmartForm->openxml(String(dir.filePath("c.vdp")));
    const std::vector<Record> remade = jobrecords();
    const QByteArray a = readall(dir.filePath("a.vdp")), b = readall(dir.filePath("b.vdp"));
    ASSERT_FALSE(a.isEmpty());
    // Covers the whole file, including the root element and the rich-text blocks, which the
    // comparison of nodes below does not look at.
    EXPECT_TRUE(a == b) << "the reopened design saves other bytes";

    // Nodes matched by type and by their place among the nodes of the type
    // (elements brought to the front are written later).
    const std::vector<std::pair<std::string, Node>> saved = objects(a);
    // Not fatal, so that the loop can still say which node is missing. A node saved in excess is
    // noticed only here.
    EXPECT_EQ(saved.size(), want.size());
    std::map<std::string, int> seen;
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string& type = types[i];
        // The place of this node among those of its type: the two "v_line" forms get 0 and 1 and
        // are looked for as the first and second saved "v_line".
        const int nth = seen[type]++;
        const Node* got = nullptr;
        int k = 0;
        // k goes up only when the type fits, because the right side of && is skipped otherwise, so
        // it counts the saved nodes of this type.
        for (const auto& [t, s] : saved)
            if (t == type && k++ == nth) got = &s;
        if (!got) {
            ADD_FAILURE() << type << " #" << nth << " not saved";
            continue;
        }
        // A copy, since a few values that are saved differently from how they were given are
        // adjusted before the comparison.
        Node expect = want[i];
        // Written for the caption of a random QR, never read back: the first
        // save writes what the reader left, empty.
        // A static picture's path and a random grid's first picture are
        // read as files of the template's folder, and written so.
        for (auto& [name, value] : expect) {
            if (type == "randqr" && name == "filename") value = "";
            if ((type == "spic" && name == "path") || (type == "randgrid" && name == "filename"))
                value = (dir.path() + "/" + QString::fromStdString(value)).toStdString();
        }
        EXPECT_EQ(show(*got), show(expect)) << type << " #" << nth;
    }

    // The job records: one of each element. The reopened design may list its
    // elements in another order (those brought to the front come later), so
    // each record is matched with the unmatched one of its class that
    // differs from it in the fewest fields; every field must be the same.
    std::set<std::string> classes;
    bool captionlinked = false;
    for (const Record& r : made) {
        classes.insert(r.jobclass);
        // The page has a single random QR code, so its caption's record must lead to "randqr #0".
        // Without this check, a link missing in both jobs would compare as equal.
        for (const auto& [name, value] : r.fields.at) captionlinked = captionlinked || (name == "randqr" && value == "randqr #0");
    }
    for (const ElementKindEntry& e : elementkinds()) {
        // A kind has a job class exactly when recordfields has a function for it, so neither table
        // can gain an entry without the other.
        EXPECT_EQ(e.jobclass != nullptr, recordfields()[e.kind] != nullptr) << e.classname << ": its record's fields";
        if (e.jobclass) {
            EXPECT_TRUE(classes.count(e.jobclass)) << "no \"" << e.jobclass << "\" record was made";
        }
    }
    EXPECT_TRUE(captionlinked) << "the random QR code's caption points at the code's record";
    // Fatal, because the matching below pairs the records one to one.
    ASSERT_EQ(made.size(), remade.size());
    const auto differing = [](const Record& x, const Record& y) {
        // Both records must be of the same class: the positions are taken from x and used on y
        // without a check of its length. The loop below compares the classes before it calls this.
        std::vector<size_t> at;
        for (size_t i = 0; i < x.fields.at.size(); ++i)
            if (x.fields.at[i].second != y.fields.at[i].second) at.push_back(i);
        return at;
    };
    // Marks the records already paired, so that two equal records before the save need two after
    // it.
    std::vector<bool> taken(remade.size());
    std::map<std::string, int> nthof;
    for (const Record& before : made) {
        const int nth = nthof[before.jobclass]++;
        size_t best = remade.size();
        std::vector<size_t> fewest;
        for (size_t k = 0; k < remade.size(); ++k) {
            if (taken[k] || remade[k].jobclass != before.jobclass) continue;
            std::vector<size_t> d = differing(before, remade[k]);
            // Only a smaller difference replaces the choice, so among equals the first one stays:
            // with 3, 0 and 0 differing fields the second candidate is taken.
            if (best == remade.size() || d.size() < fewest.size()) best = k, fewest = d;
        }
        // best still has its starting value, which is no valid index, when no record of this class
        // is left.
        if (best == remade.size()) {
            ADD_FAILURE() << before.jobclass << " #" << nth << ": no record after the reopening";
            continue;
        }
        taken[best] = true;
        // For a faithful match the list is empty and nothing is reported. Otherwise each differing
        // field gives a failure of its own, with both values.
        for (size_t i : fewest)
            ADD_FAILURE() << before.jobclass << " #" << nth << " " << before.fields.at[i].first
                          << ": before the save \"" << before.fields.at[i].second << "\", after the reopening \""
                          << remade[best].fields.at[i].second << "\"";
    }
}

}  // namespace
