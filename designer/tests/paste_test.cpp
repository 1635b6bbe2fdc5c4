// Copy, cut and paste on the design page: offsets and names of copies, every
// kind of the sample template moved by Cut + Paste and saved as it was, cut
// elements that no Paste takes, text pairs and the random QR's text, the
// clipboard text of an editor, and a copy that cannot be built.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/outside_code.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "template/template_writer.h"
#include "ado.h"
#include "data/data_forms.h"
#include "testsupport/gray_image.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"
#include "vcl/clipbrd.h"
#include "vcl/vcl_gui.h"
#include "vcl/xmldoc.h"

namespace {

// What the template keeps of an element: its node's attributes and the
// rich-text lines it carries.
struct Stored {
    // Keyed by attribute name, with one added key "node" for the node's own name, so comparing two
    // maps also compares what sort of node was written. It stays empty when the writer declines
    // the control.
    std::map<std::string, std::string> attrs;
    // The lines of the text blocks run together in their order; where one block ends and the next
    // begins is not kept.
    std::vector<QByteArray> text;
};

// Runs the template writer on one control in a scratch document and reads the node back. Comparing
// two results therefore compares what a save would keep, not pixels or handlers.
Stored stored(TSmartForm* f, TControl* c) {
    // The writer is handed the editor of a text pair, so passing the picture gives the same result
    // as passing its editor.
    if (auto* p = dynamic_cast<TRichImage*>(c)) c = p->myedit;
    std::vector<std::vector<QByteArray>> blocks;
    tplwrite::NodeContext cx;
    cx.settings = f;
    cx.blocks = &blocks;
    // A text counts as variable when its drag-over handler is set and bound to this window; a text
    // without that handler is written as a fixed one.
    cx.isvariabletext = [f](const TMyTrans* e) { return e->OnDragOver && e->OnDragOver.Object() == f; };
    TXMLDocument doc;
    doc.Active = true;
    IXMLNode* page = doc.AddChild("root")->AddChild("page");
    Stored s;
    if (!tplwrite::writenode(page, c, cx)) return s;
    // The page node was made a few lines up and holds nothing else, so the node just written is
    // its first child.
    IXMLNode* n = page->ChildNodes()->Get(0);
    s.attrs["node"] = n->NodeName().toStdString();
    for (int i = 0; i < n->AttributeCount(); ++i) {
        const String name = n->AttributeName(i);
        s.attrs[name.toStdString()] = n->GetAttribute(name).AsString().toStdString();
    }
    for (auto& b : blocks) s.text.insert(s.text.end(), b.begin(), b.end());
    return s;
}

// The attributes that hold the element's number and place.
Stored withoutplace(Stored s) {
    // Works on its own copy, so the caller still has the place to check. Erasing a key that is not
    // there does nothing, which lets one list serve kinds with different attributes. "foreground"
    // holds the size too, so a test that cares about size has to compare it separately.
    for (const char* k : {"picid", "foreground", "foreground1", "style", "to"}) s.attrs.erase(k);
    return s;
}

// "l,t,w,h" of a box attribute.
std::vector<double> boxof(const std::string& v) {
    // "10,20,30,12" gives {10, 20, 30, 12}: index 0 and 1 are the place, 2 and 3 the size. A part
    // that is no number becomes 0, and the count of parts is not checked here.
    std::vector<double> out;
    for (const QString& p : QString::fromStdString(v).split(',')) out.push_back(p.toDouble());
    return out;
}

// A window on its first page at zoom 1 with the paste offset at 0. Message boxes are answered and
// recorded and dialogs refused, so a test never waits for a user; an empty `boxes` means the
// commands complained about nothing.
class Paste : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    std::vector<std::string> boxes;
    std::unique_ptr<TSmartForm> form;

    void SetUp() override {
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([](TCommonDialog*) { return false; });
        // The zoom and, below, the paste offset are globals that outlive the window; without
        // setting them a test would start from what the previous one left.
        bl = 1;
        form = std::make_unique<TSmartForm>(nullptr);
        form->PageControl1->ActivePageIndex = 0;
        pasteoff = 0;
    }
    void TearDown() override {
        // The window goes while the hooks are still in place, so a box raised during its
        // destruction is still caught. The hooks go next, because the message hook holds a pointer
        // to this fixture.
        form.reset();
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        bl = 1;
    }
    // Asked for at each call and not kept, because tests switch the active page and then expect
    // the new one.
    TScrollBoxEx* page() { return form->getscrollbox(); }
    // Detaching first makes `c` the sole selection; a further Attach without it adds to the
    // selection, which the test of cutting several relies on. The handle is moved to the control's
    // own parent before it attaches.
    void select(TControl* c) {
        form->StretchHandle1->Detach();
        form->StretchHandle1->Parent = c->GetParent();
        form->StretchHandle1->Attach(c);
    }
    TMyCode* barcode(const String& name, int left, int top) {
        auto* b = new TMyCode(form.get());
        b->Parent = page();
        b->Name = name;
        b->SetBounds(left, top, 120, 50);
        // The millimetre place is derived from the pixel place by the same conversion the tests
        // expect of Paste, so the two agree. The size below is set independently of the pixel box.
        b->l = form->pastemm(left, page(), true), b->t = form->pastemm(top, page(), false);
        b->w = 30, b->h = 12;
        b->SetCaption("6901234567892");
        return b;
    }
    // A text pair as the creator leaves it: the editor hidden over its picture.
    TRichImage* text(const String& number, const QString& content, int degree, int left, int top, int w, int h) {
        auto* e = new TMyTrans(form.get());
        e->SetBorderStyle(bsNone);
        e->Parent = page();
        e->Name = "sedit" + number;
        e->degree = degree;
        e->Text = String(content);
        auto* p = new TRichImage(form.get());
        p->Parent = page();
        p->Name = "seditimage" + number;
        p->SetBounds(left, top, w, h);
        p->l = form->pastemm(left, page(), true), p->t = form->pastemm(top, page(), false);
        p->w = form->screentomm(w, true), p->h = form->screentomm(h, false);
        // The pair is linked both ways: the editor finds its picture through Image, the picture
        // its editor through myedit. Tests of copies check both links, since a one-sided pair
        // would leave one half without the other.
        e->Image = p;
        p->myedit = e;
        e->Hide();
        return p;
    }
    // Direct children of the current page with exactly this class name. Hidden ones count as well,
    // so an element that is cut but not yet pasted is still in the result.
    std::vector<TControl*> controls(const char* cls) {
        std::vector<TControl*> out;
        for (int i = 0; i < page()->ControlCount(); ++i)
            if (page()->GetControl(i)->ClassName() == cls) out.push_back(page()->GetControl(i));
        return out;
    }
};

// The offset grows by 20 with each Paste and is measured from the source, not from the last copy.
// From (40, 30) the copies lie at (60, 50), (80, 70) and (100, 90); Copy puts the offset back to
// 0.
TEST_F(Paste, CopiesLieTwentyPixelsFurtherEachTimeAndCopyStartsAgain) {
    TMyCode* b = barcode("BARCODE1", 40, 30);
    select(b);
    form->NcopyClick(nullptr);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 1) << "Copy keeps the selection";
    const int offsets[] = {20, 40, 60};
    for (int off : offsets) {
        form->NpasteClick(nullptr);
        // Paste leaves picid one past the number it used, so picid - 1 names the newest copy even
        // when a taken number was stepped over.
        auto* copy = dynamic_cast<TMyCode*>(form->FindComponent("BARCODE" + IntToStr(form->picid - 1)));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, b);
        EXPECT_EQ(copy->Left, 40 + off);
        EXPECT_EQ(copy->Top, 30 + off);
        EXPECT_EQ(copy->Width, b->Width);
        EXPECT_DOUBLE_EQ(copy->l, form->pastemm(40 + off, page(), true));
        EXPECT_EQ(copy->oldx, copy->Left);
        EXPECT_TRUE(copy->Visible);
    }
    EXPECT_EQ(pasteoff, 60);
    EXPECT_EQ(form->control, b) << "a copied source stays the current control";
    form->NcopyClick(nullptr);
    form->NpasteClick(nullptr);
    auto* again = dynamic_cast<TMyCode*>(form->FindComponent("BARCODE" + IntToStr(form->picid - 1)));
    ASSERT_NE(again, nullptr);
    // 40 + 20: the first offset again, although three copies were already made.
    EXPECT_EQ(again->Left, 60);
    // The source, its three copies and the one made after the second Copy.
    EXPECT_EQ(controls("TMyCode").size(), 5u);

    // No current control, or one on no page: nothing, and the offset stays.
    const int off = pasteoff;
    // Owned by the window but given no Parent, so it lies on no page.
    auto* loose = new TMyCode(form.get());
    for (TControl* c : {static_cast<TControl*>(nullptr), static_cast<TControl*>(loose)}) {
        form->control = c;
        form->NpasteClick(nullptr);
        EXPECT_EQ(pasteoff, off);
        EXPECT_EQ(controls("TMyCode").size(), 5u);
    }
}

// Paste tries the number in picid first and counts up past names already in use, without regard to
// case. In the last row picid is 4, BARCODE4 and barcode5 are taken, so the copy is BARCODE6 and
// picid ends at 7.
TEST_F(Paste, CopiesGetTheFirstFreeNumberFromPicid) {
    struct Row {
        const char* source;
        std::vector<const char*> others;
        int picid;
        const char* copy;
        int picidafter;
    } rows[] = {
        {"BARCODE7", {}, 12, "BARCODE12", 13},
        // A name given at creation is not given again.
        {"BARCODE1", {}, 1, "BARCODE2", 3},
        {"BARCODE3", {"BARCODE4", "barcode5"}, 4, "BARCODE6", 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        // A new window for each row, so names from an earlier row are not taken in the next. The
        // old one is destroyed before the new one is made.
        form.reset();
        form = std::make_unique<TSmartForm>(nullptr);
        TMyCode* b = barcode(r.source, 10, 10);
        for (const char* o : r.others) barcode(o, 200, 200);
        form->picid = r.picid;
        // Set directly, without a selection or Copy: Paste works from the current control.
        form->control = b;
        form->NpasteClick(nullptr);
        auto* copy = dynamic_cast<TMyCode*>(form->FindComponent(r.copy));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetParent(), b->GetParent());
        EXPECT_EQ(form->picid, r.picidafter);
        // The streamed text is evaluated only when the check fails, and then the vector is not
        // empty, so front() is valid here.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// Kinds whose creation names share their prefix with Paste's.
TEST_F(Paste, EveryKindsCopyTakesANameNoComponentHas) {
    // SIMAGE and VPICTURE are one class, TMyImage; what sets them apart here is the name prefix,
    // which the copy has to keep.
    struct Row {
        const char* kind;
        const char* source;
        const char* copy;
    } rows[] = {
        {"TQrCode", "QRCODE1", "QRCODE2"},     {"SIMAGE", "SIMAGE1", "SIMAGE2"},
        {"VPICTURE", "VPICTURE1", "VPICTURE2"}, {"TWeCode", "WeCode1", "WeCode2"},
        {"TCurveImage", "CURVE1", "CURVE2"},
    };
    // The micro-dot code's settings.
    QFile ini(folder.path("design.ini"));
    // Append keeps the settings the folder already has, and the text starts with a line break so
    // the section begins on its own line. It is written and closed before the loop makes its first
    // TWeCode.
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\r\n[WECODE]\r\nd=4\r\nc=30\r\n");
    ini.close();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        const std::string kind = r.kind;
        TImage* c = nullptr;
        if (kind == "TQrCode") {
            auto* q = new TQrCode(form.get());
            q->w = q->h = 20;
            q->caption = "QR-1";
            c = q;
        } else if (kind == "TWeCode") {
            auto* w = new TWeCode(form.get());
            w->w = w->h = 10;
            w->expstr = "[码]";
            c = w;
        } else if (kind == "TCurveImage") {
            auto* v = new TCurveImage(form.get());
            v->w = v->h = 30;
            v->fontname = "Arial";
            c = v;
        } else {
            auto* m = new TMyImage(form.get());
            m->w = m->h = 25;
            // No file is made at the SIMAGE path, so its copy cannot load a picture from there.
            m->filename = kind == "SIMAGE" ? String(folder.path("gone.png")) : String("名称");
            // A picture 12 pixels wide serves as a marker: a copy of that width can only have got
            // it from the source's picture.
            QImage red(12, 12, QImage::Format_RGB32);
            red.fill(Qt::red);
            TBitmap shown;
            shown.FromImage(red);
            m->Picture()->Bitmap = &shown;
            c = m;
        }
        c->Parent = page();
        c->Name = r.source;
        c->SetBounds(10, 10, 80, 80);
        // Number 1 belongs to the source, so the copy gets 2 and picid ends at 3.
        form->picid = 1;
        form->control = c;
        form->NpasteClick(nullptr);
        TControl* copy = dynamic_cast<TControl*>(form->FindComponent(r.copy));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ClassName(), c->ClassName());
        // Neither Copy nor a reset runs between the rows, so the offset goes on growing: 20 for
        // the first row, 100 for the fifth. Reading pasteoff after the Paste gives the shift just
        // used.
        EXPECT_EQ(copy->Left, c->Left + pasteoff);
        EXPECT_EQ(form->picid, 3);
        EXPECT_EQ(withoutplace(stored(form.get(), copy)).attrs, withoutplace(stored(form.get(), c)).attrs);
        if (kind == "SIMAGE") {
            EXPECT_EQ(static_cast<TImage*>(copy)->Picture()->Bitmap->Width, 12) << "its file is gone: it shows what the source shows";
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        // Emptied so that a box from one row is not reported again under the next.
        boxes.clear();
    }
}

// What the creators make, selected by a press and copied with the keys.
TEST_F(Paste, CreatedElementsPastedWithTheKeysKeepEverythingButNameAndPlace) {
    // Mouse and key events need a window that is shown and has handled its pending events.
    form->Show();
    QApplication::processEvents();
    form->CodeButtonClick(nullptr);
    form->NvarytextClick(nullptr);
    ASSERT_EQ(controls("TMyCode").size(), 1u);
    ASSERT_EQ(controls("TRichImage").size(), 1u);
    TControl* code = controls("TMyCode").front();
    TControl* picture = controls("TRichImage").front();
    for (TControl* source : {code, picture}) {
        SCOPED_TRACE(source->GetName().toStdString());
        // Drops what is still selected, so that the press alone decides what is selected.
        form->StretchHandle1->Detach();
        // Press and release at the same point, so the element is selected and not dragged.
        guitest::press(source, 5, 5);
        guitest::release(source, 5, 5);
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        ASSERT_EQ(form->StretchHandle1->GetChildControl(0), source);
        // Checked below as "more than before" and not as an exact count, because a text pair adds
        // an editor and a picture while a barcode adds one control.
        const int before = page()->ControlCount();
        guitest::key(form.get(), Qt::Key_C, Qt::ControlModifier);
        guitest::key(form.get(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_GT(page()->ControlCount(), before);
        TControl* copy = nullptr;
        // The copy is found by class and place, not by name, since its name is one of the things
        // under test. Ctrl+C sets the offset back, so 20 holds for both sources.
        for (int i = 0; i < page()->ControlCount(); ++i) {
            TControl* c = page()->GetControl(i);
            if (c != source && c->ClassName() == source->ClassName() && c->Left == source->Left + 20) copy = c;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Top, source->Top + 20);
        EXPECT_NE(copy->GetName(), source->GetName());
        EXPECT_EQ(withoutplace(stored(form.get(), copy)).attrs, withoutplace(stored(form.get(), source)).attrs);
    }
    // The next barcode made steps over the copy's name.
    form->CodeButtonClick(nullptr);
    // Names go in upper case because component names that differ only in case count as the same
    // name. Controls without a name are passed over; they would otherwise clash with each other.
    std::set<std::string> names;
    for (int i = 0; i < page()->ControlCount(); ++i) {
        const String name = page()->GetControl(i)->GetName();
        if (name.IsEmpty()) continue;
        EXPECT_TRUE(names.insert(name.UpperCase().toStdString()).second) << name.toStdString();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    form->Hide();
}

// Takes the elements of the sample through Cut and Paste page by page and compares what a save
// would write before and after. The place is left out of that comparison and checked separately
// with a tolerance.
TEST_F(Paste, CutAndPasteOfEveryKindSavesTheSameElementButForNameAndPlace) {
    form->openxml(folder.path("sample/sample.vdp").toStdString().c_str());
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    std::set<std::string> kinds;
    for (int p = 0; p < form->PageControl1->PageCount(); ++p) {
        form->PageControl1->ActivePageIndex = p;
        // Gathered before the first Cut, because each round frees a source and adds a copy:
        // walking the live child list would skip elements or visit copies.
        std::vector<TControl*> elements;
        for (int i = 0; i < page()->ControlCount(); ++i) {
            TControl* c = page()->GetControl(i);
            const String cls = c->ClassName();
            // Editors go with their pictures, a random QR's text with its code.
            if (cls == "TMyTrans" || cls == "TStretchHandle" || cls == "TPaintBox" || !c->Visible) continue;
            // Pos counts from 1 and gives 0 when the text is not found. "cedit" in the editor's
            // name marks a text that belongs to a random QR.
            if (auto* t = dynamic_cast<TRichImage*>(c); t && t->myedit && t->myedit->GetName().Pos("cedit") > 0)
                continue;
            elements.push_back(c);
        }
        for (TControl* c : elements) {
            // Name, stored form and place are taken now, because the Paste below frees `c`. After
            // it the pointer is compared but not followed.
            const std::string name = c->GetName().toStdString();
            SCOPED_TRACE(name);
            kinds.insert(c->ClassName().toStdString());
            const Stored before = stored(form.get(), c);
            ASSERT_FALSE(before.attrs.empty());
            const int left = c->Left, top = c->Top;
            select(c);
            form->NcutClick(nullptr);
            EXPECT_FALSE(c->Visible);
            EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
            form->NpasteClick(nullptr);
            ASSERT_NE(form->control, c) << "the cut source was not freed";
            // An element without a name cannot be looked up, so for those the changed current
            // control is the sign that the source is gone.
            if (!name.empty()) {
                EXPECT_EQ(form->FindComponent(String(name)), nullptr);
            }
            TControl* copy = form->control;
            EXPECT_EQ(copy->GetParent(), page());
            // Read after the Paste, pasteoff is the shift this Paste used, whatever the earlier
            // rounds left in it.
            EXPECT_EQ(copy->Left, left + pasteoff);
            EXPECT_EQ(copy->Top, top + pasteoff);
            const Stored after = stored(form.get(), copy);
            const Stored a = withoutplace(before), b = withoutplace(after);
            // Comparing key by key names the attribute that differs. The size check after the loop
            // catches an attribute that only the copy has.
            for (const auto& [k, v] : a.attrs) EXPECT_EQ(b.attrs.count(k) ? b.attrs.at(k) : "<none>", v) << k;
            EXPECT_EQ(a.attrs.size(), b.attrs.size());
            EXPECT_EQ(a.text, b.text);
            // The size stays; the place follows the pixels moved.
            if (before.attrs.count("foreground")) {
                // Kinds whose node has no "foreground" skip this part; for the others the size,
                // erased from the comparison above, is checked here.
                const std::vector<double> was = boxof(before.attrs.at("foreground")),
                                          now = boxof(after.attrs.at("foreground"));
                EXPECT_NEAR(now[2], was[2], 0.005);
                EXPECT_NEAR(now[3], was[3], 0.005);
                // Within half a pixel of where the source was drawn.
                EXPECT_NEAR(now[0], was[0] + form->screentomm(pasteoff, true), 0.14);
                // The shift in pixels is turned into millimetres before it is added. At 96 dots an
                // inch a pixel is 25.4 / 96 = 0.265 mm and half of it 0.132, just inside the 0.14
                // allowed.
                EXPECT_NEAR(now[1], was[1] + form->screentomm(pasteoff, false), 0.14);
            }
        }
    }
    // Guards the loop above: if the sample lost one of these kinds, the test would otherwise pass
    // without having tried it.
    for (const char* k : {"TMyShape", "TMyCode", "TQrCode", "TRandQr", "TMatrxCode", "TRandLine", "TRandGrid",
                          "TMyImage", "TCurveImage", "TMonCode", "TRichImage"})
        EXPECT_TRUE(kinds.count(k)) << k << " is not in the sample";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Cut only hides its source; it is freed by the Paste that moves it. Whatever else happens in
// between has to bring it back, or the element would stay on the page unseen.
TEST_F(Paste, ACutElementThatNoPasteTakesIsShownAgain) {
    TMyCode* a = barcode("BARCODE1", 10, 10);
    TMyCode* b = barcode("BARCODE2", 200, 10);
    select(a);
    form->NcutClick(nullptr);
    EXPECT_FALSE(a->Visible);
    // Another command makes b the current control before any Paste.
    form->control = b;
    form->NpasteClick(nullptr);
    EXPECT_TRUE(a->Visible);
    // Both sources and the copy of b. The cut one was neither moved nor freed.
    EXPECT_EQ(controls("TMyCode").size(), 3u) << "b was copied";

    // Copy of another element brings a cut one back as well.
    select(a);
    form->NcutClick(nullptr);
    select(b);
    form->NcopyClick(nullptr);
    EXPECT_TRUE(a->Visible);

    // A picture Paste has no row for comes back instead of staying lost.
    auto* odd = new TMyImage(form.get());
    odd->Parent = page();
    // The class is the same as that of a SIMAGE element; the name has none of the prefixes Paste
    // goes by.
    odd->Name = "logo";
    select(odd);
    form->NcutClick(nullptr);
    EXPECT_FALSE(odd->Visible);
    form->NpasteClick(nullptr);
    EXPECT_TRUE(odd->Visible);
    EXPECT_EQ(form->FindComponent("logo"), odd);
}

// With several selected, Cut takes the first one attached. The other stays visible but is no
// longer selected, and the current control is the first, so a Paste would move that one alone.
TEST_F(Paste, CutOfSeveralHidesTheFirstAndReleasesAll) {
    TMyCode* a = barcode("BARCODE1", 10, 10);
    TMyCode* b = barcode("BARCODE2", 200, 10);
    select(a);
    form->StretchHandle1->Attach(b);
    form->NcutClick(nullptr);
    EXPECT_FALSE(a->Visible);
    EXPECT_TRUE(b->Visible);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
    EXPECT_EQ(form->control, a);
}

TEST_F(Paste, TextPairsAreCopiedWithTheEditorOverThePicture) {
    struct Row {
        // For a quarter turn the editor swaps the picture's sides and keeps its centre. First row:
        // picture (70, 80, 100, 40) has its centre at (120, 100), and so has editor (100, 50, 40,
        // 100). Left is 70 - d, top 80 + d with d = (h - w) / 2; in the second row -61 / 2 is cut
        // to -30. At 0 and 180 degrees both boxes are equal.
        int degree, w, h;
        int el, et, ew, eh;  // the editor's box, from the copy's picture at (70, 80)
    } rows[] = {
        {90, 100, 40, 100, 50, 40, 100},   // d = -30
        {270, 101, 40, 100, 50, 40, 101},  // d = (40 - 101) / 2 = -30
        {180, 100, 40, 70, 80, 100, 40},
        {0, 60, 30, 70, 80, 60, 30},
    };
    // Gives the source of each row a name of its own, as the sources stay in the window to the end
    // of the test.
    int number = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.degree);
        TRichImage* p = text(IntToStr(number++), QString::fromUtf8("文字 %1").arg(r.degree), r.degree, 50, 60, r.w, r.h);
        p->myedit->expstr = "[名称]";
        // A variable text: it takes dropped fields.
        p->myedit->OnDragOver = MethodEvent(form.get(), &TSmartForm::StringGrid1DragOver);
        p->myedit->OnDragDrop = MethodEvent(form.get(), &TSmartForm::StringGrid1DragDrop);
        form->control = p;
        // With the offset at 0 the copy of a source at (50, 60) lies at (70, 80) in each row, the
        // point the table's editor boxes are worked out from.
        pasteoff = 0;
        form->picid = 30;
        form->NpasteClick(nullptr);
        // Picture and editor share one number, editimage30 and richedit30, so picid moves on by
        // one for the pair and not by two.
        auto* copy = dynamic_cast<TRichImage*>(form->FindComponent("editimage30"));
        ASSERT_NE(copy, nullptr);
        TMyTrans* e = copy->myedit;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetName(), "richedit30");
        EXPECT_EQ(e->Image, copy);
        EXPECT_EQ(form->picid, 31);
        EXPECT_EQ(copy->Left, 70);
        EXPECT_EQ(copy->Top, 80);
        EXPECT_EQ(copy->Width, r.w);
        EXPECT_EQ(copy->Height, r.h);
        EXPECT_EQ(e->Left, r.el);
        EXPECT_EQ(e->Top, r.et);
        EXPECT_EQ(e->Width, r.ew);
        EXPECT_EQ(e->Height, r.eh);
        EXPECT_FALSE(e->Visible);
        EXPECT_EQ(e->Text, p->myedit->Text);
        EXPECT_EQ(e->expstr, p->myedit->expstr);
        EXPECT_EQ(e->degree, r.degree);
        // Shows that the drag-over handler came along and is bound to this window, since that is
        // what makes the writer see a variable text.
        EXPECT_EQ(stored(form.get(), copy).attrs["type"], "vtxt");
        EXPECT_TRUE(e->OnDragDrop == p->myedit->OnDragDrop);
        // A copy without the mouse handlers would look right but not react to a press like its
        // source.
        EXPECT_TRUE(e->OnMouseDown == MethodEvent(form.get(), &TSmartForm::TransEditClick));
        EXPECT_TRUE(copy->OnMouseDown == MethodEvent(form.get(), &TSmartForm::ImageDown));
        EXPECT_EQ(form->transource, nullptr) << "pasting leaves the last edited text as it was";
        // Frees the names with number 30, which the next row expects to be given again.
        delete e;
        delete copy;
    }
}

TEST_F(Paste, ACutTextPairIsFreedAndTheCopyBecomesCurrent) {
    TRichImage* p = text("1", "移动", 0, 50, 60, 80, 30);
    TMyTrans* e = p->myedit;
    select(p);
    form->NcutClick(nullptr);
    // The picture was selected and cut, yet the text source is its editor.
    EXPECT_EQ(form->transource, e) << "only a text editor is ever the text source";
    form->NpasteClick(nullptr);
    EXPECT_EQ(form->FindComponent("sedit1"), nullptr);
    EXPECT_EQ(form->FindComponent("seditimage1"), nullptr);
    auto* copy = dynamic_cast<TRichImage*>(form->control);
    ASSERT_NE(copy, nullptr);
    // The text source has moved on to the copy's editor; left as it was, it would point at the
    // editor just freed.
    EXPECT_EQ(form->transource, copy->myedit);
    EXPECT_EQ(copy->myedit->Text, String("移动"));
    // A further Paste copies the moved text.
    form->NpasteClick(nullptr);
    EXPECT_EQ(controls("TRichImage").size(), 2u);
}

TEST_F(Paste, ARandomQrTakesItsTextAlongAndNoLinkOutlivesAFreedControl) {
    form->openxml(folder.path("sample/sample.vdp").toStdString().c_str());
    form->PageControl1->ActivePageIndex = 0;
    auto* q = dynamic_cast<TRandQr*>(form->FindComponent("RANDQR1"));
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q->image, nullptr);
    TRichImage* text = q->image;
    // The text's place relative to its code, noted while both still exist; the Paste frees them.
    const int tx = text->Left - q->Left, ty = text->Top - q->Top;
    const String words = text->myedit->Text;
    // The count has to be the same after the move: one text freed with the old code, one made with
    // the new.
    const size_t pictures = controls("TRichImage").size();
    select(q);
    form->NcutClick(nullptr);
    form->NpasteClick(nullptr);
    auto* copy = dynamic_cast<TRandQr*>(form->control);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(form->FindComponent("RANDQR1"), nullptr);
    ASSERT_NE(copy->image, nullptr);
    // The link back from the text to its code. Left on the old code, it would point at a freed
    // control.
    EXPECT_EQ(copy->image->myedit->randqr, copy);
    EXPECT_GT(copy->image->myedit->GetName().Pos("cedit"), 0) << "saved with its code";
    EXPECT_EQ(copy->image->myedit->Text, words);
    EXPECT_EQ(copy->image->Left - copy->Left, tx) << "the text keeps its place beside the code";
    EXPECT_EQ(copy->image->Top - copy->Top, ty);
    EXPECT_EQ(controls("TRichImage").size(), pictures) << "the old text went with the old code";
    EXPECT_TRUE(copy->OnMouseDown == MethodEvent(form.get(), &TSmartForm::ImageDown));

    // The code's text copied alone is a text of its own.
    form->control = copy->image;
    form->NpasteClick(nullptr);
    auto* alone = dynamic_cast<TRichImage*>(form->FindComponent("editimage" + IntToStr(form->picid - 1)));
    ASSERT_NE(alone, nullptr);
    // Neither the link nor the "cedit" name is carried over, so this text is no longer tied to a
    // code.
    EXPECT_EQ(alone->myedit->randqr, nullptr);
    EXPECT_EQ(alone->myedit->GetName().Pos("cedit"), 0);
}

TEST_F(Paste, ClipboardTextGoesIntoTheEditorBeingEdited) {
    TMyCode* b = barcode("BARCODE1", 10, 10);
    TRichImage* p = text("1", "", 0, 50, 60, 200, 40);
    TMyTrans* e = p->myedit;
    form->Show();
    e->Show();
    // Focus can only be given to a shown control in a shown window, hence both Show calls before
    // it.
    e->SetFocus();
    QApplication::processEvents();
    // A precondition for the rest: the focus really is in an editor, known by "edit" in its name.
    // For "sedit1" Pos gives 2.
    ASSERT_GT(form->GetActiveControl() ? form->GetActiveControl()->GetName().Pos("edit") : 0, 0);
    Clipboard()->AsText = "粘贴";
    form->StretchHandle1->Detach();
    // Nothing copied yet: the text still goes in, and no offset moves.
    form->control = nullptr;
    form->NpasteClick(nullptr);
    EXPECT_EQ(e->Text, String("粘贴"));
    EXPECT_EQ(pasteoff, 0);
    e->Text = "";
    form->control = b;
    form->NpasteClick(nullptr);
    // With a barcode as the current control the text still goes into the editor and no element is
    // copied, but unlike above the offset moves on to 20.
    EXPECT_EQ(e->Text, String("粘贴"));
    EXPECT_EQ(controls("TMyCode").size(), 1u) << "no element copy";
    EXPECT_EQ(pasteoff, 20);

    // Cut and Copy of the selected editor itself hand its selected text to
    // the clipboard.
    e->Text = "剪下";
    e->SelectAll();
    select(e);
    form->NcopyClick(nullptr);
    EXPECT_EQ(Clipboard()->AsText(), String("剪下"));
    // Emptied so that the text found after Cut was put there by Cut and is not left over from
    // Copy.
    Clipboard()->AsText = "";
    e->SelectAll();
    select(e);
    e->SetFocus();  // the keys go to the focused editor
    form->NcutClick(nullptr);
    EXPECT_EQ(Clipboard()->AsText(), String("剪下"));
    EXPECT_EQ(e->Text, String(""));
    EXPECT_EQ(form->transource, e);
    EXPECT_EQ(form->StretchHandle1->GetChildCount(), 0);
    form->control = b;
    // Pinned, so that the 40 below does not depend on what Copy and Cut did to the offset.
    pasteoff = 20;

    // With no editor shown the element is copied as usual.
    e->Hide();
    form->NpasteClick(nullptr);
    EXPECT_EQ(controls("TMyCode").size(), 2u);
    EXPECT_EQ(pasteoff, 40);
    form->Hide();
}

TEST_F(Paste, TheMenuKeysAndButtonsReachTheCommands) {
    TMyCode* b = barcode("BARCODE1", 10, 10);
    form->Show();
    QApplication::processEvents();
    select(b);
    guitest::key(form.get(), Qt::Key_C, Qt::ControlModifier);
    guitest::key(form.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(controls("TMyCode").size(), 2u);
    form->SButtonpaste->Click();
    EXPECT_EQ(controls("TMyCode").size(), 3u);
    // Ctrl+C started from 0 and two Pastes followed, one by key and one by button: 20 + 20.
    EXPECT_EQ(pasteoff, 40);
    form->SButtoncopy->Click();
    EXPECT_EQ(pasteoff, 0);
    // Ctrl+X is no shortcut of the window: nothing is hidden.
    guitest::key(form.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(b->Visible);
    form->SButtoncut->Click();
    EXPECT_FALSE(b->Visible);
    form->Hide();
}

TEST_F(Paste, ACopyTheReaderRefusesLeavesNothingAndTheCutSourceComesBack) {
    auto* s = new TMyShape(form.get());
    s->Parent = page();
    s->Name = "shape1";
    s->SetShape(lsRect);
    s->SetBounds(10, 10, 100, 50);
    s->w = 26, s->h = 13;
    s->FColor = "x_y_z_w";  // no colour the reader takes
    select(s);
    form->NcutClick(nullptr);
    // Counted after the Cut: the hidden source is still a child of the page. The same count after
    // the Paste thus means that no copy was added and the source was not freed.
    const int count = page()->ControlCount();
    form->NpasteClick(nullptr);
    EXPECT_EQ(page()->ControlCount(), count) << "no half-made copy";
    EXPECT_TRUE(s->Visible);
    // Still the current control, so the refused Paste has not lost track of it.
    EXPECT_EQ(form->control, s);
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(Paste, ARoundedRectangleKeepsItsCornersAndPlaceScrolledAndZoomed) {
    bl = 1.5;
    // A page much smaller than the element's distance from the origin, so that it can be scrolled.
    page()->SetBounds(0, 0, 300, 300);
    // Owned by the page and not by the window. The copy is looked up in the window below, so it
    // has to be owned by the window.
    auto* s = new TMyShape(page());
    s->Parent = page();
    s->Name = "shape1";
    s->SetShape(lsRoundRect);
    s->x = 400, s->y = 300, s->w = 40, s->h = 20, s->x1 = s->y1 = 3;
    // Millimetres to pixels: add the origin, multiply by the zoom, then convert. The checks at the
    // end run this backwards.
    s->SetBounds(form->mmtoscreen((s->x + form->OriginX) * bl, true), form->mmtoscreen((s->y + form->OriginY) * bl, false),
                 form->mmtoscreen(s->w * bl, true), form->mmtoscreen(s->h * bl, false));
    page()->HorzScrollBar()->Position = 500;
    page()->VertScrollBar()->Position = 300;
    // Read after scrolling, because Left and Top are relative to the visible part; the scroll
    // position has to be added to get back to the place on the page.
    const int left = s->Left, top = s->Top;
    form->control = s;
    form->NpasteClick(nullptr);
    auto* copy = dynamic_cast<TMyShape*>(form->FindComponent("myshape0"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Left, left + 20);
    EXPECT_EQ(copy->Top, top + 20);
    EXPECT_EQ(copy->FShape, lsRoundRect);
    // From the copy's pixels with the scroll position, at zoom 1.5.
    EXPECT_NEAR(copy->x, (left + 20 + 500) * form->screenX / 1.5 - form->OriginX, 0.006);
    EXPECT_NEAR(copy->y, (top + 20 + 300) * form->screenY / 1.5 - form->OriginY, 0.006);
    // The drawn corner is twice the stored 3 mm at the current zoom, 3 * 1.5 * 2 = 9 mm in pixels,
    // while x1 itself keeps its unzoomed 3.
    EXPECT_DOUBLE_EQ(copy->Fx3, form->mmtoscreen(3 * bl * 2, true));
    EXPECT_DOUBLE_EQ(copy->x1, 3);
    EXPECT_TRUE(copy->OnMouseDown == MethodEvent(form.get(), &TSmartForm::ShapeDown));
}

TEST_F(Paste, ABoundCodeCopyShowsTheShownRecordUnlessItCarriesData) {
    folder.write("codes.csv", QString::fromUtf8("码,名称\r\nREC-0001,甲\r\n"));
    TSeldatasrcForm wizard(nullptr);
    TSeldatasrcForm* before = SeldatasrcForm;
    // The program reaches its data source through this global, so the wizard made here is put in
    // its place for the test.
    SeldatasrcForm = &wizard;
    TADOConnection& conn = *wizard.ADOConnection1;
    conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + String(folder.path("codes.csv")) +
                            "\";Extended Properties=\"Text;HDR=Yes;FMT=Delimited\"";
    TStringList tables;
    // The table's name is asked of the connection and quoted by it, so the test does not depend on
    // how a text file is named as a table.
    conn.GetTableNames(&tables);
    ASSERT_EQ(tables.Count(), 1);
    wizard.ADOQuery1->Connection = &conn;
    wizard.ADOQuery1->SQL->Text = "select * from " + conn.QuoteTable(tables.Get(0));
    wizard.ADOQuery1->Open();
    form->Show();  // codes draw only in a shown window
    struct Row {
        // Empty, the copy shows the bound column of the current record; filled, the code carries
        // its own data, and that wins over the record.
        const char* caption;
        const char* shown;
    } rows[] = {{"", "REC-0001"}, {"FIXED-9", "FIXED-9"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        auto* q = new TQrCode(form.get());
        q->Parent = page();
        // Takes a number and moves picid on, so the copy gets the next one and the second row
        // meets no name of the first.
        q->Name = "QRCODE" + IntToStr(form->picid++);
        q->SetBounds(10, 10, 120, 120);
        q->w = q->h = 30;
        q->colname = "码";
        q->caption = r.caption;
        form->control = q;
        form->NpasteClick(nullptr);
        auto* copy = dynamic_cast<TQrCode*>(form->FindComponent("QRCODE" + IntToStr(form->picid - 1)));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, q);
        // Decodes the drawn picture instead of reading a field: what counts is what the code
        // shows.
        const testsupport::Decoded d = testsupport::decode(testsupport::grayOf(copy->Picture()->Bitmap->ToImage()), "QRCode");
        EXPECT_EQ(d.text, r.shown) << d.error;
    }
    SeldatasrcForm = before;
    form->Hide();
}

}  // namespace
