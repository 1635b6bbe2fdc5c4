// The string grid: a table model over the grid's cell store.
#include "vcl/grids.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include "grid_cells.h"
#include "widgets.h"

namespace {

// Draws the platform's fixed cells and hands every cell to OnDrawCell.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QObject* parent, TStringGrid* g) : QStyledItemDelegate(parent), g_(g) {}
    // A cell is fixed when either coordinate falls in the fixed band: with one fixed column and
    // one fixed row, (0, 3) and (3, 0) are fixed and (1, 1) is not. OnDrawCell runs after the
    // default drawing and so paints over it.
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        int c = index.column(), r = index.row();
        bool fixed = c < g_->FixedCols() || r < g_->FixedRows();
        if (g_->DefaultDrawing) {
            if (fixed) {
                p->fillRect(opt.rect, TColorToQColor(g_->FixedColor));
                p->setPen(Qt::gray);
                // With a one-pixel pen drawRect covers one pixel more than the rectangle's width
                // and height, so it is shrunk to keep the frame inside the cell.
                p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
                p->setPen(TColorToQColor(g_->Font()->Color));
                p->drawText(opt.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
            } else {
                QStyledItemDelegate::paint(p, opt, index);
            }
        }
        if (g_->OnDrawCell) {
            TGridDrawState st;
            if (opt.state & QStyle::State_Selected) st << gdSelected;
            if (opt.state & QStyle::State_HasFocus) st << gdFocused;
            if (fixed) st << gdFixed;
            // QRect's right() and bottom() are the last pixels inside, while the TRect ends one
            // past them: a cell at left 10, 64 wide, has right() 73 and gets 74.
            TRect rect(opt.rect.left(), opt.rect.top(), opt.rect.right() + 1, opt.rect.bottom() + 1);
            p->save();
            g_->Canvas()->BeginPaint(p);
            // Qt's painting cannot carry an exception: the program's error is
            // reported and the paint ends normally.
            vcl::Safely(g_, [&] { g_->OnDrawCell(g_, c, r, rect, st); });
            g_->Canvas()->EndPaint();
            p->restore();
        }
    }

    // Return in a cell editor hands the typed text to the cell and ends the
    // edit at once, then goes on to the grid as its key press (the item view
    // itself would store the text only later, after the grid had seen the
    // key, and store it a second time).
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                auto* editor = static_cast<QWidget*>(o);
                // The commit comes first: the view reads the text out of the editor and passes it
                // to GridModel::setData, so the editor must still be open.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return false;
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }

private:
    TStringGrid* g_;
};

using GridWidget = vcl::Bridged<QTableView>;

}  // namespace

namespace vcl {

// The grid's rows and columns as the view sees them; the texts come from the
// grid's store on demand.
class GridModel : public QAbstractTableModel {
public:
    GridModel(QObject* parent, TStringGrid* g) : QAbstractTableModel(parent), g_(g) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles get an invalid value, which leaves fonts, colours and alignment to the
        // view's defaults.
        if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
        return g_->cells_->get(index.column(), index.row());
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid()) return false;
        const int c = index.column(), r = index.row();
        const String s(value.toString());
        // The store is written before dataChanged, since views answer that signal by reading the
        // cell again, and CellEdited comes last so that OnSetEditText finds the new text in the
        // grid. A valid index lies within the model, hence inside is true.
        g_->cells_->set(c, r, s.qt(), true);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        g_->CellEdited(c, r, s);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (g_->CellEditable(index.column(), index.row())) f |= Qt::ItemIsEditable;
        return f;
    }
    void changed(int c, int r)
    {
        // Announces a write made by SetCell. It bypasses CellEdited, so texts set by the program
        // raise no OnSetEditText. Note that index takes the row first.
        const QModelIndex i = index(r, c);
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    }
    // Rows and columns added or removed at the ends, as the view expects to
    // be told; the cells themselves stay in the store.
    void resize(int cols, int rows)
    {
        // Each count changes between its begin and end call, as Qt requires, and the ranges are
        // inclusive: growing from 5 to 8 columns inserts 5 to 7, shrinking from 5 to 3 removes 3
        // to 4.
        if (cols < cols_) {
            beginRemoveColumns(QModelIndex(), cols, cols_ - 1);
            cols_ = cols;
            endRemoveColumns();
        } else if (cols > cols_) {
            beginInsertColumns(QModelIndex(), cols_, cols - 1);
            cols_ = cols;
            endInsertColumns();
        }
        if (rows < rows_) {
            beginRemoveRows(QModelIndex(), rows, rows_ - 1);
            rows_ = rows;
            endRemoveRows();
        } else if (rows > rows_) {
            beginInsertRows(QModelIndex(), rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        }
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    TStringGrid* g_;
    int rows_ = 0, cols_ = 0;
};

}  // namespace vcl

TStringGrid::TStringGrid(TComponent* AOwner)
    : TCustomControl(AOwner, new GridWidget(this)), cells_(std::make_unique<vcl::GridCells>())
{
    QTableView* t = Table();
    model_ = new vcl::GridModel(t, this);
    t->setModel(model_);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setItemDelegate(new GridDelegate(t, this));
    // Nothing has been stored yet, so the model can be sized directly, without the cover call that
    // ResizeTable makes.
    model_->resize(5, 5);
    t->verticalHeader()->setMinimumSectionSize(0);
    t->horizontalHeader()->setMinimumSectionSize(0);
    t->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    t->horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    SetOptions(options_);
    // Must follow setModel, which gives the view a new selection model. A refusal from
    // OnSelectCell puts the previous cell back with quiet_ raised, so the nested currentChanged
    // returns early and the handler is not asked again. Without a previous cell there is nothing
    // to go back to and the move stands.
    QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, t,
                     [this](const QModelIndex& now, const QModelIndex& before) {
                         const int r = now.row(), c = now.column(), pr = before.row(), pc = before.column();
                         CurrentCellMoved(c, r, pc, pr);
                         if (quiet_ || r < 0 || c < 0) return;
                         bool can = true;
                         if (OnSelectCell) OnSelectCell(this, c, r, can);
                         if (!can && pr >= 0 && pc >= 0) {
                             ++quiet_;
                             Table()->setCurrentIndex(model_->index(pr, pc));
                             --quiet_;
                             return;
                         }
                         curRow_ = r;
                         curCol_ = c;
                     });
    color_ = clWindow;
    width_ = 320;
    height_ = 120;
    BoundsChanged();
}

TStringGrid::~TStringGrid() = default;

// The cast relies on the constructor having handed a GridWidget, itself a QTableView, to the base
// class.
QTableView* TStringGrid::Table() const { return static_cast<QTableView*>(widget_.data()); }

void TStringGrid::CellEdited(int c, int r, const String& s)
{
    // GridModel::setData calls this once the text is stored. While SetRow or SetCol holds quiet_
    // raised, a stored edit raises no event.
    if (!quiet_ && OnSetEditText) OnSetEditText(this, c, r, s);
}

bool TStringGrid::CellEditable(int c, int r) const
{
    return options_.Contains(goEditing) && c >= fixedCols_ && r >= fixedRows_;
}

// Does nothing here. The currentChanged handler calls it first, for quiet moves too and before
// OnSelectCell can refuse.
void TStringGrid::CurrentCellMoved(int, int, int, int) {}

String TStringGrid::GetCell(int c, int r) const { return String(cells_->get(c, r)); }

void TStringGrid::SetCell(int c, int r, const String& s)
{
    // Negative positions are dropped. Positions past the end are stored but not announced, as the
    // model has no index for them: in a 5 x 5 grid a text set at (7, 2) appears once the column
    // count reaches 8.
    if (c < 0 || r < 0) return;
    const bool inside = c < model_->cols() && r < model_->rows();
    cells_->set(c, r, s.qt(), inside);
    if (inside) model_->changed(c, r);
}

TStringList* TStringGrid::ColsCopy(int c) const
{
    // The caller owns the returned list; it is a snapshot, so changing it leaves the grid as it
    // was.
    auto* l = new TStringList;
    for (int r = 0; r < model_->rows(); ++r) l->Add(GetCell(c, r));
    return l;
}

int TStringGrid::GetColCount() const { return model_->cols(); }
// At least one column is kept, so a count of 0 gives 1; SetRowCount does the same for rows.
void TStringGrid::SetColCount(int n) { ResizeTable(std::max(1, n), model_->rows()); }
int TStringGrid::GetRowCount() const { return model_->rows(); }
void TStringGrid::SetRowCount(int n) { ResizeTable(model_->cols(), std::max(1, n)); }

// Cells cut off by a smaller grid stay in the store and show again when it
// grows over them; a resize touches no kept cell.
void TStringGrid::ResizeTable(int cols, int rows)
{
    if (cols == model_->cols() && rows == model_->rows()) return;
    // Growth in either direction is enough: going from 5 x 5 to 8 x 3 still calls cover. It runs
    // before the model announces the new cells, so waiting texts are in their columns when the
    // view asks for them.
    if (cols > model_->cols() || rows > model_->rows()) cells_->cover(cols, rows);
    model_->resize(cols, rows);
}

void TStringGrid::SetFixedCols(int n)
{
    fixedCols_ = std::max(0, n);
    UpdateFixed();
}

void TStringGrid::SetFixedRows(int n)
{
    fixedRows_ = std::max(0, n);
    UpdateFixed();
}

// Flags and the fixed look are worked out per cell as it is drawn or edited.
void TStringGrid::UpdateFixed() { Table()->viewport()->update(); }

int TStringGrid::GetRow() const
{
    // Without a current cell the view's index is invalid and its row is -1; the last remembered
    // row answers instead.
    const int r = Table()->currentIndex().row();
    return r >= 0 ? r : curRow_;
}

void TStringGrid::SetRow(int r)
{
    // quiet_ is a counter, so nested moves stay silent until the outermost one ends; OnSelectCell
    // is not asked about moves made by the program. The column is kept out of the fixed band: with
    // one fixed column, a current column of 0 becomes 1.
    ++quiet_;
    curRow_ = r;
    Table()->setCurrentIndex(model_->index(r, std::max(GetCol(), fixedCols_)));
    --quiet_;
}

int TStringGrid::GetCol() const
{
    const int c = Table()->currentIndex().column();
    return c >= 0 ? c : curCol_;
}

void TStringGrid::SetCol(int c)
{
    ++quiet_;
    curCol_ = c;
    Table()->setCurrentIndex(model_->index(std::max(GetRow(), fixedRows_), c));
    --quiet_;
}

void TStringGrid::SetDefaultRowHeight(int h)
{
    defaultRowHeight_ = h;
    Table()->verticalHeader()->setDefaultSectionSize(h);
    // The header default serves rows added later; existing rows are set one by one, which
    // overwrites heights given through SetRowHeight.
    for (int r = 0; r < model_->rows(); ++r) Table()->setRowHeight(r, h);
}

void TStringGrid::SetDefaultColWidth(int w)
{
    defaultColWidth_ = w;
    Table()->horizontalHeader()->setDefaultSectionSize(w);
    for (int c = 0; c < model_->cols(); ++c) Table()->setColumnWidth(c, w);
}

int TStringGrid::GetColWidth(int c) const { return Table()->isColumnHidden(c) ? 0 : Table()->columnWidth(c); }

void TStringGrid::SetColWidth(int c, int w)
{
    // A width of zero or less hides the column, and GetColWidth then reports 0; a later positive
    // width shows it again. SetRowHeight treats rows the same way.
    Table()->setColumnHidden(c, w <= 0);
    if (w > 0) Table()->setColumnWidth(c, w);
}

int TStringGrid::GetRowHeight(int r) const { return Table()->isRowHidden(r) ? 0 : Table()->rowHeight(r); }

void TStringGrid::SetRowHeight(int r, int h)
{
    Table()->setRowHidden(r, h <= 0);
    if (h > 0) Table()->setRowHeight(r, h);
}

void TStringGrid::SetOptions(TGridOptions o)
{
    options_ = o;
    QTableView* t = Table();
    // This governs how an edit may start; CellEditable still decides which cells accept one.
    t->setEditTriggers(o.Contains(goEditing) ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(o.Contains(goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    t->setSelectionMode(o.Contains(goRangeSelect) ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
    // QTableView has a single switch for its grid lines, so either option turns on both
    // directions.
    t->setShowGrid(o.Contains(goVertLine) || o.Contains(goHorzLine));
    UpdateFixed();
}

// rowAt(0) is the row at the viewport's top edge, or -1 if there is none. With one fixed row, an
// unscrolled grid gives 1 and a grid scrolled to row 7 gives 7.
int TStringGrid::TopRow() const { return std::max(fixedRows_, Table()->rowAt(0)); }

TRect TStringGrid::CellRect(int c, int r) const
{
    QTableView* t = Table();
    if (c < 0 || r < 0 || c >= model_->cols() || r >= model_->rows()) return TRect();
    // Section positions are relative to the viewport and move with scrolling, so they are mapped
    // to the outer widget, the coordinates MouseToCell takes.
    QPoint o = t->viewport()->mapTo(widget_, QPoint(t->columnViewportPosition(c), t->rowViewportPosition(r)));
    return Bounds(o.x(), o.y(), GetColWidth(c), GetRowHeight(r));
}

void TStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const
{
    QPoint p = Table()->viewport()->mapFrom(widget_, QPoint(X, Y));
    // Each result is -1 on its own when the point lies beyond the last column or row.
    ACol = Table()->columnAt(p.x());
    ARow = Table()->rowAt(p.y());
}
