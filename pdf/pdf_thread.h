// The output job's worker: the members its drawing operations read and
// write, and the text drawing operations of the job.
//
// The job engine fills the job settings and copies in, before the first
// element, what the Parts read from windows (smallpage, qrcolor, numcolor,
// the global variables); no control is read on the job thread. The drawing
// operations write errorstr and errors, which the engine hands on.
//
// Frame of every drawing call: the page of `p` is scaled to millimetres with
// its origin at the centre of the cell's label area, y up
// ("initgraphicsstate=true", scale 2.83465, then the cell's translation).
// Every operation leaves that frame and the graphics state as it found them,
// on every way out, exceptions included.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "pdflib.h"
#include "vcl/vcl.h"

class hpages;
class hpage;
class htext;
class hcurvetext;
class hcode;
class hmoncode;
class hqrcode;
class hdatamatrx;
class hrandline;
class hrandgrid;
class hshape;
class hrandqr;
class hwecode;
class WeCode;
class TBitmap;
class TMyCode;
struct DesignSettings;
namespace win {
class ScriptEngine;
}

class PDFThread {
public:
    PDFThread();
    ~PDFThread();
    PDFThread(const PDFThread&) = delete;
    PDFThread& operator=(const PDFThread&) = delete;

    // Job settings.
    const DesignSettings* settings = nullptr;  // the main window's; a test's own
    hpages* pages = nullptr;                    // the job, owned by the window
    double PageWidth = 0, PageHeight = 0;       // label size (mm)
    double lmargin = 0, tmargin = 0, height = 0;
    double OriginX = 0, OriginY = 0;
    int shwu = 0;
    // Window values copied in by the engine.
    int smallpage = 0;                          // index of the current hpage
    TColor qrcolor[4] = {0, 0, 0, 0};           // colours of the "qrtext" groups
    String numcolor;                            // digit colour list ("r_g_b:c_m_y_k:...")
    std::vector<std::pair<String, String>> vargrid;  // global variables: name, value

    // Working state.
    int recno = 0;   // current record from 1; 0 = no data
    int pageno = 1;  // page number put for "[pageno]"
    double offset = 0;
    String str, oplist;          // text and options of the last plain flow run
    PDF* PDFlib_p = nullptr;     // measuring writer of blind flow fits (nowrap)
    FILE* fp = nullptr;          // colour export file while excelexport is 1
    TBitmap* small_bitmap[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<win::ScriptEngine> obj;  // the job's script engine
    // Documents begun so far; the engine adds one for every document it
    // begins on any writer, so that handles made in an earlier one are
    // made again (pattern tiles).
    int docno = 0;

    // Results handed on by the engine.
    String errorstr;              // the job's error text; set, never cleared here
    std::vector<String> errors;   // every element failure, in order

    // Draws text element `obj` of the cell whose offsets are x, y. Returns 0,
    // or what DrawLabel returns for a label box.
    int DrawTextA(PDF* p, double x, double y, htext* obj);
    // A justified label box ("justify(a,b,c)" in the expression). Returns 0.
    int DrawLabel(PDF* p, double x, double y, htext* obj);
    // Curved micro-text: not drawn; the element is reported as not drawn and
    // 0 is returned.
    int DrawCurveText(PDF* p, double x, double y, hcurvetext* obj);

    // Appends a line to the job log (trace markers only with debug set).
    void WriteLog(const String& text);

    // The current page of the job, null without one.
    hpage* currentpage() const;
    // The value of column k (from 0) of the current record: entry
    // n * (recno - 1) + k of the page's data, n its column count. False, with
    // `value` unchanged, without a record or past the data.
    bool recordvalue(int k, String& value) const;
    // The pattern handle of element `t` valid in writer p's current document
    // (-1 when none was made there yet), and its record.
    int patternfor(PDF* p, const htext* t) const;
    void keeppattern(PDF* p, const htext* t, int handle);

    // Code and graphics drawing.
    // A barcode or PDF417 element. True when nothing was drawn because the
    // element has no data (no caption and no expression, or an empty
    // result); false otherwise. What the renderers raise (data the symbology
    // cannot carry, conversion errors) leaves the call, the frame and the
    // barcode dialog's page restored; a symbology nothing draws is reported
    // in `errors`. Plates (tiff >= 2) get the bitmap twins' pixels.
    bool DrawCode(PDF* p, double x, double y, hcode* obj);
    // A drug-supervision code (UCC/EAN-128 with its text in groups of five).
    // An element without data draws nothing.
    void DrawMonCode(PDF* p, double x, double y, hmoncode* obj);
    // A QR code element. Returns 0 when drawn, 1 when nothing was drawn (no
    // data, or data no symbol holds). A counter or colour code that cannot
    // be read raises EConvertError.
    int DrawQrCode(PDF* p, double x, double y, hqrcode* obj);
    // A DataMatrix element, encoded for this call alone. Returns 0 when
    // drawn, 1 without data. Data no size holds raises an Exception
    // ("版本号太低！"); a colour text that is no colour, EConvertError.
    int DrawMatrxCode(PDF* p, double x, double y, hdatamatrx* obj);
    // A random-line element: `count` figures in colours of its list (spots
    // from spot.ini) at random places and angles. A grid of rows or cols
    // below 1 is refused in `errors`; a colour entry that is no colour
    // raises EConvertError. Fresh figures at every call.
    void DrawRandLine(PDF* p, double x, double y, hrandline* obj);
    // A random-grid element: white cells with black borders, one random
    // character each in a random colour of the list, placement and style.
    // A grid of rows or cols below 1 is refused in `errors`.
    void DrawRandGrid(PDF* p, double x, double y, hrandgrid* obj);
    // A shape element (lines, rectangles, ellipses, circles, rounded
    // rectangles), never turned; line and fill in RGB, CMYK or a spot colour,
    // dashes, a pattern tile made once per writer and document. On plates,
    // by colorPlane: four ink plates or one RGB plate. A colour text that is
    // no colour raises EConvertError.
    void DrawShape(PDF* p, double x, double y, hshape* obj);
    // A random anti-counterfeit QR element: group colours (qrtype 2), grid
    // colours (3) or, with shwu 1, digit mode; drawn on p, and on PDFlib2
    // while it is open, or on the plates. While outsql is 1 every drawn code
    // appends one whole trace statement to pfile (under a lock shared by all
    // jobs); a code that cannot be traced (a value with a backslash or a
    // control character, a batchid or corpid that is no whole number, group
    // colours with randomnum outside 1..8) is not drawn and `errors` says
    // why.
    void DrawRandQr(PDF* p, double x, double y, hrandqr* obj);
    // An outside-library code element: its expression's text drawn by
    // `code` (the program's `wecode` when null). What the library refuses,
    // or a library that could not be prepared, draws nothing and is
    // reported in `errors` once per job.
    void DrawWeCode(PDF* p, double x, double y, hwecode* obj, WeCode* code = nullptr);
    // What the random QR codes read of the main window and the trace set-up.
    PDF* PDFlib2 = nullptr;       // the second document while it is open (xz)
    FILE* pfile = nullptr;        // trace statements, opened by the output control
    String batchid, packno, token, spid, corpid;  // the trace's batch and account
    String digittoken;            // the account token of digit mode
    String qrurl;                 // the address before the code in data texts
    const TBitmap* bmpmap[10] = {};  // digit pictures 0 to 9, white with dark digits
    // The graphics state of these options in writer p's current document,
    // made there once.
    int gstatefor(PDF* p, const String& options);

private:
    // The hidden control that carries a raster barcode to the bitmap twins,
    // made on the user-interface thread at the first raster barcode.
    struct CarrierDeleter {
        void operator()(TMyCode* c) const;
    };
    std::unique_ptr<TMyCode, CarrierDeleter> carrier_;
    TMyCode* rastercarrier(int width, int height);
    struct GstateKey {
        PDF* p;
        int docno;
        String options;
        bool operator<(const GstateKey& o) const
        {
            if (p != o.p) return p < o.p;
            if (docno != o.docno) return docno < o.docno;
            return options < o.options;
        }
    };
    std::map<GstateKey, int> gstates_;
    std::map<std::pair<PDF*, const hshape*>, std::pair<int, int>> shapepatterns_;  // -> (docno, handle)

    struct PatternKey {
        PDF* p;
        const htext* t;
        bool operator<(const PatternKey& o) const { return p != o.p ? p < o.p : t < o.t; }
    };
    std::map<PatternKey, std::pair<int, int>> patterns_;  // -> (docno, handle)
};
