// The modules of a QR code element: the colour of each dark module by the
// element's colour mode (qrtype) and the shape it is drawn in (shapetype),
// light modules included where the shape paints them.
#pragma once

#include <memory>
#include <vector>

#include "model/element_colors.h"
#include "model/elements.h"
#include "pdf/code_marks.h"

class PDFThread;
class CQR_Encode;

namespace coderender {

// The graphics states of the module loop.
enum QrState { faint, light, medium, clear, solid, nearsolid, qrstates };

class QrModules {
public:
    // Prepares the colour tables of q for the encoded symbol: the gradient
    // curve, the patches, the cross, random and block lists. `colourvalue`
    // is the record's value of q.color_colname.
    QrModules(PDFThread& job, hqrcode& q, const CQR_Encode& enc, const String& colourvalue);
    ~QrModules();

    int size() const { return n_; }
    bool dark(int i, int j) const;
    // Whether (i, j) lies in one of the three 8 x 8 finder corners. The grid
    // is drawn in the element's turned frame, so these are the corners of
    // the unturned symbol at every angle.
    bool corner(int i, int j) const;
    // The colour of dark module (i, j); of no space where the module keeps
    // the colour drawn before it (finder centres of some modes).
    Ink darkink(int i, int j) const;

    // Draws every module in the element's centred frame (box w x h, module
    // m = w / N); `states` are the handles of the QrState states, or -1
    // each to leave the state alone. Where inunits(), the modules are drawn
    // in module units instead, in a frame whose origin is the symbol's
    // lower-left corner and whose unit is the module: the page then holds
    // small whole numbers.
    bool inunits() const;
    void draw(MarkWriter& out, double w, double h, const int states[qrstates]);

    // The trace's packed colour description, modules in loop order: colour
    // mode 2 packs randomnum modules a value in base randomnum + 2 (a dark
    // module's patch colour, randomnum for a finder centre, randomnum + 1 for
    // a light module); mode 3 four modules a value in base rows x cols + 1
    // (the block of a dark module, rows x cols for a light one). Other modes
    // have none.
    std::vector<long long> tracevalues() const;

    // The dark modules as rectangles of whole modules, added to `out`: the
    // runs down the columns, each joined with the same run in the columns
    // that follow (symbols of more than 64 modules a side: the runs alone),
    // in module units: module (i, j) is the unit square at (i, N - 1 - j).
    // The same area as the modules, exactly, without overlaps.
    void blocks(std::vector<MarkWriter::Mark>& out) const;

private:
    Ink modeink(int i, int j) const;
    bool centre(int i, int j) const;
    PDFThread& job_;
    hqrcode& q_;
    const CQR_Encode& enc_;
    int n_;
    int loctype_ = 0;
    std::vector<CvPoint> curve_;
    std::unique_ptr<NODEINFO[]> patches_;
    std::vector<String> cross_, random_, blocks_;
    std::vector<Ink> crossinks_, randominks_, blockinks_;
    Ink fore_, back_, square_;  // square_: the finder centres' own colour, or none
    bool gradientcmyk_ = false;
    bool uniform_ = false;  // every dark module in uniformink_
    Ink uniformink_;
    int gradfrom_[4] = {}, gradto_[4] = {};
};

}  // namespace coderender
