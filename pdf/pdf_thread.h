// The output job's worker: the members its drawing operations read and
// write, and the text drawing operations of the job.
//
// The job engine fills the job settings and copies in, before the first
// element, what the drawing would otherwise read from windows (smallpage,
// qrcolor, numcolor, the global variables); no control is read on the job
// thread. The drawing operations write errorstr and errors, which the
// engine hands on.
//
// Frame of every drawing call: the page of `p` is scaled to millimetres with
// its origin at the centre of the cell's label area, y up
// ("initgraphicsstate=true", scale 2.83465, then the cell's translation).
// Every operation leaves that frame and the graphics state as it found them,
// on every way out, exceptions included.
#pragma once

#include <cstdint>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "barcodes/render/code_input.h"
#include "layout/sheet/sheet.h"
#include "pdf/job_grid.h"
#include "pdf/job_merge.h"
#include "pdflib.h"
#include "vcl/vcl.h"

class hpages;
class hpage;
class JobRecords;
class JobRecordFeed;
class hobject;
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
class himage;
class WeCode;
class TBitmap;
class TMyCode;
class MyCode;
class TIdTCPClient;
namespace win {
class ScriptEngine;
}

// What the job reads of windows and dialogs, copied on the user-interface
// thread before the job starts; the job thread reads nothing else of them.
struct JobSnapshot {
    DesignSettings design;         // the window's settings as they were at the start
    String outfile;                // the output file the user chose
    int opercnt = 0;               // pages per output file; 0 is 1000
    int rotindex = 0;              // merge orientation: 0 none, 1 east, 2 south, 3 west
    int orient = 0;                // 1: cells turned a quarter turn
    double thinmm = 0.1;           // cut-mark line width
    bool pagenobox = false, colcheck = false, rowcheck = false;
    int sample = 0;
    layout::GapTable hgap{}, vgap{};
    std::vector<std::pair<String, String>> vargrid;  // global variables: name, value
    int ppml = 0;                  // 1: the job ends with its PPML file and archive
    int print = 0;                 // 1 or 11: the merged files go to the printer
};

// The work-folder name of a web picture: the text after the address's first
// "=" (or the whole address), characters no file name holds as "_", ".jpg".
String downloadname(const String& url);

// Where one imposition cell puts its drawing frame, and the offsets the
// drawing operations receive. Sheet millimetres, origin bottom-left.
struct CellFrame {
    double x = 0, y = 0;    // call arguments: -column offset, height - PageHeight - row offset
    double tx = 0, ty = 0;  // the frame's origin: the centre of the cell's label area
    bool turned = false;    // the frame is rotated by 90 degrees
};
CellFrame cellframe(const layout::SheetGeometry& g, double PageHeight, bool turned, int r, int c);

// One drawing operation of an element kind: (writer, cell offsets x, y,
// element) as the engine calls it.
using DrawOperation = std::function<int(PDF*, double, double, hobject*)>;

class PDFThread : public TThread {
public:
    explicit PDFThread(bool createSuspended = true);
    ~PDFThread() override;
    PDFThread(const PDFThread&) = delete;
    PDFThread& operator=(const PDFThread&) = delete;
    String ClassName() const override { return "PDFThread"; }

    // The PPML job's static pages while the job runs: template.pdf in workdir().
    String templatefile() const;

    // Takes the job's own copy of the window's settings and values; `settings`
    // then points at that copy.
    void takesnapshot(const DesignSettings& window);
    JobSnapshot snap;

    // Job settings, set before Resume.
    int id = 0;                    // worker index, part of the temporary file names
    int Start = 0;                 // first sheet of this worker, from 0
    int stopsheet = -1;            // one past its last sheet; -1: every sheet of the grid
    int percnt = 1;                // sheets per temporary document
    int copies = 1;                // copies of every sheet
    double width = 0;              // sheet size (mm); `height` below is its height
    int colnum = 1, rownum = 1;    // cells per sheet
    int previewchk = 0;            // 0 real output; 1 check run; 2 preview; 3 imposition preview
    int pageindex = 0;             // the design page of the check run
    int cut = 0;                   // 1: cut marks
    double boffset = 0, lineLen = 0;  // bleed and length of the cut marks
    double cutoffset = 0;          // the marks' distance, taken from `offset` at the start
    int overprint = 0;
    int mirror = 0;                // 1: the merge mirrors pages
    String pdfver = "1.7";
    int colcount = 0;              // data columns of the record dialog, 0 without records
    String tempdir;                // the temporary documents' folder; empty: the designer's job folder
    String workdir() const;        // tempdir, or the designer's job folder (with its "/")
    String pdfname;                // label background PDF, under every cell; empty: none
    String mergefilename;          // sheet background PDF (page 2 for the backs); empty: none
    bool xzdoc = false;            // the die-line twin is written (xz set, not a preview)
    // A layout job (the job's type > 0): every layout in turn, each with its
    // own grid (layoutgrids[l], which the job owns; layout 0's may instead
    // be page[0]->pagecontainer) and its own cells, on
    // the job's sheet size and margins; copies are in the grids.
    int type = 0;
    int pagen = 0;                 // sheets per layout; 0: as many as its grid needs
    std::vector<JobGrid> layoutgrids;
    String footcontent, footalign = "left";
    int footsize = 7, footleft = 28, footbottom = 18, footheight = 6, footorient = 1;

    // Workers of the job: 0 is one per core. A job of several temporary
    // documents hands them out in turn, whole, to that many
    // workers (at most one per document), each with its own writers, script
    // engine, caches and copies of the elements; each document is merged in
    // record order by the job's first thread as soon as it and every one
    // before it are closed. Kinds of job that write in one sequence
    // (see workercount) keep one worker.
    int workers = 1;
    // The workers a job of `sheets` sheets gets.
    int workercount(int sheets) const;
    // Called for every further worker once it holds the job, before it
    // starts (tests give it their operations).
    std::function<void(PDFThread& worker)> prepareworker;

    // The drawing operation of each element kind; the constructor fills in
    // those that exist. A kind without one is logged and listed as not drawn.
    std::map<std::string, DrawOperation> operations;

    // The job body (what Execute runs), callable directly on any thread.
    void runjob();
    // Validates the job before output; false leaves its message in `errors`.
    bool CheckData();
    // Decodes a grid cell of sheet s; false for an empty cell or one past the grid.
    bool findpageno(int l, int s, int r, int c, int& side, int& record) const;
    // The output files the merge wrote, in order.
    std::vector<std::string> outputs;
    // The temporary documents written: file and page count.
    std::vector<std::pair<std::string, int>> docs;
    int fileno = 0;       // temporary document being written, from 0
    int pdfbegin = 0;     // 1 while a temporary document is open
    int begin = 0;        // 1 when a new output document began; the picture operation resets it
    int colno = 0, rowno = 0;
    std::atomic<int> sheetswritten{0};  // read by the window while the job runs
    PDF* PDFlib1 = nullptr;

    // Job settings (the text drawing operations read these too).
    const DesignSettings* settings = nullptr;  // the snapshot's copy; a test's own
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
    int excelrow = 0;
    String exportdir;            // folder of colors.csv; empty: the program's output/
    TBitmap* small_bitmap[4] = {nullptr, nullptr, nullptr, nullptr};
    // The background's plates in the plates' own format, made once a job
    // (jet mode with a background PDF); each label starts as a copy of them.
    TBitmap* back_bitmap[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<win::ScriptEngine> obj;  // the job's script engine
    // Documents begun so far; the engine adds one for every document it
    // begins on any writer, so that handles made in an earlier one are
    // made again (pattern tiles).
    int docno = 0;

    // Results handed on by the engine.
    String errorstr;              // the job's error text; set, never cleared here
    std::vector<String> errors;   // every element failure, in order
    // A failure of an element of kind `classname` in the cell being drawn:
    // logged and listed in `errors` with the page and record it belongs to.
    void elementerror(const String& classname, const String& failure);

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
    // The placeholder of column k of the current page ("[name]", or
    // "【name】" for a Chinese name; empty for an empty name or none),
    // made once per page and name.
    const String& placeholder(int k);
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
    // The render record of a barcode element for the current record: its
    // data text (bound column, expression) and options. False when there is
    // nothing to draw.
    bool codeprepare(hcode* obj, MyCode& mc);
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
    // while it is open, or on the plates. Its data is the element's url
    // followed by its caption or bound value; data that cannot be encoded
    // is not drawn and `errors` says so. While outsql is 1 every drawn code
    // appends one whole trace statement to pfile (under a lock shared by all
    // jobs); a code that cannot be traced (a value with a backslash or a
    // control character, a batchid or corpid that is no whole number, group
    // colours with randomnum outside 1..8, digit mode without digittoken)
    // is not drawn and `errors` says why.
    void DrawRandQr(PDF* p, double x, double y, hrandqr* obj);
    // An outside-library code element: its expression's text drawn by
    // `code` (the program's `wecode` when null). What the library refuses,
    // or a library that could not be prepared, draws nothing and is
    // reported in `errors` once per job.
    void DrawWeCode(PDF* p, double x, double y, hwecode* obj, WeCode* code = nullptr);
    // A picture element: the file chosen for the record (bound column,
    // expression, web address, wildcard in the pattern's folder), a raster
    // picture fitted into the box (loaded once per output document), the
    // first page of a ".pdf" file, or a row of PDF pages ("mpic"). A missing
    // or unreadable file draws nothing and is listed in `errors` once (and
    // in imagedirlist). Nothing is drawn on plates (tiff != 0).
    void DrawImage(PDF* p, double x, double y, himage* obj);
    // Reads a plate TIFF (one sample of 1 or 8 bits) into `bitmap`, row by
    // row, never past a bitmap row; the bitmap's colour table shows the
    // ink dark on white whichever way round the file stores it. Waits up to
    // tiffwaitms for a file that
    // is still being written. False, with the reason in `errors`, for a
    // file that never opened or holds another kind of image.
    bool ReadTiff(const String& name, TBitmap* bitmap);
    int tiffwaitms = 60000;
    int handoffwaitms = 300000;
    // Fetches a web picture for a record: sets obj->pathname to the local
    // file and returns true, or reports the failure and returns false.
    // downloadpicture by default; null: web pictures are element errors.
    std::function<bool(const String& url, himage* obj)> download;
    // Over HTTP(S) with verified TLS and a time limit, into the work folder
    // under downloadname(url); the file is deleted after drawing.
    bool downloadpicture(const String& url, himage* obj);
    // Picture results: elements that reached the file checks, missing files.
    int imagecnt = 0;
    std::vector<String> imagedirlist;
    // Raster pictures of bound and expression elements in the current
    // output document (file, handle), at most 50; PDF documents opened
    // for pictures (writer and file, handle), at most 50, kept for the job.
    std::vector<std::pair<String, int>> imgarr;
    std::vector<std::pair<std::pair<PDF*, String>, int>> imgpdfarr;
    // Files this job downloaded; only these are deleted after drawing.
    std::set<std::string> downloaded_;

    // What the random QR codes read of the main window and the trace set-up.
    PDF* PDFlib2 = nullptr;       // the second document while it is open (xz)
    FILE* pfile = nullptr;        // trace statements, opened by the output control
    String batchid, packno, token, spid, corpid;  // the trace's batch and account
    String digittoken;            // the account token of digit mode (a secret: never logged)
    String qrurl;                 // the platform address before the code in data texts
    const TBitmap* bmpmap[10] = {};  // digit pictures 0 to 9, white with dark digits
    // Jet mode (tiff >= 2): one label at a time on the plates. The printer
    // link and its lock are the window's; while the link is down the labels
    // go to hotdir.
    TIdTCPClient* link = nullptr;
    std::mutex* linklock = nullptr;
    String hotdir = "hotdir";
    int labelno = 0;        // labels sent or written
    int jetwaitms = 30000;  // how long a label waits for the link to come back
    // The plates of one label: planes by colorPlane, 1 or 8 bits by
    // gray, all white. False with the reason in `errors`.
    bool makeplates();
    // The background's plates: page 1 of the label background (or, without
    // one, of the sheet background) rendered by Ghostscript at the plates'
    // resolution into back (big0) in workdir(), read into `back_bitmap` and the
    // files deleted. True without a background; false with the reason.
    bool makebackplates();
    // Every plate back to its background plate, clipped to the smaller
    // size, or to white (no ink) where there is none.
    void clearplates();
    void freeplates();
    // The label record of the plates: "TVPRN1", width and height (uint32),
    // bits per pixel and planes (uint8), little-endian, then each plane's
    // rows from the top without padding, planes C, M, Y, K. Ink is a set bit
    // on 1-bit plates; 8-bit plates hold 255 for no ink to 0 for full ink.
    std::string MergePrn() const;
    // Sends the label `copies` times over the link (previews send nothing);
    // a link that stays down writes it to hotdir as stem_label.prn instead.
    void GenPrn();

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
    std::map<std::pair<PDF*, const himage*>, int> statichandles_;  // -> docno of imghandle
    std::set<std::string> pictureerrors_;
    String mosaicsource_;  // the picture temp/mosaic.jpg was made from
    void pictureerror(const String& text);
    // The file of the record into obj->pathname; false when nothing is to
    // be drawn from it (missing, an error, or a row of pages left in `row`).
    bool picturefile(himage* obj, String& row);
    String mosaic(const String& file);
    void pdfpage(PDF* p, himage* obj);
    void pdfrow(PDF* p, himage* obj, const String& row, const String& L1);
    void dropdownload(const String& file);

    struct PatternKey {
        PDF* p;
        const htext* t;
        bool operator<(const PatternKey& o) const { return p != o.p ? p < o.p : t < o.t; }
    };
    std::map<PatternKey, std::pair<int, int>> patterns_;  // -> (docno, handle)

protected:
    void Execute() override;

private:
    // The further workers of a job: each takes the job's settings from its
    // first worker and draws sheets of its own.
    PDFThread* lead_ = nullptr;
    std::vector<std::unique_ptr<PDFThread>> team_;
    struct JobTeam;
    std::shared_ptr<JobTeam> teamjob_;  // the first worker's: the documents handed out and merged
    bool teamed_ = false;       // the job has several workers
    int teamindex_ = 0;         // this worker's place in the team (the first keeps the window's page count)
    std::atomic<bool> teamstop_{false};  // a job error in one worker ends them all
    std::vector<std::string> teamdirs_;  // the further workers' folders, removed when empty at the end
    std::vector<std::vector<std::unique_ptr<hobject>>> ownelements_;  // a further worker's elements, per page
    // A further worker's copy of the job's pages (`pages` points to it): its
    // own column names and texts, its elements; the records and the grid
    // stay the job's.
    struct PagesCopyDeleter {
        void operator()(hpages* pages) const;
    };
    std::unique_ptr<hpages, PagesCopyDeleter> ownpages_;
    void takejob(const PDFThread& lead);
    // Gives a further worker, once it holds the job, strings of its own for
    // everything it reads per record (no reference count shared with another
    // worker), and its copy of the pages.
    void ownjobcopies();
    // Draws sheets first..last - 1 with `n` further workers while this one
    // merges what they close; true
    // when outputs were written. The documents of the sheets written without
    // a gap from the first are merged and listed in `docs`, the others
    // deleted; after a job error nothing is merged. A worker the system
    // gives no thread is not started, nor any after it: the job goes on
    // with those that started (`started`); with none, nothing is drawn and
    // this worker draws the job alone.
    bool runteam(int first, int last, int sheets, int n, int& started);
    // Makes the script engine and gives it expression.js; EScriptError when
    // the system gives the engine no thread.
    void makeengine();
    // A further worker's part: draws and closes its documents in turn,
    // handing each to the first worker's merge, until its last one or the
    // job stops.
    void drawteamdocuments(JobTeam& t);
    // Merges the closed documents that follow the merged ones without a gap.
    void mergeready(JobTeam& t);
    MergeJob mergejob() const;
    hobject* element(int side, int j) const;
    void genpdf();
    void genpdfplus();
    // Writes sheets first..last - 1 of the current layout's grid; `index`
    // counts the job's sheets on across layouts, of `total`. False when the
    // job stopped.
    bool writesheets(int first, int last, int total, int& index);
    // Posts the last sheet's count once more when writesheets' own post of
    // it was passed over (one count message is pending at a time).
    void postlastcount(int total);
    int lastsheet_ = -1, postedsheet_ = -1;
    int layout_ = 0;  // the layout whose grid the sheets walk
    bool opendocument();
    void makemeasurer();
    void endmeasurer();
    void closedocument();
    // Sheet s on the sheet geometry g (geometry(), made once per run of sheets).
    void drawsheet(const layout::SheetGeometry& g, int s, int sheetindex, int sheets);
    void drawcell(const layout::SheetGeometry& g, int r, int c, int side, int record);
    bool drawelement(PDF* p, hobject* e, double x, double y, bool report);
    // The operation of an element kind (null: none), looked up in
    // `operations` once per job.
    const DrawOperation* operationfor(const String& kind);
    std::vector<std::pair<String, const DrawOperation*>> opcache_;
    // Per page: (column name, its placeholder).
    std::vector<std::vector<std::pair<String, String>>> placeholders_;
    // The writers a sheet is drawn on: PDFlib1, and PDFlib2 while the twin
    // is written.
    struct Writers {
        PDF* w[2] = {nullptr, nullptr};
        size_t n = 0;
        PDF* const* begin() const { return w; }
        PDF* const* end() const { return w + n; }
        size_t size() const { return n; }
    };
    Writers writers() const;
    // Background documents and their pages, opened once per writer for the
    // whole job; false with the message in `errors`.
    struct Backgrounds {
        std::vector<int> labelpages;  // page of each design page
        int sheetpages[2] = {-1, -1};  // fronts and backs
        // Layouts of imported page files: document and page count, and the
        // pages opened so far (layout, page from 1).
        std::map<int, std::pair<int, int>> layoutdocs;
        std::map<std::pair<int, int>, int> layoutpages;
    };
    std::map<PDF*, Backgrounds> backgrounds_;
    bool openbackgrounds(PDF* p);
    // PPML: the static pages, one sheet-sized page per side with the sheet
    // background and the side's label background in every cell, written to
    // templatefile() before the first temporary document; the variable pages
    // then carry no background. False with the message in `errors`.
    bool writetemplate();
    void sheetbackground(PDF* p, int s);
    void labelbackground(PDF* p, int side);
    // A layout job: opens, on writer p, the page files of the layouts whose
    // file is a ".pdf" or ".ai"; false with the message in `errors`.
    bool openimportedpages(PDF* p);
    // Places page side + 1 of layout l's page file in the label area, as the
    // label background is placed; false (listed) when the file has no such page.
    bool importedpage(PDF* p, int l, int side);
    void cutmarks(const layout::SheetGeometry& g);
    // The sheet number, or the column and row heads, of sheet s (the
    // sheetindex-th of the job's `total`).
    void pagenumber(const layout::SheetGeometry& g, int s, int sheetindex, int total);
    // The value of field `name` in the record of sheet s's first filled cell.
    bool sheetfield(int s, const String& name, String& value);
    layout::SheetGeometry geometry() const;
    bool mergepdf();
    // Prints each merged part: copied to the job folder's print0.pdf, handed to the
    // window's Printfile with the copies of every sheet, which takes the file
    // away; a file not taken within
    // handoffwaitms is a job error and the parts after it are not printed.
    void handoff();
    // A print job (not a preview, no jet): its outputs go to the printer.
    bool printjob() const;
    // Prints the merged outputs of a print job that ended without errors.
    void printoutputs();
    // Opens colors.csv when the settings ask for the colour export; false
    // with the message in `errors` when it cannot be made.
    bool opencolourexport();
    String tempname(int n) const;
    std::set<std::string> missingkinds_;
    std::vector<String> exprcode_;  // the lines of expression.js, read when the job is made
    // Records per design page, streamed past those in memory; the table and
    // first record of the cell being drawn.
    std::vector<std::unique_ptr<JobRecords>> records_;
    // A worker's: the streamed blocks of each design page, shared by the team.
    std::vector<std::shared_ptr<JobRecordFeed>> feeds_;
    // The records of `side` with record (from 1) in memory; null, with the
    // job stopped and its error listed, when it cannot be read.
    JobRecords* locaterecord(int side, int record);
    const TStringList* recordtable_ = nullptr;
    long recordbase_ = 0;
    int recordside_ = -1;
    bool stopped_ = false;  // a job error ends the sheet loop
    bool jet_ = false;      // the plates are made: every label goes to the jet link
    bool linkdown_ = false; // a label already waited for the link in vain
    String lasterrorstr_;
    int sheetcount_ = 0;
    // Code 39 bars in colours of a list replay the colours of the symbol
    // drawn just before when it is the same symbol. "Before" is in the order
    // of the document, whichever worker draws it: each worker keeps its own
    // memory, set at each of its documents to what the documents before
    // leave (`colourstarts`), and the job takes the barcode dialog's memory
    // at its start and hands it back at its end. The colours of a new symbol
    // come from a generator seeded by the job's seed and the symbol's place
    // in the document, so that a worker draws them as one worker would.
    barcodes::BarColorMemory barcolours_;
    std::uint32_t colourseed_ = 0;
    int elementno_ = 0;  // the element of the cell being drawn
    std::uint32_t colourseed() const;
    // The memory at the start of each of the team's documents, as one
    // worker drawing them in turn leaves it; `barcolours_` then holds what
    // the last one leaves. Reads the Code 39 elements of every sheet and
    // draws nothing.
    void colourstarts(JobTeam& t);
    // Takes the barcode dialog's memory and a seed for the job at its start
    // (`take`), or hands the memory back at its end.
    void dialogcolours(bool take);
};
