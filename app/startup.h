// The program's start: every window, in the fixed order, the main window first.
#pragma once

class TApplication;

// Creates the main window and then every dialog form through the
// application's form creation.
void createforms(TApplication* app);
