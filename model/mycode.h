#pragma once
// The design-page control of a one-dimensional barcode element (and of the
// PDF417 element, which shares the class). It holds the element's barcode
// properties; its picture is painted by the bitmap renderer of its symbology
// (TBardataBind's bitmap twins), chosen by the symbology index.
#include <functional>

#include "model/elements.h"
#include "vcl/extctrls.h"
#include "vcl/graphics.h"

// The property dialog's list of symbologies: index -> name, 29 entries.
extern const char* const kBarcodeTypeNames[29];

class TMyCode : public TImage {
public:
    explicit TMyCode(TComponent* owner);
    ~TMyCode() override;
    String ClassName() const override { return "TMyCode"; }

    // Elements made since the last new design or opened template; the maker
    // of an element counts it up and stores the new value in `id`.
    static int gid;

    String expstr;
    String colname;
    void* scriptctrl = nullptr;
    int id = 0;
    int type = 1;
    int Fdegree = 0;
    double thin = 0;
    int autothin = 0;
    double w = 0, h = 0, l = 0, t = 0;
    double bh = 0;
    int horizscaling = 100;
    String offset = "0";
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    int rows = 1, cols = 1;
    int PDF417ECLevel = 1;
    int Orientation = 0;
    String codecolor = "0_0_0_100";
    TColor codecolorarr[256] = {};
    bool autoerr = false;
    bool hasText = true;
    bool upcscale = false;
    double offseth = 0;
    double offsetx1 = 0;
    int FBarcodeType = 0;
    String FCaption;
    int BarcodeAlign = 1;
    TColor ForeColor = 0;
    TColor BackColor = 0;
    double fontsize = 6.0;
    String pathwidth = "0";
    String outcolor = "0_0_0_100";
    String forecolor;
    bool overprintfill = false;
    String FTitle;
    TFont* FFont = nullptr;  // owned
    CvPoint p[1];

    Property<int> degree{[this] { return Fdegree; }, [this](const int& v) { SetDegree(v); }};
    Property<String> Title{[this] { return FTitle; }, [this](const String& v) { SetTitle(v); }};
    Property<int> BarcodeType{[this] { return FBarcodeType; }, [this](const int& v) { SetBarcodeType(v); }};
    Property<String> Caption{[this] { return FCaption; }, [this](const String& v) { SetCaption(v); }};
    Property<TFont*> Font{[this] { return FFont; }, [this](TFont* const& v) { SetFont(v); }};

    // Hands the control to the bitmap renderer of FBarcodeType; nothing when
    // the data is empty or the symbology has no renderer.
    void PaintCode();
    void SetBarcodeType(int value);
    void SetCaption(const String& value);
    void SetDegree(int value);
    void SetTitle(const String& value);
    void SetFont(TFont* value);  // takes over the settings, not the object

    // Whether the main window is visible; the setters repaint only then. The
    // main window installs its test when it is made (its visibility, and
    // false off the user-interface thread); until then they always repaint.
    static std::function<bool()> mainWindowVisible;
};

// Pixels to millimetres at the current zoom: value x screenX (horizontal) or
// screenY, rounded to two decimals with ties to even. TSmartForm::screentomm
// is this with its own factors.
double screentomm(int value, bool horizontal, double screenX, double screenY);
