// The string grid over QTableWidget.
#include "vcl/grids.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "widgets.h"

namespace {

// Draws the platform's fixed cells and hands every cell to OnDrawCell.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QObject* parent, TStringGrid* g) : QStyledItemDelegate(parent), g_(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        int c = index.column(), r = index.row();
        bool fixed = c < g_->FixedCols() || r < g_->FixedRows();
        if (g_->DefaultDrawing) {
            if (fixed) {
                p->fillRect(opt.rect, TColorToQColor(g_->FixedColor));
                p->setPen(Qt::gray);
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

private:
    TStringGrid* g_;
};

using GridWidget = vcl::Bridged<QTableWidget>;

}  // namespace

TStringGrid::TStringGrid(TComponent* AOwner) : TCustomControl(AOwner, new GridWidget(this))
{
    QTableWidget* t = Table();
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setItemDelegate(new GridDelegate(t, this));
    t->setRowCount(5);
    t->setColumnCount(5);
    t->verticalHeader()->setMinimumSectionSize(0);
    t->horizontalHeader()->setMinimumSectionSize(0);
    t->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    t->horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    SetOptions(options_);
    QObject::connect(t, &QTableWidget::itemChanged, t, [this](QTableWidgetItem* it) {
        if (!quiet_ && OnSetEditText) OnSetEditText(this, it->column(), it->row(), it->text());
    });
    QObject::connect(t, &QTableWidget::currentCellChanged, t, [this](int r, int c, int pr, int pc) {
        if (quiet_ || r < 0 || c < 0) return;
        bool can = true;
        if (OnSelectCell) OnSelectCell(this, c, r, can);
        if (!can && pr >= 0 && pc >= 0) {
            ++quiet_;
            Table()->setCurrentCell(pr, pc);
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

QTableWidget* TStringGrid::Table() const { return static_cast<QTableWidget*>(widget_.data()); }

String TStringGrid::GetCell(int c, int r) const
{
    if (c < 0 || r < 0) return String();
    if (c >= Table()->columnCount() || r >= Table()->rowCount()) {
        auto p = parked_.find({c, r});
        return p == parked_.end() ? String() : p->second;
    }
    QTableWidgetItem* it = Table()->item(r, c);
    return it ? String(it->text()) : String();
}

void TStringGrid::SetCell(int c, int r, const String& s)
{
    if (c < 0 || r < 0) return;
    if (c >= Table()->columnCount() || r >= Table()->rowCount()) {
        if (s.IsEmpty()) parked_.erase({c, r});
        else parked_[{c, r}] = s;
        return;
    }
    ++quiet_;
    QTableWidgetItem* it = Table()->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        Table()->setItem(r, c, it);
    }
    it->setText(s.qt());
    bool fixed = c < fixedCols_ || r < fixedRows_;
    it->setFlags(fixed || !options_.Contains(goEditing) ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                                                        : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
    --quiet_;
}

TStringList* TStringGrid::ColsCopy(int c) const
{
    auto* l = new TStringList;
    for (int r = 0; r < Table()->rowCount(); ++r) l->Add(GetCell(c, r));
    return l;
}

int TStringGrid::GetColCount() const { return Table()->columnCount(); }
void TStringGrid::SetColCount(int n) { ResizeTable(std::max(1, n), Table()->rowCount()); }
int TStringGrid::GetRowCount() const { return Table()->rowCount(); }
void TStringGrid::SetRowCount(int n) { ResizeTable(Table()->columnCount(), std::max(1, n)); }

// The table only holds the cells inside the grid: the texts of cells cut off
// are parked and put back when the grid grows over them again. The record
// window grows one row at a time while a source is read, so a resize only
// touches the cells it cuts off or uncovers, never the rows it keeps.
void TStringGrid::ResizeTable(int cols, int rows)
{
    QTableWidget* t = Table();
    const int oldCols = t->columnCount(), oldRows = t->rowCount();
    if (cols == oldCols && rows == oldRows) return;
    auto park = [&](int c, int r) {
        if (QTableWidgetItem* it = t->item(r, c); it && !it->text().isEmpty()) parked_[{c, r}] = String(it->text());
    };
    for (int r = 0; r < std::min(rows, oldRows) && cols < oldCols; ++r)
        for (int c = cols; c < oldCols; ++c) park(c, r);
    for (int r = rows; r < oldRows; ++r)
        for (int c = 0; c < oldCols; ++c) park(c, r);
    t->setColumnCount(cols);
    t->setRowCount(rows);
    // Parked cells are keyed by column, then row: the uncovered ones of a
    // column are one run of the map.
    auto restore = [&](int c, int fromRow, int toRow) {
        for (auto p = parked_.lower_bound({c, fromRow}); p != parked_.end() && p->first.first == c &&
                                                         p->first.second < toRow;) {
            const int r = p->first.second;
            String s = p->second;
            p = parked_.erase(p);
            SetCell(c, r, s);
        }
    };
    if (!parked_.empty()) {
        for (int c = 0; c < std::min(cols, oldCols) && rows > oldRows; ++c) restore(c, oldRows, rows);
        for (int c = oldCols; c < cols; ++c) restore(c, 0, rows);
    }
    // Cells keep their own flags (SetCell sets them from the fixed rows and
    // columns), so a new size needs no pass over the rest of the table.
    t->viewport()->update();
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

void TStringGrid::UpdateFixed()
{
    for (int r = 0; r < Table()->rowCount(); ++r)
        for (int c = 0; c < Table()->columnCount(); ++c)
            if (QTableWidgetItem* it = Table()->item(r, c)) SetCell(c, r, it->text());
    Table()->viewport()->update();
}

int TStringGrid::GetRow() const { return Table()->currentRow() >= 0 ? Table()->currentRow() : curRow_; }

void TStringGrid::SetRow(int r)
{
    ++quiet_;
    curRow_ = r;
    Table()->setCurrentCell(r, std::max(GetCol(), fixedCols_));
    --quiet_;
}

int TStringGrid::GetCol() const { return Table()->currentColumn() >= 0 ? Table()->currentColumn() : curCol_; }

void TStringGrid::SetCol(int c)
{
    ++quiet_;
    curCol_ = c;
    Table()->setCurrentCell(std::max(GetRow(), fixedRows_), c);
    --quiet_;
}

void TStringGrid::SetDefaultRowHeight(int h)
{
    defaultRowHeight_ = h;
    Table()->verticalHeader()->setDefaultSectionSize(h);
    for (int r = 0; r < Table()->rowCount(); ++r) Table()->setRowHeight(r, h);
}

void TStringGrid::SetDefaultColWidth(int w)
{
    defaultColWidth_ = w;
    Table()->horizontalHeader()->setDefaultSectionSize(w);
    for (int c = 0; c < Table()->columnCount(); ++c) Table()->setColumnWidth(c, w);
}

int TStringGrid::GetColWidth(int c) const { return Table()->isColumnHidden(c) ? 0 : Table()->columnWidth(c); }

void TStringGrid::SetColWidth(int c, int w)
{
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
    QTableWidget* t = Table();
    t->setEditTriggers(o.Contains(goEditing) ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(o.Contains(goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    t->setSelectionMode(o.Contains(goRangeSelect) ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
    t->setShowGrid(o.Contains(goVertLine) || o.Contains(goHorzLine));
    UpdateFixed();
}

int TStringGrid::TopRow() const { return std::max(fixedRows_, Table()->rowAt(0)); }

TRect TStringGrid::CellRect(int c, int r) const
{
    QTableWidget* t = Table();
    if (c < 0 || r < 0 || c >= t->columnCount() || r >= t->rowCount()) return TRect();
    QPoint o = t->viewport()->mapTo(widget_, QPoint(t->columnViewportPosition(c), t->rowViewportPosition(r)));
    return Bounds(o.x(), o.y(), GetColWidth(c), GetRowHeight(r));
}

void TStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const
{
    QPoint p = Table()->viewport()->mapFrom(widget_, QPoint(X, Y));
    ACol = Table()->columnAt(p.x());
    ARow = Table()->rowAt(p.y());
}
