// The gradient curve editor offscreen: dragging a point writes its height
// into the element at once, "直线" puts the diagonal back, and freeing the
// element hides the window without a write.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs/dialog_forms.h"
#include "model/qrcode.h"
#include "testsupport/gui_test_app.h"
#include "vcl/forms.h"

namespace {

class GradientEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("dialogs_tests");
        editor = std::make_unique<TGradientCurve>(nullptr);
    }
    void showfor(TQrCode* q)
    {
        editor->p = q->p;
        editor->owner = q;  // as the code dialog's curve button leaves it
        editor->Show();
    }
    void dragpoint(int i, double fromy, double toy)
    {
        const TPoint a = TGradientCurve::toscreen(25 * i, fromy), b = TGradientCurve::toscreen(25 * i, toy);
        guitest::press(editor->PaintBox1, a.x + 2, a.y - 3);  // within the pick distance
        guitest::drag(editor->PaintBox1, b.x + 2, b.y);
        guitest::release(editor->PaintBox1, b.x + 2, b.y);
    }
    std::unique_ptr<TGradientCurve> editor;
};

TEST_F(GradientEditor, DragWritesHeightsInPlaceClampedAndResetRestoresTheDiagonal)
{
    auto q = std::make_unique<TQrCode>(nullptr);
    showfor(q.get());
    struct Row {
        int point;
        double to, expected;
    };
    const Row rows[] = {{5, 200, 200}, {3, 10, 10}, {10, 400, 250}, {0, -90, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.point);
        const float before = q->p[r.point].y;
        dragpoint(r.point, before, r.to);
        EXPECT_FLOAT_EQ(q->p[r.point].y, float(r.expected));
        EXPECT_FLOAT_EQ(q->p[r.point].x, float(25 * r.point));  // the width stays
    }
    // A press far from every point picks none: a drag then changes nothing.
    const float y7 = q->p[7].y;
    guitest::press(editor->PaintBox1, TGradientCurve::toscreen(190, 0).x, TGradientCurve::toscreen(0, 60).y);
    guitest::drag(editor->PaintBox1, TGradientCurve::toscreen(175, 0).x, TGradientCurve::toscreen(0, 0).y);
    guitest::release(editor->PaintBox1, 0, 0);
    EXPECT_FLOAT_EQ(q->p[7].y, y7);

    editor->ResetBtn->Click();
    for (int i = 0; i < 11; ++i) {
        EXPECT_FLOAT_EQ(q->p[i].x, float(25 * i));
        EXPECT_FLOAT_EQ(q->p[i].y, float(25 * i));
    }
}

TEST_F(GradientEditor, FreeingTheElementHidesTheEditorAndNothingIsWritten)
{
    auto first = std::make_unique<TQrCode>(nullptr);
    auto second = std::make_unique<TQrCode>(nullptr);
    showfor(first.get());
    dragpoint(4, 100, 150);
    EXPECT_FLOAT_EQ(first->p[4].y, 150);
    // Reopened for another element: that element's points are edited.
    editor->Close();
    showfor(second.get());
    dragpoint(4, 100, 30);
    EXPECT_FLOAT_EQ(second->p[4].y, 30);
    EXPECT_FLOAT_EQ(first->p[4].y, 150);

    second.reset();
    EXPECT_FALSE(editor->Visible);
    EXPECT_EQ(editor->p, nullptr);
    EXPECT_EQ(editor->owner, nullptr);
    // Input reaching the hidden window now has nowhere to write.
    editor->ResetBtn->Click();
    guitest::press(editor->PaintBox1, 20, 20);
    guitest::release(editor->PaintBox1, 20, 20);
    // The editor freed first lets go of its element cleanly.
    showfor(first.get());
    editor.reset();
    first.reset();
}

TEST(GradientCurveSampling, OrderAndEnds)
{
    std::vector<CvPoint> out;
    TGradientCurve::createCurve(nullptr, 0, out);
    EXPECT_TRUE(out.empty());
    // Rising x with uneven steps and a step in y: x never turns back, the
    // ends are the first and last points, and the overshoot is not clamped
    // (the renderer clamps its blend factor).
    CvPoint pts[11];
    const float xs[11] = {0, 5, 30, 40, 100, 120, 130, 200, 210, 240, 250};
    for (int i = 0; i < 11; ++i) pts[i] = CvPoint(xs[i], i < 5 ? 0.f : 250.f);
    TGradientCurve::createCurve(pts, 11, out);
    ASSERT_EQ(out.size(), 510u);
    for (size_t i = 1; i < out.size(); ++i) ASSERT_GE(out[i].x, out[i - 1].x - 1e-3) << i;
    EXPECT_FLOAT_EQ(out.front().x, 0);
    EXPECT_FLOAT_EQ(out.back().x, 250);
    float lo = 0, hi = 250;
    for (const CvPoint& c : out) lo = std::min(lo, c.y), hi = std::max(hi, c.y);
    EXPECT_LT(lo, 0);
    EXPECT_GT(hi, 250);
}

}  // namespace
