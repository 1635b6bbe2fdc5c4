// Filled marks of the code drawings (modules, dots, cells) written to a PDF
// page with as few operators as the picture allows: marks of one colour
// and graphics state join one path, filled once.
#pragma once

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
    explicit MarkWriter(PDF* p) : p_(p) {}
    ~MarkWriter() { flush(); }
    MarkWriter(const MarkWriter&) = delete;
    MarkWriter& operator=(const MarkWriter&) = delete;

    void layer(int n) { layer_ = n; }
    void state(int gstate) { state_ = gstate; }
    void colour(const Ink& ink);  // an ink of no space keeps the current one
    void rect(double x, double y, double w, double h, bool stroke = false);
    void circle(double x, double y, double r, bool stroke = false);
    void flush();
    const Ink& current() const { return ink_; }

private:
    struct Mark {
        bool round;
        double x, y, w, h;
    };
    struct Group {
        int layer, state;
        Ink ink;
        bool stroke;
        std::vector<Mark> marks;
    };
    Group& group(bool stroke);
    void writeFilled(const std::vector<Mark>& marks);
    PDF* p_;
    int layer_ = 0, state_ = -1;
    Ink ink_;
    std::vector<Group> groups_;
    size_t last_ = size_t(-1);
    // Working lists of the joining, kept from group to group.
    std::vector<Mark> open_, column_, next_;
};

}  // namespace coderender
