// The undo records one by one: rotations turning back and forward, records
// whose element went with its page, deleted elements that come back whole,
// and nothing of the window left pointing at an element Redo freed.
#include <QFile>

#include "designer/tests/canvas_window.h"
#include "designer/undo_deleted.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/tests/code_controls_support.h"

namespace {

using canvastest::CanvasWindow;
using canvastest::mm;

class UndoRecords : public CanvasWindow {
protected:
    // The rotate command on c selected alone.
    void rotate(TControl* c)
    {
        form->StretchHandle1->Detach();
        form->StretchHandle1->Parent = c->GetParent();
        form->StretchHandle1->Attach(c);
        form->RotateBtn->Click();
    }
    std::vector<int> box(TControl* c) const { return {c->Left, c->Top, c->Width, c->Height}; }
    std::string log() const
    {
        QFile f(folder.path("log/tavik.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).toStdString() : "";
    }
    void opensample() { form->openxml(String(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp"); }
    void showpage(int i)
    {
        form->PageControl1->ActivePageIndex = i;
        form->PageControl1Change(form->PageControl1);
    }
    void del(std::initializer_list<TControl*> members)
    {
        form->StretchHandle1->Detach();
        for (TControl* c : members) form->StretchHandle1->Attach(c);
        form->ActiveControl = form->StretchHandle1;
        form->NdelClick(nullptr);
    }
    template <class E>
    E* find(const String& name) const
    {
        return dynamic_cast<E*>(form->FindComponent(name));
    }
};

int degreeof(TControl* c)
{
    if (auto* e = dynamic_cast<TMyCode*>(c)) return e->Fdegree;
    if (auto* e = dynamic_cast<TQrCode*>(c)) return e->Fdegree;
    if (auto* e = dynamic_cast<TRandQr*>(c)) return e->degree;
    if (auto* e = dynamic_cast<TMatrxCode*>(c)) return e->degree;
    if (auto* e = dynamic_cast<TMonCode*>(c)) return e->degree;
    if (auto* e = dynamic_cast<TMyImage*>(c)) return e->degree;
    return -1;
}

// A 100 x 41 box turns about its centre into 41 x 100, 29 pixels further
// right and 29 higher, and back; every kind the rotate command turns comes
// back to its angle, and a 2-D code still reads its data.
TEST_F(UndoRecords, EveryTurnedKindTurnsBackAndForwardAboutItsCentre)
{
    auto* bar = place<TMyCode>(200, 150, 100, 41);
    auto* qr = place<TQrCode>(200, 150, 60, 60);  // QR codes are square
    qr->caption = "turned qr";
    auto* dm = place<TMatrxCode>(200, 150, 100, 41);
    dm->caption = "turned dm";
    auto* rq = place<TRandQr>(200, 150, 60, 60);
    rq->caption = "turned";
    auto* mon = place<TMonCode>(200, 150, 100, 41);
    mon->caption = "81234567890123456789";
    auto* pic = place<TMyImage>(200, 150, 100, 41);
    QImage image(100, 41, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));  // top left
    TBitmap b;
    b.FromImage(image);
    pic->Picture()->Bitmap = &b;
    for (TControl* c : std::initializer_list<TControl*>{bar, qr, dm, rq, mon, pic}) {
        SCOPED_TRACE(c->ClassName().toStdString());
        undolist->ClearUndo();
        undolist->ClearRedo();
        const bool square = c == qr || c == rq;
        const std::vector<int> start = box(c);
        const std::vector<int> turned = square ? start : std::vector<int>{229, 121, 41, 100};
        if (!square) {
            EXPECT_EQ(start, (std::vector<int>{200, 150, 100, 41}));
        }
        rotate(c);
        EXPECT_EQ(box(c), turned);
        EXPECT_EQ(degreeof(c), 90);
        form->Sundo->Click();
        EXPECT_EQ(box(c), start);
        EXPECT_EQ(degreeof(c), 0);
        EXPECT_EQ(form->StretchHandle1->GetChildCount(), 1);
        EXPECT_EQ(form->StretchHandle1->GetChildControl(0), c);
        form->Sredo->Click();
        EXPECT_EQ(box(c), turned);
        EXPECT_EQ(degreeof(c), 90);
        form->Sundo->Click();
    }
    EXPECT_EQ(codetest::decode(qr->Picture()->Bitmap->ToImage(), "QRCode").text, "turned qr");
    EXPECT_EQ(codetest::decode(dm->Picture()->Bitmap->ToImage(), "DataMatrix").text, "turned dm");
    // Forward a quarter counter-clockwise, back a quarter clockwise: the
    // picture is the one it was.
    EXPECT_EQ(pic->Picture()->Bitmap->ToImage().convertToFormat(QImage::Format_RGB32), image);
    rotate(pic);
    EXPECT_EQ(pic->Picture()->Bitmap->ToImage().pixel(0, 99), qRgb(255, 0, 0));

    // A record applied to an element at 0 takes it to 270, and one at 270
    // forward to 0.
    CRotateUndo back;
    back.name = bar->Name;
    back.UndoAction();
    EXPECT_EQ(bar->Fdegree, 270);
    EXPECT_EQ(back.direction, 1);
    back.UndoAction();
    EXPECT_EQ(bar->Fdegree, 0);
}

TEST_F(UndoRecords, ATurnedTextKeepsItsEditorCentredOnItsPicture)
{
    TRichImage* p = placetext(200, 150);
    TMyTrans* e = p->myedit;
    const double l = p->l, t = p->t, w = p->w, h = p->h;
    rotate(p);
    EXPECT_EQ(e->degree, 90);
    EXPECT_EQ((std::vector<int>{p->Left, p->Top}), (std::vector<int>{245, 105}));
    // The editor is the turned picture's box turned back about its centre,
    // in pixels and millimetres (not left and top exchanged).
    EXPECT_EQ(box(e), (std::vector<int>{200, 150, 120, 30}));
    EXPECT_NEAR(e->l, p->l - (p->h - p->w) / 2, mm(1));
    EXPECT_NEAR(e->t, p->t + (p->h - p->w) / 2, mm(1));
    EXPECT_EQ(form->transource, e);
    for (int degree : {180, 270, 0}) {
        rotate(p);
        EXPECT_EQ(e->degree, degree);
    }
    for (int degree : {270, 180, 90, 0}) {
        form->Sundo->Click();
        EXPECT_EQ(e->degree, degree);
    }
    // Back on the exact millimetres it had, not on values rounded from pixels.
    EXPECT_EQ((std::vector<double>{p->l, p->t, p->w, p->h}), (std::vector<double>{l, t, w, h}));
    EXPECT_EQ(box(e), (std::vector<int>{200, 150, 120, 30}));

    // Vertical writing stays at 270 whichever way the record turns.
    form->VerticalBtn->Click();
    ASSERT_TRUE(p->vertical);
    EXPECT_EQ(e->degree, 270);
    rotate(p);
    EXPECT_EQ(e->degree, 270);
    form->Sundo->Click();
    EXPECT_EQ(e->degree, 270);
    form->Sredo->Click();
    EXPECT_EQ(e->degree, 270);
}

// Records of elements that went with their page are skipped with a log
// line and keep their places; the records before them still apply; the
// stacks end as they would have.
TEST_F(UndoRecords, RecordsOfADeletedPageAreSkippedAndKeepTheirPlaces)
{
    opensample();
    TControl* shape = nullptr;
    for (int i = 0; i < form->Scroll0->ControlCount(); ++i)
        if (form->Scroll0->GetControl(i)->ClassName() == "TMyShape") shape = form->Scroll0->GetControl(i);
    ASSERT_NE(shape, nullptr);
    auto* s = static_cast<TMyShape*>(shape);
    const double x = s->x;
    auto* move = new CResizeUndo;
    move->m_UndoData = {s->x, s->y, s->w, s->h, s->x1, s->y1, s->Name};
    s->x += 2.5;
    undolist->AddUndo(move);

    showpage(1);
    TScrollBoxEx* page2 = form->getscrollbox();
    std::vector<TControl*> onpage2;
    for (int i = 0; i < page2->ControlCount(); ++i)
        if (page2->GetControl(i)->ClassName() == "TMonCode" || page2->GetControl(i)->ClassName() == "TMatrxCode")
            onpage2.push_back(page2->GetControl(i));
    ASSERT_EQ(onpage2.size(), 2u);
    const String monname = onpage2[0]->Name;
    auto* r = new CResizeUndo;
    r->m_UndoData.name = onpage2[1]->Name;
    undolist->AddUndo(r);
    del({onpage2[0]});
    rotate(onpage2[1]);
    ASSERT_EQ(undolist->undostack().size(), 4u);
    form->NdelpClick(nullptr);  // page 2 goes, with what is on it
    ASSERT_EQ(form->PageControl1->PageCount(), 1);

    for (int i = 0; i < 3; ++i) form->NUndo->Click();
    EXPECT_EQ(undolist->undostack().size(), 1u);
    EXPECT_EQ(undolist->redostack().size(), 3u);
    EXPECT_EQ(form->FindComponent(monname), nullptr);  // its page is gone: it does not come back elsewhere
    const std::string written = log();
    EXPECT_NE(written.find("页面已删除"), std::string::npos) << written;
    EXPECT_NE(written.find("跳过"), std::string::npos) << written;
    form->NUndo->Click();
    EXPECT_EQ(s->x, x);
    EXPECT_TRUE(undolist->IsUndoEmpty());
    for (int i = 0; i < 4; ++i) form->NRedo->Click();
    EXPECT_EQ(s->x, x + 2.5);
    EXPECT_EQ(undolist->undostack().size(), 4u);
    EXPECT_FALSE(form->Sredo->Enabled || form->NRedo->Enabled);
    // The stacks are cleared with these records in them, and the window
    // ends with some left (TearDown).
    undolist->ClearRedo();
    form->NUndo->Click();
}

// Redo of a delete frees the rebuilt element: the element Copy remembered,
// the text last acted on and the links go with it, so a Paste afterwards
// copies nothing freed.
TEST_F(UndoRecords, APasteAfterRedoOfADeleteTouchesNothingFreed)
{
    auto* code = place<TQrCode>(100, 80, 80, 80);
    code->caption = "copied";
    TRichImage* text = placetext(300, 80);
    auto* rq = place<TRandQr>(100, 300, 80, 80);
    rq->caption = "linked";
    rq->image = text;
    text->myedit->randqr = rq;
    const String codename = code->Name, textname = text->Name, rqname = rq->Name;
    del({code, text, rq});
    ASSERT_EQ(form->FindComponent(codename), nullptr);
    form->Sundo->Click();
    code = find<TQrCode>(codename);
    text = find<TRichImage>(textname);
    rq = find<TRandQr>(rqname);
    ASSERT_TRUE(code && text && rq);
    // Deleted together, they come back linked.
    EXPECT_EQ(rq->image, text);
    ASSERT_NE(text->myedit, nullptr);
    EXPECT_EQ(text->myedit->randqr, rq);
    EXPECT_EQ(codetest::decode(code->Picture()->Bitmap->ToImage(), "QRCode").text, "copied");

    for (const String& copiedname : {codename, textname}) {
        SCOPED_TRACE(copiedname.toStdString());
        TControl* copied = dynamic_cast<TControl*>(form->FindComponent(copiedname));
        ASSERT_NE(copied, nullptr);
        form->StretchHandle1->Detach();
        form->StretchHandle1->Attach(copied);
        form->NcopyClick(nullptr);
        form->Sredo->Click();
        EXPECT_EQ(form->control, nullptr);
        EXPECT_EQ(form->transource, nullptr);
        const int before = form->ComponentCount();
        form->NpasteClick(nullptr);
        EXPECT_EQ(form->ComponentCount(), before);
        form->Sundo->Click();
    }
    code = find<TQrCode>(codename);
    ASSERT_NE(code, nullptr);
    // Cut, then the Redo that frees the cut element: Paste makes nothing.
    form->StretchHandle1->Detach();
    form->StretchHandle1->Attach(code);
    form->NcutClick(nullptr);
    form->Sredo->Click();
    EXPECT_EQ(form->cutcontrol, nullptr);
    const int before = form->ComponentCount();
    form->NpasteClick(nullptr);
    EXPECT_EQ(form->ComponentCount(), before);
}

// What a template keeps comes back, and what it does not: a bound code
// shows the record while a source is open, a picture its bitmap, texts their
// colour type.
TEST_F(UndoRecords, DeletedElementsComeBackWithWhatTheyShowed)
{
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("create table t (code varchar(20))")
c.execute("insert into t values ('record-one')")
c.commit()
)PY"));
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t";
    form->NnewconnectClick(nullptr);
    ASSERT_TRUE(SeldatasrcForm->ADOQuery1->Active);
    // The connect read the forward-only query through; opened again it
    // stands on the first record.
    SeldatasrcForm->ADOQuery1->Close();
    SeldatasrcForm->ADOQuery1->Open();

    auto* bound = place<TQrCode>(100, 80, 120, 120);
    bound->colname = "code";
    bound->caption = "own data";
    auto* own = place<TMatrxCode>(300, 80, 120, 120);
    own->caption = "dm own";
    TRichImage* rgb = placetext(100, 300);
    rgb->myedit->FColor = "255_0_0";
    rgb->myedit->FColorType = 1;
    TRichImage* cmyk = placetext(300, 300);
    cmyk->myedit->FColor = "0_100_100_0";
    cmyk->myedit->FColorType = 2;
    auto* pic = place<TMyImage>(500, 80, 60, 40);
    pic->Name = "SIMAGE77";
    pic->filename = "/nowhere/gone.png";
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    TBitmap b;
    b.FromImage(image);
    pic->Picture()->Bitmap = &b;
    del({bound, own, rgb, cmyk, pic});
    form->Sundo->Click();

    bound = find<TQrCode>("QrCode1");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(codetest::decode(bound->Picture()->Bitmap->ToImage(), "QRCode").text, "record-one");
    own = find<TMatrxCode>("MatrxCode2");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(codetest::decode(own->Picture()->Bitmap->ToImage(), "DataMatrix").text, "dm own");
    rgb = find<TRichImage>("seditimage3");
    cmyk = find<TRichImage>("seditimage4");
    ASSERT_TRUE(rgb && rgb->myedit && cmyk && cmyk->myedit);
    EXPECT_EQ(rgb->myedit->FColorType, 1);
    EXPECT_EQ(rgb->myedit->FColor, "255_0_0");
    EXPECT_EQ(cmyk->myedit->FColorType, 2);
    EXPECT_EQ(cmyk->myedit->FColor, "0_100_100_0");
    EXPECT_EQ(rgb->myedit->Name(), "sedit3");
    pic = find<TMyImage>("SIMAGE77");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Picture()->Bitmap->ToImage().convertToFormat(QImage::Format_RGB32), image);
    EXPECT_NE(log().find("SIMAGE77"), std::string::npos);

    // Without a source the bound code shows its own data.
    SeldatasrcForm->ADOQuery1->Close();
    form->Sredo->Click();
    form->Sundo->Click();
    bound = find<TQrCode>("QrCode1");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(codetest::decode(bound->Picture()->Bitmap->ToImage(), "QRCode").text, "own data");

    // A variable text comes back with the handlers that make it one, a
    // static text without them.
    rgb = find<TRichImage>("seditimage3");
    ASSERT_NE(rgb, nullptr);
    TRichImage* variable = placetext(100, 500);
    TMyTrans* ve = variable->myedit;
    variable->Name = "veditimage9";
    ve->Name = "vedit9";
    ve->OnDragOver = MethodEvent(form.get(), &TSmartForm::StringGrid1DragOver);
    ve->OnDragDrop = MethodEvent(form.get(), &TSmartForm::StringGrid1DragDrop);
    ve->OnEnter = [f = form.get()](TObject* s) { f->TransEditEnter(s); };
    del({variable, rgb});
    form->Sundo->Click();
    variable = find<TRichImage>("veditimage9");
    rgb = find<TRichImage>("seditimage3");
    ASSERT_TRUE(variable && variable->myedit && rgb && rgb->myedit);
    ve = variable->myedit;
    EXPECT_EQ(ve->Name(), "vedit9");
    ASSERT_TRUE(ve->OnDragOver);
    EXPECT_EQ(ve->OnDragOver.Object(), static_cast<const void*>(form.get()));
    EXPECT_TRUE(ve->OnDragDrop && ve->OnEnter);
    EXPECT_FALSE(rgb->myedit->OnDragOver || rgb->myedit->OnDragDrop);

}

// No depth limit: ten thousand moves, recorded as the mouse commit records
// them, are all undone and redone, and the clears free every record.
TEST_F(UndoRecords, TenThousandMovesAreAllUndoneAndRedone)
{
    auto* e = place<TMyImage>(100, 80);
    const double l = e->l, t = e->t;
    for (int i = 0; i < 10000; ++i) {
        auto* r = new CResizeUndo;
        r->m_UndoData = {e->l, e->t, e->w, e->h, 0, 0, e->Name};
        e->l += i % 2 ? -1.75 : 2.25;
        e->Left = form->mmtoscreen((e->l + form->OriginX) * bl, true);
        undolist->AddUndo(r);
    }
    ASSERT_EQ(undolist->undostack().size(), 10000u);
    const double l2 = e->l;
    for (int i = 0; i < 10000; ++i) undolist->Undo();
    EXPECT_EQ(e->l, l);
    EXPECT_EQ(e->t, t);
    EXPECT_EQ(e->Left, 100);
    EXPECT_EQ(row("100"), FormatFloat("0.00", l));
    EXPECT_TRUE(undolist->IsUndoEmpty());
    for (int i = 0; i < 10000; ++i) undolist->Redo();
    EXPECT_EQ(e->l, l2);
    EXPECT_TRUE(undolist->IsRedoEmpty());
    undolist->ClearUndo();
    EXPECT_TRUE(undolist->IsUndoEmpty());
    EXPECT_FALSE(form->Sundo->Enabled || form->NUndo->Enabled);
}

}  // namespace

namespace {

// Undo given while the property grid has the focus (Ctrl+Z after typing a
// box there): the box goes back, and the grid losing the focus to the
// selection does not put the undone box in again.
TEST_F(UndoRecords, UndoFromThePropertyGridPutsTheBoxBack)
{
    TMyShape* s = place<TMyShape>(100, 100);
    click(s);
    ReleaseCapture();
    QApplication::setActiveWindow(form->Widget());
    form->ValueListEditor1->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->ValueListEditor1->Focused());
    const int left = s->Left;
    const double x = s->x;
    datetime = Now() - 2.0 / 86400;  // the selection made long enough ago
    form->ValueListEditor1->Values[geti18("100")] = FloatToStr(x + 30);
    WideChar enter = 13;
    form->ValueListEditor1KeyPress(form->ValueListEditor1, enter);
    ASSERT_GT(s->Left, left);
    ASSERT_TRUE(form->ValueListEditor1->Focused());
    form->NUndo->Click();
    QApplication::processEvents();
    EXPECT_EQ(s->Left, left);
    EXPECT_DOUBLE_EQ(s->x, x);
    EXPECT_DOUBLE_EQ(StrToFloat(form->ValueListEditor1->Values[geti18("100")]), x);
}

}  // namespace
