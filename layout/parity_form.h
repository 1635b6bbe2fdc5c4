// The odd/even merge dialog "合并": two PDF files, one with the odd and one
// with the even pages of a double-sided job, appended or interleaved.
#pragma once

#include "vcl/vcl_gui.h"

class TFParity : public TForm {
public:
    explicit TFParity(TComponent* AOwner);
    String ClassName() const override { return "TFParity"; }
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* Brower1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton* Brower2 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TButton* Confirm = nullptr;
    TButton* Cancel = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    void Brower1Click(TObject* Sender);
    void Brower2Click(TObject* Sender);
    void ConfirmClick(TObject* Sender);
    void CancelClick(TObject* Sender);
};
extern TFParity* FParity;

// Writes the merge of the odd-pages and even-pages PDFs to `out`: append
// puts every even page after the odd ones; interleaving alternates odd and
// even pages and keeps the longer file's remaining pages at the end. Every
// page takes the size of the first odd page, its content scaled to fill it.
// On failure (a file that does not open as a PDF, a page that cannot be
// imported, a write error) returns false with the message and writes no
// file; an older file of that name stays as it was.
bool mergeparity(const String& odd, const String& even, bool append, const String& out, String& error);

// Moves `from` over `to` in one step: renamed when both are on one file
// system, else copied beside `to` and renamed there; `to` is never deleted
// first. False, with the reason, when it could not be done (`to` unchanged).
bool replacefile(const String& from, const String& to, String& error);
