// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include <vector>

#include "model/public_text.h"
#include "vcl/vcl_gui.h"
#include "datatools/datatools_forms.h"

class TRandLinePro : public TForm {
public:
    explicit TRandLinePro(TComponent* AOwner);
    String ClassName() const override { return "TRandLinePro"; }
    TEdit* rows = nullptr;
    TEdit* cols = nullptr;
    TEdit* num = nullptr;
    TEdit* ColorNum = nullptr;
    TEdit* LenEdt = nullptr;
    TComboBox* thick = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TRadioButton* Radioline = nullptr;
    TRadioButton* Radiocurve = nullptr;
    TRadioButton* Radiodot = nullptr;
    TRadioButton* Radioboth = nullptr;
    String color;
};
extern TRandLinePro* RandLinePro;

class Trandgridfrm : public TForm {
public:
    explicit Trandgridfrm(TComponent* AOwner);
    String ClassName() const override { return "Trandgridfrm"; }
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TComboBox* ColName = nullptr;
};
extern Trandgridfrm* randgridfrm;

class TPatternForm : public TForm {
public:
    explicit TPatternForm(TComponent* AOwner);
    String ClassName() const override { return "TPatternForm"; }
};
extern TPatternForm* PatternForm;

class TPicfrm : public TForm {
public:
    explicit TPicfrm(TComponent* AOwner);
    String ClassName() const override { return "TPicfrm"; }
};
extern TPicfrm* Picfrm;

class TSelfFitForm : public TForm {
public:
    explicit TSelfFitForm(TComponent* AOwner);
    String ClassName() const override { return "TSelfFitForm"; }
    String numcolor;   // the colour of the numbers, restored by a template load
    TComboBox* ColBox = nullptr;  // the fields of the connected source
};
extern TSelfFitForm* SelfFitForm;

class TColorForm : public TForm {
public:
    explicit TColorForm(TComponent* AOwner);
    String ClassName() const override { return "TColorForm"; }
    TColor color = clBlack;
    int colortype = 0;
    int val1 = 0;
    int val2 = 0;
    int val3 = 0;
    int val4 = 0;
    String pattern;  // the pattern picture's file (colortype 3)
    int xlines = 0;
    int ylines = 0;
};
extern TColorForm* ColorForm;

class TCustomizedColor : public TForm {
public:
    explicit TCustomizedColor(TComponent* AOwner);
    String ClassName() const override { return "TCustomizedColor"; }
    TEdit* SpotEdt = nullptr;
    TEdit* Redt = nullptr;
    TEdit* Gedt = nullptr;
    TEdit* Bedt = nullptr;
    String colorstr;
};
extern TCustomizedColor* CustomizedColor;

class TCurve : public TForm {
public:
    explicit TCurve(TComponent* AOwner);
    String ClassName() const override { return "TCurve"; }
    TEdit* FileEdit = nullptr;
    TEdit* WordEdit = nullptr;
    TEdit* BoldEdt = nullptr;
    TEdit* CharSpacing = nullptr;
    TCheckBox* RotateChk = nullptr;
    TComboBox* ComboBox1 = nullptr;
};
extern TCurve* Curve;

class TOrderForm : public TForm {
public:
    explicit TOrderForm(TComponent* AOwner);
    String ClassName() const override { return "TOrderForm"; }
};
extern TOrderForm* OrderForm;

class TImagePro : public TForm {
public:
    explicit TImagePro(TComponent* AOwner);
    String ClassName() const override { return "TImagePro"; }
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
};
extern TImagePro* ImagePro;

// The merge dialog `Mergefrm` and the expression editor `expressionform`
// live in datatools/.

class TGradientCurve : public TForm {
public:
    explicit TGradientCurve(TComponent* AOwner);
    String ClassName() const override { return "TGradientCurve"; }
    // Appends to `out` the smooth curve through pts[0 .. count-1]: one cubic
    // Bezier per segment (controls from the neighbouring midpoints, factor
    // 0.6), 51 samples each from its start to its end point, type 0. Keeps no
    // state, so a job's thread may call it.
    static void createCurve(const CvPoint* pts, int count, std::vector<CvPoint>& out);
};
extern TGradientCurve* GradientCurve;
