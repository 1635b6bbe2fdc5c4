// design.ini readers, the font offset table and the per-font line spacing.
#include <gtest/gtest.h>

#include <QImage>

#include "base/settings.h"
#include "model/csv_thread.h"
#include "pdflib.h"
#include "testsupport/program_folder.h"

namespace {

class Settings : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    DesignSettings s;
    void design(const char* text) { folder.write("design.ini", QString::fromUtf8(text), true); }
    void readStart() {
        TIniFile ini(designpath());
        s.readstartsettings(ini);
    }
    void readOutput() {
        TIniFile ini(designpath());
        s.readoutputsettings(ini);
    }
    // The message of the conversion error `f` raises ("" when none).
    template <class F>
    std::string conversionError(F f) {
        try {
            f();
        } catch (const EConvertError& e) {
            return e.Message.toStdString();
        }
        return "";
    }
};

// Every option of both readers, from the settings file's documentation:
// kind (I integer, F float, S string, B boolean, T integer kept as text),
// section, key, default and the member it lands in.
struct Option {
    char kind;
    const char* section;
    const char* key;
    const char* def;
    String (*get)(DesignSettings&);
};
#define GI(m) [](DesignSettings& d) { return IntToStr(int(d.m)); }
#define GF(m) [](DesignSettings& d) { return FloatToStr(d.m); }
#define GB(m) [](DesignSettings& d) { return String(d.m ? "true" : "false"); }
#define G(m) [](DesignSettings& d) { return String(d.m); }
const Option startOptions[] = {
    {'I', "PRINT", "percnt", "1020", GI(percnt)},
    {'S', "PRINT", "overprintfill", "false", G(overprintfill)},
    {'F', "IMPOSING", "boffset", "1", GF(boffset)},
    {'F', "IMPOSING", "offset", "3", GF(offset)},
    {'F', "IMPOSING", "hoffset", "0.01", GF(hoffset)},
    {'F', "IMPOSING", "voffset", "0.01", GF(voffset)},
    {'F', "IMPOSING", "length", "10", GF(lineLen)},
    {'I', "IMPOSING", "accurate", "0", GI(accurate)},
    {'S', "PRINT", "gsdir", "", G(gsdir)},
    {'I', "QRCODE", "shwu", "0", GI(shwu)},
    {'I', "PRINT", "selwick", "0", GI(selwick)},
    {'I', "PRINT", "fileflag", "0", GI(fileflag)},
    {'S', "STRINGRID", "dbfontname", "Arial", G(dbfontname)},
    {'S', "FONT", "fontpath", "/usr/local/share/fonts", G(fontpath)},
    {'I', "PRINT", "scale", "1", GI(scale)},
    {'S', "PRINT", "adobefile", "", G(adobefile)},
    {'I', "QRCODE", "level", "0", GI(plevel)},
    {'B', "QRCODE", "autoextent", "true", GB(pautoextent)},
    {'I', "FONT", "LineSpacing", "10", GI(spaceline)},
    {'I', "FONT", "randrows", "4", GI(randrows)},
    {'I', "FONT", "randcols", "4", GI(randcols)},
    {'I', "FONT", "textmode", "0", GI(textmode)},
    {'I', "FONT", "fscale", "100", GI(fscale)},
    {'I', "FONT", "nowrap", "0", GI(nowrap)},
    {'I', "QRCODE", "maskno", "-1", GI(pmaskno)},
    {'I', "QRCODE", "version", "0", GI(pversion)},
    {'I', "QRCODE", "loctype", "1", GI(loctype)},
    {'I', "DATAMATRIX", "shapetype", "1", GI(dshapetype)},
    {'I', "DATAMATRIX", "color", "0", GI(dcolor)},
    {'I', "PRINT", "fastout", "0", GI(fastout)},
    {'S', "IMAGE", "method", "entire", G(imgmethod)},
    {'S', "IMAGE", "position", "{center}", G(imgposition)},
    {'I', "IMAGE", "dpi", "300", GI(dpi)},
    {'F', "BARCODE", "offseth", "0", GF(offseth)},
    {'F', "BARCODE", "offsetvpc", "3", GF(offsetvpc)},
    {'T', "BARCODE", "color", "0", G(barcolor)},
    {'I', "QRCODE", "utf8", "0", GI(utf8)},
    {'S', "FONT", "fallbackfonts", "", G(fallbackfonts)},
    {'S', "FONT", "fontcolor", "", G(fontcolor)},
    {'I', "FONT", "colortype", "2", GI(colortype)},
    {'I', "FONT", "colorstart", "0", GI(colorstart)},
    {'S', "VERSION", "ver", "kelvora", G(ver)},
    {'S', "VERSION", "version", "V7.0", G(version)},
    {'S', "VERSION", "uversion", "V7.0", G(uversion)},
    {'S', "FONT", "pdfver", "1.7", G(pdfver)},
    {'I', "FONT", "excelexport", "0", GI(excelexport)},
    {'S', "PRINT", "pagehint", "", G(pagehint)},
    {'I', "MOSAIC", "mosaic_start", "0", GI(mosaic_start)},
    {'I', "MOSAIC", "mosaic_width", "10", GI(mosaic_width)},
    {'I', "MOSAIC", "mosaic_height", "10", GI(mosaic_height)},
    {'I', "MULTIIMPOSING", "maxsize", "50", GI(maxsize)},
    {'I', "RANDLINE", "xz", "0", GI(xz)},
    {'I', "JET", "tiff", "0", GI(tiff)},
    {'S', "IMAGE", "blendmode", "None", G(blendmode)},
    {'I', "COST", "debug", "0", GI(debug)},
};
const Option outputOptions[] = {
    {'I', "print", "firstrow", "0", GI(firstrow)},
    {'F', "IMPOSING", "hoffset", "0.01", GF(hoffset)},
    {'F', "IMPOSING", "voffset", "0.01", GF(voffset)},
    {'I', "PRINT", "fastout", "0", GI(fastout)},
    {'I', "PRINT", "threadcount", "0", GI(threadcount)},
    {'I', "PRINT", "workers", "0", GI(workers)},
    {'I', "QRCODE", "outsql", "0", GI(outsql)},
    {'S', "FONT", "shrinklimit", "90", G(shrinklimit)},
    {'I', "FONT", "randrows", "4", GI(randrows)},
    {'I', "FONT", "randcols", "4", GI(randcols)},
    {'F', "BARCODE", "offseth", "0", GF(offseth)},
    {'F', "BARCODE", "poffseth", "0", GF(poffseth)},
    {'F', "BARCODE", "offsetvpc", "3", GF(offsetvpc)},
    {'F', "BARCODE", "offsetx1", "0", GF(offsetx1)},
    {'F', "BARCODE", "offsetx2", "0", GF(offsetx2)},
    {'F', "BARCODE", "offsetx3", "0", GF(offsetx3)},
    {'F', "BARCODE", "offsetx4", "0", GF(offsetx4)},
    {'S', "FONT", "firstlinedist", "100%", G(firstlinedist)},
    {'S', "FONT", "fallbackfonts", "", G(fallbackfonts)},
    {'S', "STRINGRID", "dbfontname", "Arial", G(dbfontname)},
    {'S', "FONT", "pdfver", "1.7", G(pdfver)},
    {'S', "FONT", "supsize", "0.5", G(supsize)},
    {'S', "FONT", "supsplit", ".", G(supsplit)},
    {'S', "PRINT", "pagehint", "", G(pagehint)},
    {'I', "FONT", "textmode", "0", GI(textmode)},
    {'S', "PRINT", "overprintfill", "false", G(overprintfill)},
    {'I', "COST", "debug", "0", GI(debug)},
    {'I', "MOSAIC", "mosaic_start", "0", GI(mosaic_start)},
    {'I', "MOSAIC", "mosaic_width", "10", GI(mosaic_width)},
    {'I', "MOSAIC", "mosaic_height", "10", GI(mosaic_height)},
    {'I', "QRCODE", "utf8", "0", GI(utf8)},
    {'I', "QRCODE", "qscale", "100", GI(qscale)},
    {'I', "QRCODE", "qtiff", "0", GI(qtiff)},
    {'I', "FONT", "excelexport", "0", GI(excelexport)},
    {'I', "barcode", "barspace", "5", GI(barspace)},
    {'I', "barcode", "barmaxscale", "3", GI(barmaxscale)},
    {'F', "barcode", "upcfirstfont", "0.75", GF(upcfirstfont)},
    {'I', "barcode", "horizscaling", "100", GI(horizscaling)},
    {'I', "QRCODE", "transp3", "0", GI(transp3)},
    {'I', "JET", "tiff", "0", GI(tiff)},
    {'I', "JET", "colorPlane", "1", GI(colorPlane)},
    {'I', "JET", "xDPI", "600", GI(xDPI)},
    {'I', "JET", "yDPI", "600", GI(yDPI)},
    {'I', "JET", "gray", "1", GI(gray)},
};
#undef GI
#undef GF
#undef GB
#undef G

// The text a member holds after reading `value` for an option.
String expected(const Option& o, const String& value) {
    switch (o.kind) {
    case 'F': return FloatToStr(StrToFloat(value));
    case 'B': return value == "true" ? "true" : "false";
    case 'T': return IntToStr(StrToInt(value));
    default: return value;
    }
}

// A value unlike the default.
const char* probe(char kind) {
    switch (kind) {
    case 'I': return "7";
    case 'F': return "2.5";
    case 'B': return "True";   // only "true" is true
    case 'T': return "007";
    default: return "probe";
    }
}

TEST_F(Settings, EveryOptionItsKeyDefaultAndMember) {
    struct Reader {
        const char* name;
        const Option* options;
        size_t count;
        void (DesignSettings::*read)(TCustomIniFile&, const std::function<void()>&);
    } readers[] = {
        {"start", startOptions, std::size(startOptions), &DesignSettings::readstartsettings},
        {"output", outputOptions, std::size(outputOptions), &DesignSettings::readoutputsettings},
    };
    testsupport::ProgramFolder shipped;
    TIniFile shippedIni(shipped.path("design.ini"));
    for (const Reader& r : readers) {
        {
            // No file: every default.
            DesignSettings d;
            TIniFile ini(folder.path("absent.ini"));
            (d.*r.read)(ini, {});
            for (size_t i = 0; i < r.count; ++i) {
                const Option& o = r.options[i];
                EXPECT_EQ(o.get(d), expected(o, o.def)) << r.name << " [" << o.section << "] " << o.key;
            }
        }
        for (size_t i = 0; i < r.count; ++i) {
            const Option& o = r.options[i];
            // The option is read from its own section and key into its member.
            folder.write("probe.ini", QString("[%1]\n%2=%3\n").arg(o.section, o.key, probe(o.kind)));
            DesignSettings d;
            TIniFile ini(folder.path("probe.ini"));
            (d.*r.read)(ini, {});
            EXPECT_EQ(o.get(d), expected(o, probe(o.kind))) << r.name << " [" << o.section << "] " << o.key;
            // The shipped file lists it at its default, but for the fallback
            // fonts, which name the CJK fonts the program installs with.
            const String shippedValue = shippedIni.ReadString(o.section, o.key, "(missing)");
            if (String(o.key) == "fallbackfonts")
                EXPECT_TRUE(shippedValue.Pos("fontname={Noto Sans CJK SC}") > 0) << shippedValue.toStdString();
            else
                EXPECT_EQ(shippedValue, o.def) << "shipped design.ini [" << o.section << "] " << o.key;
        }
    }
}

TEST_F(Settings, ValuesAndConversions) {
    design("[print]\npercnt= 500 \n[qrcode]\nautoextent=True\n[BARCODE]\ncolor=007\n"
           "[VERSION]\nver=free\n[FONT]\nfontcolor=\n[IMPOSING]\nboffset=2.5\n");
    readStart();
    EXPECT_EQ(s.percnt, 500);          // lower-case section, value trimmed
    EXPECT_FALSE(s.pautoextent);       // only "true" is true
    EXPECT_EQ(s.barcolor, "7");        // the integer's decimal text
    EXPECT_EQ(s.ver, "free");
    EXPECT_EQ(s.fontcolor, "");        // present and empty
    EXPECT_DOUBLE_EQ(s.boffset, 2.5);
}

TEST_F(Settings, ConversionErrorsNameSectionKeyAndValue) {
    struct Row {
        const char* file;
        const char* message;   // part of the message
    } rows[] = {
        {"[PRINT]\npercnt=\n", "[PRINT] percnt=\"\""},          // empty is no number
        {"[PRINT]\npercnt=0x10\n", "[PRINT] percnt=\"0x10\""},  // decimal only
        {"[IMAGING]\n[IMPOSING]\noffset=3,5\n", "[IMPOSING] offset=\"3,5\""},
        {"[QRCODE]\nmaskno=auto\n", "[QRCODE] maskno=\"auto\""},
    };
    for (const Row& r : rows) {
        design(r.file);
        DesignSettings fresh;
        TIniFile ini(designpath());
        std::string msg = conversionError([&] { fresh.readstartsettings(ini); });
        EXPECT_NE(msg.find(r.message), std::string::npos) << r.file << " gave: " << msg;
    }
    // Members before the faulty key keep their new values; later ones are not read.
    design("[PRINT]\npercnt=7\n[IMPOSING]\nhoffset=x\n[IMAGE]\ndpi=72\n");
    EXPECT_FALSE(conversionError([&] { readStart(); }).empty());
    EXPECT_EQ(s.percnt, 7);
    EXPECT_DOUBLE_EQ(s.boffset, 1);
    EXPECT_EQ(s.dpi, 0);
}

TEST_F(Settings, OutputTimeReader) {
    design("[print]\nfirstrow=3\n[BARCODE]\noffsetx1=abc\noffsetx2=0.5\nbarspace=7\n[JET]\nxDPI=1200\n");
    readOutput();
    EXPECT_EQ(s.firstrow, 3);
    EXPECT_DOUBLE_EQ(s.offsetx1, 1.5);   // the one error that is caught
    EXPECT_DOUBLE_EQ(s.offsetx2, 0.5);
    EXPECT_EQ(s.barspace, 7);
    EXPECT_EQ(s.xDPI, 1200);
    EXPECT_EQ(s.yDPI, 600);
    EXPECT_EQ(s.shrinklimit, "90");
    EXPECT_EQ(s.supsplit, ".");
    design("[BARCODE]\noffsetx2=abc\n");
    EXPECT_NE(conversionError([&] { readOutput(); }).find("offsetx2"), std::string::npos);
}

TEST_F(Settings, FontOffsets) {
    // Default group on line 0 (sizes 0..79 on lines 1..80), then a group
    // for Arial and Courier on line 81 and one for Tahoma and Verdana on line 200.
    QString t = "fontnames=default\n";
    for (int i = 0; i < 80; ++i) t += QString("%1=%2\n").arg(i).arg(0.5 + i / 100.0, 0, 'f', 3);
    t += "fontnames=Arial,Courier\n";
    for (int i = 1; i < 119; ++i) t += QString("%1=%2\n").arg(i).arg(i == 3 ? "1.2345678" : "0.900");
    t += "fontnames=Tahoma,Verdana,\n";
    t += "1=2.400\n";
    folder.write("fonts.ini", t);
    EXPECT_DOUBLE_EQ(s.getfontoffset(12, "Arial"), 0);   // no table loaded yet
    s.loadfontoffsets(folder.path("fonts.ini"));
    struct Row {
        int size;
        const char* font;
        double want;
    } rows[] = {
        {5, "Times", 0.15},          // default group: line 6
        {120, "Times", 0.89},        // clamped to size 79: line 80
        {0, "Times", 0.1},
        {3, "Arial", 1.234 - 0.4},   // group on line 81 at size 3; five characters taken
        {1, "Arial", 0.5},
        {118, "Arial", 0.5},         // the group's last entry
        {119, "Arial", 0.89},        // past its entries (the next header): the default group at 79
        {120, "Arial", 0.89},        // not the next group's entry
        {0, "Arial", 0.1},           // a group has no size 0: the default group's entry
        {-2, "Arial", 0.1},
        {7, "Courier", 0.17},        // last in its list without a comma: default group
        {1, "Tahoma", 2.0},          // group on line 200
        {1, "Verdana", 2.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(s.getfontoffset(r.size, r.font), r.want, 1e-9) << r.font << " " << r.size;
    // An entry that is no number stops the caller with the conversion error.
    s.fontslist->Put(10, "9=abcde");
    EXPECT_THROW(s.getfontoffset(9, "Times"), EConvertError);
}

// A job's copy of the settings keeps what it was given: later changes of the
// window's settings, their font offset table included, reach neither side.
TEST_F(Settings, CopyIsIndependentOfTheWindow) {
    QString t = "fontnames=default\n";
    for (int i = 0; i < 80; ++i) t += QString("%1=%2\n").arg(i).arg(i == 12 ? "0.75" : "0.5");
    folder.write("fonts.ini", t);
    s.loadfontoffsets(folder.path("fonts.ini"));
    s.spaceline = 15;
    s.pdfver = "1.6";
    const double before = s.getfontoffset(12, "Arial");
    DesignSettings copy(s);
    s.fontslist->Put(13, "12=0.25");
    s.spaceline = 20;
    s.pdfver = "1.4";
    EXPECT_DOUBLE_EQ(copy.getfontoffset(12, "Arial"), before);
    EXPECT_NE(s.getfontoffset(12, "Arial"), before);
    EXPECT_EQ(copy.spaceline, 15);
    EXPECT_EQ(copy.pdfver, "1.6");
    ASSERT_NE(copy.fontslist, s.fontslist);
    DesignSettings empty;
    copy = empty;   // assigning a settings without a table drops the copy's own
    EXPECT_EQ(copy.fontslist, nullptr);
    empty = s;
    EXPECT_DOUBLE_EQ(empty.getfontoffset(12, "Arial"), s.getfontoffset(12, "Arial"));
}

TEST_F(Settings, MissingFontOffsetTable) {
    EXPECT_THROW(s.loadfontoffsets(folder.path("fonts.ini")), EFOpenError);
    ASSERT_NE(s.fontslist, nullptr);
    EXPECT_DOUBLE_EQ(s.getfontoffset(10, "Arial"), 0);
}

// The input limits come from design.ini and reach a PDF writer and a data reader.
TEST_F(Settings, InputLimitsReachTheWriter) {
    struct Limit {
        const char* key;
        int DesignSettings::*field;
        int unset, set;
    } limits[] = {{"maxpixels", &DesignSettings::maxpixels, 400000000, 100},
                  {"csvlinemb", &DesignSettings::csvlinemb, 16, 2},
                  {"pageelements", &DesignSettings::pageelements, 20000, 7},
                  {"templateelements", &DesignSettings::templateelements, 10000, 13},
                  {"randcount", &DesignSettings::randcount, 1000000, 8},
                  {"randgrid", &DesignSettings::randgrid, 1000, 9},
                  {"backgroundpages", &DesignSettings::backgroundpages, 10000, 10},
                  {"importpages", &DesignSettings::importpages, 100000, 12},
                  {"downloadseconds", &DesignSettings::downloadseconds, 60, 11}};
    {
        DesignSettings d;
        TIniFile ini(folder.path("absent.ini"));
        d.readlimits(ini);
        for (const Limit& l : limits) EXPECT_EQ(d.*l.field, l.unset) << l.key;
    }
    for (const char* bad : {"[LIMITS]\nmaxpixels=0\n", "[LIMITS]\ncsvlinemb=-1\n", "[LIMITS]\nmaxpixels=lots\n",
                            "[LIMITS]\npageelements=0\n", "[LIMITS]\nrandgrid=x\n"}) {
        design(bad);
        TIniFile ini(designpath());
        std::string msg = conversionError([&] { s.readlimits(ini); });
        EXPECT_NE(msg.find("[LIMITS]"), std::string::npos) << bad << " gave: " << msg;
    }
    std::string text = "[LIMITS]\n";
    for (const Limit& l : limits) text += std::string(l.key) + "=" + std::to_string(l.set) + "\n";
    design(text.c_str());
    TIniFile ini(designpath());
    s.readlimits(ini);
    for (const Limit& l : limits) EXPECT_EQ(s.*l.field, l.set) << l.key;
    // A data reader made after the settings were read takes their line bound.
    EXPECT_EQ(CsvThread(true).maxlinebytes, 2LL << 20);
    CsvThread::defaultmaxlinebytes = 16LL << 20;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(folder.path("40x20.png")));
    PDF* p = PDF_new();
    s.setwriterlimits(p);
    ASSERT_EQ(PDF_begin_document(p, folder.path("limits.pdf").toStdString().c_str(), 0, ""), 1);
    EXPECT_EQ(PDF_load_image(p, "auto", folder.path("40x20.png").toStdString().c_str(), 0, ""), -1);
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("limit of 100 pixels"), std::string::npos) << PDF_get_errmsg(p);
    PDF_delete(p);
}

TEST_F(Settings, LineSpacing) {
    EXPECT_EQ(getspace("宋体"), 10);
    design("[FONT]\nLineSpacing=15\n宋体=20\n");
    EXPECT_EQ(getspace("宋体", &s), 20);
    EXPECT_EQ(s.spaceline, 15);
    EXPECT_EQ(getspace("Arial"), 15);
    design("[FONT]\nArial=wide\n");
    EXPECT_THROW(getspace("Arial"), EConvertError);
}

}  // namespace
