// The cell texts of a string grid, stored compactly.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

// Column c holds the texts of its rows back to back in one buffer, each as
// its UTF-8 length (1 byte up to 127 bytes, LEB128) and its UTF-8 bytes, and
// a 4-byte offset per row, up to the last row ever written inside the grid.
// Offset 0 is the buffer's leading empty text, which every empty cell shares.
// Cells written outside the grid (and beyond their column's rows) wait in a
// small map until the grid grows over them, so a stray far-off write costs
// one entry, not a column of rows.
class GridCells {
public:
    QString get(int c, int r) const;
    // inside: (c, r) lies inside the grid's rows and columns.
    void set(int c, int r, const QString& s, bool inside);
    // The grid now has cols x rows: waiting cells inside it take their place
    // in the columns.
    void cover(int cols, int rows);
    // Bytes held for texts and spans (tests and benchmarks).
    size_t bytes() const;

private:
    struct Column {
        std::string text = std::string(1, '\0');
        std::vector<uint32_t> rows;
        size_t dead = 0;   // bytes of text no row points at any more
    };
    static void put(Column& col, int r, const QByteArray& u);
    static void compact(Column& col);

    std::vector<Column> cols_;
    std::map<std::pair<int, int>, QString> waiting_;
};

}  // namespace vcl
