/*
 * Shows a real form with a white page on it, places controls by millimetres and takes pictures of
 * the page to measure. The constructor sets the shared bl to the page's zoom and the destructor
 * puts the old value back, so pages that overlap in time must end in reverse order. place()
 * returns the rectangle given to a control, grab() the pixels, and inkBox(), inkBoxExcept() and
 * countColor() tell what was painted.
 */
#include "testsupport/element_page.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "app/smartform.h"
#include "model/trans_edit.h"
#include "testsupport/qt_app.h"

namespace testsupport {

ElementPage::ElementPage(double zoom, int width, int height) : zoom_(zoom), oldZoom_(bl)
{
    ensureQtApplication("element_page");
    bl = zoom;
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, width + 40, height + 40);
    page_ = new TScrollBoxEx(form_.get());
    page_->Parent = form_.get();
    page_->AutoScroll = false;
    page_->Color = clWhite;
    page_->SetBounds(0, 0, width, height);
    form_->Show();
    QApplication::processEvents();
}

ElementPage::~ElementPage()
{
    // The form goes first, while bl still has the value it was built with.
    form_.reset();
    bl = oldZoom_;
}

int ElementPage::px(double mm) const { return int(mm * zoom_ / kScreenMm + 0.5); }

// Each value is rounded by itself: when l and w both come to 1.4 pixels, the box starts at 1 and
// is 1 wide, though l + w would round to 3.
QRect ElementPage::box(double l, double t, double w, double h) const
{
    return QRect(px(l), px(t), px(w), px(h));
}

QRect ElementPage::place(TControl* c, double l, double t, double w, double h) const
{
    const QRect r = box(l, t, w, h);
    c->Parent = page_;
    c->SetBounds(r.x(), r.y(), r.width(), r.height());
    return r;
}

QImage ElementPage::grab() const
{
    // Lets pending events run first, so that the picture shows the latest state.
    QApplication::processEvents();
    QWidget* client = page_->ClientWidget();
    return client->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ElementPage::grab(const QRect& r) const { return grab().copy(r); }

QImage ElementPage::grab(TControl* c) const
{
    return grab(QRect(c->Left(), c->Top(), c->Width(), c->Height()));
}

bool sameColor(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

template <typename Match>
static QRect boxOf(const QImage& image, Match match)
{
    // Starts inside out, so the first match sets all four sides, and right stays -1 when nothing
    // matches.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return QRect();
    // Both corners belong to the box: matches from x 3 to 5 give a width of 3.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect inkBox(const QImage& image, QRgb color, int tolerance)
{
    return boxOf(image, [&](QRgb p) { return sameColor(p, color, tolerance); });
}

QRect inkBoxExcept(const QImage& image, QRgb background, int tolerance)
{
    return boxOf(image, [&](QRgb p) { return !sameColor(p, background, tolerance); });
}

int countColor(const QImage& image, QRgb color, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (sameColor(image.pixel(x, y), color, tolerance)) ++n;
    return n;
}

}  // namespace testsupport
