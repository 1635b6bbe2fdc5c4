// A design page for the element-control tests: a TScrollBoxEx on an offscreen
// form at a zoom, on which a control is placed at its millimetre box as the
// canvas and the template reader place it, and whose pixels can be grabbed.
//
// The page sets the program's zoom `bl` for its lifetime (and restores the
// previous value when it goes), so a control that reads `bl` while it draws
// sees the page's zoom.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <memory>

#include "vcl/forms.h"

class TScrollBoxEx;

namespace testsupport {

// Millimetres per screen pixel at zoom 1 on the tests' 96-dpi screen: the
// program's screenX and screenY.
constexpr double kScreenMm = 25.39999968 / 96;

class ElementPage {
public:
    // A white page of width x height pixels, shown on an offscreen form.
    explicit ElementPage(double zoom = 1.0, int width = 640, int height = 480);
    ~ElementPage();
    ElementPage(const ElementPage&) = delete;
    ElementPage& operator=(const ElementPage&) = delete;

    TForm* form() const { return form_.get(); }
    TScrollBoxEx* page() const { return page_; }
    double zoom() const { return zoom_; }

    // The pixel length of mm millimetres at the page's zoom, as the canvas
    // converts it: int(mm x zoom / screenX + 0.5).
    int px(double mm) const;
    // The pixel box of the millimetre box (left, top, width, height).
    QRect box(double l, double t, double w, double h) const;
    // Makes the page c's parent and gives c the pixel box of (l, t, w, h).
    // Returns the box.
    QRect place(TControl* c, double l, double t, double w, double h) const;

    // The page's client pixels as they are shown now (pending paints done).
    QImage grab() const;
    // The part of the page under r (page client coordinates).
    QImage grab(const QRect& r) const;
    // The part of the page under c's bounds.
    QImage grab(TControl* c) const;

private:
    std::unique_ptr<TForm> form_;
    TScrollBoxEx* page_ = nullptr;
    double zoom_ = 1.0;
    double oldZoom_ = 1.0;
};

// Whether two colours differ by at most tolerance in each of red, green, blue.
bool sameColor(QRgb a, QRgb b, int tolerance = 0);
// The smallest rectangle holding every pixel of the colour (within
// tolerance); an empty QRect when there is none.
QRect inkBox(const QImage& image, QRgb color, int tolerance = 0);
// The smallest rectangle holding every pixel that is not the background.
QRect inkBoxExcept(const QImage& image, QRgb background, int tolerance = 0);
// How many pixels have the colour (within tolerance).
int countColor(const QImage& image, QRgb color, int tolerance = 0);

}  // namespace testsupport
