// Filled marks of the code drawings (modules, dots, cells) written to a PDF
// page with as few operators as the picture allows: marks of one colour
// and graphics state join one path, filled once.
#pragma once

#include <memory>
#include <vector>

#include "pdflib.h"
#include "vcl/vcl.h"

namespace coderender {

// A fill colour: none (keep the current one), RGB (0..1) or CMYK (0..1).
struct Ink {
    enum Space { none, rgb, cmyk } space = none;
    double v[4] = {0, 0, 0, 0};
    bool operator==(const Ink& o) const
    {
        return space == o.space && v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
    static Ink ofrgb(int r, int g, int b) { return Ink{rgb, {r / 255.0, g / 255.0, b / 255.0, 0}}; }
    static Ink ofcmyk(int c, int m, int y, int k) { return Ink{cmyk, {c / 100.0, m / 100.0, y / 100.0, k / 100.0}}; }
};

// A colour text: three parts "r_g_b" RGB, four "c_m_y_k" CMYK, else none.
// A missing or non-numeric part reads as 0.
Ink inkof(const String& colour);
// The RGB of a TColor (red in the low byte).
Ink inkof(TColor c);

// Collects the marks of one drawing and writes them at flush (or when it
// goes): every mark of one layer, graphics state, colour and kind joins one
// path, filled once, so that neighbouring marks of one colour show no seam
// where a rasteriser's edge falls between them. Layers are written in
// ascending order, the groups of a layer in the order they first appeared;
// marks that must cover others go on a higher layer.
class MarkWriter {
public:
    explicit MarkWriter(PDF* p);
    ~MarkWriter();
    MarkWriter(const MarkWriter&) = delete;
    MarkWriter& operator=(const MarkWriter&) = delete;

    void layer(int n) { layer_ = n; }
    void state(int gstate) { state_ = gstate; }
    void colour(const Ink& ink);  // an ink of no space keeps the current one
    void rect(double x, double y, double w, double h, bool stroke = false);
    void circle(double x, double y, double r, bool stroke = false);
    // A filled rectangle that the caller has already joined with its
    // neighbours: written as it stands, in the path of its colour.
    void block(double x, double y, double w, double h);
    void flush();
    const Ink& current() const { return ink_; }

    struct Mark {
        bool round;
        double x, y, w, h;
    };
    struct Group {
        int layer, state;
        Ink ink;
        bool stroke;
        bool joined;  // blocks, written as they stand
        std::vector<Mark> marks;
    };
    // The lists of one writer. A thread keeps those of its writers that
    // ended and gives them to the next, so that drawing a code allocates
    // nothing once the first few codes have grown them.
    struct Lists {
        std::vector<Group> groups;  // the first `used` are this drawing's
        size_t used = 0;
        std::vector<Mark> open, column, next;  // working lists of the joining
        std::vector<int> whole;                 // blocks of whole units, x y w h each
    };

    // The list of blocks of the current layer, state and colour, for a
    // caller that adds many at once (round false).
    std::vector<Mark>& blocks() { return group(false, true).marks; }

private:
    Group& group(bool stroke, bool joined = false);
    void writeFilled(const std::vector<Mark>& marks);
    void writeBlocks(const std::vector<Mark>& marks);
    PDF* p_;
    int layer_ = 0, state_ = -1;
    Ink ink_;
    std::unique_ptr<Lists> lists_;
    size_t last_ = size_t(-1);
};

}  // namespace coderender
