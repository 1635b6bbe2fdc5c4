// The cell grid of an output job: which record of which design page each
// cell of each sheet shows, in the imposition order of the layout, as the
// job start hands it to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/sheet/fill_order.h"

struct GridRequest {
    int sides = 1;            // design pages printed per record (2: fronts and backs)
    long firstrecord = 0;     // first record index (from 0) of the job
    long records = 0;         // records of the job; 0: no data (one sheet per side)
    int rows = 1, cols = 1;   // cells per sheet
    int igroup = 1;           // sheets per block of the imposition order; below 2: the whole job
    layout::FillOrder order;
    int mindex = 3;           // back-side mirror mode (0, 1 mirror; other values keep the order)
    double sheetW = 0, sheetH = 0;
    long istep = 0;           // records skipped between blocks of igroup sheets
    int pagestep = 0;         // records skipped after each sheet (sheets in rising order)
    // Labels per design page of the first record, when the design's pages
    // are the pages of a background PDF and each is wanted that many times
    // (the record table's quantities): side i's entry repeated repeats[i]
    // times, in side order, in place of the record sequence. Empty: off.
    std::vector<int> repeats;
    // The cells take the sequence as it stands, sheet by sheet, row by row
    // (a layout of imported page files), in place of the imposition order.
    bool plain = false;
    // All records of a side before the next side (a continuous layout), in
    // place of one entry per side for each record.
    bool sidemajor = false;
    // Two sides: each back on the sheet after its front, mirrored (the
    // design's double-sided output). Off: the sides follow each other.
    bool backs = true;
};

// A layout whose file names a ".pdf" or ".ai" is a layout of imported page
// files: page p + 1 of that file is the content of its side p.
bool pagefilelayout(const std::string& filename);

// The cell grid of a job, entry by entry: 0 for an empty cell, else
// side * 6553600 + record index + 1; entry s * rows * cols + r * cols + c
// is cell (r, c) of sheet s. Each entry is worked out from the request
// when asked, so that a job of a million records holds no array of them;
// a grid may instead hold its entries as given (a hand-made grid). Reading
// is safe from several threads at once.
class JobGrid {
public:
    JobGrid() = default;
    // The grid of exactly these entries, `cellspersheet` to a sheet.
    JobGrid(std::vector<std::int32_t> cells, int cellspersheet);

    std::int32_t entry(long long i) const;  // 0 past the grid
    long long size() const { return size_; }  // sheets x cells; 0: no data
    bool empty() const { return size_ == 0; }
    int sheets() const { return sheets_; }

private:
    std::int32_t computed(int s, int r, int c) const;
    friend bool buildgrid(const GridRequest& rq, JobGrid& grid, std::string& error);
    enum class Kind { cells, repeats, backs, sequence };
    Kind kind_ = Kind::cells;
    std::vector<std::int32_t> cells_;  // Kind::cells
    GridRequest rq_;                   // the others
    std::optional<layout::CellOrder> order_;  // the others
    std::vector<long> ends_;           // Kind::repeats: where each side's labels end
    long long size_ = 0;
    int sheets_ = 0;
    int group_ = 1;                    // sheets (fronts) per block of the order
    long pagestep_ = 0;
    bool mirrorrows_ = false, mirrorcols_ = false;
};

// Checks the request and sets up its grid. Double-sided jobs put each
// record's back on the sheet after its front, in the cell the back-side
// mirror gives, so that both sides meet when the sheet is turned. False
// with a message in `error` when the job cannot be encoded (a record index
// past 6553599, more than 327 sides, no cells, repeats past the sides or
// past 6553599 labels).
bool buildgrid(const GridRequest& rq, JobGrid& grid, std::string& error);

// The record total of a one-to-n set-up (rows x cols cells on the small
// sheet, `num` copies, C x R cells of the first layout): ceil(total / (y x
// num)) x R x C with x = (rows x cols + num) / C and y = R / x (integer
// divisions). False when the set-up would divide by 0.
bool o2ntotal(long total, int rows, int cols, int num, int C, int R, long& result);
