// The value list editor: a two-column grid of "key=value" rows.
#pragma once

#include "vcl/grids.h"

typedef Closure<void(TObject* Sender, int ACol, int ARow, const String& KeyName, const String& KeyValue)> TOnValidateEvent;

// Strings holds "key=value" lines; row r (1-based, below the title row) shows
// Strings[r - 1]. Values["key"] reads and writes by key. Editing a value cell
// updates Strings and, when the cell is left, fires OnValidate.
class TValueListEditor : public TStringGrid {
public:
    explicit TValueListEditor(TComponent* AOwner);
    ~TValueListEditor() override;
    String ClassName() const override { return "TValueListEditor"; }
    TStrings* Strings() const { return strings_; }
    String GetValue(const String& key) const;
    void SetValue(const String& key, const String& value);
    VCL_IPROP(String, String, Values, GetValue, SetValue);
    String GetKey(int row) const;
    void SetKey(int row, const String& key);
    VCL_IPROP(String, int, Keys, GetKey, SetKey);
    TStrings* TitleCaptions() const { return titles_; }
    // The row of a key, or -1.
    bool FindRow(const String& key, int& row) const;
    int InsertRow(const String& key, const String& value, bool append);
    void DeleteRow(int row);
    // Shows Strings in the grid (called when they change).
    void RefreshFromStrings();
    // The cell edit ended (from the grid, or tests): stores the value, fires OnValidate.
    void ValidateCell(int ACol, int ARow);
    TOnValidateEvent OnValidate;
    TNotifyEvent OnStringsChange;
    // An edit still open when the grid loses the focus is validated before OnExit.
    void DoExit() override;
    // Return ends the cell's edit as leaving it does: after OnKeyPress the
    // edit is validated, and leaving the grid later validates it no more.
    void KeyPress(WideChar& Key) override;

protected:
    void CellEdited(int c, int r, const String& s) override;
    bool CellEditable(int c, int r) const override;
    void CurrentCellMoved(int c, int r, int pc, int pr) override;

private:
    TStringList* strings_;
    TStringList* titles_;
    int lastEditRow_ = -1, lastEditCol_ = -1;
    bool syncing_ = false;
};
