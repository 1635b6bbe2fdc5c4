// Panels, images, paint boxes, radio groups, timers.
#pragma once

#include "vcl/controls.h"
#include "vcl/stdctrls.h"

class QTimer;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
public:
    String ClassName() const override { return "TCustomPanel"; }
    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;
    int BevelWidth = 1;
    int BorderWidth = 0;
    TAlignment Alignment = taCenter;
    bool ShowCaption = true;
    bool ParentBackground = true;
    void Paint() override;

protected:
    explicit TCustomPanel(TComponent* AOwner);
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner);
    String ClassName() const override { return "TPanel"; }
};

// A picture control. Its Canvas draws into the picture's bitmap (making the
// picture a bitmap of the control's size first when it holds none), as on the
// platform.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    String ClassName() const override { return "TImage"; }
    TPicture* Picture() const { return picture_; }
    void SetPicture(TPicture* p);
    TCanvas* Canvas();
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    VCL_PROP(bool, AutoSize, GetAutoSize, SetAutoSize);
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool v);
    VCL_PROP(bool, Stretch, GetStretch, SetStretch);
    bool GetCenter() const { return center_; }
    void SetCenter(bool v);
    VCL_PROP(bool, Center, GetCenter, SetCenter);
    bool GetProportional() const { return proportional_; }
    void SetProportional(bool v);
    VCL_PROP(bool, Proportional, GetProportional, SetProportional);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    VCL_PROP(bool, Transparent, GetTransparent, SetTransparent);
    void Paint() override;
    TNotifyEvent OnProgress;

protected:
    void PictureChanged();
    TPicture* picture_ = nullptr;
    bool autoSize_ = false, stretch_ = false, center_ = false, proportional_ = false,
         transparent_ = false;
    bool inAutoSize_ = false;
};

// A drawing surface. It keeps a backing image of its size: Canvas draws into
// that image at any time (also outside OnPaint), and the widget shows it.
// OnPaint runs on every repaint and draws into the image too.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    ~TPaintBox() override;
    String ClassName() const override { return "TPaintBox"; }
    // The backing image (what the control shows), at the box's size. It is
    // made when first drawn on, read or shown, not at each change of size
    // before: a window makes large boxes it may never show.
    QImage& BackingImage();
    // The canvas, drawing on the backing image at the box's size.
    TCanvas* Canvas() const;
    void Paint() override;
    void PaintWidget(QPaintEvent* e) override;
    // OnPaint runs for the first paint, after a change of size or of parent
    // and after an invalidation. Any other paint (drawing on the canvas outside a paint,
    // a control above moving away) only shows the backing image: drawing
    // goes to the screen at once, as on the platform, and an inverting band
    // costs no repaint.
    void Invalidate() override;
    void Repaint() override;
    void SetParent(TWinControl* p) override;
    TNotifyEvent OnPaint;

protected:
    void BoundsChanged() override;
    // The backing image made or resized to the box's size (what was drawn
    // kept, the rest the parent's colour).
    void SizeImage();
    QImage image_;
    bool inPaint_ = false;
    bool drawn_ = false;
    bool needpaint_ = true;  // the next paint runs OnPaint
};

// A radio group: Items are the buttons' captions, ItemIndex the chosen one.
class TCustomRadioGroup : public TCustomGroupBox {
public:
    ~TCustomRadioGroup() override;
    String ClassName() const override { return "TCustomRadioGroup"; }
    TStrings* Items() const { return items_; }
    int GetItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    VCL_PROP(int, ItemIndex, GetItemIndex, SetItemIndex);
    int GetColumns() const { return columns_; }
    void SetColumns(int n);
    VCL_PROP(int, Columns, GetColumns, SetColumns);
    TRadioButton* Buttons(int i) const;
    void ArrangeButtons();

protected:
    explicit TCustomRadioGroup(TComponent* AOwner);
    void BoundsChanged() override;
    void Rebuild();
    TStrings* items_ = nullptr;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
    friend class RadioGroupStrings;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    explicit TRadioGroup(TComponent* AOwner);
    String ClassName() const override { return "TRadioGroup"; }
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    String ClassName() const override { return "TBevel"; }
};

// A timer over QTimer (user-interface thread). OnTimer fires every Interval
// milliseconds while Enabled and OnTimer is set.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    String ClassName() const override { return "TTimer"; }
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool v);
    VCL_PROP(bool, Enabled, GetEnabled, SetEnabled);
    unsigned GetInterval() const { return interval_; }
    void SetInterval(unsigned ms);
    VCL_PROP(unsigned, Interval, GetInterval, SetInterval);
    TNotifyEvent GetOnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent e);
    VCL_PROP(TNotifyEvent, OnTimer, GetOnTimer, SetOnTimer);
    // Fires OnTimer now (tests).
    void Fire();

private:
    void Update();
    QTimer* timer_;
    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
};
