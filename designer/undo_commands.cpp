// The main window's undo and redo commands: the tool-bar buttons and the
// Edit menu's first two items (Ctrl+Z, Ctrl+R).
#include "app/smartform.h"
#include "vcl/menus.h"

void TSmartForm::bindundocommands()
{
    auto undo = [this](TObject* s) { SundoClick(s); };
    auto redo = [this](TObject* s) { SredoClick(s); };
    Sundo->OnClick = undo;
    NUndo->OnClick = undo;
    NUndo->ShortCut = TextToShortCut("Ctrl+Z");
    Sredo->OnClick = redo;
    NRedo->OnClick = redo;
    NRedo->ShortCut = TextToShortCut("Ctrl+R");
}
