#include "output/preview_form.h"

TPreviewForm* PreviewForm = nullptr;

TPreviewForm::TPreviewForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "PreviewForm";
    Caption = "PreviewForm";
    SetBounds(Left, Top, 739, 668);
    HorzScrollBar()->Range = 443;
    HorzScrollBar()->Tracking = true;
    VertScrollBar()->Tracking = true;

    ToolBar1 = MakeControl<TToolBar>(this, this, "ToolBar1");
    ToolBar1->Align = alTop;
    ToolBar1->ButtonHeight = 26;
    ToolBar1->Height = 26;
    ZoomOut = MakeControl<TSpeedButton>(this, ToolBar1, "ZoomOut", 0, 0, 23, 26);
    ZoomOut->Caption = "+";
    ZoomOut->NumGlyphs = 2;
    ZoomOut->OnClick = [this](TObject* s) { ZoomOutClick(s); };
    ZoomIn = MakeControl<TSpeedButton>(this, ToolBar1, "ZoomIn", 23, 0, 23, 26);
    ZoomIn->Caption = "-";
    ZoomIn->NumGlyphs = 2;
    ZoomIn->OnClick = [this](TObject* s) { ZoomInClick(s); };

    ScrollBox1 = MakeControl<TScrollBox>(this, this, "ScrollBox1", 0, 35, 715, 586);
    ScrollBox1->HorzScrollBar()->Tracking = true;
    ScrollBox1->VertScrollBar()->Tracking = true;
    // Not aligned to the box: the zoom buttons and the job's end size the
    // paint box to the bitmap, and the box scrolls over it.
    PaintBox1 = MakeControl<TPaintBox>(this, ScrollBox1, "PaintBox1", 0, 0, 715, 586);
    PaintBox1->Color = clWhite;
    PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
}

void TPreviewForm::PaintBox1Paint(TObject*) {
    if (!bitmap) return;
    PaintBox1->Canvas()->StretchDraw(TRect(0, 0, PaintBox1->Width, PaintBox1->Height), bitmap.get());
}

void TPreviewForm::fit() {
    if (!bitmap) return;
    PaintBox1->Width = bitmap->Width * bl / 5;
    PaintBox1->Height = bitmap->Height * bl / 5;
    ScrollBox1->VertScrollBar()->Range = PaintBox1->Height;
    ScrollBox1->HorzScrollBar()->Range = PaintBox1->Width;
    PaintBox1->Invalidate();
}

void TPreviewForm::ZoomInClick(TObject*) {
    if (bl > 1) bl--;
    fit();
}

void TPreviewForm::ZoomOutClick(TObject*) {
    if (bl < 5) bl++;
    fit();
}
