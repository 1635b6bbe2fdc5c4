// The windows of this folder that start-up creates, with the controls and
// fields that other windows and the jobs read. Their commands and the rest
// of their controls come with the code of each window.
#pragma once

#include <vector>

#include "model/public_text.h"
#include "vcl/vcl_gui.h"
#include "datatools/datatools_forms.h"
#include "dialogs/color_form.h"
#include "dialogs/selffit_form.h"
#include "dialogs/curve_form.h"
#include "dialogs/image_pro.h"
#include "dialogs/randgrid_form.h"
#include "dialogs/randline_pro.h"

class TQrCode;

// Two windows that start-up creates and no command opens yet: each an empty
// dialog with its caption and a close button.
class TPatternForm : public TForm {
public:
    explicit TPatternForm(TComponent* AOwner);
    String ClassName() const override { return "TPatternForm"; }
    TButton* CloseBtn = nullptr;
};
extern TPatternForm* PatternForm;

class TPicfrm : public TForm {
public:
    explicit TPicfrm(TComponent* AOwner);
    String ClassName() const override { return "TPicfrm"; }
    TButton* CloseBtn = nullptr;
};
extern TPicfrm* Picfrm;

// The text and paragraph window `SelfFitForm` lives in selffit_form.h.

class TOrderForm : public TForm {
public:
    explicit TOrderForm(TComponent* AOwner);
    String ClassName() const override { return "TOrderForm"; }
};
extern TOrderForm* OrderForm;

// The merge dialog `Mergefrm` and the expression editor `expressionform`
// live in datatools/.

class TGradientCurve : public TForm {
public:
    explicit TGradientCurve(TComponent* AOwner);
    ~TGradientCurve() override;
    String ClassName() const override { return "TGradientCurve"; }
    // The eleven points being edited, changed in place; the code dialog sets
    // it before it shows this window (not modal).
    CvPoint* p = nullptr;
    // The QR element whose points `p` are: taken at showing when it is not
    // that element already. When it is freed the window hides and forgets both.
    TQrCode* owner = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TButton* ResetBtn = nullptr;
    TButton* CloseBtn = nullptr;

    void FormShow(TObject* Sender);
    void PaintBox1Paint(TObject* Sender);
    void PaintBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBox1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void PaintBox1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ResetBtnClick(TObject* Sender);
    // The plot's pixel of a curve value (0..250 on both axes, y upward).
    static TPoint toscreen(double x, double y);
    // Appends to `out` the smooth curve through pts[0 .. count-1]: one cubic
    // Bezier per segment (controls from the neighbouring midpoints, factor
    // 0.6), 51 samples each from its start to its end point, type 0. Keeps no
    // state, so a job's thread may call it.
    static void createCurve(const CvPoint* pts, int count, std::vector<CvPoint>& out);

protected:
    void Notification(TComponent* c, TOperation op) override;

private:
    void follow(TQrCode* q);
    int dragged_ = -1;             // the point under the pressed pointer
    TQrCode* watched_ = nullptr;  // the element whose freeing we are told of
};
extern TGradientCurve* GradientCurve;
