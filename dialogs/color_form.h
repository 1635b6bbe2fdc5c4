// The colour window and the custom colour editor that it opens. Both are
// single windows created at start-up and kept between showings; callers
// preset the public fields, call ShowModal and read them back on mrOk.
#pragma once

#include <mutex>

#include "vcl/vcl_gui.h"

class TStringGrid;

// A colour the window or the editor is about to give back.
struct ColorChoice {
    TColor color = clBlack;
    int colortype = 0;  // 0 nothing chosen, 1 RGB, 2 CMYK, 3 pattern
    int val1 = 0, val2 = 0, val3 = 0, val4 = 0;
    String pattern;
    int xlines = 0, ylines = 0;
};

class TColorForm : public TForm {
public:
    explicit TColorForm(TComponent* AOwner);
    String ClassName() const override { return "TColorForm"; }
    TColor color = clBlack;  // as shown on screen; for CMYK cmyktocolor of val1..val4
    int colortype = 0;       // 0 nothing chosen yet, 1 RGB, 2 CMYK, 3 pattern
    int val1 = 0;            // C, M, Y, K in whole percent when colortype is 2
    int val2 = 0;
    int val3 = 0;
    int val4 = 0;
    String pattern;  // the pattern picture's file (colortype 3)
    int xlines = 0;
    int ylines = 0;

    TStringGrid* PaletteGrid = nullptr;  // 8 x 3 fixed colours
    TImage* CurrentImage = nullptr;
    TButton* CustomBtn = nullptr;
    TEdit* PatternEdt = nullptr;
    TButton* PatternBtn = nullptr;
    TEdit* XLinesEdt = nullptr;
    TEdit* YLinesEdt = nullptr;
    TButton* UsePatternBtn = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;

    // What is chosen so far in this showing; the fields take it on OK.
    const ColorChoice& staged() const { return staged_; }

    void FormShow(TObject* Sender);
    void PaletteGridClick(int col, int row);
    void PaletteGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void CustomBtnClick(TObject* Sender);
    void PatternBtnClick(TObject* Sender);
    void UsePatternBtnClick(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

    // The palette entry of a cell: "c_m_y_k" or "r_g_b".
    static String paletteentry(int col, int row);

private:
    void showcurrent(TColor c);
    ColorChoice staged_;
};
extern TColorForm* ColorForm;

class TCustomizedColor : public TForm {
public:
    explicit TCustomizedColor(TComponent* AOwner);
    String ClassName() const override { return "TCustomizedColor"; }
    TEdit* SpotEdt = nullptr;  // spot colour name, free text
    TEdit* Redt = nullptr;     // always integer text, "0" at start
    TEdit* Gedt = nullptr;
    TEdit* Bedt = nullptr;
    TEdit* Cedt = nullptr;
    TEdit* Medt = nullptr;
    TEdit* Yedt = nullptr;
    TEdit* Kedt = nullptr;
    TRadioButton* RadioRGB = nullptr;
    TRadioButton* RadioCMYK = nullptr;
    TImage* PreviewImage = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    // The colour to start from at the next showing ("r_g_b" or "c_m_y_k");
    // the showing empties it.
    String colorstr;

    void FormActivate(TObject* Sender);
    void FormShow(TObject* Sender);
    void RGBChange(TObject* Sender);
    void CMYKChange(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

private:
    void setboxes(TEdit* const* boxes, const int* values, int n);
    void preview();
    int quiet_ = 0;  // boxes being filled from code
};
extern TCustomizedColor* CustomizedColor;

// A text that the job threads copy while the window thread may assign it:
// assignment and reading keep the syntax of a plain String member.
class GuardedString {
public:
    GuardedString() = default;
    GuardedString(const String& s) : value_(s) {}
    GuardedString(const GuardedString& o) : value_(String(o)) {}
    GuardedString& operator=(const String& s)
    {
        std::lock_guard<std::mutex> l(m_);
        value_ = s;
        return *this;
    }
    GuardedString& operator=(const GuardedString& o) { return *this = String(o); }
    operator String() const
    {
        std::lock_guard<std::mutex> l(m_);
        return value_;
    }
    String get() const { return String(*this); }
    bool operator==(const String& s) const { return get() == s; }

private:
    mutable std::mutex m_;
    String value_;
};
