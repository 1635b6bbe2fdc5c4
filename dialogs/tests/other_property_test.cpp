// "文本属性" on random lines, random grids, curve texts and pictures: each
// element placed on a page, selected through the handle and opened through
// the property command. Confirming writes every field, the template writer
// stores it and the reader brings the same element back; a cancel, the close
// box or one bad entry leave the element and its saved node as they were.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTableView>
#include <QTimer>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <functional>
#include <map>

#include "designer/tests/canvas_window.h"
#include "model/color_convert.h"
#include "model/myimage.h"
#include "model/random_pattern.h"
#include "template/savexml.h"
#include "vcl/dialogs.h"
#include "vcl/grids.h"
#include "testsupport/modal_guard.h"

namespace {

// Drives the property dialogs of four element classes from tables of rows. A Row or Kind names how
// to place an element and what to enter; open() selects it and clicks the command, and the queued
// later() callback does the entry inside the dialog's modal loop. The results are compared as text
// from fields() and as the saved template's nodes or bytes. The dialogs are reached through
// globals that SetUp fills, and a callback must be queued before the call that blocks on the
// dialog it answers.
void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

// Turns a colour array into one comparable string with a comma after each number, so black and red
// give "0,255,".
std::string colours(const TColor* c, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(int(c[i])) + ",";
    return s;
}

// The fields the property command and the dialogs write, per kind, with the
// element's millimetre box.
std::string fields(TControl* e)
{
    // The text is built by the element's class, and a control of none of the four classes gives an
    // empty string. The box comes last in each branch because the confirm test cuts the text at
    // "box=".
    std::string s;
    auto add = [&s](const char* k, const String& v) { s += std::string(k) + "=" + v.toStdString() + ";"; };
    auto box = [&add](double l, double t, double w, double h) {
        add("box", FloatToStr(l) + "," + FloatToStr(t) + "," + FloatToStr(w) + "," + FloatToStr(h));
    };
    if (auto* r = dynamic_cast<TRandLine*>(e)) {
        add("grid", IntToStr(r->rows) + "x" + IntToStr(r->cols));
        add("count", IntToStr(r->count));
        add("colors", IntToStr(r->colornum) + "/" + r->color);
        add("len", FloatToStr(r->len));
        add("thick", FloatToStr(r->thick));
        add("checked", IntToStr(r->checked));
        add("type", IntToStr(r->type));
        box(r->l, r->t, r->w, r->h);
    } else if (auto* g = dynamic_cast<TRandGrid*>(e)) {
        add("colname", g->colname);
        add("pictures", g->filename + "|" + g->pathname);
        add("colors", g->randomcolor);
        // All ten entries of the element's own colour table are listed, not just those its text
        // names, so leftovers behind the list's end show as a difference.
        s += "arr=" + colours(g->randomcolorarr, 10) + ";";
        box(g->l, g->t, g->w, g->h);
    } else if (auto* c = dynamic_cast<TCurveImage*>(e)) {
        add("item", IntToStr(c->itemindex));
        add("files", c->filename + "|" + c->wordfilename);
        add("bold", IntToStr(c->bold_ratio));
        add("spacing", IntToStr(c->charspacing));
        add("degree", IntToStr(c->degree));
        box(c->l, c->t, c->w, c->h);
    } else if (auto* i = dynamic_cast<TMyImage*>(e)) {
        add("files", i->filename + "|" + i->pathname);
        add("option", IntToStr(i->option));
        add("degree", IntToStr(i->degree));
        box(i->l, i->t, i->w, i->h);
    }
    return s;
}

// Row's functions take the fixture as a parameter and the fixture's table() returns Rows, so one
// of the two has to be declared ahead.
class OtherProperty;

// One element kind for the confirm test. A null edit means that no property dialog opens; null
// fields means that the text is not compared and check does the work. In fields and attributes,
// PIC and WORDS stand for the test's own file paths, which named() puts in.
struct Row {
    const char* name;
    std::function<TControl*(OtherProperty*)> make;
    std::function<void(OtherProperty*)> edit;  // changes every field in the shown dialog
    const char* fields;                        // the element's fields after OK
    const char* type;                          // its node's "type"
    std::map<std::string, std::string> attributes;  // some of the node's attributes after OK
    std::function<void(OtherProperty*, TControl*)> check = nullptr;  // more after OK
};

// Canvas window with the property dialogs made and a small set of input files in its directory.
// The helpers place elements with known field values, and the tests rely on those exact values
// when they check what a dialog shows first.
class OtherProperty : public canvastest::CanvasWindow {
protected:
    // Every test here: the property dialogs open modally and are answered by later().
    testsupport::ModalExpected modal;
    void SetUp() override
    {
        CanvasWindow::SetUp();
        datatest::make(RandLinePro);
        datatest::make(Curve);
        datatest::make(ImagePro);
        datatest::make(ColorForm);
        datatest::make(CustomizedColor);
        // Tests assign answer after this call and expect the next open dialog to give the new
        // value.
        datatest::answeropendialogs(answer);
        picture = dir.filePath("pic.png");
        // Twice as wide as high, with three corners in different colours, so both a turn and a
        // mirroring can be told from the pixels. PNG keeps the pixels exactly.
        QImage p(200, 100, QImage::Format_RGB32);
        p.fill(Qt::white);
        p.setPixel(0, 0, qRgb(255, 0, 0));
        p.setPixel(199, 0, qRgb(0, 255, 0));
        p.setPixel(0, 99, qRgb(0, 0, 255));
        ASSERT_TRUE(p.save(picture));
        QFile words(dir.filePath("words.txt"));
        ASSERT_TRUE(words.open(QIODevice::WriteOnly));
        // Three lines, the last without a line end; the curve list must still count three.
        words.write("first\r\nsecond\r\nthird");
    }
    void TearDown() override
    {
        // The hook works with this fixture's answer, so it is removed before the fixture goes
        // away.
        vcl::SetDialogHook(nullptr);
        CanvasWindow::TearDown();
    }

    // "文本属性" on the element, picked with the mouse; `edit` runs in the
    // dialog that opens (none for a static picture).
    void open(TControl* element, std::function<void()> edit)
    {
        pick(element);
        // A failed assertion returns from here, before anything is queued or clicked, so no
        // callback is left over for another dialog.
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        // Nothing is queued when no dialog is expected; the callback would otherwise run in some
        // later event loop.
        if (edit) later(std::move(edit));
        form->CodeProperty->Click();
    }

    // The attributes of the element's node in the saved template.
    std::map<std::string, std::string> node(const char* type)
    {
        const QString path = dir.filePath("t.vdp");
        tplwrite::savetemplate(form.get(), String(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The reader gets characters that are already decoded, so each byte of the file stands for
        // one character whatever encoding its declaration names.
        QXmlStreamReader xml(QString::fromLatin1(f.readAll()));
        std::map<std::string, std::string> out;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("object")) continue;
            if (xml.attributes().value("type") != QLatin1String(type)) continue;
            // With several nodes of the type the later values replace the earlier ones key by key.
            // Without such a node the map stays empty.
            for (const auto& a : xml.attributes()) out[a.name().toString().toStdString()] = a.value().toString().toStdString();
        }
        return out;
    }
    // The template's bytes: what a save would write now.
    QByteArray saved() { return tplwrite::buildtemplate(form.get(), String(dir.filePath("t.vdp"))).bytes; }

    // The last element of the class on the first page (the newest placed)
    // after the template just saved is opened again.
    TControl* reopened(const String& cls)
    {
        // Reads the t.vdp that node() writes, so node() has to run first.
        form->openxml(String(dir.filePath("t.vdp")));
        TControl* last = nullptr;
        // Keeps overwriting last, so the final match in control order is returned, or null if the
        // class does not occur.
        for (int i = 0; i < form->Scroll0->ControlCount(); ++i)
            if (form->Scroll0->GetControl(i)->ClassName() == cls) last = form->Scroll0->GetControl(i);
        return last;
    }

    // A line element with valid entries throughout. type 2 is the curve choice in the dialog, and
    // the single colour is CMYK black.
    TRandLine* randline()
    {
        auto* r = place<TRandLine>(100, 100, 200, 120);
        r->rows = 2, r->cols = 3, r->count = 10, r->colornum = 1, r->color = "0_0_0_100";
        r->len = 1, r->thick = 0.2, r->type = 2, r->checked = 0;
        return r;
    }
    TRandGrid* randgrid()
    {
        auto* g = place<TRandGrid>(100, 100, 200, 120);
        g->colname = "";
        g->randomcolor = "0_0_0_100:255_0_0";
        return g;
    }
    TCurveImage* curvetext()
    {
        auto* c = place<TCurveImage>(100, 100, 200, 120);
        c->filename = "curve.txt";
        c->wordfilename = "";
        // -1 stands for no curve selected; with it the dialog does not refill its list when it is
        // shown.
        c->itemindex = -1;
        return c;
    }
    // The name's prefix and the filename are all that differs between the two kinds. A SIMAGE goes
    // straight to the open dialog and is saved as "spic"; a VPICTURE opens ImagePro and is saved
    // as "vpic". option 1 shows as RadioButton2.
    TMyImage* image(bool fixed, int degree = 0)
    {
        auto* i = place<TMyImage>(100, 100, 200, 120);
        i->Name = (fixed ? "SIMAGE" : "VPICTURE") + IntToStr(made);
        i->degree = degree;
        i->option = 1;
        if (!fixed) i->filename = "photo";
        return i;
    }

    // A palette cell of the colour window picked and confirmed, once the
    // colour window shows.
    static void palette(int col, int row)
    {
        // Queued before the double click that opens the colour window. The values are captured by
        // copy because palette() has returned by the time the timer fires.
        later([col, row] {
            emit ColorForm->PaletteGrid->Table()->clicked(ColorForm->PaletteGrid->Table()->model()->index(row, col));
            ColorForm->OKBtn->Click();
        });
    }
    // The custom editor reached from the colour window, confirmed with CMYK.
    static void custom(const char* c, const char* m, const char* y, const char* k)
    {
        // Two levels, one for each modal window: the inner callback answers the editor that
        // CustomBtn opens, and OK in the colour window follows once the editor has closed. The
        // pointers are copied, not the text, so callers must pass strings that live on, such as
        // literals.
        later([=] {
            later([=] {
                CustomizedColor->Cedt->Text = c;
                CustomizedColor->Medt->Text = m;
                CustomizedColor->Yedt->Text = y;
                CustomizedColor->Kedt->Text = k;
                // Set after the boxes and before OK, so the editor ends in CMYK mode and the list
                // entry gets four parts.
                CustomizedColor->RadioCMYK->Checked = true;
                CustomizedColor->OKBtn->Click();
            });
            ColorForm->CustomBtn->Click();
            ColorForm->OKBtn->Click();
        });
    }

    // A row's text with the test's file names put in.
    std::string named(const char* text) const
    {
        QString s = QString::fromUtf8(text);
        s.replace("WORDS", dir.filePath("words.txt"));
        s.replace("PIC", picture);
        return s.toStdString();
    }

    std::vector<Row> table();

    QString answer;  // the file the open dialog gives, "" for a cancel
    QString picture;
};


std::vector<Row> OtherProperty::table()
{
    return {
        {"random line", [](OtherProperty* t) -> TControl* { return t->randline(); },
         [](OtherProperty*) {
             TRandLinePro* d = RandLinePro;
             // The first checks show that the dialog was filled from the element. The entries
             // after them all differ from randline()'s values, so a field that OK fails to write
             // back is noticed.
             EXPECT_EQ(d->rows->Text, String("2"));
             EXPECT_EQ(d->thick->Text, String("0.2"));
             EXPECT_TRUE(d->Radiocurve->Checked);
             d->rows->Text = "5";
             d->cols->Text = "6";
             d->num->Text = "20";
             d->LenEdt->Text = "2.5";
             // The unit is part of the text a user may leave in the box; OK stores the number
             // 0.35.
             d->thick->Text = "0.35 mm";
             d->CheckBox1->Checked = true;
             d->Radioline->Checked = true;
             d->ColorNum->Text = "3";
             // The change handler gives the colour grid its three cells. The double clicks below
             // need the second and third of them.
             d->ColorNumChange(d->ColorNum);
             // Each answer is queued just before its double click, since the double click blocks
             // until the colour window is closed. Cell 1 becomes 0_100_0_0 and cell 2 becomes
             // 255_0_0, while cell 0 keeps its black.
             OtherProperty::palette(6, 0);  // CMYK magenta
             emit d->ColorGrid->Table()->doubleClicked(d->ColorGrid->Table()->model()->index(0, 1));
             OtherProperty::palette(2, 2);  // RGB red
             emit d->ColorGrid->Table()->doubleClicked(d->ColorGrid->Table()->model()->index(0, 2));
             d->ConfirmBtn->Click();
         },
         "grid=5x6;count=20;colors=3/0_0_0_100:0_100_0_0:255_0_0;len=2.5;thick=0.35;checked=1;type=1;",
         "randline",
         {{"rows", "5"}, {"cols", "6"}, {"rtype", "1"}, {"count", "20"}, {"checked", "1"}, {"len", "2.5"},
          {"color", "0_0_0_100:0_100_0_0:255_0_0"}, {"colornum", "3"}, {"thick", "0.35"}},
         [](OtherProperty*, TControl* e) {
             // Redrawn: a new pattern of strokes over the white ground.
             const QImage p = static_cast<TRandLine*>(e)->Picture()->Bitmap()->image();
             // The picture is drawn at the element's pixel size, 200 by 120 as placed.
             ASSERT_EQ(p.size(), QSize(200, 120));
             bool inked = false;
             // Both loops end at the first pixel that is not white.
             for (int y = 0; y < p.height() && !inked; ++y)
                 for (int x = 0; x < p.width() && !inked; ++x) inked = QColor(p.pixel(x, y)) != QColor(Qt::white);
             EXPECT_TRUE(inked);
         }},
        {"random grid", [](OtherProperty* t) -> TControl* { return t->randgrid(); },
         [](OtherProperty* t) {
             Trandgridfrm* d = randgridfrm;
             // The count is not stored in the grid element; the 2 comes from the two entries in
             // its colour list.
             EXPECT_EQ(d->ColorNum->Text, String("2"));
             d->ColName->Text = "code";
             d->Edit1->Text = String(t->picture);
             // An empty second path is allowed and leaves bit2 null, which the row's check
             // confirms.
             d->Edit2->Text = "";
             d->ColorNum->Text = "3";
             d->ColorNumChange(d->ColorNum);
             OtherProperty::custom("10", "20", "30", "40");
             emit d->ColorGrid->Table()->doubleClicked(d->ColorGrid->Table()->model()->index(0, 2));
             d->ConfirmBtn->Click();
         },
         nullptr, "randgrid",
         {{"colname", "%63%6F%64%65"}, {"pathname", ""}, {"randomcolor", "0_0_0_100:255_0_0:10_20_30_40"}},
         [](OtherProperty* t, TControl* e) {
             auto* g = static_cast<TRandGrid*>(e);
             EXPECT_EQ(g->colname, String("code"));
             EXPECT_EQ(g->filename.qt(), t->picture);
             EXPECT_TRUE(g->pathname.IsEmpty());
             EXPECT_EQ(g->randomcolor, String("0_0_0_100:255_0_0:10_20_30_40"));
             // The fourth value is the first one past the list of three: unused places in the
             // element's table are black.
             const TColor want[4] = {cmyktocolor(0, 0, 0, 100), TColor(255), cmyktocolor(10, 20, 30, 40), clBlack};
             EXPECT_EQ(colours(g->randomcolorarr, 4), colours(want, 4));
             ASSERT_NE(g->bit1, nullptr);
             EXPECT_EQ(g->bit1->Picture()->Width(), 200);
             EXPECT_EQ(g->bit2, nullptr);
             // A non-null RandLines shows that confirming built the grid's lines.
             ASSERT_NE(g->RandLines, nullptr);  // a new arrangement
         }},
        {"curve text", [](OtherProperty* t) -> TControl* { return t->curvetext(); },
         [](OtherProperty* t) {
             TCurve* d = Curve;
             EXPECT_EQ(d->FileEdit->Text, String("curve.txt"));
             d->FileEdit->Text = "curve2.txt";
             d->WordEdit->Text = String(t->dir.filePath("words.txt"));
             // Reads the words file into the list at once. Its three lines give indexes 0 to 2, so
             // index 2 can be selected only after this call.
             d->fillcurves();
             d->ComboBox1->ItemIndex = 2;
             d->BoldEdt->Text = "35";
             d->CharSpacing->Text = "-20";
             // The check box is stored as an angle: checked gives degree 180.
             d->RotateChk->Checked = true;
             d->ConfirmBtn->Click();
         },
         "item=2;files=curve2.txt|WORDS;bold=35;spacing=-20;degree=180;", "curvetext",
         {{"itemindex", "2"}, {"degree", "180"}, {"bold_ratio", "35"}, {"charspacing", "-20"}, {"f", "curve2.txt"}}},
        {"variable picture", [](OtherProperty* t) -> TControl* { return t->image(false); },
         [](OtherProperty*) {
             EXPECT_TRUE(ImagePro->RadioButton2->Checked);
             // RadioButton1 is stored as option 0; the element started with option 1, shown as
             // RadioButton2.
             ImagePro->RadioButton1->Checked = true;
             ImagePro->ConfirmBtn->Click();
         },
         "files=photo|;option=0;degree=0;", "vpic", {{"option", "0"}, {"filename", "photo"}}},
        {"static picture", [](OtherProperty* t) -> TControl* {
             // Set while the element is made, because the property command asks for the file at
             // once and has no edit step.
             t->answer = t->picture;
             return t->image(true);
         },
         nullptr, "files=PIC|PIC;option=1;degree=0;", "spic", {{"path", "PIC"}, {"filename", "pic.png"}, {"degree", "0"}},
         [](OtherProperty* t, TControl* e) {
             // Puts the open dialog back to a cancel, so nothing after this row receives the
             // picture by accident.
             t->answer = "";
             auto* i = static_cast<TMyImage*>(e);
             // The picture keeps its own 200 by 100 pixels while the element keeps the 200 by 120
             // box it was placed with: 100 + 200 = 300 and 100 + 120 = 220.
             EXPECT_EQ(i->Picture()->Bitmap()->image().size(), QSize(200, 100));
             EXPECT_EQ(i->BoundsRect(), TRect(100, 100, 300, 220));
         }},
    };
}

// For each row the order matters: the fields are taken from the live element, node() saves the
// template, and reopened() loads that same file. The reloaded element is then compared with the
// text taken before the save.
TEST_F(OtherProperty, ConfirmWritesEveryFieldAndTheTemplateKeepsIt)
{
    for (const Row& row : table()) {
        TControl* e = row.make(this);
        open(e, row.edit ? std::function<void()>([this, &row] { row.edit(this); }) : nullptr);
        // Kept as text because the element itself is not used again once the template has been
        // reopened.
        const std::string after = fields(e);
        if (row.fields) {
            // The rows do not state the box in millimetres, so it is cut off here. It is still
            // covered, as the comparison after reopening uses the whole text.
            EXPECT_EQ(after.substr(0, after.find("box=")), named(row.fields)) << row.name;
        }
        if (row.check) row.check(this, e);
        const auto attrs = node(row.type);
        // An absent attribute is compared as "(none)", so the failure names the key instead of
        // at() throwing.
        for (const auto& [k, v] : row.attributes)
            EXPECT_EQ(attrs.count(k) ? attrs.at(k) : "(none)", named(v.c_str())) << row.name << " " << k;
        TControl* back = reopened(e->ClassName());
        ASSERT_NE(back, nullptr) << row.name;
        EXPECT_EQ(fields(back), after) << row.name;
        EXPECT_TRUE(boxes.empty()) << row.name << ": " << (boxes.empty() ? "" : boxes[0]);
        boxes.clear();
    }
}

// How each dialog is left without OK: its cancel button, its close box, or
// OK refused for one bad entry and then cancel.
enum class Leave { cancel, closebox, badentry };

// One entry that OK must refuse. kind selects the dialog, and box is the component name looked up
// with FindComponent, so it has to match the name in the dialog.
struct Bad {
    const char* kind;  // "line", "grid", "curve"
    const char* box;
    const char* text;
    String message;
};

TEST_F(OtherProperty, CancelCloseAndABadEntryLeaveElementAndTemplate)
{
    const String garbage = String(dir.filePath("garbage.png"));
    // The table below keeps only a pointer to these characters, so the string has to outlive it.
    const std::string garbagepath = garbage.toStdString();
    QFile g(garbage.qt());
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("not a picture");
    g.close();
    // Text that is no number gives message 342, and a number out of range gives message 334 with
    // the upper limit. "120 mm" is read as 120 and fails the limit of 100, and "1,5" is not
    // accepted as a decimal. For CharSpacing even a value that is too low, -101, is answered with
    // the text naming 1000.
    const Bad bad[] = {
        {"line", "rows", "", geti18("342")},
        {"line", "rows", "0", Format(geti18("334"), 100)},
        {"line", "cols", "101", Format(geti18("334"), 100)},
        {"line", "num", "many", geti18("342")},
        {"line", "ColorNum", "17", Format(geti18("334"), 16)},
        {"line", "LenEdt", "0", Format(geti18("334"), 1000)},
        {"line", "LenEdt", "1,5", geti18("342")},
        {"line", "thick", "thin", geti18("342")},
        {"line", "thick", "120 mm", Format(geti18("334"), 100)},
        {"grid", "Edit1", "/no/such/picture.png", "图片无法打开：/no/such/picture.png"},
        {"grid", "Edit2", garbagepath.c_str(), "图片无法打开：" + garbage},
        {"grid", "ColorNum", "", geti18("342")},
        {"curve", "BoldEdt", "", geti18("342")},
        {"curve", "BoldEdt", "1001", Format(geti18("334"), 1000)},
        {"curve", "CharSpacing", "-101", Format(geti18("334"), 1000)},
        {"curve", "CharSpacing", "1.5", geti18("342")},
    };
    // One dialog with the element it belongs to. dialog and cancel are plain copies of the global
    // pointers, so the table can be built only after SetUp has made the dialogs.
    struct Kind {
        const char* kind;
        std::function<TControl*()> make;
        TForm* dialog;
        std::function<void()> goodentries;  // every box changed to a good value
        TButton* cancel;
    };
    const Kind kinds[] = {
        {"line", [this] { return randline(); }, RandLinePro,
         [] {
             RandLinePro->rows->Text = "7";
             RandLinePro->ColorNum->Text = "4";
             // The handler is called directly so that the dialog's own colour list has already
             // changed when it is cancelled.
             RandLinePro->ColorNumChange(nullptr);
             RandLinePro->thick->Text = "0.5 mm";
             RandLinePro->Radiodot->Checked = true;
         },
         RandLinePro->CancelBtn},
        {"grid", [this] { return randgrid(); }, randgridfrm,
         [this] {
             randgridfrm->ColName->Text = "other";
             randgridfrm->Edit1->Text = String(picture);
             randgridfrm->ColorNum->Text = "5";
             randgridfrm->ColorNumChange(nullptr);
         },
         randgridfrm->CancelBtn},
        {"curve", [this] { return curvetext(); }, Curve,
         [] {
             Curve->BoldEdt->Text = "50";
             Curve->RotateChk->Checked = true;
             Curve->FileEdit->Text = "other.txt";
         },
         Curve->CancelBtn},
        {"picture", [this] { return image(false); }, ImagePro,
         [] { ImagePro->RadioButton3->Checked = true; }, ImagePro->CancelBtn},
    };
    for (const Kind& k : kinds) {
        // Every kind is left by cancel and by the close box, then once for each of its bad
        // entries. The line dialog has nine of these and so eleven ways; the picture dialog has
        // none and so two.
        std::vector<std::pair<Leave, const Bad*>> ways = {{Leave::cancel, nullptr}, {Leave::closebox, nullptr}};
        for (const Bad& b : bad)
            if (String(b.kind) == k.kind) ways.push_back({Leave::badentry, &b});
        for (const auto& [leave, entry] : ways) {
            // Each way gets a new element, so an earlier round's changes cannot hide or cause a
            // difference.
            TControl* e = k.make();
            const std::string before = fields(e);
            // Taken with the element already placed, so the later comparison of bytes shows only
            // what the dialog changed.
            const QByteArray template_before = saved();
            const std::string label = std::string(k.kind) + " " + (entry ? entry->box : "") + " " +
                                      std::to_string(int(leave));
            boxes.clear();
            // The init captures copy the structured bindings, which a lambda could not capture by
            // name before C++20.
            open(e, [&, leave = leave, entry = entry] {
                // Good values go in first. A refused OK must not store these either, even though
                // just one box is wrong.
                k.goodentries();
                if (leave == Leave::badentry) {
                    TComponent* box = k.dialog->FindComponent(entry->box);
                    ASSERT_NE(box, nullptr) << label;
                    // The entry goes to an edit or to a combo box such as thick, and the matching
                    // cast decides which.
                    if (auto* ed = dynamic_cast<TCustomEdit*>(box)) ed->Text = entry->text;
                    if (auto* cb = dynamic_cast<TComboBox*>(box)) cb->Text = entry->text;
                    // Cleared first, so mrNone after the click shows that the refused OK did not
                    // set a result. The dialog is also still visible and has to be ended below.
                    k.dialog->ModalResult = mrNone;
                    static_cast<TButton*>(k.dialog->FindComponent("ConfirmBtn"))->Click();
                    EXPECT_EQ(int(k.dialog->ModalResult), int(mrNone)) << label;
                    EXPECT_TRUE(k.dialog->Visible) << label;
                }
                if (leave == Leave::closebox)
                    k.dialog->Close();
                else
                    k.cancel->Click();
            });
            EXPECT_EQ(fields(e), before) << label;
            EXPECT_EQ(saved(), template_before) << label;
            if (entry) {
                // Exactly one message: checking stops at the bad box and the following cancel adds
                // none.
                ASSERT_EQ(boxes.size(), 1u) << label;
                EXPECT_EQ(boxes[0], entry->message.toStdString()) << label;
            } else {
                EXPECT_TRUE(boxes.empty()) << label;
            }
        }
    }
    // What the grid dialog showed is back in its boxes, which the printed-code
    // upload reads after a job.
    EXPECT_TRUE(randgridfrm->Edit1->Text().IsEmpty());
    EXPECT_TRUE(randgridfrm->ColName->Text().IsEmpty());
    // This is randgrid()'s own list, back in the dialog although the last rounds had raised the
    // count to five.
    EXPECT_EQ(randgridfrm->color, String("0_0_0_100:255_0_0"));
}

TEST_F(OtherProperty, ColourListsFillTheCellsAndFollowTheCount)
{
    struct Entry {
        const char* text;
        TColor want;
    };
    // Four parts are CMYK; fewer are bytes from red upwards. In "256_1_0" the 256 is cut to its
    // low byte 0 and the 1 lands in the green byte, giving 0x100. A lone "9" is red 9, and empty
    // or non-numeric parts count as 0.
    const Entry entries[] = {
        {"0_0_0_100", cmyktocolor(0, 0, 0, 100)}, {"255_0_0", TColor(255)},       {"0_255_0", TColor(0xFF00)},
        {"0_0_255", TColor(0xFF0000)},            {"0_100_100_0", cmyktocolor(0, 100, 100, 0)},
        {"256_1_0", TColor(0x100)},               {"9", TColor(9)},               {"", TColor(0)},
        {"a_b_c", TColor(0)},
    };
    for (const Entry& k : entries) EXPECT_EQ(colorlist::entrycolor(k.text), k.want) << k.text;

    // A CMYK black then an RGB red: two cells, black and red.
    TRandLine* r = randline();
    r->color = "0_0_0_100:255_0_0";
    r->colornum = 2;
    struct Count {
        const char* typed;
        const char* list;
        int cells;
    };
    // "3" adds a black entry and "1" cuts the list to its first. 17, 0 and an empty box lie
    // outside the range of 1 to 16, so list and cells stay at two until a usable count is typed.
    const Count counts[] = {{"3", "0_0_0_100:255_0_0:0_0_0_100", 3}, {"1", "0_0_0_100", 1},
                            {"17", "0_0_0_100:255_0_0", 2},           {"0", "0_0_0_100:255_0_0", 2},
                            {"", "0_0_0_100:255_0_0", 2}};
    for (const Count& k : counts) {
        // Each round ends in cancel, so the element keeps its two colours and the next round
        // starts from them again.
        open(r, [&k] {
            TRandLinePro* d = RandLinePro;
            EXPECT_EQ(d->ColorGrid->ColCount, 2);
            EXPECT_EQ(d->colorarr[0], cmyktocolor(0, 0, 0, 100));
            EXPECT_EQ(d->colorarr[1], TColor(255));
            d->ColorNum->Text = k.typed;
            d->ColorNumChange(d->ColorNum);
            EXPECT_EQ(d->color, String(k.list)) << k.typed;
            EXPECT_EQ(d->ColorGrid->ColCount, k.cells) << k.typed;
            d->CancelBtn->Click();
        });
    }
    // A cell past the list's end pads the list with black up to it.
    open(r, [] {
        TRandLinePro* d = RandLinePro;
        palette(5, 0);  // CMYK cyan
        // The list has entries 0 and 1. Choosing cell 3 first fills entry 2 with black and then
        // stores cyan as entry 3.
        d->ColorGridDblClick(3);
        EXPECT_EQ(d->color, String("0_0_0_100:255_0_0:0_0_0_100:100_0_0_0"));
        EXPECT_EQ(d->colorarr[3], cmyktocolor(100, 0, 0, 0));
        // The count box still has to be raised to 4, so that the stored colornum matches the four
        // entries of the list.
        d->ColorNum->Text = "4";
        d->ConfirmBtn->Click();
    });
    EXPECT_EQ(r->color, String("0_0_0_100:255_0_0:0_0_0_100:100_0_0_0"));
    EXPECT_EQ(r->colornum, 4);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OtherProperty, CurveListComesFromTheWordFilesLines)
{
    auto write = [this](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return String(dir.filePath(name));
    };
    const String fifo = String(dir.filePath("fifo.txt"));
    // Opening a FIFO for reading normally waits for a writer. A dialog that opened it like an
    // ordinary file would hang here instead of showing an empty list.
    ASSERT_EQ(mkfifo(fifo.toStdString().c_str(), 0600), 0);
    struct Case {
        String file;
        int items;
    };
    // "a\nb\n" gives two items, as the final line end starts no third. An empty file, an absent
    // one and the FIFO give none.
    const Case cases[] = {{String(dir.filePath("words.txt")), 3}, {write("two.txt", "a\nb\n"), 2},
                          {write("empty.txt", ""), 0},            {String(dir.filePath("missing.txt")), 0},
                          {fifo, 0},                               {write("one.txt", "only line"), 1}};
    TCurveImage* c = curvetext();
    for (const Case& k : cases) {
        c->wordfilename = k.file;
        // An index other than -1 makes the dialog read the file again when it is shown.
        c->itemindex = 0;
        open(c, [&k] {
            EXPECT_EQ(Curve->ComboBox1->Items()->Count(), k.items) << k.file.toStdString();
            if (k.items == 3) {
                // The items are numbered from 0, so the third one carries a 2.
                EXPECT_EQ(Curve->ComboBox1->Items()->Get(2), String("曲线2"));
            }
            Curve->CancelBtn->Click();
        });
    }
    // With itemindex -1 the list stays as the last showing left it, and OK
    // stores -1 when nothing is selected.
    c->wordfilename = String(dir.filePath("words.txt"));
    // Back to the file with three lines, so the list holds three items for the showing with -1
    // that follows.
    c->itemindex = 1;
    open(c, [] {
        EXPECT_EQ(Curve->ComboBox1->ItemIndex, 1);
        Curve->CancelBtn->Click();
    });
    c->wordfilename = "";
    c->itemindex = -1;
    open(c, [] {
        EXPECT_EQ(Curve->ComboBox1->Items()->Count(), 3);
        Curve->ComboBox1->ItemIndex = -1;
        Curve->ConfirmBtn->Click();
    });
    EXPECT_EQ(c->itemindex, -1);
}

TEST_F(OtherProperty, StaticPictureIsTurnedByItsAngle)
{
    struct Case {
        int degree;
        QSize size;
        QPoint red, green, blue;  // where the corners (0,0), (199,0), (0,99) go
    };
    // For the quarter turn a pixel (x, y) goes to (y, 199 - x): green at (199, 0) lands on (0, 0)
    // and blue at (0, 99) on (99, 199). For 270 degrees it goes to (99 - y, x), which puts red on
    // (99, 0).
    const Case cases[] = {
        {0, {200, 100}, {0, 0}, {199, 0}, {0, 99}},
        {90, {100, 200}, {0, 199}, {0, 0}, {99, 199}},    // a quarter turn counter-clockwise
        {180, {200, 100}, {199, 99}, {0, 99}, {199, 0}},  // a half turn
        {270, {100, 200}, {99, 0}, {99, 199}, {0, 0}},
    };
    answer = picture;
    for (const Case& k : cases) {
        TMyImage* i = image(true, k.degree);
        open(i, nullptr);
        const QImage b = i->Picture()->Bitmap()->image();
        ASSERT_EQ(b.size(), k.size) << k.degree;
        EXPECT_EQ(QColor(b.pixel(k.red)), QColor(255, 0, 0)) << k.degree;
        EXPECT_EQ(QColor(b.pixel(k.green)), QColor(0, 255, 0)) << k.degree;
        EXPECT_EQ(QColor(b.pixel(k.blue)), QColor(0, 0, 255)) << k.degree;
        // Only the picture is turned. The element's box stays as placed, even when the picture
        // becomes 100 by 200.
        EXPECT_EQ(i->BoundsRect(), TRect(100, 100, 300, 220)) << k.degree;
    }
    EXPECT_EQ(String(form->OpenDialog1->Filter),
              String("JPG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|PNG Image (*.png)|*.png|JPG Image "
                     "(*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Tiff Images (*.tif)|*.tif|Tiff Images (*.tiff)|*.tiff"));
    // An angle that is no quarter turn gives a white picture of the unturned size and no message;
    // the red corner pixel is gone.
    TMyImage* odd = image(true, 45);
    open(odd, nullptr);
    const QImage b = odd->Picture()->Bitmap()->image();
    EXPECT_EQ(b.size(), QSize(200, 100));
    EXPECT_EQ(QColor(b.pixel(0, 0)), QColor(Qt::white));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OtherProperty, PictureThatDoesNotLoadChangesNothing)
{
    // A good picture is loaded first, turned by 90 degrees, so there is a path and an image that a
    // failed load could damage.
    answer = picture;
    TMyImage* i = image(true, 90);
    open(i, nullptr);
    const QImage shown = i->Picture()->Bitmap()->image();
    const std::string before = fields(i);
    QFile g(dir.filePath("bad.png"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // Starts like a PNG but holds no image, so the file exists and can be read, and only the
    // decoding fails.
    g.write("\x89PNG but nothing more");
    g.close();
    const QString fifo = dir.filePath("fifo.png");
    // A FIFO exists as a path but has no writer, so a plain read would block. It must be reported
    // like the other two.
    ASSERT_EQ(mkfifo(fifo.toStdString().c_str(), 0600), 0);
    for (const QString& path : {dir.filePath("bad.png"), dir.filePath("missing.png"), fifo}) {
        answer = path;
        boxes.clear();
        open(i, nullptr);
        ASSERT_EQ(boxes.size(), 1u) << path.toStdString();
        EXPECT_EQ(boxes[0], "图片无法打开：" + path.toStdString());
        EXPECT_EQ(fields(i), before) << path.toStdString();
        // The pixels are compared as well, since fields() lists the paths but not the picture
        // shown.
        EXPECT_EQ(i->Picture()->Bitmap()->image(), shown) << path.toStdString();
    }
    // The open dialog cancelled: nothing at all.
    answer = "";
    boxes.clear();
    open(i, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(fields(i), before);
}

TEST_F(OtherProperty, GridDialogWithoutAGridSelectedChangesNoElement)
{
    TRandGrid* g = randgrid();
    TRandLine* r = randline();
    // The selection is a random line, so the grid dialog finds no grid to work on although one is
    // on the page.
    pick(r);
    const std::string grid = fields(g), line = fields(r);
    // The dialog is shown directly, not through the property command, and OK must still end it
    // with mrOk.
    later([this] {
        randgridfrm->Edit1->Text = String(picture);
        randgridfrm->ConfirmBtn->Click();
    });
    EXPECT_EQ(randgridfrm->ShowModal(), int(mrOk));
    EXPECT_EQ(randgridfrm->grid, nullptr);
    EXPECT_EQ(randgridfrm->Edit1->Text().qt(), picture);  // the upload reads it
    EXPECT_EQ(fields(g), grid);
    EXPECT_EQ(fields(r), line);
    // Still null: the confirmed picture was not loaded into the unselected grid.
    EXPECT_EQ(g->bit1, nullptr);
}

TEST_F(OtherProperty, LongColourListsStayWithinTheirTables)
{
    String list;
    // Entry i is the red value i % 256, so entry 255 is "255_0_0" and entry 256 starts again at 0.
    for (int i = 0; i < 300; ++i) list += (i ? ":" : "") + IntToStr(i % 256) + "_0_0";
    TRandLine* r = randline();
    r->color = list;
    r->colornum = 300;
    open(r, [] {
        // The grid shows at most 16 cells, while the colour table is filled further, as entry 255
        // in the next check shows.
        EXPECT_EQ(RandLinePro->ColorGrid->ColCount, 16);
        EXPECT_EQ(RandLinePro->colorarr[255], TColor(255));
        RandLinePro->ConfirmBtn->Click();  // 300 colours are more than the dialog offers
        EXPECT_EQ(int(RandLinePro->ModalResult), int(mrNone));
        // 16 is the highest count that is accepted. OK then stores the list cut to 16 entries, so
        // the text and colornum agree.
        RandLinePro->ColorNum->Text = "16";
        RandLinePro->ConfirmBtn->Click();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Format(geti18("334"), 16).toStdString());
    EXPECT_EQ(r->colornum, 16);
    EXPECT_EQ(colorlist::entries(r->color), 16);

    // The grid's own table holds ten colours: the rest of a longer list stays
    // in its text, which the output reads.
    TRandGrid* g = randgrid();
    String twelve;
    // Entry i is red i + 1, so the ten table places must hold 1 to 10, while 11 and 12 survive
    // only in the text.
    for (int i = 0; i < 12; ++i) twelve += (i ? ":" : "") + IntToStr(i + 1) + "_0_0";
    g->randomcolor = twelve;
    open(g, [] { randgridfrm->ConfirmBtn->Click(); });
    EXPECT_EQ(g->randomcolor, twelve);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g->randomcolorarr[i], TColor(i + 1)) << i;
}

TEST_F(OtherProperty, FileButtonsFillTheirBoxes)
{
    answer = picture;
    randgridfrm->Add2Btn->Click();
    EXPECT_EQ(randgridfrm->Edit2->Text().qt(), picture);
    answer = dir.filePath("words.txt");
    // Emptied first, so the three items counted below can come only from the file button.
    Curve->ComboBox1->Items()->Clear();
    Curve->WordBtn->Click();
    EXPECT_EQ(Curve->WordEdit->Text().qt(), answer);
    EXPECT_EQ(Curve->ComboBox1->Items()->Count(), 3);
    // Choosing a words file also selects its first curve.
    EXPECT_EQ(Curve->ComboBox1->ItemIndex, 0);
    answer = "";
    Curve->FileBtn->Click();  // cancelled: the box keeps its text
    EXPECT_EQ(Curve->WordEdit->Text().qt(), dir.filePath("words.txt"));
}

TEST(PatternDialogWindows, RandomLineCaptionComesFromTheLanguageFile)
{
    // This test has no fixture, so it has to provide the Qt application itself before building
    // forms.
    testsupport::ensureQtApplication("dialogs_tests");
    struct Case {
        const char* file;  // i18.ini, none when null
        const char* caption;
    };
    // The caption is entry 379 of the chosen language. Without the file, or with a file that lacks
    // the entry, the built-in Chinese text is used.
    const Case cases[] = {{nullptr, "随机曲线"}, {"[lang]\nlanguage=zh\n[zh]\n379=Random lines\n", "Random lines"},
                          {"[lang]\nlanguage=zh\n[zh]\n1=x\n", "随机曲线"}};
    for (const Case& k : cases) {
        testsupport::ProgramFolder folder(false);
        if (k.file) folder.write("i18.ini", k.file);
        // Built after i18.ini is written and afresh for each case, as the caption is set while the
        // form is constructed.
        TRandLinePro d(nullptr);
        EXPECT_EQ(d.Caption().toStdString(), k.caption);
        EXPECT_EQ(d.Radioboth->Caption().toStdString(), "混合");
        EXPECT_EQ(d.thick->Items()->Count(), 10);
        EXPECT_EQ(d.thick->Items()->Get(0).toStdString(), "0.1 mm");
        EXPECT_TRUE(d.rows->NumbersOnly);
    }
    Trandgridfrm g(nullptr);
    EXPECT_EQ(g.Add1Btn->Caption().toStdString(), "添加");
    TCurve c(nullptr);
    EXPECT_EQ(c.Caption().toStdString(), "曲线微缩字");
    EXPECT_EQ(c.RotateChk->Caption().toStdString(), "旋转180度");
    TImagePro i(nullptr);
    EXPECT_EQ(i.RadioButton2->Caption().toStdString(), "自动充满");
}

}  // namespace
