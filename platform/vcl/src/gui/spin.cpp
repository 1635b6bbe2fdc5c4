// The spin edit over QSpinBox.
#include "vcl/spin.h"

#include <QLineEdit>
#include <QSpinBox>
#include <climits>

#include "widgets.h"

// Puts a QSpinBox behind a windowed control. The value and text live in the Qt widget, while the
// limits are kept here and passed on together by ApplyRange. A change of the shown text, typed or
// set from code, runs OnChange unless quiet_ is set.
TSpinEdit::TSpinEdit(TComponent* AOwner) : TWinControl(AOwner, new vcl::Bridged<QSpinBox>(this))
{
    ApplyRange();
    QObject::connect(Spin(), &QSpinBox::textChanged, Spin(), [this](const QString&) {
        if (!quiet_ && OnChange) OnChange(this);
    });
    color_ = clWindow;
    width_ = 121;
    height_ = 22;
    BoundsChanged();
}

QSpinBox* TSpinEdit::Spin() const { return static_cast<QSpinBox*>(widget_.data()); }

void TSpinEdit::ApplyRange()
{
    // Two zero limits mean no limit. Swapped limits are put in order: 10 and 5 give the range 5 to
    // 10.
    if (min_ == 0 && max_ == 0) Spin()->setRange(INT_MIN, INT_MAX);
    else Spin()->setRange(std::min(min_, max_), std::max(min_, max_));
    Spin()->setSingleStep(Increment);
}

int TSpinEdit::GetValue() const { return Spin()->value(); }

void TSpinEdit::SetValue(int v) { Spin()->setValue(v); }

void TSpinEdit::SetMinValue(int v)
{
    min_ = v;
    ApplyRange();
}

void TSpinEdit::SetMaxValue(int v)
{
    max_ = v;
    ApplyRange();
}

String TSpinEdit::GetText() const { return Spin()->text(); }

void TSpinEdit::SetText(const String& s)
{
    bool ok = false;
    int v = s.qt().trimmed().toInt(&ok);
    if (ok) Spin()->setValue(v);
    else if (QLineEdit* le = Spin()->findChild<QLineEdit*>()) le->setText(s.qt());
}
