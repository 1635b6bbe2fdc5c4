// What the element controls of the code and pattern kinds read of the main
// window while they encode and draw: its settings (the QR options of
// design.ini), its zoom, its selection handle and its property grid.
//
// In the program these are the main window's own members; a test that has no
// main window installs a stand-in with setelementhost. Without either, the
// settings are the design.ini defaults, the zoom is `bl`, and there is no
// handle and no grid.
#pragma once

#include "vcl/vcl.h"

struct DesignSettings;
class TStretchHandle;
class TValueListEditor;
class TWinControl;
class TControl;

struct ElementHost {
    const DesignSettings* settings = nullptr;  // never null once read through elementhost()
    TStretchHandle* handle = nullptr;
    TValueListEditor* grid = nullptr;
    TWinControl* mainWindow = nullptr;  // the handle's parent when it holds nothing
    double screenX = 25.39999968 / 96;  // millimetres per pixel at zoom 1
    double screenY = 25.39999968 / 96;
};

// The host as it stands now (read at every call).
ElementHost elementhost();
// A stand-in for the main window (tests); nullptr goes back to the main window.
void setelementhost(const ElementHost* host);

// The longest side, in pixels, that a code or pattern preview is drawn at:
// 2.6 m at zoom 1. A larger box (a damaged template) keeps its picture
// instead of taking gigabytes for one.
constexpr int previewsidemax = 10000;

// Whether the main window is visible: the setters of the code controls
// repaint only then (TMyCode::mainWindowVisible; always while it is unset).
bool mainwindowvisible();

// Shows w and h of the selected element in the property grid under the
// captions geti18("89") and geti18("90"), when the handle holds exactly this
// one control; nothing on a job's thread (the grid is the window's).
void showsizeingrid(TControl* control, double w, double h);
