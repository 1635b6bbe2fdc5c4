// Option lists, colours, number output and the fitting arithmetic.
#include "pdf_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>

using namespace pdflib;

TEST(OptionList, ParsesTheFormsCallersWrite) {
    struct Case {
        const char* text;
        const char* key;
        const char* raw;  // raw text of the last value of key
    };
    const Case cases[] = {
        {"fitmethod=meet boxsize={10 20}", "boxsize", "10 20"},
        {"boxsize={10 20} fitmethod=meet", "fitmethod", "meet"},
        {"boxsize={1 1} boxsize={3 4}", "boxsize", "3 4"},           // later key wins
        {"FitMethod=entire", "fitmethod", "entire"},                   // keys are case-insensitive
        {"firstlinedist=100%  fitmethod=nofit", "fitmethod", "nofit"}, // double blanks
        {"logging={filename={pdf.log}}", "logging", "filename={pdf.log}"},
        {"SearchPath={{C:\\WINDOWS\\Fonts},{D:\\a b\\Fonts}}", "searchpath", "{C:\\WINDOWS\\Fonts},{D:\\a b\\Fonts}"},
        {"\xEF\xBB\xBF" "linewidth=1E-6", "linewidth", "1E-6"},      // byte-order mark in front
        {"opacityfill = 0.5", "opacityfill", "0.5"},                  // blanks around '='
        {"fontname {font0:0} encoding=winansi", "fontname", "font0:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OptList o = parseOptList(c.text);
        const OptValue* v = o.find(c.key);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->raw, c.raw);
    }
}

TEST(OptionList, NestedValuesAndNumbers) {
    OptList o = parseOptList("SearchPath={{/tmp/a b/ }} fillcolor={cmyk 0.300000011920929 0 1E-6 1} w=-.5 "
                             "textpath={path=3}");
    auto dirs = o.find("searchpath")->list();
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].raw, "/tmp/a b/ ");  // blanks inside a braced value are kept
    Color col = parseColor(*o.find("fillcolor"));
    EXPECT_EQ(col.space, Color::CMYK);
    EXPECT_DOUBLE_EQ(col.c[0], 0.300000011920929);
    EXPECT_DOUBLE_EQ(col.c[2], 1e-6);
    EXPECT_DOUBLE_EQ(o.getNumber("w", 0), -0.5);
    EXPECT_DOUBLE_EQ(o.find("textpath")->optlist().getNumber("path", 0), 3);
}

TEST(OptionList, MalformedListsNameTheFault) {
    struct Case {
        const char* text;
        const char* inMessage;
    };
    const Case cases[] = {
        {"boxsize={10 20", "Unbalanced"},
        {"boxsize=10 20}", "Unbalanced"},
        {"fitmethod=", "no value"},
        {"={1 2}", "without a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseOptList(c.text);
            ADD_FAILURE() << "no error";
        } catch (const PdfError& e) {
            EXPECT_EQ(e.errnum, ErrOption);
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
        }
    }
    OptList o = parseOptList("fitmethod=meet colour=red");
    try {
        checkKeys(o, {"fitmethod"}, "PDF_fit_image");
        ADD_FAILURE() << "unknown key accepted";
    } catch (const PdfError& e) {
        EXPECT_NE(std::string(e.what()).find("'colour'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(parseOptList("x=abc").getNumber("x", 0), PdfError);
    EXPECT_THROW(parseOptList("x=yes").getBool("x", false), PdfError);
}

TEST(OptionList, DeepNestingIsRefusedAndWideListsParse) {
    auto nested = [](int depth) { return "x=" + std::string(size_t(depth), '{') + "a" + std::string(size_t(depth), '}'); };
    // 20,000 levels in 40 KB: refused without overflowing the stack
    for (int depth : {33, 20000}) {
        SCOPED_TRACE(depth);
        try {
            parseOptList(nested(depth));
            ADD_FAILURE() << "no error";
        } catch (const PdfError& e) {
            EXPECT_EQ(e.errnum, ErrOption);
            EXPECT_NE(std::string(e.what()).find("deeper than 32 levels"), std::string::npos);
            EXPECT_LT(std::string(e.what()).size(), 300u);  // the message does not repeat the whole list
        }
    }
    OptList deepest = parseOptList(nested(32));
    const OptValue* v = deepest.find("x");
    for (int level = 1; level < 32; ++level) {
        ASSERT_EQ(v->items.size(), 1u) << level;
        v = &v->items[0];
    }
    EXPECT_EQ(v->raw, "a");
    EXPECT_EQ(deepest.find("x")->raw, std::string(31, '{') + "a" + std::string(31, '}'));
    // one value of 100,000 items
    std::string wide = "x={";
    for (int i = 0; i < 100000; ++i) wide += "{1 2} ";
    wide += "}";
    EXPECT_EQ(parseOptList(wide).find("x")->items.size(), 100000u);
}

TEST(OptionList, Colours) {
    struct Case {
        const char* text;
        Color::Space space;
        double c0;
        int handle;
    };
    const Case cases[] = {
        {"{gray 0.5}", Color::Gray, 0.5, -1},
        {"{rgb 1 0 0}", Color::RGB, 1, -1},
        {"{cmyk 0 0 0 1}", Color::CMYK, 0, -1},
        {"{spot 7 0.25}", Color::Spot, 0.25, 7},
        {"{pattern 3}", Color::Pattern, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color col = parseColor(*parseOptList(std::string("fillcolor=") + c.text).find("fillcolor"));
        EXPECT_EQ(col.space, c.space);
        EXPECT_DOUBLE_EQ(col.c[0], c.c0);
        EXPECT_EQ(col.handle, c.handle);
    }
    for (const char* bad : {"{rgb 1 0}", "{hsv 1 0 0}", "{cmyk 0 0 0 x}", "{spot 1}", "{spot 1e300 0.5}",
                            "{pattern inf}", "{pattern nan}", "{pattern -1e10}", "{gray nan}", "{gray inf}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseColor(*parseOptList(std::string("c=") + bad).find("c")), PdfError);
    }
}

TEST(Numbers, FewestDigitsAndNoLocale) {
    // a locale with a decimal comma must not change the output
    const char* had = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        double v;
        const char* out;
    };
    const Case cases[] = {
        {0, "0"},       {1, "1"},         {-2.5, "-2.5"},        {2.83465, "2.83465"},
        {1.0 / 3, "0.33333"}, {0.000005, "0.000005"}, {1e-6, "0.000001"}, {-0.0000001, "-0.0000001"},
        {14400, "14400"}, {-1e-20, "0"}};
    for (const Case& c : cases) EXPECT_EQ(fmtNum(c.v), c.out) << c.v;
    double d = 0;
    EXPECT_TRUE(parseNumber("0.300000011920929", d));
    EXPECT_DOUBLE_EQ(d, 0.300000011920929);
    // absurdly large values still come out as numbers, never as stray bytes
    for (double big : {1e20, -3e38, 1e300}) {
        double back = 0;
        EXPECT_TRUE(parseNumber(fmtNum(big), back)) << big;
        EXPECT_DOUBLE_EQ(back, big);
    }
    if (had) std::setlocale(LC_NUMERIC, "C");
    EXPECT_THROW(fmtNum(NAN), PdfError);
}

TEST(Strings, EscapesAreValidPdf) {
    EXPECT_EQ(pdfName("PANTONE 185 C"), "/PANTONE#20185#20C");
    EXPECT_EQ(pdfName("\xE4\xB8\xAD"), "/#E4#B8#AD");
}

namespace {
struct Pt {
    double x, y;
};
Pt apply(const Matrix& m, double u, double v) { return {u * m.a + v * m.c + m.e, u * m.b + v * m.d + m.f}; }
} // namespace

TEST(Fit, PlacesObjectCornersWhereTheMethodSays) {
    // a 20 x 10 object, reference point (100, 50); corners (0,0) and (20,10) of the object after fitting
    struct Case {
        const char* opts;
        Pt lowerLeft, upperRight;  // where object corners (0,0) and (w,h) land
    };
    const Case cases[] = {
        {"", {100, 50}, {120, 60}},
        {"position={center}", {90, 45}, {110, 55}},
        {"boxsize={40 40} fitmethod=meet position={center}", {100, 60}, {140, 80}},
        {"boxsize={40 40} fitmethod=entire", {100, 50}, {140, 90}},
        {"boxsize={40 40} fitmethod=slice position={left bottom}", {100, 50}, {180, 90}},
        {"boxsize={40 40} fitmethod=nofit position={right top}", {120, 80}, {140, 90}},
        {"boxsize={10 10} fitmethod=auto shrinklimit=0.1", {100, 50}, {110, 60}},  // narrowed only
        {"boxsize={10 10} fitmethod=auto shrinklimit=10%", {100, 50}, {110, 60}},  // as the renderers write it
        {"boxsize={10 10} fitmethod=auto", {100, 50}, {110, 55}},  // below the shrink limit: meet
        {"boxsize={18 10} fitmethod=auto", {100, 50}, {118, 60}},
        // orientate west: the object's top points left; box 10 x 20 is filled by entire
        {"boxsize={10 20} fitmethod=entire orientate=west", {110, 50}, {100, 70}},
        {"boxsize={10 20} fitmethod=entire orientate=east", {100, 70}, {110, 50}},
        {"boxsize={20 10} fitmethod=entire orientate=south", {120, 60}, {100, 50}},
        {"boxsize={20 10} fitmethod=entire scale={-1 1}", {120, 50}, {100, 60}},  // mirrored in its box
        {"rotate=90", {100, 50}, {90, 70}},
        {"scale=2", {100, 50}, {140, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opts);
        FitResult f = computeFit(parseOptList(c.opts), 20, 10, 100, 50);
        Pt a = apply(f.m, 0, 0), b = apply(f.m, 20, 10);
        EXPECT_NEAR(a.x, c.lowerLeft.x, 1e-9);
        EXPECT_NEAR(a.y, c.lowerLeft.y, 1e-9);
        EXPECT_NEAR(b.x, c.upperRight.x, 1e-9);
        EXPECT_NEAR(b.y, c.upperRight.y, 1e-9);
    }
    EXPECT_TRUE(computeFit(parseOptList("boxsize={5 5} fitmethod=clip"), 20, 10, 0, 0).clip);
    for (const char* bad : {"fitmethod=stretch", "orientate=up", "boxsize={1 2 3}", "position={middle}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(computeFit(parseOptList(bad), 20, 10, 0, 0), PdfError);
    }
}

TEST(OptionList, SearchPathSetAgainAndAgainKeepsEachFolderOnce) {
    // the job sets the same font folders after every picture of every record
    PDF* p = PDF_new();
    for (int record = 0; record < 2000; ++record) {
        PDF_set_option(p, "SearchPath={{C:\\WINDOWS\\Fonts},{D:\\Users\\me\\Fonts\\}}");
        PDF_set_option(p, "SearchPath={{/opt/tavik/ }}");
    }
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    EXPECT_EQ(p->searchPath, (std::vector<std::string>{"/opt/tavik", "C:\\WINDOWS\\Fonts", "D:\\Users\\me\\Fonts"}));
    // the latest setting still comes first
    PDF_set_option(p, "SearchPath={{D:\\Users\\me\\Fonts} {/srv/a} {/srv/a}}");
    EXPECT_EQ(p->searchPath,
              (std::vector<std::string>{"D:\\Users\\me\\Fonts", "/srv/a", "/opt/tavik", "C:\\WINDOWS\\Fonts"}));
    PDF_delete(p);
}

namespace {
// The number text as the writer produced it before it wrote into buffers:
// a string per number, five decimals through integers, other sizes through
// a fixed precision.
std::string referenceNum(double v) {
    if (v == 0) return "0";
    double a = std::fabs(v);
    int decimals = 5;
    if (a < 1e-3) decimals = std::min(12, 2 - int(std::floor(std::log10(a))));
    if (decimals == 5 && a < 1e12) {
        long long n = std::llround(a * 1e5);
        if (n == 0) return "0";
        std::string frac = std::to_string(n % 100000);
        frac.insert(0, 5 - frac.size(), '0');
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        return (v < 0 ? "-" : "") + std::to_string(n / 100000) + (frac.empty() ? "" : "." + frac);
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}
} // namespace

TEST(Numbers, AppendedTextIsTheFormerText) {
    const double table[] = {0,          -0.0,        1,          -1,         0.5,        2.83465,   -2.83465,
                            1e-3,       0.00099999,  0.0009999999999, 0.000015, 0.000025,  1.000005,  0.999995,
                            -0.000004,  12345.678905, 99999.999995, 1e11,    999999999999.99, 1e12,    -1e12,
                            1e15 + 0.3, 1e-12,       -5e-13,     1e-300,     4.94e-324,  1e300,     -1.7e308,
                            0.1 + 0.2,  170.07874,   113.3858,   -0.00001,   0.000005};
    std::string appended;
    for (double v : table) {
        SCOPED_TRACE(v);
        const std::string want = referenceNum(v);
        EXPECT_EQ(fmtNum(v), want);
        appended += ' ';
        appendNum(appended, v);
        EXPECT_TRUE(appended.ends_with(" " + want)) << appended;
        EXPECT_NE(want, "-0");
    }
    // Many values of every size a page or a line width has, and the
    // half-way points between 5-decimal steps, where rounding differs first.
    std::mt19937_64 rng(20261231);
    std::uniform_real_distribution<double> exponent(-9, 13), unit(-1, 1);
    std::uniform_int_distribution<long long> steps(-100000000000LL, 100000000000LL);
    for (int i = 0; i < 300000; ++i) {
        double v = i % 3 == 2 ? (double(steps(rng)) + 0.5) / 1e5 : unit(rng) * std::pow(10.0, exponent(rng));
        const std::string got = fmtNum(v);
        ASSERT_EQ(got, referenceNum(v)) << std::hexfloat << v;
        ASSERT_NE(got, "-0");
        ASSERT_EQ(got.find_first_of("eE,"), std::string::npos) << got;
        double back = 0;
        ASSERT_TRUE(parseNumber(got, back)) << got;
        // within half a step of the five decimals (or three significant digits below 1e-3)
        ASSERT_LE(std::fabs(back - v), std::max(std::fabs(v) * 1e-2, 0.5e-5 + std::fabs(v) * 1e-15)) << got;
    }
    Matrix m{1, 0, 0, 1, -0.0000001, 170.07874};
    std::string ops = "x ";
    m.appendOps(ops);
    EXPECT_EQ(ops, "x 1 0 0 1 -0.0000001 170.07874 cm\n");
    EXPECT_EQ(m.ops(), "1 0 0 1 -0.0000001 170.07874 cm\n");
    std::string untouched = "keep";
    EXPECT_THROW(appendNum(untouched, INFINITY), PdfError);
    EXPECT_EQ(untouched, "keep");
}

TEST(Numbers, CoordinatesOfEveryShapeGiveTheFormerText) {
    // What content streams hold most: whole numbers, one to three decimals,
    // five decimals and the points half-way between them, at the sizes of a
    // label in millimetres and of a sheet in points, either sign.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<long long> units(-1500000000LL, 1500000000LL);
    std::uniform_int_distribution<int> kind(0, 6), scale(0, 3);
    const double div[] = {1, 10, 100, 1000, 1e5};
    char buf[numFieldSize];
    for (int i = 0; i < 2000000; ++i) {
        const int k = kind(rng);
        const double base = double(units(rng)) / std::pow(10.0, scale(rng));
        double v = k < 5 ? std::round(base) / div[k] : k == 5 ? (std::round(base) + 0.5) / 1e5 : base * 2.83465;
        const std::string want = referenceNum(v);
        const std::string_view got(buf, size_t(formatNum(buf, v) - buf));
        ASSERT_EQ(got, want) << std::hexfloat << v;
    }
}

TEST(OptionList, CacheGivesTheSameTreeAndTheSameErrors) {
    OptListCache cache;
    const char* text = "boxsize={37 23} fitmethod=Meet position={center}";
    std::shared_ptr<const OptList> a = cache.get(text);
    std::shared_ptr<const OptList> b = cache.get(std::string(text));  // another buffer, the same text
    EXPECT_EQ(a.get(), b.get());
    const OptList direct = parseOptList(text);
    ASSERT_EQ(a->entries.size(), direct.entries.size());
    for (size_t i = 0; i < direct.entries.size(); ++i) {
        EXPECT_EQ(a->entries[i].first, direct.entries[i].first);
        EXPECT_EQ(a->entries[i].second.raw, direct.entries[i].second.raw);
    }
    EXPECT_EQ(a->find("FITMETHOD")->raw, "Meet");
    // a bad list fails every time with the parser's own message, and is not kept
    std::string first;
    for (int i = 0; i < 3; ++i) {
        try {
            cache.get("boxsize={10 20");
            ADD_FAILURE() << "no error";
        } catch (const PdfError& e) {
            EXPECT_EQ(e.errnum, ErrOption);
            if (i == 0) first = e.what();
            EXPECT_EQ(first, e.what());
        }
    }
    EXPECT_EQ(cache.size(), 1u);
    // texts that never repeat (numbers written into them) keep it bounded,
    // and a tree still held stays valid when the cache starts afresh
    for (int i = 0; i < 10000; ++i) {
        auto held = cache.get("boxsize={" + std::to_string(i) + " 1}");
        ASSERT_LE(cache.size(), OptListCache::maxEntries);
        ASSERT_EQ(held->getNumbers("boxsize").front(), i);
    }
    EXPECT_EQ(a->find("boxsize")->items.size(), 2u);
    // a list longer than the cache keeps is parsed, not stored
    std::string huge = "x={" + std::string(OptListCache::maxText, 'a') + "}";
    size_t before = cache.size();
    EXPECT_EQ(cache.get(huge)->find("x")->raw.size(), OptListCache::maxText);
    EXPECT_EQ(cache.size(), before);
}

TEST(OptionList, KeysAndKeywordsMatchWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {{"fitmethod", "FitMethod", true}, {"meet", "MEET", true},  {"", "", true},
                          {"meet", "meat", false},          {"meet", "mee", false},   {"a\xC4", "A\xC4", true},
                          {"\xC4", "\xE4", false},          {"[", "{", false},        {"@", "`", false}};
    for (const Case& c : cases) EXPECT_EQ(iequal(c.a, c.b), c.equal) << c.a << " / " << c.b;
    OptList o = parseOptList("FitMethod=MEET Position={LEFT Top} orientate=WEST");
    FitResult f = computeFit(o, 20, 10, 0, 0);  // keywords in capitals are the same keywords
    EXPECT_DOUBLE_EQ(f.width, 10);
    EXPECT_THROW(checkKeys(o, {"fitmethod", "position"}, "PDF_fit_image"), PdfError);
    EXPECT_NO_THROW(checkKeys(o, {"FITMETHOD", "position", "Orientate"}, "PDF_fit_image"));
}
