// The value list editor.
#include "vcl/valedit.h"


// Shows the name=value lines of strings_ in a two-column grid. Row 0 holds the titles, so string i
// is in row i + 1. A change to the strings refreshes the grid through OnChange, and a typed value
// goes back through CellEdited, with syncing_ keeping that write from refreshing the grid in turn.
// The last edited cell is remembered until the user moves on, leaves the grid or presses Enter,
// and is then passed to OnValidate.
TValueListEditor::TValueListEditor(TComponent* AOwner)
    : TStringGrid(AOwner), strings_(new TStringList), titles_(new TStringList)
{
    titles_->Add("Key");
    titles_->Add("Value");
    titles_->OnChange = [this](TObject*) { RefreshFromStrings(); };
    strings_->OnChange = [this](TObject*) {
        if (!syncing_) RefreshFromStrings();
        if (OnStringsChange) OnStringsChange(this);
    };
    fixedCols_ = 0;
    fixedRows_ = 1;
    SetColCount(2);
    SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goAlwaysShowEditor,
                            goThumbTracking});
    RefreshFromStrings();
}

// A value typed into the grid goes to Strings; it is validated when the
// cell is left.
void TValueListEditor::CellEdited(int c, int r, const String& s)
{
    TStringGrid::CellEdited(c, r, s);
    if (quiet_ || c != 1 || r < 1) return;
    const int i = r - 1;
    if (i >= strings_->Count()) return;
    // Holds back the refresh only; OnStringsChange still runs for this write.
    syncing_ = true;
    strings_->SetValueFromIndex(i, s);
    syncing_ = false;
    lastEditRow_ = r;
    lastEditCol_ = c;
}

// The keys are edited through Keys, never in the grid.
bool TValueListEditor::CellEditable(int c, int r) const
{
    if (c == 0 && r >= 1 && r <= strings_->Count()) return false;
    return TStringGrid::CellEditable(c, r);
}

void TValueListEditor::CurrentCellMoved(int, int, int pc, int pr)
{
    if (pr >= 1 && pr == lastEditRow_ && pc == lastEditCol_) ValidateCell(pc, pr);
}

// Leaving the grid ends the cell edit first; OnExit stays the program's own.
void TValueListEditor::DoExit()
{
    if (lastEditRow_ >= 1) ValidateCell(lastEditCol_, lastEditRow_);
    TStringGrid::DoExit();
}

void TValueListEditor::KeyPress(WideChar& Key)
{
    // Key is a reference that the inherited handler may change, so Enter is noted before the call.
    const bool ends = Key == 13;
    TStringGrid::KeyPress(Key);
    if (ends && lastEditRow_ >= 1) ValidateCell(lastEditCol_, lastEditRow_);
}

TValueListEditor::~TValueListEditor()
{
    // The handlers go first, so that nothing done while the lists are deleted can call back into
    // this object.
    strings_->OnChange = nullptr;
    titles_->OnChange = nullptr;
    delete strings_;
    delete titles_;
}

void TValueListEditor::RefreshFromStrings()
{
    SetRowCount(strings_->Count() + 1);
    SetCell(0, 0, titles_->Count() > 0 ? titles_->Get(0) : String());
    SetCell(1, 0, titles_->Count() > 1 ? titles_->Get(1) : String());
    for (int i = 0; i < strings_->Count(); ++i) {
        // A line that yields no name is shown whole in the key column.
        SetCell(0, i + 1, strings_->GetName(i).IsEmpty() ? strings_->Get(i) : strings_->GetName(i));
        SetCell(1, i + 1, strings_->GetValueFromIndex(i));
    }
}

String TValueListEditor::GetValue(const String& key) const { return strings_->GetValue(key); }

void TValueListEditor::SetValue(const String& key, const String& value)
{
    int i = strings_->IndexOfName(key);
    if (i < 0) {
        // Adding a line runs OnChange, which refreshes the whole grid; for a known key only the
        // one cell is updated.
        strings_->Add(key + "=" + value);
        return;
    }
    syncing_ = true;
    strings_->SetValueFromIndex(i, value);
    syncing_ = false;
    SetCell(1, i + 1, value);
}

String TValueListEditor::GetKey(int row) const
{
    if (row < 1 || row > strings_->Count()) return String();
    return strings_->GetName(row - 1);
}

void TValueListEditor::SetKey(int row, const String& key)
{
    if (row < 1 || row > strings_->Count()) return;
    strings_->Put(row - 1, key + "=" + strings_->GetValueFromIndex(row - 1));
}

bool TValueListEditor::FindRow(const String& key, int& row) const
{
    int i = strings_->IndexOfName(key);
    row = i < 0 ? -1 : i + 1;
    return i >= 0;
}

int TValueListEditor::InsertRow(const String& key, const String& value, bool append)
{
    if (append) return strings_->Add(key + "=" + value) + 1;
    // With row 3 current, the line goes in at index 2 and takes row 3 itself. On the title row the
    // index stays at 0.
    int r = std::max(0, GetRow() - 1);
    strings_->Insert(r, key + "=" + value);
    return r + 1;
}

void TValueListEditor::DeleteRow(int row)
{
    if (row >= 1 && row <= strings_->Count()) strings_->Delete(row - 1);
}

void TValueListEditor::ValidateCell(int ACol, int ARow)
{
    // Forgotten before OnValidate runs, so a handler that moves the focus away does not have the
    // same edit validated again.
    lastEditRow_ = lastEditCol_ = -1;
    if (ARow < 1 || ARow > strings_->Count()) return;
    if (OnValidate) OnValidate(this, ACol, ARow, GetKey(ARow), strings_->GetValueFromIndex(ARow - 1));
}
