// The string grid: its cells in a compact store, shown by a QTableView.
#pragma once

#include <memory>

#include "vcl/controls.h"

class QTableView;
namespace vcl {
class GridCells;
class GridModel;
}  // namespace vcl

enum TGridOption { goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                   goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving,
                   goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking };
typedef SetOf<TGridOption> TGridOptions;
enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
typedef SetOf<TGridDrawStateItem> TGridDrawState;
typedef Closure<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)> TDrawCellEvent;
typedef Closure<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)> TSelectCellEvent;
typedef Closure<void(TObject* Sender, int ACol, int ARow, const String& Value)> TSetEditEvent;
typedef Closure<void(TObject* Sender, int ACol, int ARow, String& Value)> TGetEditEvent;

// Cells[c][r]: column c, row r. Rows and columns count the fixed ones. A cell
// written outside ColCount/RowCount is kept and shows once the grid grows to
// hold it; cells cut off by shrinking the grid come back when it grows again.
// Negative indices read empty and take nothing.
// The texts are kept per column, back to back in UTF-8, so a grid of a
// million records costs about the bytes of its texts plus 8 bytes a cell;
// the view asks only for the cells it draws.
class TStringGrid : public TCustomControl {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;
    String ClassName() const override { return "TStringGrid"; }

    String GetCell(int c, int r) const;
    void SetCell(int c, int r, const String& s);
    class CellColumn {
    public:
        CellColumn(TStringGrid* g, int c) : g_(g), c_(c) {}
        class Ref {
        public:
            Ref(TStringGrid* g, int c, int r) : g_(g), c_(c), r_(r) {}
            operator String() const { return g_->GetCell(c_, r_); }
            String operator()() const { return g_->GetCell(c_, r_); }
            Ref& operator=(const String& s) { g_->SetCell(c_, r_, s); return *this; }
            Ref& operator=(const Ref& o) { return *this = String(o); }
            bool operator==(const String& s) const { return String(*this) == s; }
            int Length() const { return String(*this).Length(); }
            bool IsEmpty() const { return String(*this).IsEmpty(); }
        private:
            TStringGrid* g_;
            int c_, r_;
        };
        Ref operator[](int r) const { return Ref(g_, c_, r); }
    private:
        TStringGrid* g_;
        int c_;
    };
    class CellsProxy {
    public:
        explicit CellsProxy(TStringGrid* g) : g_(g) {}
        CellColumn operator[](int c) const { return CellColumn(g_, c); }
    private:
        TStringGrid* g_;
    };
    CellsProxy Cells{this};
    // The strings of one column or one row (a copy).
    TStringList* ColsCopy(int c) const;

    int GetColCount() const;
    void SetColCount(int n);
    VCL_PROP(int, ColCount, GetColCount, SetColCount);
    int GetRowCount() const;
    void SetRowCount(int n);
    VCL_PROP(int, RowCount, GetRowCount, SetRowCount);
    int GetFixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);
    VCL_PROP(int, FixedCols, GetFixedCols, SetFixedCols);
    int GetFixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    VCL_PROP(int, FixedRows, GetFixedRows, SetFixedRows);
    int GetRow() const;
    void SetRow(int r);
    VCL_PROP(int, Row, GetRow, SetRow);
    int GetCol() const;
    void SetCol(int c);
    VCL_PROP(int, Col, GetCol, SetCol);
    int GetDefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int h);
    VCL_PROP(int, DefaultRowHeight, GetDefaultRowHeight, SetDefaultRowHeight);
    int GetDefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w);
    VCL_PROP(int, DefaultColWidth, GetDefaultColWidth, SetDefaultColWidth);
    int GetColWidth(int c) const;
    void SetColWidth(int c, int w);
    VCL_IPROP(int, int, ColWidths, GetColWidth, SetColWidth);
    int GetRowHeight(int r) const;
    void SetRowHeight(int r, int h);
    VCL_IPROP(int, int, RowHeights, GetRowHeight, SetRowHeight);
    TGridOptions GetOptions() const { return options_; }
    void SetOptions(TGridOptions o);
    VCL_PROP(TGridOptions, Options, GetOptions, SetOptions);
    TColor FixedColor = clBtnFace;
    bool DefaultDrawing = true;
    int TopRow() const;
    TRect CellRect(int c, int r) const;
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    TGetEditEvent OnGetEditText;
    TNotifyEvent OnTopLeftChanged;
    // The view that shows the grid; its model's EditRole setData is what the
    // cell editor commits.
    QTableView* Table() const;

protected:
    // A cell committed by the in-place editor (never by writes to Cells):
    // fires OnSetEditText.
    virtual void CellEdited(int c, int r, const String& s);
    // Whether the in-place editor may open on a cell: goEditing and not fixed.
    virtual bool CellEditable(int c, int r) const;
    // The view's current cell moved from (pc, pr) to (c, r), by the user or
    // by code (-1 for none), before OnSelectCell is asked.
    virtual void CurrentCellMoved(int c, int r, int pc, int pr);
    void UpdateFixed();
    void ResizeTable(int cols, int rows);
    int fixedCols_ = 1, fixedRows_ = 1;
    int defaultRowHeight_ = 24, defaultColWidth_ = 64;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    int quiet_ = 0;
    int curRow_ = 1, curCol_ = 1;

private:
    friend class vcl::GridModel;
    std::unique_ptr<vcl::GridCells> cells_;
    vcl::GridModel* model_;
};
