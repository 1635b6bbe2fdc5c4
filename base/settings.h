// design.ini beside the program: the settings the main window holds, their
// start-up and output-time readers, the font offset table fonts.ini and the
// per-font line spacing.
//
// Every value is read as text with a default text (used only when the key is
// missing) and converted by the reader: integers are whole decimal numbers,
// floats decimal numbers with ".", booleans the exact text "true". A value
// that does not convert raises EConvertError naming the section, the key and
// the value; the members read before it keep their new values.
#pragma once

#include <atomic>
#include <functional>

#include "vcl/vcl.h"

typedef struct PDF_s PDF;

// The path of the settings file: ProgramDir() + "design.ini".
String designpath();

// Strict conversions of a value read from design.ini.
int designint(const String& section, const String& key, const String& value);
double designfloat(const String& section, const String& key, const String& value);

// The account token that digit-mode trace statements carry: credentials.ini
// [QRCODE] digittoken, empty when it is not set. A token is a secret, so
// design.ini never holds it: a value under that key there is not read (the
// log says so, without the value), and a credentials file that cannot be
// read leaves the token empty with its reason logged.
String readdigittoken();

// An int that the output thread may refresh while another thread reads it;
// a copy of the settings takes its value.
struct SharedInt : std::atomic<int> {
    using std::atomic<int>::atomic;
    using std::atomic<int>::operator=;
    SharedInt(const SharedInt& o) : std::atomic<int>(o.load()) {}
    SharedInt& operator=(const SharedInt& o)
    {
        store(o.load());
        return *this;
    }
};

// The fonts.ini lines the settings own: null until loaded; a copy of the
// settings holds a copy of the lines.
class OwnedLines {
public:
    OwnedLines() = default;
    OwnedLines(const OwnedLines& o);
    OwnedLines& operator=(const OwnedLines& o);
    ~OwnedLines();
    // Takes `lines` (may be null) and frees the list held before.
    void reset(TStringList* lines);
    operator TStringList*() const { return p_; }
    TStringList* operator->() const { return p_; }

private:
    TStringList* p_ = nullptr;
};

// The settings members of the main window (TSmartForm derives from it). An
// output job copies them when it starts, so that a settings dialog changes
// nothing of a job that runs.
struct DesignSettings {
    DesignSettings() = default;
    DesignSettings(const DesignSettings&) = default;
    DesignSettings& operator=(const DesignSettings&) = default;
    ~DesignSettings() = default;

    // Read at start-up (readstartsettings), in reading order.
    int percnt = 0;
    String overprintfill;
    double boffset = 0, offset = 0, hoffset = 0, voffset = 0, lineLen = 0;
    int accurate = 0;
    String gsdir;
    int shwu = 0, selwick = 0, fileflag = 0;
    String dbfontname;
    String fontpath;
    int scale = 0;
    String adobefile;
    int plevel = 0;
    bool pautoextent = false;
    SharedInt spaceline{0};   // also refreshed by getspace on the output thread
    int randrows = 0, randcols = 0, textmode = 0, fscale = 0, nowrap = 0;
    int pmaskno = 0, pversion = 0, loctype = 0, dshapetype = 0, dcolor = 0, fastout = 0;
    String imgmethod, imgposition;
    int dpi = 0;
    double offseth = 0, offsetvpc = 0;
    String barcolor;
    int utf8 = 0;
    String fallbackfonts, fontcolor;
    int colortype = 0, colorstart = 0;
    String ver, version, uversion, pdfver;
    int excelexport = 0;
    String pagehint;
    int mosaic_start = 0, mosaic_width = 0, mosaic_height = 0, maxsize = 0, xz = 0, tiff = 0;
    String blendmode;
    int debug = 0;
    // Fixed start values of the start-up reader.
    int cut = 0;
    double thin = 0;
    int print = 0;

    // Read again before each output run (readoutputsettings).
    int firstrow = 0, threadcount = 0, workers = 0, outsql = 0, qscale = 0, qtiff = 0, transp3 = 0;
    int barspace = 0, barmaxscale = 0, horizscaling = 0, colorPlane = 0, xDPI = 0, yDPI = 0, gray = 0;
    double poffseth = 0, offsetx1 = 0, offsetx2 = 0, offsetx3 = 0, offsetx4 = 0, upcfirstfont = 0;
    String shrinklimit, firstlinedist, supsize, supsplit;
    // The lines of fonts.ini; null until the first output-time read.
    OwnedLines fontslist;
    // The PDF reader's folder (kept for the printing commands).
    String adobedir;
    // Limits on outside input, read by both readers (readlimits): the largest
    // picture a PDF writer decodes ([LIMITS] maxpixels, width x height) and
    // the longest line the CSV reader takes ([LIMITS] csvlinemb, megabytes).
    int maxpixels = 400000000;
    int csvlinemb = 16;
    // The most records the wizard's numbered source makes ([LIMITS]
    // virtualrecords): its file grows by a line per record.
    int virtualrecords = 10000000;
    // What a template may ask of the reader and the job: the most elements
    // on one page ([LIMITS] pageelements) and on all its pages together
    // (templateelements: an open element holds about 30 KB, so the default
    // keeps an open template under 400 MB), the most figures of a random
    // line (randcount) and the most rows or columns of a random pattern
    // (randgrid).
    int pageelements = 20000;
    int templateelements = 10000;
    int randcount = 1000000;
    int randgrid = 1000;
    // The most pages of a background PDF ([LIMITS] backgroundpages).
    int backgroundpages = 10000;
    // The most pages of an imported page file ([LIMITS] importpages).
    int importpages = 100000;
    // The most seconds one web picture may take to download
    // ([LIMITS] downloadseconds).
    int downloadseconds = 60;

    // The 55 start-up options in their order, with the fixed values cut,
    // thin and print set where they belong. `dbFontNameRead` runs right after
    // dbfontname is stored.
    void readstartsettings(TCustomIniFile& ini, const std::function<void()>& dbFontNameRead = {});
    // The 43 output-time options; a faulty offsetx1 gives 1.5.
    void readoutputsettings(TCustomIniFile& ini, const std::function<void()>& dbFontNameRead = {});
    // The settings the barcode pictures of the design page need before any
    // output run: [barcode] barspace and barmaxscale, [JET] colorPlane, xDPI
    // and gray, with the output-time reader's defaults.
    void readbarcodesettings(TCustomIniFile& ini);
    // The [LIMITS] values; a value below 1 is refused like a value that is no
    // number.
    void readlimits(TCustomIniFile& ini);
    // Sets a PDF writer's picture limit from maxpixels.
    void setwriterlimits(PDF* writer) const;
    // Replaces fontslist by a new list loaded from `path`; a missing file
    // raises the file error after the new, empty list is stored.
    void loadfontoffsets(const String& path);
    // The vertical correction of a font at a size from fonts.ini (0 without
    // an entry or before the table was loaded). A font named in a group's
    // header takes that group's entry for the size; a size below 1 or past
    // the group's last entry takes the default group's, where sizes above 79
    // take 79's entry and a size below 1 the entry for size 0.
    double getfontoffset(int size, String fontname);
    // The installation folder of the PDF reader: design.ini [PRINT]
    // "readerdir" (kept in the Windows registry on Windows), "" when unset.
    String adobepath();
};

// The line spacing of a font in percent of its height: design.ini [FONT]
// key named after the font, else [FONT] LineSpacing (default 10). Stores
// LineSpacing in the spaceline of `owner`, the main window when none is given.
int getspace(String fontname, DesignSettings* owner = nullptr);
