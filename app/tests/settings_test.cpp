// design.ini readers, the font offset table and the per-font line spacing.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "program_folder.h"

namespace {

class Settings : public ::testing::Test {
protected:
    ProgramFolder folder{false};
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

TEST_F(Settings, MissingFileGivesEveryDefault) {
    readStart();
    EXPECT_EQ(s.percnt, 1020);
    EXPECT_EQ(s.overprintfill, "false");
    EXPECT_DOUBLE_EQ(s.boffset, 1);
    EXPECT_DOUBLE_EQ(s.offset, 3);
    EXPECT_DOUBLE_EQ(s.hoffset, 0.01);
    EXPECT_DOUBLE_EQ(s.lineLen, 10);
    EXPECT_DOUBLE_EQ(s.thin, 0.1);
    EXPECT_EQ(s.dbfontname, "Arial");
    EXPECT_EQ(s.fontpath, "C:\\Windows\\Fonts");
    EXPECT_EQ(s.scale, 1);
    EXPECT_TRUE(s.pautoextent);
    EXPECT_EQ(s.spaceline, 10);
    EXPECT_EQ(s.fscale, 100);
    EXPECT_EQ(s.pmaskno, -1);
    EXPECT_EQ(s.loctype, 1);
    EXPECT_EQ(s.dshapetype, 1);
    EXPECT_EQ(s.imgmethod, "entire");
    EXPECT_EQ(s.imgposition, "{center}");
    EXPECT_EQ(s.dpi, 300);
    EXPECT_DOUBLE_EQ(s.offsetvpc, 3);
    EXPECT_EQ(s.barcolor, "0");
    EXPECT_EQ(s.colortype, 2);
    EXPECT_EQ(s.ver, "kelvora");
    EXPECT_EQ(s.version, "V7.0");
    EXPECT_EQ(s.uversion, "V7.0");
    EXPECT_EQ(s.pdfver, "1.7");
    EXPECT_EQ(s.mosaic_width, 10);
    EXPECT_EQ(s.maxsize, 50);
    EXPECT_EQ(s.blendmode, "None");
    EXPECT_EQ(s.tiff, 0);
}

TEST_F(Settings, ShippedFileHoldsTheDefaults) {
    // The design.ini that ships beside the program reads like no file at all,
    // apart from the font folder it names for this platform.
    ProgramFolder shipped;
    DesignSettings a, b;
    TIniFile ini(designpath());
    a.readstartsettings(ini);
    a.readoutputsettings(ini);
    TIniFile none(shipped.path("absent.ini"));
    b.readstartsettings(none);
    b.readoutputsettings(none);
    EXPECT_EQ(a.percnt, b.percnt);
    EXPECT_EQ(a.ver, b.ver);
    EXPECT_EQ(a.adobefile, "");   // the reader of the original platform is not used
    EXPECT_EQ(a.qscale, b.qscale);
    EXPECT_EQ(a.xDPI, b.xDPI);
    EXPECT_DOUBLE_EQ(a.upcfirstfont, b.upcfirstfont);
    EXPECT_EQ(a.firstlinedist, b.firstlinedist);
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
    for (int i = 0; i < 80; ++i) t += QString("%1=%2\n").arg(i).arg(0.4 + i / 100.0, 0, 'f', 3);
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
        {5, "Times", 0.05},          // default group: line 6
        {120, "Times", 0.79},        // clamped to size 79: line 80
        {3, "Arial", 1.234 - 0.4},   // group on line 81 at size 3; five characters taken
        {1, "Arial", 0.5},
        {7, "Courier", 0.07},        // last in its list without a comma: default group
        {1, "Tahoma", 2.0},          // group on line 200
        {1, "Verdana", 2.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(s.getfontoffset(r.size, r.font), r.want, 1e-9) << r.font << " " << r.size;
    // At size 0 the header line itself is read as an entry.
    EXPECT_THROW(s.getfontoffset(0, "Arial"), EConvertError);
}

TEST_F(Settings, MissingFontOffsetTable) {
    EXPECT_THROW(s.loadfontoffsets(folder.path("fonts.ini")), EFOpenError);
    ASSERT_NE(s.fontslist, nullptr);
    EXPECT_DOUBLE_EQ(s.getfontoffset(10, "Arial"), 0);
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
