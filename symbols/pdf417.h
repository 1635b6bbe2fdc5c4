#pragma once
// PDF417 (ISO/IEC 15438) encoder: text, numeric and byte compaction, error
// correction over GF(929), and the module bitmap of the rows.
//
// The encoding methods keep no state of their own: everything lives in the
// caller's _pdf417param and in a working record made per call, so encodings
// with separate records may run at the same time.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct PDF_s;
class MyCode;

class TPDF417 {
public:
    // Option bits.
    static constexpr int PDF417_FIXED_COLUMNS = 2;
    static constexpr int PDF417_FIXED_ROWS = 4;
    static constexpr int PDF417_USE_ERROR_LEVEL = 16;

    static constexpr int MAX_TEXT = 5420;
    static constexpr int MAX_DATA_CODEWORDS = 926;
    static constexpr int MAX_CODEWORDS = 928;

    struct _pdf417param {
        // The bitmap: rows of whole bytes, first module in the most significant
        // bit, 1 = bar. Filled by paintCode, released by pdf417free.
        std::vector<uint8_t> outBits;
        int lenBits = 0;
        int bitColumns = 0;   // modules per row, 17 * codeColumns + 69
        int codeRows = 0;     // in: wanted rows; out: rows of the symbol
        int codeColumns = 0;  // out: data columns of the symbol
        int codewords[MAX_CODEWORDS] = {};
        int lenCodewords = 0;
        int errorLevel = 0;    // in with PDF417_USE_ERROR_LEVEL; out: level used
        const char* text = ""; // the data
        int lenText = -1;      // bytes of text; -1: up to the terminating zero
        int options = 0;
        float aspectRatio = 0.5f;
        float yHeight = 3.0f;
        int error = 0;  // 0 success, 1 the data does not fit
    };

    struct _listElement {
        char type;  // 'T' text, 'N' numeric, 'B' byte
        int start;
        int end;  // exclusive
    };

    // Bar-space patterns of clusters 0, 3 and 6 by codeword (17 modules, first
    // module = bit 16), start and stop patterns.
    static const int CLUSTERS[3][929];
    static constexpr int START_PATTERN = 130728;  // 17 modules
    static constexpr int STOP_PATTERN = 260649;   // 18 modules

    TPDF417() = default;
    virtual ~TPDF417() = default;

    void pdf417init(_pdf417param& param) const;
    void paintCode(_pdf417param& param) const;
    void pdf417free(_pdf417param& param) const;

    static int maxPossibleErrorLevel(int remain);
    // The error correction coefficients of a level (0..8), 2^(level+1) values
    // in the standard's order (level 0: 27, 917).
    static const int* errorLevelCoefficients(int level);

    // The element drawing, one call per PDF417 element and cell: the data
    // (barcode->Caption in the system code page, as it stands) encoded with
    // barcode's cols, rows and error level (PDF417ECLevel unless autoerr);
    // modules `thin` wide, each run of like modules one filled rectangle,
    // bars in CMYK black, spaces in ForeColor (CMYK white for 0), in the box
    // l, t, w, h (mm; the caller has swapped it for 90 and 270 degrees),
    // turned by `degree` about its centre; row 0 is the top row. The box is
    // placed on the job's page (BarcodeJobPage) or, outside a job, on the
    // published page size. OriginX and OriginY are not needed. Data the
    // encoder cannot hold draws nothing and raises std::runtime_error. Calls
    // are serialised: the drawing state below belongs to the last call.
    void DoCodeBar(PDF_s* PDFlib, int OriginX, int OriginY, MyCode* barcode);
    // Stores the data to encode, unchanged.
    void setValue(const std::string& Value);
    // Encodes FValue with barcode's cols, rows and level into FDrawCode,
    // FDrawColumns and FDrawRows; both counts 0 when it does not fit.
    void makeDrawCode(const MyCode* barcode);
    void setDrawPix(float pix) { FDrawPix = pix; }
    void setDrawRowHeightPix(float pix) { FDrawRowHeightPix = pix; }
    // Draws the drawing state into the box of barcode on a page of
    // pageWidth x pageHeight millimetres.
    void DrawCodeBar(PDF_s* PDFlib, const MyCode* barcode, float pageWidth, float pageHeight) const;
    // n (0 to 255) as exactly eight characters "0" and "1", most significant first.
    static std::string GetBinStr(int n);

    // Drawing state of the last call (used by the PDF417 drawing).
    std::string FValue;
    std::string FDrawCode;
    int FDrawColumns = 0;
    int FDrawRows = 0;
    float FDrawPix = 0;
    float FDrawRowHeightPix = 0;
    float FWidth = 0;
    float FHeight = 0;

private:
    std::mutex drawLock_;
    struct _pdf417class {
        int bitPtr = 0;
        int cwPtr = 0;
        _pdf417param* param = nullptr;
    };
    using _arrayList = std::vector<_listElement>;

    static int getTextTypeAndValue(const char* text, int size, int idx);
    static int getMaxSquare(_pdf417param& param);
    void breakString(_pdf417class& p, _arrayList& list) const;
    void assemble(_pdf417class& p, const _arrayList& list) const;
    void textCompaction(_pdf417class& p, int start, int length) const;
    void numberCompaction(_pdf417class& p, int start, int length) const;
    void basicNumberCompaction(_pdf417class& p, int start, int length) const;
    void byteCompaction(_pdf417class& p, int start, int length) const;
    void byteCompaction6(_pdf417class& p, int start) const;
    void calculateErrorCorrection(_pdf417class& p, int dest) const;
    void outPaintCode(_pdf417class& p) const;
    static void outModules(_pdf417class& p, int pattern, int modules);  // first module in bit modules - 1
    void outCodeword17(_pdf417class& p, int codeword) const;
    void outCodeword18(_pdf417class& p, int codeword) const;
    void outCodeword(_pdf417class& p, int codeword, int cluster) const;
    void outStartPattern(_pdf417class& p) const;
    void outStopPattern(_pdf417class& p) const;
};
