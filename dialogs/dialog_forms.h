// The windows of this folder that start-up creates. Each is a form with its
// name; its controls and commands come with the code of its window.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "vcl/vcl_gui.h"

class TRandLinePro : public TForm {
public:
    explicit TRandLinePro(TComponent* AOwner);
    String ClassName() const override { return "TRandLinePro"; }
};
extern TRandLinePro* RandLinePro;

class Trandgridfrm : public TForm {
public:
    explicit Trandgridfrm(TComponent* AOwner);
    String ClassName() const override { return "Trandgridfrm"; }
};
extern Trandgridfrm* randgridfrm;

class TPageSetForm : public TForm {
public:
    explicit TPageSetForm(TComponent* AOwner);
    String ClassName() const override { return "TPageSetForm"; }
};
extern TPageSetForm* PageSetForm;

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

class TCutForm : public TForm {
public:
    explicit TCutForm(TComponent* AOwner);
    String ClassName() const override { return "TCutForm"; }
};
extern TCutForm* CutForm;

class TSelfFitForm : public TForm {
public:
    explicit TSelfFitForm(TComponent* AOwner);
    String ClassName() const override { return "TSelfFitForm"; }
};
extern TSelfFitForm* SelfFitForm;

class TColorForm : public TForm {
public:
    explicit TColorForm(TComponent* AOwner);
    String ClassName() const override { return "TColorForm"; }
};
extern TColorForm* ColorForm;

class TCustomizedColor : public TForm {
public:
    explicit TCustomizedColor(TComponent* AOwner);
    String ClassName() const override { return "TCustomizedColor"; }
};
extern TCustomizedColor* CustomizedColor;

class TCurve : public TForm {
public:
    explicit TCurve(TComponent* AOwner);
    String ClassName() const override { return "TCurve"; }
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
};
extern TImagePro* ImagePro;

class TMergefrm : public TForm {
public:
    explicit TMergefrm(TComponent* AOwner);
    String ClassName() const override { return "TMergefrm"; }
};
extern TMergefrm* Mergefrm;

class Texpressionform : public TForm {
public:
    explicit Texpressionform(TComponent* AOwner);
    String ClassName() const override { return "Texpressionform"; }
};
extern Texpressionform* expressionform;

class TGradientCurve : public TForm {
public:
    explicit TGradientCurve(TComponent* AOwner);
    String ClassName() const override { return "TGradientCurve"; }
};
extern TGradientCurve* GradientCurve;
