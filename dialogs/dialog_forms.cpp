/*
 * Builds two placeholder dialogs through one shared helper and a third window that gets only its
 * name, and defines the global pointers to them, which are null until a form is assigned.
 */
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "dialogs/dialog_forms.h"
#include "vcl/forms.h"

namespace {

// An empty dialog: its caption and a button that closes it.
TButton* emptydialog(TForm* f, const char* name, const String& caption)
{
    f->Name = name;
    f->Caption = caption;
    f->BorderStyle = fbsDialog;
    f->Position = poMainFormCenter;
    f->SetClientWidth(300);
    f->SetClientHeight(120);
    TButton* b = MakeControl<TButton>(f, f, "CloseBtn", 205, 84, 85, 26);
    b->Caption = "关闭";
    b->Cancel = true;
    // The handler keeps the bare form pointer, which holds because the form owns the button.
    b->OnClick = [f](TObject*) { f->Close(); };
    return b;
}

}  // namespace

TPatternForm* PatternForm = nullptr;

TPatternForm::TPatternForm(TComponent* AOwner) : TForm(AOwner) {
    CloseBtn = emptydialog(this, "PatternForm", "图案");
}

TPicfrm* Picfrm = nullptr;

TPicfrm::TPicfrm(TComponent* AOwner) : TForm(AOwner) {
    CloseBtn = emptydialog(this, "Picfrm", "图片");
}

TOrderForm* OrderForm = nullptr;

TOrderForm::TOrderForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "OrderForm";
}

// Only the pointer is defined here; the methods of the class are in gradient_curve.cpp.
TGradientCurve* GradientCurve = nullptr;
