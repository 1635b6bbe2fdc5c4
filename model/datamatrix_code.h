#pragma once
// The design-page controls of the drug-supervision code (TMonCode, whose
// preview TBardataBind::DrawMon128 paints from its fields) and of the Data
// Matrix element (TMatrxCode, which encodes with its own hidden TDataMatrix
// and paints the modules, turned by its rotation).
#include <memory>

#include "vcl/extctrls.h"

class TDataMatrix;

// The narrow-bar width of a new drug code, mm; also that of a code read from
// a template that stored none.
constexpr double kMonCodeThin = 0.2;

class TMonCode : public TImage {
public:
    explicit TMonCode(TComponent* owner);
    ~TMonCode() override;
    String ClassName() const override { return "TMonCode"; }

    static int gid;

    int id = 0;
    String expstr;
    String fontsize;  // points, as text
    String fontname;
    String caption;
    String colname;
    double thin = 0;
    int autothin = 0;
    int degree = 0;
    double w = 0, h = 0, l = 0, t = 0;
    double offseth = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
};

// The message of data that does not fit the chosen size.
extern const char* const kVersionTooLow;

class TMatrxCode : public TImage {
public:
    explicit TMatrxCode(TComponent* owner);
    ~TMatrxCode() override;
    String ClassName() const override { return "TMatrxCode"; }

    static int gid;

    String expstr;
    String caption;
    String colname;
    int id = 0;
    String forecolor;
    TColor ForeColor = 0;
    TDataMatrix* datamatrx = nullptr;  // owned, freed with the element
    double w = 0, h = 0, l = 0, t = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    int degree = 0;
    String gs1;  // "1": GS1 Data Matrix
    int ver = 0;  // 0 automatic, 1..24 square sizes, 25..30 rectangular

    // Encodes and draws `text`: whole-pixel modules of one size in the middle
    // of the picture, where it has a pixel a module. Data that does not fit `ver` shows
    // "版本号太低！" and keeps picture and caption; a control without width
    // or height shows "Size too small!".
    void setdata(const String& text);

private:
    std::unique_ptr<TDataMatrix> encoder_;
};
