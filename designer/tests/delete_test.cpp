// Delete: the selected elements go, each with one record of one undo step,
// and nothing of the window points at them afterwards; in a text being
// edited, only its selected text goes.
#include <functional>

#include "designer/tests/shape_window.h"
#include "designer/undo_deleted.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "vcl/valedit.h"

namespace {

using shapetest::ShapeWindow;

// Each test builds elements on the page, attaches them to the selection handle, deletes them by
// one of the command's routes, and then compares records(), FindComponent and the window's
// pointers with what should be left.
class Deleting : public ShapeWindow {
protected:
    void SetUp() override
    {
        // The base goes first because undolist is used right after it; clearing both stacks then
        // keeps anything recorded during setup out of records().
        ShapeWindow::SetUp();
        undolist->ClearUndo();
        undolist->ClearRedo();
    }
    // Replaces the selection with members, in list order, and the tests expect the undo records in
    // that same order. The handle also takes the focus, because the delete command looks at the
    // focus before it touches the elements. A failed ASSERT here leaves only this helper; the
    // calling test runs on.
    void select(std::initializer_list<TControl*> members)
    {
        form->StretchHandle1->Detach();
        for (TControl* c : members) form->StretchHandle1->Attach(c);
        form->ActiveControl = form->StretchHandle1;
        ASSERT_EQ(form->ActiveControl(), form->StretchHandle1);
    }
    // The records of the undo list as (name, class, next).
    std::vector<std::string> records() const
    {
        std::vector<std::string> out;
        for (auto& r : undolist->undostack()) {
            // A record of another class becomes "?", so a foreign entry shows up as a mismatch in
            // the comparison instead of a null dereference.
            auto* d = dynamic_cast<CUndoDeleted*>(r.get());
            out.push_back(d ? (d->name + " " + d->elementclass + " " + IntToStr(d->next)).toStdString() : "?");
        }
        return out;
    }
    // A text element: its editor and its picture, linked both ways.
    TRichImage* text(const String& n, TMyTrans** editor = nullptr)
    {
        auto* picture = element<TRichImage>("seditimage" + n, 40, 300, 80, 30);
        auto* edit = new TMyTrans(form.get());
        // The editor is owned by the form, so FindComponent can later tell by this name whether it
        // is still there.
        edit->Name = "sedit" + n;
        edit->Visible = false;
        edit->Parent = page;
        edit->Image = picture;
        picture->myedit = edit;
        if (editor) *editor = edit;
        return picture;
    }
};

TEST_F(Deleting, ThreeElementsGoAsOneUndoStepFromTheButtonTheMenuOrTheKey)
{
    struct Way {
        const char* what;
        std::function<void(TSmartForm*)> run;
    };
    const Way ways[] = {
        {"button", [](TSmartForm* f) { f->SButtondel->Click(); }},
        {"menu", [](TSmartForm* f) { f->Ndel->Click(); }},
        {"key", [](TSmartForm* f) { guitest::key(f->StretchHandle1, Qt::Key_Delete); }},
    };
    int n = 0;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        // The three ways share one window and one undo list; without this the second way would
        // compare six records with three.
        undolist->ClearUndo();
        // The number keeps the names apart between rounds: the button deletes QRCODE1, the menu
        // QRCODE2, the key QRCODE3.
        const String k = IntToStr(++n);
        auto* qr = element<TQrCode>("QRCODE" + k, 10, 10, 40, 40);
        auto* shape = element<TMyShape>("shape" + k, 60, 10, 40, 40);
        auto* code = element<TMyCode>("BARCODE" + k, 110, 10, 80, 40);
        select({qr, shape, code});
        // Switched off beforehand, so that finding it enabled at the end shows the deletion did
        // it.
        form->Sundo->Enabled = false;
        w.run(form.get());
        // The first record carries 0 and the later ones 1, which ties them to the first: three
        // elements read 0, 1, 1 and form a single undo step.
        EXPECT_EQ(records(), (std::vector<std::string>{"QRCODE" + k.toStdString() + " TQrCode 0",
                                                       "shape" + k.toStdString() + " TMyShape 1",
                                                       "BARCODE" + k.toStdString() + " TMyCode 1"}));
        for (const char* name : {"QRCODE", "shape", "BARCODE"}) EXPECT_EQ(form->FindComponent(name + k), nullptr);
        EXPECT_TRUE(selection().empty());
        EXPECT_FALSE(form->StretchHandle1->Visible);
        // An empty handle goes back to the form; it does not stay a child of the page.
        EXPECT_EQ(form->StretchHandle1->Parent, form.get());
        EXPECT_EQ(form->control, nullptr);
        EXPECT_TRUE(form->Sundo->Enabled);
    }
}

TEST_F(Deleting, EveryKindGetsItsRecordAndAnEditorAttachedAloneStays)
{
    TMyTrans* edit = nullptr;
    // All twelve stand on the page together and go one by one, so each deletion also runs with
    // other elements still around it.
    TControl* kinds[] = {
        text("1", &edit),
        element<TQrCode>("QRCODE1", 10, 10, 40, 40),
        element<TRandQr>("RANDQR1", 10, 60, 40, 40),
        element<TRandLine>("RANDLINE1", 10, 110, 40, 40),
        element<TRandGrid>("RANDGRID1", 10, 160, 40, 40),
        element<TMatrxCode>("MATRIX1", 60, 10, 40, 40),
        element<TMonCode>("MONCODE1", 60, 60, 80, 40),
        element<TMyShape>("shape1", 60, 110, 40, 40),
        element<TMyCode>("BARCODE1", 60, 160, 80, 40),
        element<TMyImage>("SIMAGE1", 150, 10, 40, 40),
        element<TCurveImage>("CURVE1", 150, 60, 40, 40),
        element<TWeCode>("WECODE1", 150, 110, 40, 40),
    };
    for (TControl* c : kinds) {
        // Name and class are copied before the deletion, since c points at a freed object once
        // NdelClick returns.
        const std::string name = c->Name().toStdString(), cls = c->ClassName().toStdString();
        SCOPED_TRACE(cls);
        // With the list emptied for each kind, each record starts its own step and so ends in 0.
        undolist->ClearUndo();
        select({c});
        form->NdelClick(form->SButtondel);
        EXPECT_EQ(records(), std::vector<std::string>{name + " " + cls + " 0"});
        EXPECT_EQ(form->FindComponent(String(name)), nullptr);
    }
    EXPECT_EQ(form->FindComponent("sedit1"), nullptr);  // freed with its picture

    // This editor has no picture linked to it, unlike the one text() makes, so no picture's
    // deletion can take it along.
    auto* alone = element<TMyTrans>("richedit1", 200, 200, 80, 30);
    undolist->ClearUndo();
    select({alone});
    form->NdelClick(nullptr);
    EXPECT_EQ(form->FindComponent("richedit1"), alone);
    EXPECT_EQ(form->control, alone);  // visited, and still there
    EXPECT_TRUE(undolist->IsUndoEmpty());
    EXPECT_TRUE(selection().empty());
}

TEST_F(Deleting, NoPointerOfTheWindowOutlivesWhatItNamed)
{
    // A text linked to a random QR, selected with its own editor, the editor
    // acted on last: the editor is freed once, with the picture.
    TMyTrans* edit = nullptr;
    TRichImage* picture = text("1", &edit);
    auto* qr = element<TRandQr>("RANDQR1", 200, 10, 40, 40);
    auto* curve = element<TCurveImage>("CURVE1", 250, 10, 40, 40);
    auto* other = element<TQrCode>("QRCODE1", 300, 10, 40, 40);
    // Sets up each pointer that could be left dangling: the QR's image, the editor's randqr,
    // transource on the editor and control on the picture.
    qr->image = picture;
    edit->randqr = qr;
    form->transource = edit;
    form->control = picture;
    // The editor sits between its picture and another element, so the loop has to get past it and
    // still reach the QR code.
    select({curve, picture, edit, other});
    form->NdelClick(nullptr);
    // Four members give three records: the editor gets none of its own, and QRCODE1 after it still
    // joins the same step with 1.
    EXPECT_EQ(records(), (std::vector<std::string>{"CURVE1 TCurveImage 0", "seditimage1 TRichImage 1",
                                                   "QRCODE1 TQrCode 1"}));
    EXPECT_EQ(qr->image, nullptr);
    EXPECT_EQ(form->transource, nullptr);
    EXPECT_EQ(form->control, nullptr);
    for (const char* gone : {"sedit1", "seditimage1", "CURVE1", "QRCODE1"}) EXPECT_EQ(form->FindComponent(gone), nullptr);

    // A random QR that goes takes its text's link with it; the text stays.
    TMyTrans* edit2 = nullptr;
    TRichImage* picture2 = text("2", &edit2);
    // The random QR survived the first deletion with its image cleared, so it can be linked to a
    // second text here.
    qr->image = picture2;
    edit2->randqr = qr;
    select({qr});
    form->NdelClick(nullptr);
    EXPECT_EQ(edit2->randqr, nullptr);
    EXPECT_EQ(form->FindComponent("seditimage2"), picture2);
    EXPECT_EQ(form->control, nullptr);
}

TEST_F(Deleting, InATextBeingEditedOnlyItsSelectedTextGoes)
{
    auto* shape = element<TMyShape>("shape1", 60, 110, 40, 40);
    auto* edit = element<TMyTrans>("sedit1", 200, 200, 200, 40);
    edit->Text = "Hello";
    // The shape stays attached to the handle while the focus moves to the editor; if the key went
    // by the selection alone, the shape would be deleted.
    select({shape});
    form->ActiveControl = edit;
    ASSERT_EQ(form->ActiveControl(), edit);
    // The caret stands after the H with nothing selected; an ordinary Delete would turn "Hello"
    // into "Hllo".
    edit->SelStart = 1;
    edit->SelLength = 0;
    // No text selected: the key changes nothing (not the character after the caret).
    guitest::key(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), "Hello");
    edit->SelStart = 1;
    // Start 1 and length 3 cover "ell", so "Ho" remains.
    edit->SelLength = 3;
    guitest::key(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), "Ho");
    EXPECT_EQ(selection(), std::vector<TControl*>{shape});
    EXPECT_TRUE(undolist->IsUndoEmpty());

    // With the focus anywhere else (the property grid) nothing happens.
    form->ActiveControl = form->ValueListEditor1;
    // The shape is still selected at this point, so only the focus in the grid can keep it from
    // being deleted.
    form->NdelClick(nullptr);
    EXPECT_EQ(form->FindComponent("shape1"), shape);
    EXPECT_TRUE(undolist->IsUndoEmpty());
}

}  // namespace
