// Undo and Redo through whole sequences of edits on the sample template:
// after every Undo the design must equal, property by property, its state
// before the matching edit, after every Redo its state after it, and the four
// Undo and Redo controls must be enabled exactly as each row says.
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "designer/tests/canvas_window.h"
#include "designer/undo_deleted.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/tests/code_controls_support.h"
#include "template/savexml.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace {

using canvastest::CanvasWindow;

// What the comparison sees of one control.
struct ControlState {
    std::string cls;
    // Both count from 0 and stay -1 until capture() fills them. The index is the place in the
    // page's stacking order among the recorded elements, so an element that comes back above or
    // below its old neighbours fails the comparison although its box is right.
    int page = -1, index = -1;
    // The capital letters are the pixel box at the zoom of the capture; the small ones below are
    // the millimetre box, which does not hang on the zoom. That is why expectequal() treats the
    // two differently.
    int L = 0, T = 0, W = 0, H = 0;
    // Compared with EXPECT_EQ, so Undo has to put back the very doubles, not values worked out
    // again from pixels. x1 and y1 are filled for TMyShape alone and stay 0 for the other kinds.
    double l = 0, t = 0, w = 0, h = 0, x1 = 0, y1 = 0;
    int degree = 0;
    std::string links;   // picture <-> editor, random QR <-> text
    std::string pixels;  // a picture's bitmap
    bool visible = true;
};

// One snapshot of the whole document. The test keeps a list of these and compares the window with
// one of them after an Undo or Redo.
struct Design {
    std::string bytes;  // the template writer's, page origin and zoom left out
    bool bytesknown = true;  // false once a page went: the file holds it no more
    // Keyed by control name, so a deleted element has to come back under the name it had to be
    // found again.
    std::map<std::string, ControlState> controls;
    // The value of bl at the capture. It decides whether pixel boxes and bitmaps of two snapshots
    // can be compared directly.
    double zoom = 1;
};

// Copies the millimetre box if c is an E, and otherwise returns false and leaves s alone. Calls
// for several kinds can therefore be chained with ||, which stops at the first kind that fits.
template <class E>
bool boxof(TControl* c, ControlState& s)
{
    auto* e = dynamic_cast<E*>(c);
    if (!e) return false;
    s.l = e->l, s.t = e->t, s.w = e->w, s.h = e->h;
    return true;
}

// Null gives an empty name, so a link that is not set compares as text like one that is. The cast
// from void* adjusts nothing: the pointer handed in must be the address of the TControl part of
// the object.
std::string nameof(const void* c) { return c ? static_cast<const TControl*>(c)->GetName().toStdString() : ""; }

// Drives the window through its own commands and handlers, and takes and compares snapshots of the
// design. Element specs and page numbers count pages from 1, while the window and ControlState
// count them from 0.
class UndoSteps : public CanvasWindow {
protected:
    void SetUp() override
    {
        CanvasWindow::SetUp();
        // openanswer is still empty here; opensample() fills it for the length of one command.
        datatest::answeropendialogs(openanswer);
        // Leaving the program: No to saving the template.
        vcl::SetMessageBoxHook([](const String&, const String&, int flags) {
            // The mask finds MB_YESNO among other flags: with a question icon the flags are 0x24,
            // and 0x24 & 4 is 4, so the answer is No. A plain OK box has 0 there and gets OK.
            return (flags & MB_YESNO) == MB_YESNO ? IDNO : IDOK;
        });
    }
    void TearDown() override
    {
        vcl::SetDialogHook(nullptr);
        vcl::SetMessageBoxHook(nullptr);
        CanvasWindow::TearDown();
    }

    QString sample() const { return QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp"; }
    // The sample is opened through the same command the Cancel step uses. The answer is emptied
    // again afterwards because that step needs the dialog to come back without a file.
    void opensample()
    {
        openanswer = sample();
        form->NmodelnewClick(nullptr);
        openanswer.clear();
    }

    // Null when there is no such component or it is not a page box. Callers test for that, since a
    // page may have been deleted.
    TScrollBoxEx* pagebox(int i) const
    {
        return dynamic_cast<TScrollBoxEx*>(form->FindComponent("Scroll" + IntToStr(i)));
    }
    // "2/TMyCode#1": the second TMyCode on page 2, in stacking order.
    TControl* at(const std::string& place) const
    {
        // "2/TMyCode#1" has its slash at 1 and its hash at 9, which gives page 1 counted from 0, a
        // class name of 9 - 1 - 1 = 7 letters, and k = 1. Without a hash the name runs to the end
        // and k is 0, the first of its class.
        const auto slash = place.find('/'), hash = place.find('#');
        const int page = std::stoi(place.substr(0, slash)) - 1;
        const std::string cls = place.substr(slash + 1, hash == std::string::npos ? std::string::npos : hash - slash - 1);
        int k = hash == std::string::npos ? 0 : std::stoi(place.substr(hash + 1));
        TScrollBoxEx* box = pagebox(page);
        // k is counted down only when the class matches, because && skips the right side
        // otherwise; controls of other classes in between do not use it up.
        for (int i = 0; box && i < box->ControlCount(); ++i)
            if (box->GetControl(i)->ClassName().toStdString() == cls && k-- == 0) return box->GetControl(i);
        // This failure does not stop the caller, so the null returned has to be checked, as
        // select() does.
        ADD_FAILURE() << "no " << place;
        return nullptr;
    }
    // Takes the page number as the rows write it: showpage(2) sets index 1. The change handler is
    // then called directly.
    void showpage(int i)
    {
        form->PageControl1->ActivePageIndex = i - 1;
        form->PageControl1Change(form->PageControl1);
    }
    // Replaces the current selection. The ASSERTs leave this function but not the one that called
    // it, so a step goes on after a failed selection and reports further failures.
    void select(const std::vector<std::string>& specs)
    {
        form->StretchHandle1->Detach();
        for (const std::string& s : specs) {
            TControl* c = at(s);
            ASSERT_NE(c, nullptr);
            // The handle moves to the page of the first element before anything is attached. The
            // elements of one selection therefore have to stand on the same page.
            if (form->StretchHandle1->GetChildCount() == 0) form->StretchHandle1->Parent = c->GetParent();
            form->StretchHandle1->Attach(c);
        }
        // The release of a press that moves nothing: it records nothing but
        // brings derived values (a barcode's bar height) up to date.
        form->StretchHandle1MouseUp(form->StretchHandle1, mbLeft, TShiftState(), 0, 0);
        // An element the handle did not keep shows up here, rather than later as a difference in
        // the design that is harder to trace.
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), int(specs.size()));
        form->ActiveControl = form->StretchHandle1;
    }
    void zoom(const char* z)
    {
        form->ComboBox3->ItemIndex = form->ComboBox3->Items()->IndexOf(z);
        // A zoom text the list does not hold leaves no valid index, and the step stops before the
        // change handler runs with it.
        ASSERT_GE(form->ComboBox3->ItemIndex, 0);
        form->ComboBox3Change(form->ComboBox3);
    }
    // A resize of the selection through the handle's right grip, Shift held.
    void shiftresize(int dx, int dy)
    {
        TStretchHandle* h = form->StretchHandle1;
        // Two pixels inside the right edge at half the height, where the right grip is. The point
        // is fixed before the drag, since the handle's width changes while it is pulled.
        const int x = h->Width - 2, y = h->Height / 2;
        // Two moves without a button bring the pointer onto the grip first; the press, the pull
        // and the release then follow at matching points, with Shift given in all of them.
        guitest::drag(h, x - 20, y, Qt::ShiftModifier, Qt::NoButton);
        guitest::drag(h, x, y, Qt::ShiftModifier, Qt::NoButton);
        guitest::press(h, x, y, Qt::ShiftModifier);
        guitest::drag(h, x + dx, y + dy, Qt::ShiftModifier);
        guitest::release(h, x + dx, y + dy, Qt::ShiftModifier);
    }
    // The text-direction command on a text selected alone.
    void vertical(const std::string& place)
    {
        select({place});
        form->VerticalBtn->Click();
    }
    // Rows typed into the property grid for the selection, then Enter: each
    // "key=value" sets the row of that language key ("100" left, "101" top,
    // "89" width, "90" height, "102" arc); "px" after a number makes it that
    // many pixels at the zoom in force.
    void grid(const std::vector<std::string>& specs, const std::vector<std::string>& rows)
    {
        // The selection is made anew even when the Grid step has just made it, so that the
        // function can stand alone.
        select(specs);
        datetime = Now() - 2.0 / 86400;  // the selection made long enough ago
        for (const std::string& r : rows) {
            const auto eq = r.find('=');
            const std::string key = r.substr(0, eq);
            std::string value = r.substr(eq + 1);
            // Longer than two characters, so that at least one digit stands before "px".
            // "89=100px" gives the key "89" and 100 pixels; "89=31.25" is passed on as typed.
            if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0) {
                // Left and width are measured across, the other rows down, as screentomm() takes
                // the direction as an argument.
                const bool horizontal = key == "100" || key == "89";
                const int px = std::stoi(value.substr(0, value.size() - 2));
                // Dividing by bl takes the zoom out, the reverse of multiplying by it before
                // mmtoscreen(). The same "100px" thus stands for fewer millimetres at 150% than at
                // 100%.
                value = FloatToStr(form->screentomm(px, horizontal) / bl).toStdString();
            }
            // The rows are found by their label in the current language, hence the lookup of the
            // key.
            form->ValueListEditor1->Values[geti18(key.c_str())] = String(value);
        }
        // One Enter after all rows, so that several typed values count as one edit and are taken
        // back by one Undo.
        WideChar enter = 13;
        form->ValueListEditor1KeyPress(form->ValueListEditor1, enter);
    }
    // The grid losing the focus with what it shows.
    void leavegrid()
    {
        datetime = Now() - 2.0 / 86400;
        form->ValueListEditor1Exit(form->ValueListEditor1);
    }

    // Reads the document twice over: as the bytes the template writer would save, and control by
    // control for what those bytes may not show, such as pixel boxes, links and stacking order.
    Design capture() const
    {
        Design d;
        d.zoom = bl;
        QByteArray bytes = tplwrite::buildtemplate(form.get(), String(dir.filePath("undo.vdp"))).bytes;
        // Latin-1 turns each byte into one character, so two texts are equal exactly when the
        // bytes are, whatever encoding the template uses.
        QString text = QString::fromLatin1(bytes);
        // The end of the root's opening tag. The attributes are removed from that part alone; an
        // attribute of the same name further down still counts in the comparison.
        const int end = text.indexOf('>', text.indexOf("<root"));
        QString root = text.left(end);
        // These change with the view and not with an edit. With bl="1.5" left in, a state recorded
        // at 100% could never equal the same design at 150%.
        root.replace(QRegularExpression(" (originx|originy|bl)=\"[^\"]*\""), "");
        d.bytes = (root + text.mid(end)).toStdString();
        for (int p = 0; p < form->PageControl1->PageCount(); ++p) {
            TScrollBoxEx* box = pagebox(p);
            int index = 0;  // among the elements: the page's paint box moves between pages
            for (int i = 0; box && i < box->ControlCount(); ++i) {
                TControl* c = box->GetControl(i);
                ControlState s;
                s.cls = c->ClassName().toStdString();
                // Shapes keep their millimetre box in x and y instead of l and t, so boxof() does
                // not serve for them.
                if (auto* sh = dynamic_cast<TMyShape*>(c)) {
                    s.l = sh->x, s.t = sh->y, s.w = sh->w, s.h = sh->h, s.x1 = sh->x1, s.y1 = sh->y1;
                } else if (!(boxof<TRichImage>(c, s) || boxof<TMyTrans>(c, s) || boxof<TMyImage>(c, s) ||
                             boxof<TCurveImage>(c, s) || boxof<TMyCode>(c, s) || boxof<TQrCode>(c, s) ||
                             boxof<TRandQr>(c, s) || boxof<TMatrxCode>(c, s) || boxof<TMonCode>(c, s) ||
                             boxof<TRandLine>(c, s) || boxof<TRandGrid>(c, s) || boxof<TWeCode>(c, s))) {
                    // Leaves before index is raised, so controls of other kinds neither enter the
                    // snapshot nor shift the places of the elements.
                    continue;
                }
                s.page = p;
                s.index = index++;
                s.L = c->Left, s.T = c->Top, s.W = c->Width, s.H = c->Height;
                s.visible = c->Visible;
                if (auto* e = dynamic_cast<TRichImage*>(c)) s.links = nameof(e->myedit);
                if (auto* e = dynamic_cast<TMyTrans*>(c)) {
                    // The names of the picture and of the random QR with a space between them.
                    // With one link missing the space still tells which of the two it was.
                    s.links = nameof(e->Image) + " " + nameof(e->randqr);
                    s.degree = e->degree;
                }
                if (auto* e = dynamic_cast<TRandQr*>(c)) s.links = nameof(e->image), s.degree = e->degree;
                if (auto* e = dynamic_cast<TMyImage*>(c)) {
                    s.degree = e->degree;
                    // In this format a pixel takes four bytes and rows have no padding, so the
                    // hash covers picture data and nothing else.
                    const QImage img = e->Picture()->Bitmap->ToImage().convertToFormat(QImage::Format_RGB32);
                    // The size is added because the hash sees only a run of bytes: a plain white
                    // 100 x 41 picture and its quarter turn of 41 x 100 have the same ones.
                    s.pixels = QCryptographicHash::hash(
                                   QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()),
                                   QCryptographicHash::Md5)
                                   .toHex()
                                   .toStdString() +
                               " " + std::to_string(img.width()) + "x" + std::to_string(img.height());
                }
                // The angle goes by different names in different classes. Kinds not asked for one
                // here keep 0.
                if (auto* e = dynamic_cast<TMyCode*>(c)) s.degree = e->Fdegree;
                if (auto* e = dynamic_cast<TQrCode*>(c)) s.degree = e->Fdegree;
                if (auto* e = dynamic_cast<TMatrxCode*>(c)) s.degree = e->degree;
                if (auto* e = dynamic_cast<TMonCode*>(c)) s.degree = e->degree;
                d.controls[c->Name().toStdString()] = s;
            }
        }
        return d;
    }

    // The design now against an earlier state. Pixel boxes are compared with
    // that state at the same zoom; at another zoom they must be where the
    // layout pass puts the millimetre boxes.
    void expectequal(const Design& want, const std::string& where)
    {
        SCOPED_TRACE(where);
        // Taken before the layout pass below, so that it holds the boxes the Undo or Redo itself
        // left.
        const Design now = capture();
        if (want.bytesknown && now.bytes != want.bytes) {
            // The first line that differs, not the whole file.
            const QStringList a = QString::fromStdString(now.bytes).split("\r\n"),
                              b = QString::fromStdString(want.bytes).split("\r\n");
            // Runs to the end of the longer text. value() gives an empty string past the end of
            // the shorter one, so missing or added lines are found too, unless they are empty.
            for (int i = 0; i < std::max(a.size(), b.size()); ++i)
                if (a.value(i) != b.value(i)) {
                    const QString x = a.value(i), y = b.value(i);
                    int k = 0;
                    while (k < x.size() && k < y.size() && x[k] == y[k]) ++k;
                    // Shows up to 60 characters before the first difference. If the lines part at
                    // character 200, the message prints from 140 on, 160 characters of each.
                    k = std::max(0, k - 60);
                    ADD_FAILURE() << "template line " << i << "\n now: ..." << x.mid(k, 160).toStdString()
                                  << "\nwant: ..." << y.mid(k, 160).toStdString();
                    break;
                }
        }
        // Equal counts, together with the search for each wanted name below, mean that no element
        // is missing and none is left over.
        ASSERT_EQ(now.controls.size(), want.controls.size());
        const bool samezoom = now.zoom == want.zoom;
        Design laid;
        if (!samezoom) {
            // Calling the handler with the zoom unchanged lays the pages out again from the
            // millimetre boxes. What it yields is the measure for the pixel boxes, since those in
            // want belong to another zoom.
            form->ComboBox3Change(form->ComboBox3);
            laid = capture();
        }
        for (const auto& [name, w] : want.controls) {
            SCOPED_TRACE(name);
            auto it = now.controls.find(name);
            ASSERT_NE(it, now.controls.end());
            const ControlState& n = it->second;
            EXPECT_EQ(n.cls, w.cls);
            EXPECT_EQ(n.page, w.page);
            EXPECT_EQ(n.index, w.index);
            EXPECT_EQ(n.l, w.l);
            EXPECT_EQ(n.t, w.t);
            EXPECT_EQ(n.w, w.w);
            EXPECT_EQ(n.h, w.h);
            EXPECT_EQ(n.x1, w.x1);
            EXPECT_EQ(n.y1, w.y1);
            EXPECT_EQ(n.degree, w.degree);
            EXPECT_EQ(n.links, w.links);
            EXPECT_EQ(n.visible, w.visible);
            // At the same zoom the recorded pixels count, otherwise those of the layout pass. In
            // both cases n is the state from before that pass, so an Undo that leaves a control at
            // the old zoom's place fails.
            const ControlState& px = samezoom ? w : laid.controls[name];
            EXPECT_EQ((std::vector<int>{n.L, n.T, n.W, n.H}), (std::vector<int>{px.L, px.T, px.W, px.H}));
            // A picture's bitmap is compared only when both states were taken at one zoom.
            if (samezoom) {
                EXPECT_EQ(n.pixels, w.pixels);
            }
        }
    }
    // Whether p is a control on one of the pages now.
    bool live(const void* p) const
    {
        // Compares addresses and never looks into p, so it may be asked about a pointer whose
        // element has been freed.
        for (int k = 0; k < form->PageControl1->PageCount(); ++k)
            for (int i = 0; pagebox(k) && i < pagebox(k)->ControlCount(); ++i)
                if (pagebox(k)->GetControl(i) == p) return true;
        return false;
    }
    // Four places in a fixed order: "UU--" means both Undo controls on and both Redo controls off.
    // Each has a place of its own, so a button and its menu item that disagree show in the text.
    std::string enabled() const
    {
        std::string s;
        s += form->Sundo->Enabled ? 'U' : '-';
        s += form->NUndo->Enabled ? 'U' : '-';
        s += form->Sredo->Enabled ? 'R' : '-';
        s += form->NRedo->Enabled ? 'R' : '-';
        return s;
    }

    QTemporaryDir dir;
    // What the open dialog answers; empty stands for a cancelled dialog.
    QString openanswer;
};

// One step of a row.
enum Op {
    // Open and Cancel start the list of states over. Select and Page add none, nor do Zoom, Copy,
    // Paste, Leave and DelPage; Grid adds one only if the edit was recorded.
    Open, Cancel, Select, Drag, Resize, Del, Page, Zoom, Rotate, Vertical, Grid, Leave, Align, Copy, Paste,
    DelPage, Undo, Redo, Exit
};
struct Step {
    Op op;
    std::vector<std::string> args;  // elements, a page, a zoom or grid rows
    // A Drag of 20 moves by 20 across and 20 / 2 + 3 = 13 down. For Rotate, Undo and Redo it is
    // the number of clicks.
    int n = 0;                      // drag offsets, repetitions
    const char* enabled;            // Sundo NUndo Sredo NRedo after the step
};

// Rows share one window, so each begins with Open, which empties the stacks the row before it left
// filled.
struct Row {
    const char* what;
    std::vector<Step> steps;
};

// In the first row two drags give the states 0, 1 and 2. The first Undo returns to 1, with records
// on both stacks, hence "UURR"; the second returns to 0, where nothing is left to undo, hence
// "--RR".
const Row rows[] = {
    {"three moved elements go back in one step",
     {{Open, {}, 0, "----"},
      {Select, {"1/TMyCode", "1/TQrCode", "1/TMyImage"}, 0, "----"},
      {Drag, {}, 20, "UU--"},
      {Drag, {}, 10, "UU--"},
      {Undo, {}, 1, "UURR"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 1, "UURR"},
      {Redo, {}, 1, "UU--"}}},
    {"ten alternations end where they started",
     {{Open, {}, 0, "----"}, {Select, {"1/TRichImage"}, 0, "----"}, {Drag, {}, 13, "UU--"},
      {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"}, {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"},
      {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"}, {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"},
      {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"}, {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"},
      {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"}, {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"},
      {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"}, {Undo, {}, 1, "--RR"}, {Redo, {}, 1, "UU--"}}},
    {"a Shift resize, then a new edit after an Undo empties Redo",
     {{Open, {}, 0, "----"},
      {Select, {"1/TMyImage"}, 0, "----"},
      {Resize, {}, 17, "UU--"},
      {Undo, {}, 1, "--RR"},
      {Select, {"1/TQrCode"}, 0, "--RR"},
      {Drag, {}, 9, "UU--"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 1, "UU--"}}},
    {"a mixed selection deleted on page 2 comes back there while page 1 is shown",
     {{Open, {}, 0, "----"},
      {Page, {"2"}, 0, "----"},
      {Select, {"2/TMatrxCode", "2/TRandQr", "2/TRichImage", "2/TRandLine", "2/TCurveImage", "2/TRandGrid",
                "2/TMonCode", "2/TRichImage#1", "2/TMyShape"},
       0, "----"},
      {Del, {}, 0, "UU--"},
      {Page, {"1"}, 0, "UU--"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 1, "UU--"},
      {Undo, {}, 1, "--RR"},
      {Page, {"2"}, 0, "--RR"},
      {Redo, {}, 1, "UU--"},
      {Undo, {}, 1, "--RR"}}},
    {"every kind of page 1 deleted and brought back, at another zoom",
     {{Open, {}, 0, "----"},
      {Select, {"1/TMyShape", "1/TMyShape#1", "1/TMyShape#2", "1/TMyShape#3", "1/TRichImage", "1/TRichImage#1",
                "1/TMyImage", "1/TMyImage#1", "1/TMyCode", "1/TQrCode"},
       0, "----"},
      {Del, {}, 0, "UU--"},
      {Zoom, {"150%"}, 0, "UU--"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 1, "UU--"},
      {Zoom, {"100%"}, 0, "UU--"},
      {Undo, {}, 1, "--RR"}}},
    {"a random QR and its text, deleted one after the other, come back linked",
     {{Open, {}, 0, "----"},
      {Page, {"2"}, 0, "----"},
      {Select, {"2/TRandQr"}, 0, "----"},
      {Del, {}, 0, "UU--"},
      {Select, {"2/TRichImage"}, 0, "UU--"},
      {Del, {}, 0, "UU--"},
      {Undo, {}, 1, "UURR"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 2, "UU--"},
      {Undo, {}, 2, "--RR"}}},
    {"four turns of a picture go back through 270, 180, 90, 0 and forward again",
     {{Open, {}, 0, "----"},
      {Rotate, {"1/TMyImage"}, 4, "UU--"},
      {Undo, {}, 4, "--RR"},
      {Redo, {}, 4, "UU--"}}},
    {"rotations of every turned kind go back and forward",
     {{Open, {}, 0, "----"},
      {Rotate, {"1/TRichImage"}, 4, "UU--"},
      {Undo, {}, 4, "--RR"},
      {Rotate, {"1/TMyCode"}, 3, "UU--"},
      {Rotate, {"1/TQrCode"}, 2, "UU--"},
      {Undo, {}, 5, "--RR"},
      {Redo, {}, 5, "UU--"},
      {Page, {"2"}, 0, "UU--"},
      {Rotate, {"2/TMatrxCode"}, 1, "UU--"},
      {Rotate, {"2/TRandQr"}, 3, "UU--"},
      {Rotate, {"2/TMonCode"}, 2, "UU--"},
      {Undo, {}, 6, "UURR"},
      {Redo, {}, 6, "UU--"}}},
    {"a vertical text stays at 270 through turns, their Undo and Redo",
     {{Open, {}, 0, "----"},
      {Vertical, {"1/TRichImage#1"}, 0, "UU--"},
      {Rotate, {"1/TRichImage#1"}, 3, "UU--"},
      {Undo, {}, 3, "UURR"},
      {Redo, {}, 3, "UU--"}}},
    {"a 100 x 41 pixel box typed into the grid turns about its centre and back",
     {{Open, {}, 0, "----"},
      {Grid, {"1/TMyCode", "89=100px", "90=41px"}, 0, "UU--"},
      {Rotate, {"1/TMyCode"}, 4, "UU--"},
      {Undo, {}, 5, "--RR"},
      {Redo, {}, 5, "UU--"}}},
    {"pictures at 90 and 180 degrees deleted and brought back",
     {{Open, {}, 0, "----"},
      {Rotate, {"1/TMyImage"}, 1, "UU--"},
      {Rotate, {"1/TMyImage#1"}, 2, "UU--"},
      {Select, {"1/TMyImage", "1/TMyImage#1"}, 0, "UU--"},
      {Del, {}, 0, "UU--"},
      {Undo, {}, 1, "UURR"},
      {Redo, {}, 1, "UU--"},
      {Undo, {}, 1, "UURR"}}},
    {"grid edits of codes and of a rounded rectangle's corners",
     {{Open, {}, 0, "----"},
      {Grid, {"1/TMyCode", "1/TQrCode", "1/TMyImage", "89=31.25", "90=24.5"}, 0, "UU--"},
      {Grid, {"1/TMyShape#3", "100=131.5", "89=73.5", "102=5.25"}, 0, "UU--"},
      {Grid, {"1/TMyShape#3", "102=1.125"}, 0, "UU--"},
      {Undo, {}, 1, "UURR"},
      {Undo, {}, 1, "UURR"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 3, "UU--"}}},
    {"a grid validation that changes nothing records nothing and keeps Redo",
     {{Open, {}, 0, "----"},
      {Grid, {"1/TMyImage", "100=12.345", "101=20.125"}, 0, "UU--"},
      {Grid, {"1/TMyShape#3", "102=4.5"}, 0, "UU--"},
      {Undo, {}, 1, "UURR"},
      {Leave, {}, 0, "UURR"},
      {Undo, {}, 1, "--RR"},
      {Leave, {}, 0, "--RR"},
      {Grid, {"1/TMyImage", "100=150"}, 0, "--RR"},
      {Redo, {}, 1, "UURR"},
      {Leave, {}, 0, "UURR"},
      {Redo, {}, 1, "UU--"},
      {Leave, {}, 0, "UU--"}}},
    {"curve text moves with a random grid and goes back with it",
     {{Open, {}, 0, "----"},
      {Page, {"2"}, 0, "----"},
      {Select, {"2/TCurveImage", "2/TRandGrid"}, 0, "----"},
      {Drag, {}, 12, "UU--"},
      {Zoom, {"75%"}, 0, "UU--"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 1, "UU--"}}},
    {"the alignment, distribution and centring commands",
     {{Open, {}, 0, "----"},
      {Select, {"1/TMyCode", "1/TQrCode", "1/TMyImage"}, 0, "----"},
      {Align, {"left"}, 0, "UU--"},
      {Select, {"1/TMyCode", "1/TQrCode", "1/TMyImage#1"}, 0, "UU--"},
      {Align, {"distribute"}, 0, "UU--"},
      {Select, {"1/TMyShape#3"}, 0, "UU--"},
      {Align, {"centre"}, 0, "UU--"},
      {Undo, {}, 3, "--RR"},
      {Redo, {}, 3, "UU--"}}},
    {"opening and cancelling a template empty both stacks",
     {{Open, {}, 0, "----"},
      {Select, {"1/TMyCode"}, 0, "----"},
      {Drag, {}, 15, "UU--"},
      {Drag, {}, 15, "UU--"},
      {Undo, {}, 1, "UURR"},
      {Cancel, {}, 0, "----"},
      {Select, {"1/TQrCode"}, 0, "----"},
      {Drag, {}, 15, "UU--"},
      {Open, {}, 0, "----"}}},
    {"a Paste after the Redo of a delete copies nothing freed",
     {{Open, {}, 0, "----"},
      {Select, {"1/TQrCode", "1/TRichImage"}, 0, "----"},
      {Copy, {}, 0, "----"},
      {Del, {}, 0, "UU--"},
      {Undo, {}, 1, "--RR"},
      {Redo, {}, 1, "UU--"},
      {Paste, {}, 0, "UU--"},
      {Undo, {}, 1, "--RR"}}},
    {"after a page deletion its records are skipped and the others still apply",
     {{Open, {}, 0, "----"},
      {Select, {"1/TMyCode"}, 0, "----"},
      {Drag, {}, 14, "UU--"},
      {Page, {"2"}, 0, "UU--"},
      {Rotate, {"2/TMatrxCode"}, 1, "UU--"},
      {Select, {"2/TMonCode"}, 0, "UU--"},
      {Del, {}, 0, "UU--"},
      {DelPage, {}, 0, "UU--"},
      {Undo, {}, 3, "--RR"},
      {Redo, {}, 3, "UU--"},
      {Undo, {}, 1, "UURR"}}},
    // Last: the program ends with records of every kind on both stacks.
    {"leaving the program with records left frees them",
     {{Open, {}, 0, "----"},
      {Page, {"2"}, 0, "----"},
      {Select, {"2/TRandQr", "2/TRichImage", "2/TMatrxCode"}, 0, "----"},
      {Del, {}, 0, "UU--"},
      {Rotate, {"2/TMonCode"}, 2, "UU--"},
      {Grid, {"2/TRandGrid", "89=22.5"}, 0, "UU--"},
      {Undo, {}, 2, "UURR"},
      {Exit, {}, 0, "----"}}},
};

// Keeps its own list of snapshots beside the program's two stacks. A recorded edit adds one, Undo
// and Redo step back and forth in the list, and after each click the window must equal the
// snapshot stood on.
TEST_F(UndoSteps, EveryUndoAndRedoReturnsTheDesignOfItsStep)
{
    // A new window has nothing to take back or bring forward.
    EXPECT_EQ(enabled(), "----");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The states after each recorded action, and where Undo and Redo stand.
        std::vector<Design> history;
        // Index of the snapshot the window should equal now. Those before it can be reached by
        // Undo, those after it by Redo.
        size_t at_ = 0;
        int k = 0;
        auto recorded = [&] {
            // Drops the states after the current one, as a new edit empties Redo. After resize,
            // Undo and drag the list holds the start and the drag; a Redo then has to give the
            // drag, not the resize.
            history.resize(at_ + 1);
            history.push_back(capture());
            ++at_;
        };
        for (const Step& s : row.steps) {
            const std::string where = "step " + std::to_string(k++);
            SCOPED_TRACE(where);
            switch (s.op) {
            case Open:
                opensample();
                // The rows name elements on pages 1 and 2, so without both of them going on makes
                // no sense.
                ASSERT_EQ(form->PageControl1->PageCount(), 2);
                history = {capture()};
                at_ = 0;
                break;
            case Cancel:
                // openanswer is empty, so the command gets no file. The design it leaves becomes
                // the new start.
                form->NmodelnewClick(nullptr);
                history = {capture()};
                at_ = 0;
                break;
            case Select:
                select(s.args);
                // Selecting can bring derived values such as a barcode's bar height up to date
                // without a record. The current state is taken again so that a later Undo is not
                // blamed for that change.
                history[at_] = capture();
                break;
            case Drag:
                moveselection(s.n, s.n / 2 + 3);
                recorded();
                break;
            case Resize:
                shiftresize(s.n, s.n);
                recorded();
                break;
            case Del:
                form->NdelClick(nullptr);
                recorded();
                break;
            case Page:
                // Which page is shown is not part of a snapshot, so the list stays as it is.
                showpage(std::stoi(s.args[0]));
                break;
            case Zoom:
                // The earlier snapshots keep the zoom they were taken at, and expectequal() sees
                // the difference when an Undo reaches them.
                zoom(s.args[0].c_str());
                break;
            case Rotate:
                select({s.args[0]});
                history[at_] = capture();
                // A state is added per click, so four turns need four Undos, and each angle on the
                // way is checked.
                for (int i = 0; i < s.n; ++i) {
                    form->RotateBtn->Click();
                    recorded();
                }
                break;
            case Vertical:
                vertical(s.args[0]);
                recorded();
                break;
            case Grid: {
                std::vector<std::string> specs, values;
                // Arguments with an equals sign are grid rows, the others are elements:
                // "1/TMyCode" goes to specs, "89=100px" to values.
                for (const std::string& a : s.args) (a.find('=') == std::string::npos ? specs : values).push_back(a);
                select(specs);
                history[at_] = capture();
                // The depth of the stack tells whether the edit made a record. Typing 100=150 for
                // a picture that is back at that place must make none, or Redo would be emptied.
                const size_t before = undolist->undostack().size();
                grid(specs, values);
                // A typed box equal to the elements' records nothing.
                if (undolist->undostack().size() != before) recorded();
                else expectequal(history[at_], "grid edit that changes nothing");
                break;
            }
            case Leave: {
                // Both depths are kept, since a record made by mistake would add to Undo and empty
                // Redo.
                const size_t undos = undolist->undostack().size(), redos = undolist->redostack().size();
                leavegrid();
                EXPECT_EQ(undolist->undostack().size(), undos);
                EXPECT_EQ(undolist->redostack().size(), redos);
                expectequal(history[at_], "grid left");
                break;
            }
            case Copy:
                // Adds no state; it only sets what the later Paste step works from.
                form->NcopyClick(nullptr);
                break;
            case Paste: {
                // What Copy took went with the Redo: nothing to paste.
                const int before = form->ComponentCount();
                form->NpasteClick(nullptr);
                EXPECT_EQ(form->ComponentCount(), before);
                // Whatever the commands point at is an element still there.
                for (const void* p : {static_cast<const void*>(form->control), static_cast<const void*>(form->transource)})
                    if (p) {
                        EXPECT_TRUE(live(p));
                    }
                expectequal(history[at_], "paste");
                break;
            }
            case DelPage: {
                // The shown page goes with what stands on it: the states
                // recorded so far lose that page's elements, and the file
                // no longer holds any of them.
                const int gone = form->PageControl1->ActivePageIndex;
                form->NdelpClick(nullptr);
                // Deleting the page is no step in the list, so at_ stays where it is. The page
                // numbers of the other elements are not moved up, which fits the row here because
                // it deletes the last page: gone is 1 and page 0 keeps its number.
                for (Design& d : history) {
                    d.bytesknown = false;
                    for (auto it = d.controls.begin(); it != d.controls.end();)
                        it = it->second.page == gone ? d.controls.erase(it) : std::next(it);
                }
                break;
            }
            case Align:
                if (s.args[0] == "left") form->N54Click(nullptr);
                else if (s.args[0] == "distribute") form->AlignHorClick(nullptr);
                else form->MidPageAlignClick(nullptr);
                recorded();
                break;
            case Exit:
                form->NexitClick(nullptr);
                // The undo list is gone once the program is left, so no step that reads its stacks
                // can follow, in this row or a later one.
                EXPECT_EQ(undolist, nullptr);
                EXPECT_TRUE(Application->Terminated());
                break;
            case Undo:
                for (int i = 0; i < s.n; ++i) {
                    // Undo goes through the menu item and Redo below through Sredo, so both kinds
                    // of control are used.
                    form->NUndo->Click();
                    // at_ is unsigned: lowered from 0 it would wrap round to a huge index, so the
                    // check has to come first.
                    ASSERT_GT(at_, 0u);
                    --at_;
                    expectequal(history[at_], "after undo " + std::to_string(i + 1));
                }
                break;
            case Redo:
                for (int i = 0; i < s.n; ++i) {
                    form->Sredo->Click();
                    // There must be a state after the current one; with two states and at_ at 1 a
                    // further Redo has nothing to be compared with.
                    ASSERT_LT(at_ + 1, history.size());
                    ++at_;
                    expectequal(history[at_], "after redo " + std::to_string(i + 1));
                }
                break;
            }
            // Checked after steps that record nothing as well, so a selection, a zoom or a page
            // change that touched the stacks is noticed at that step.
            EXPECT_EQ(enabled(), s.enabled);
        }
    }
}

}  // namespace
