// design.ini readers.
#include "base/settings.h"

#include "base/credentials.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/csv_thread.h"
#include "pdflib.h"

#include <QRegularExpression>

#include <algorithm>

String designpath() { return ProgramDir() + "design.ini"; }

namespace {
// Being [[noreturn]], this lets the readers return their value straight after the check, since a
// refused value never gets past this call.
[[noreturn]] void conversionError(const String& section, const String& key, const String& value,
                                  const char* what) {
    throw EConvertError(designpath() + " 中 [" + section + "] " + key + "=\"" + value + "\" 不是有效的" + what);
}
}  // namespace

// The pattern is tested before the conversion, so "", "0x10" or "1.5" is refused whatever
// TryStrToInt would accept. TryStrToInt then refuses digits that do not fit an int, such as
// "99999999999".
int designint(const String& section, const String& key, const String& value) {
    static const QRegularExpression re("^[+-]?[0-9]+$");
    int v = 0;
    if (!re.match(value.qt()).hasMatch() || !TryStrToInt(value, v)) conversionError(section, key, value, "整数");
    return v;
}

// The pattern takes "5", "5.", ".5" and "1e-3" but refuses a lone ".", a decimal comma as in
// "1,5", and words such as "inf" or "nan".
double designfloat(const String& section, const String& key, const String& value) {
    static const QRegularExpression re("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$");
    double v = 0;
    if (!re.match(value.qt()).hasMatch() || !TryStrToFloat(value, v)) conversionError(section, key, value, "数值");
    return v;
}

String readdigittoken() {
    TMemIniFile ini(designpath());
    // A value found here only causes the log line; the token is still looked up in the credentials
    // below.
    if (!ini.ReadString("QRCODE", "digittoken", "").IsEmpty())
        WriteLog("design.ini [QRCODE] digittoken is not read: the token belongs in credentials.ini");
    // Only ECredentialsError is turned into an empty token; any other exception passes on to the
    // caller.
    try {
        return TCredentials().ReadString("QRCODE", "digittoken");
    } catch (const ECredentialsError& e) {
        // The message names the file and the reason, never the value.
        WriteLog(e.Message);
        return String();
    }
}

namespace {
// Default texts take the same strict conversion as file values, so a default that is no number
// would raise too. Only a reference to the ini object is held, so a Reader must not outlive it.
struct Reader {
    TCustomIniFile& ini;
    String S(const char* sec, const char* key, const char* def) { return ini.ReadString(sec, key, def); }
    int I(const char* sec, const char* key, const char* def) { return designint(sec, key, S(sec, key, def)); }
    double F(const char* sec, const char* key, const char* def) { return designfloat(sec, key, S(sec, key, def)); }
};
}  // namespace

// The assignment can be reused because p_ already holds its null initialiser here, so reset has no
// old list to free.
OwnedLines::OwnedLines(const OwnedLines& o) { *this = o; }

OwnedLines& OwnedLines::operator=(const OwnedLines& o)
{
    if (this == &o) return *this;
    // The lines are copied one by one into a list of its own, because each object deletes its list
    // and a shared pointer would be freed twice. A null source gives null, which keeps "not
    // loaded" distinct from "loaded but empty".
    TStringList* copy = nullptr;
    if (o.p_) {
        copy = new TStringList();
        for (int i = 0; i < o.p_->Count(); ++i) copy->Add(o.p_->Get(i));
    }
    reset(copy);
    return *this;
}

OwnedLines::~OwnedLines() { delete p_; }

void OwnedLines::reset(TStringList* lines)
{
    // Handing back the list already held must change nothing; without this test it would be
    // deleted and then kept as a dangling pointer.
    if (lines == p_) return;
    delete p_;
    p_ = lines;
}

// Reading stops at the first value that does not convert, so the order of the lines decides which
// members are already new and which keep their former values.
void DesignSettings::readstartsettings(TCustomIniFile& ini, const std::function<void()>& dbFontNameRead) {
    Reader r{ini};
    cut = 0;
    percnt = r.I("PRINT", "percnt", "1020");
    overprintfill = r.S("PRINT", "overprintfill", "false");
    boffset = r.F("IMPOSING", "boffset", "1");
    offset = r.F("IMPOSING", "offset", "3");
    hoffset = r.F("IMPOSING", "hoffset", "0.01");
    voffset = r.F("IMPOSING", "voffset", "0.01");
    lineLen = r.F("IMPOSING", "length", "10");
    thin = 0.1;
    accurate = r.I("IMPOSING", "accurate", "0");
    gsdir = r.S("PRINT", "gsdir", "");
    shwu = r.I("QRCODE", "shwu", "0");
    selwick = r.I("PRINT", "selwick", "0");
    fileflag = r.I("PRINT", "fileflag", "0");
    dbfontname = r.S("STRINGRID", "dbfontname", "Arial");
    // The callback sees the new dbfontname, but the members read further down still hold their
    // former values at this point. It has also already run if a later key raises.
    if (dbFontNameRead) dbFontNameRead();
    fontpath = r.S("FONT", "fontpath", "/usr/local/share/fonts");
    print = 0;
    scale = r.I("PRINT", "scale", "1");
    adobefile = r.S("PRINT", "adobefile", "");
    plevel = r.I("QRCODE", "level", "0");
    String autoextent = r.S("QRCODE", "autoextent", "true");
    spaceline = r.I("FONT", "LineSpacing", "10");
    randrows = r.I("FONT", "randrows", "4");
    randcols = r.I("FONT", "randcols", "4");
    textmode = r.I("FONT", "textmode", "0");
    fscale = r.I("FONT", "fscale", "100");
    nowrap = r.I("FONT", "nowrap", "0");
    // The comparison is with the exact text, so "1" or "yes" gives false without an error, unlike
    // a faulty number.
    pautoextent = autoextent == "true";
    pmaskno = r.I("QRCODE", "maskno", "-1");
    pversion = r.I("QRCODE", "version", "0");
    loctype = r.I("QRCODE", "loctype", "1");
    dshapetype = r.I("DATAMATRIX", "shapetype", "1");
    dcolor = r.I("DATAMATRIX", "color", "0");
    fastout = r.I("PRINT", "fastout", "0");
    imgmethod = r.S("IMAGE", "method", "entire");
    imgposition = r.S("IMAGE", "position", "{center}");
    dpi = r.I("IMAGE", "dpi", "300");
    offseth = r.F("BARCODE", "offseth", "0");
    offsetvpc = r.F("BARCODE", "offsetvpc", "3");
    // Going through an int checks the value and normalises its text: "007" is stored as "7".
    barcolor = IntToStr(r.I("BARCODE", "color", "0"));
    utf8 = r.I("QRCODE", "utf8", "0");
    fallbackfonts = r.S("FONT", "fallbackfonts", "");
    fontcolor = r.S("FONT", "fontcolor", "");
    colortype = r.I("FONT", "colortype", "2");
    colorstart = r.I("FONT", "colorstart", "0");
    ver = r.S("VERSION", "ver", "kelvora");
    version = r.S("VERSION", "version", "V7.0");
    uversion = r.S("VERSION", "uversion", "V7.0");
    pdfver = r.S("FONT", "pdfver", "1.7");
    excelexport = r.I("FONT", "excelexport", "0");
    pagehint = r.S("PRINT", "pagehint", "");
    mosaic_start = r.I("MOSAIC", "mosaic_start", "0");
    mosaic_width = r.I("MOSAIC", "mosaic_width", "10");
    mosaic_height = r.I("MOSAIC", "mosaic_height", "10");
    maxsize = r.I("MULTIIMPOSING", "maxsize", "50");
    xz = r.I("RANDLINE", "xz", "0");
    tiff = r.I("JET", "tiff", "0");
    blendmode = r.S("IMAGE", "blendmode", "None");
    debug = r.I("COST", "debug", "0");
}

// Keys that the start-up reader reads as well are read again with the same defaults, so a default
// changed in one reader must be changed in the other. Members not named here keep what they held.
void DesignSettings::readoutputsettings(TCustomIniFile& ini, const std::function<void()>& dbFontNameRead) {
    Reader r{ini};
    firstrow = r.I("print", "firstrow", "0");
    hoffset = r.F("IMPOSING", "hoffset", "0.01");
    voffset = r.F("IMPOSING", "voffset", "0.01");
    fastout = r.I("PRINT", "fastout", "0");
    threadcount = r.I("PRINT", "threadcount", "0");
    workers = r.I("PRINT", "workers", "0");
    outsql = r.I("QRCODE", "outsql", "0");
    // This stays text, as do firstlinedist, supsize and supsplit, so a faulty value raises nothing
    // here. The default "100%" of firstlinedist would not pass designfloat.
    shrinklimit = r.S("FONT", "shrinklimit", "90");
    randrows = r.I("FONT", "randrows", "4");
    randcols = r.I("FONT", "randcols", "4");
    offseth = r.F("BARCODE", "offseth", "0");
    poffseth = r.F("BARCODE", "poffseth", "0");
    offsetvpc = r.F("BARCODE", "offsetvpc", "3");
    // The fallback covers only a value that does not convert; a missing key gives 0 through the
    // default text. The other offsets let the error out and end the reading.
    try {
        offsetx1 = r.F("BARCODE", "offsetx1", "0");
    } catch (const EConvertError&) {
        offsetx1 = 1.5;
    }
    offsetx2 = r.F("BARCODE", "offsetx2", "0");
    offsetx3 = r.F("BARCODE", "offsetx3", "0");
    offsetx4 = r.F("BARCODE", "offsetx4", "0");
    firstlinedist = r.S("FONT", "firstlinedist", "100%");
    fallbackfonts = r.S("FONT", "fallbackfonts", "");
    dbfontname = r.S("STRINGRID", "dbfontname", "Arial");
    if (dbFontNameRead) dbFontNameRead();
    pdfver = r.S("FONT", "pdfver", "1.7");
    supsize = r.S("FONT", "supsize", "0.5");
    supsplit = r.S("FONT", "supsplit", ".");
    pagehint = r.S("PRINT", "pagehint", "");
    textmode = r.I("FONT", "textmode", "0");
    overprintfill = r.S("PRINT", "overprintfill", "false");
    debug = r.I("COST", "debug", "0");
    mosaic_start = r.I("MOSAIC", "mosaic_start", "0");
    mosaic_width = r.I("MOSAIC", "mosaic_width", "10");
    mosaic_height = r.I("MOSAIC", "mosaic_height", "10");
    utf8 = r.I("QRCODE", "utf8", "0");
    qscale = r.I("QRCODE", "qscale", "100");
    qtiff = r.I("QRCODE", "qtiff", "0");
    excelexport = r.I("FONT", "excelexport", "0");
    barspace = r.I("barcode", "barspace", "5");
    barmaxscale = r.I("barcode", "barmaxscale", "3");
    upcfirstfont = r.F("barcode", "upcfirstfont", "0.75");
    horizscaling = r.I("barcode", "horizscaling", "100");
    transp3 = r.I("QRCODE", "transp3", "0");
    tiff = r.I("JET", "tiff", "0");
    colorPlane = r.I("JET", "colorPlane", "1");
    xDPI = r.I("JET", "xDPI", "600");
    yDPI = r.I("JET", "yDPI", "600");
    gray = r.I("JET", "gray", "1");
}

void DesignSettings::readbarcodesettings(TCustomIniFile& ini) {
    Reader r{ini};
    barspace = r.I("barcode", "barspace", "5");
    barmaxscale = r.I("barcode", "barmaxscale", "3");
    colorPlane = r.I("JET", "colorPlane", "1");
    xDPI = r.I("JET", "xDPI", "600");
    gray = r.I("JET", "gray", "1");
}

void DesignSettings::readlimits(TCustomIniFile& ini) {
    Reader r{ini};
    // Two refusals with different wording: "abc" fails in designint as no whole number, while "0"
    // or "-5" converts and is then refused as not positive. The original text is kept for that
    // second message.
    auto positive = [&](const char* key, const char* def) {
        const String text = r.S("LIMITS", key, def);
        const int v = designint("LIMITS", key, text);
        if (v < 1) conversionError("LIMITS", key, text, "正整数");
        return v;
    };
    maxpixels = positive("maxpixels", "400000000");
    csvlinemb = positive("csvlinemb", "16");
    // Megabytes become bytes, 16 giving 16777216. The cast comes before the shift because 2048 <<
    // 20 would no longer fit an int. This sets a default of CsvThread itself, not of this object,
    // so it reaches beyond this copy of the settings.
    CsvThread::defaultmaxlinebytes = (long long)csvlinemb << 20;
    virtualrecords = positive("virtualrecords", "10000000");
    pageelements = positive("pageelements", "20000");
    templateelements = positive("templateelements", "10000");
    randcount = positive("randcount", "1000000");
    randgrid = positive("randgrid", "1000");
    backgroundpages = positive("backgroundpages", "10000");
    importpages = positive("importpages", "100000");
    downloadseconds = positive("downloadseconds", "60");
}

void DesignSettings::setwriterlimits(PDF* writer) const {
    PDF_set_option(writer, ("maximagepixels=" + std::to_string(maxpixels)).c_str());
}

void DesignSettings::loadfontoffsets(const String& path) {
    // The new list is owned before the file is read, so a failing load leaks nothing. The former
    // table is gone by then, and getfontoffset answers 0 from the empty list.
    fontslist.reset(new TStringList());
    fontslist->LoadFromFile(path);
}

namespace {
// The number of an entry line: the five characters after its first "=".
double entryValue(const String& line) {
    int eq = line.Pos("=");
    // Pos counts from 1, so eq + 1 is the character after the "=". For "12=3.25" the text "3.25"
    // is read and 2.85 returned.
    return StrToFloat(line.SubString(eq + 1, 5)) - 0.4;
}
}  // namespace

double DesignSettings::getfontoffset(int size, String fontname) {
    if (!fontslist) return 0;
    int header = -1;
    bool inGroup = false;   // no other group's header since `header`
    for (int i = 0; i < fontslist->Count(); ++i) {
        String line = fontslist->Get(i);
        if (line.Pos("fontnames=") > 0) {
            // Every header line decides anew: one that does not name the font ends the group, so
            // the entries below it cannot match. If a later header names the font again, the count
            // restarts there, which lets that group answer for a size the earlier one lacked.
            inGroup = line.Pos(fontname + ",") > 0 || line.Pos("=" + fontname) > 0;
            if (inGroup) header = i;
        }
        // A named group's entries start one line below its header (size 1)
        // and end at the next header; for sizes outside them (micro-text
        // truncated to 0, sizes past the group's last entry) the default
        // group answers, rather than a header line read as a number or
        // another group's entry.
        if (size > 0 && i == header + size && header > 0 && inGroup) return entryValue(line);
    }
    const int defaultEntry = std::clamp(size, 0, 79) + 1;   // the default group's line for the size
    if (defaultEntry < fontslist->Count()) return entryValue(fontslist->Get(defaultEntry));
    return 0;
}

// The file is read at each call and no member is set, so a changed entry counts from the next call
// on.
String DesignSettings::adobepath() {
    TIniFile ini(designpath());
    return ini.ReadString("PRINT", "readerdir", "");
}

int getspace(String fontname, DesignSettings* owner) {
    // SmartForm may itself be null, hence the second test before spaceline is stored.
    if (!owner) owner = SmartForm;
    TMemIniFile ini(designpath());
    // LineSpacing is converted first because it is the default for the font's own key: with
    // LineSpacing=12 and no key for the font, the result is 12. A faulty LineSpacing therefore
    // raises even for a font that has its own key.
    int line = designint("FONT", "LineSpacing", ini.ReadString("FONT", "LineSpacing", "10"));
    if (owner) owner->spaceline = line;
    return designint("FONT", fontname, ini.ReadString("FONT", fontname, IntToStr(line)));
}
