// The bitmap preview of a job: the bitmap at one to five fifths of its size.
#pragma once

#include <memory>

#include "vcl/vcl_gui.h"

class TPreviewForm : public TForm {
public:
    explicit TPreviewForm(TComponent* AOwner);
    String ClassName() const override { return "TPreviewForm"; }

    TScrollBox* ScrollBox1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TSpeedButton* ZoomOut = nullptr;  // enlarges by a fifth
    TSpeedButton* ZoomIn = nullptr;   // shrinks by a fifth
    // The image to preview; the form owns it. The job engine replaces it (the
    // previous one is freed by the reset).
    std::unique_ptr<TBitmap> bitmap;
    // Display size in fifths of the bitmap's size, 1 to 5.
    int bl = 5;

    // Copies the whole bitmap, stretched, onto the paint box; nothing
    // without a bitmap.
    void PaintBox1Paint(TObject* Sender);
    void ZoomInClick(TObject* Sender);
    void ZoomOutClick(TObject* Sender);

private:
    // The paint box at bl fifths of the bitmap, and the scroll ranges with it.
    void fit();
};
extern TPreviewForm* PreviewForm;
