#pragma once
// The design-page controls of the two security patterns: TRandLine, a field
// of random curves, strokes or small squares in colours from a list, which
// draws its own preview (a new pattern at every draw), and TRandGrid, a grid
// whose cells get a random arrangement of its text's characters, which only
// prepares that arrangement for the output.
//
// Both take their grid size from design.ini [RANDLINE] "rows" and "cols"
// (default 4) when they are made; a value that is not a whole number raises
// EConvertError naming the section and key.
#include "vcl/classes.h"
#include "vcl/extctrls.h"

class TRandLine : public TImage {
public:
    explicit TRandLine(TComponent* owner);
    ~TRandLine() override;
    String ClassName() const override { return "TRandLine"; }

    static int gid;

    String colname;  // cleared by every draw
    int rows = 0, cols = 0;
    int count = 0;  // figures drawn
    int colornum = 0;
    double w = 0, h = 0, l = 0, t = 0;
    double thick = 0.2;
    String color;  // colour texts joined by ":"
    double len = 1.0;
    int type = 2;  // 1 strokes, 2 curves, 3 small squares, 4 a mix of the three
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    int checked = 0;
    int id = 0;

    // Draws a new random pattern into the picture. rows or cols below 1 place
    // the figures as on a grid of 1 (the members keep their values); without
    // any colour only the white ground is drawn. The preview draws at most
    // drawmax figures: a count from a damaged template would otherwise hold
    // the window for hours (count keeps its value for the output).
    void draw();
    static constexpr int drawmax = 10000;
};

class TRandGrid : public TImage {
public:
    explicit TRandGrid(TComponent* owner);
    ~TRandGrid() override;
    String ClassName() const override { return "TRandGrid"; }

    static int gid;
    // Entries of the arrangement rand builds, for any grid.
    static constexpr int randmax = 16;

    int id = 0;
    String colname;
    String caption;
    String filename, pathname;
    String randomcolor;
    TColor randomcolorarr[10] = {};  // the template reader fills 0..9
    int randval[randmax] = {};
    TStringList* RandLines = nullptr;  // owned; made by rand
    int imghandle1 = -1, imghandle2 = -1;
    TImage *bit1 = nullptr, *bit2 = nullptr;  // not owned
    int rows = 0, cols = 0;
    int count = 0;
    double w = 0, h = 0, l = 0, t = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;

    // Rebuilds RandLines: "-1", "-2", then "2" or "1" per cell (as many "2"
    // as the caption's length allows), at most 16 entries, in random order
    // (the C run-time generator).
    void rand();
    // The output draws random grids; the control draws nothing.
    void draw() {}
};
