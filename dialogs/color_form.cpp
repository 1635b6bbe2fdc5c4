// The colour window: a fixed palette, the custom colour editor and a pattern
// picture. Nothing reaches the caller's fields before OK, so a cancel keeps
// whatever the caller preset.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <QTableView>

#include <filesystem>

#include "dialogs/color_form.h"

#include "base/i18.h"
#include "dialogs/box_checks.h"
#include "base/settings.h"
#include "model/color_convert.h"
#include "vcl/dialogs.h"
#include "vcl/grids.h"
#include "vcl/inifiles.h"

// The two windows reach each other through these pointers: the colour window reads the editor's
// boxes after its OK, and the editor starts from the colour window's staged choice. Both start
// null and are tested before use, so either window works without the other.
TColorForm* ColorForm = nullptr;
TCustomizedColor* CustomizedColor = nullptr;

namespace {

constexpr int PatternLimit = 1000;  // the renderers divide a tile by these counts

// Indexed [row][column]. The number of parts selects the model: four are CMYK percentages, three
// are RGB values. The size of 3 by 8 is repeated in the grid set-up and in the bounds of
// paletteentry and has to change with them.
const char* const Palette[3][8] = {
    {"0_0_0_100", "0_0_0_75", "0_0_0_50", "0_0_0_25", "0_0_0_0", "100_0_0_0", "0_100_0_0", "0_0_100_0"},
    {"0_100_100_0", "100_0_100_0", "100_100_0_0", "0_50_100_0", "50_0_100_0", "100_50_0_0", "0_100_50_0",
     "50_100_0_0"},
    {"0_0_0", "255_255_255", "255_0_0", "0_255_0", "0_0_255", "255_255_0", "0_255_255", "255_0_255"},
};

// A part that is no number becomes 0, and a text without an underscore gives one part, so callers
// must check the count before indexing. "0_50_100_0" gives {0, 50, 100, 0}.
std::vector<int> parts(const String& s)
{
    std::vector<int> v;
    for (const QString& p : s.qt().split('_')) v.push_back(p.trimmed().toInt());
    return v;
}

// Packs red into the lowest byte, then green, then blue: 255, 255, 0 becomes 65535. Larger values
// wrap instead of being limited, so 256 counts as 0.
TColor rgbcolor(int r, int g, int b) { return TColor((r & 255) | (g & 255) << 8 | (b & 255) << 16); }

// The screen colour of a colour string, or -1 when it has neither 3 nor 4 parts.
long stringcolor(const String& s)
{
    const std::vector<int> v = parts(s);
    if (v.size() == 4) return long(cmyktocolor(v[0], v[1], v[2], v[3]));
    if (v.size() == 3) return long(rgbcolor(v[0], v[1], v[2]));
    return -1;
}

void fill(TImage* img, TColor c)
{
    TCanvas* cv = img->Canvas();
    cv->Brush->Color = c;
    cv->FillRect(TRect(0, 0, img->Width, img->Height));
    img->Invalidate();
}

TButton* button(TForm* f, const char* name, int x, int y, int w, const String& caption)
{
    TButton* b = MakeControl<TButton>(f, f, name, x, y, w, 26);
    b->Caption = caption;
    return b;
}

// Places a label at x and its box 60 pixels further right, so x = 10 puts the box at 70; w is the
// width of the box alone. Both forms use it.
TEdit* box(TForm* f, const char* name, int x, int y, int w, const String& label, const String& text)
{
    TLabel* l = MakeControl<TLabel>(f, f, String(name) + "Label", x, y + 4, 60, 18);
    l->Caption = label;
    TEdit* e = MakeControl<TEdit>(f, f, name, x + 60, y, w, 22);
    e->Text = text;
    return e;
}

}  // namespace

TColorForm::TColorForm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "ColorForm";
    Caption = "颜色";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetClientWidth(420);
    SetClientHeight(330);

    // Eight columns of 34 and three rows of 30, plus 4 pixels each way, give 276 by 94; the swatch
    // beside it has the same height.
    PaletteGrid = MakeControl<TStringGrid>(this, this, "PaletteGrid", 10, 10, 8 * 34 + 4, 3 * 30 + 4);
    PaletteGrid->FixedCols = 0;
    PaletteGrid->FixedRows = 0;
    PaletteGrid->ColCount = 8;
    PaletteGrid->RowCount = 3;
    PaletteGrid->DefaultColWidth = 34;
    PaletteGrid->DefaultRowHeight = 30;
    PaletteGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rc, TGridDrawState st) {
        PaletteGridDrawCell(s, c, r, rc, st);
    };
    // A click picks the cell's colour, also when that cell is current already.
    QObject::connect(PaletteGrid->Table(), &QAbstractItemView::clicked, PaletteGrid->Table(),
                     [this](const QModelIndex& at) { PaletteGridClick(at.column(), at.row()); });

    CurrentImage = MakeControl<TImage>(this, this, "CurrentImage", 300, 10, 110, 94);
    CustomBtn = button(this, "CustomBtn", 10, 116, 140, "自定义颜色...");
    CustomBtn->OnClick = [this](TObject* s) { CustomBtnClick(s); };

    TLabel* pl = MakeControl<TLabel>(this, this, "PatternLabel", 10, 160, 60, 18);
    pl->Caption = "图案：";
    PatternEdt = MakeControl<TEdit>(this, this, "PatternEdt", 70, 156, 250, 22);
    PatternBtn = button(this, "PatternBtn", 330, 154, 80, "浏览...");
    PatternBtn->OnClick = [this](TObject* s) { PatternBtnClick(s); };
    XLinesEdt = box(this, "XLinesEdt", 10, 190, 60, "横向：", "1");
    YLinesEdt = box(this, "YLinesEdt", 150, 190, 60, "纵向：", "1");
    // This restricts typing only; an empty box or a 0 is still possible and is refused by the
    // range check in UsePatternBtnClick.
    XLinesEdt->NumbersOnly = true;
    YLinesEdt->NumbersOnly = true;
    UsePatternBtn = button(this, "UsePatternBtn", 290, 188, 120, "使用图案");
    UsePatternBtn->OnClick = [this](TObject* s) { UsePatternBtnClick(s); };

    OKBtn = button(this, "OKBtn", 230, 290, 85, "确定");
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    CancelBtn = button(this, "CancelBtn", 325, 290, 85, "取消");
    CancelBtn->Cancel = true;
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

String TColorForm::paletteentry(int col, int row)
{
    if (row < 0 || row > 2 || col < 0 || col > 7) return String();
    return Palette[row][col];
}

void TColorForm::showcurrent(TColor c) { fill(CurrentImage, c); }

void TColorForm::FormShow(TObject*)
{
    // The caller presets the public fields before showing the window. From here on every pick
    // changes only staged_, and OKBtnClick copies it back. The values are given by position, so
    // their order must follow the members of ColorChoice.
    staged_ = ColorChoice{color, colortype, val1, val2, val3, val4, pattern, xlines, ylines};
    // A colour string preset in the editor wins for the swatch. If it is malformed, or there is no
    // editor, the swatch comes from the percentages for type 2 and from the packed colour for the
    // other types.
    long shown = CustomizedColor ? stringcolor(CustomizedColor->colorstr) : -1;
    if (shown < 0) shown = colortype == 2 ? long(cmyktocolor(val1, val2, val3, val4)) : long(color);
    showcurrent(TColor(shown));
    PatternEdt->Text = pattern;
    // A count of zero or less is shown as 1, the lowest value that UsePatternBtnClick accepts.
    XLinesEdt->Text = IntToStr(xlines > 0 ? xlines : 1);
    YLinesEdt->Text = IntToStr(ylines > 0 ? ylines : 1);
    // Type 0 would hand the caller no colour at all.
    OKBtn->Enabled = staged_.colortype != 0;
}

void TColorForm::PaletteGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState)
{
    const long c = stringcolor(paletteentry(ACol, ARow));
    if (c < 0) return;
    TCanvas* cv = PaletteGrid->Canvas();
    cv->Brush->Color = TColor(c);
    cv->FillRect(TRect(Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2));
}

// Takes column before row, while the table is indexed row first. Column 5, row 2 is "255_255_0":
// three parts, so type 1 with colour 65535. An RGB pick leaves val1 to val4 as they were, because
// they count only for type 2.
void TColorForm::PaletteGridClick(int col, int row)
{
    const String e = paletteentry(col, row);
    if (e.IsEmpty()) return;
    const std::vector<int> v = parts(e);
    if (v.size() == 4) {
        staged_.colortype = 2;
        staged_.val1 = v[0], staged_.val2 = v[1], staged_.val3 = v[2], staged_.val4 = v[3];
        staged_.color = cmyktocolor(v[0], v[1], v[2], v[3]);
    } else {
        staged_.colortype = 1;
        staged_.color = rgbcolor(v[0], v[1], v[2]);
    }
    // A spot name typed for an earlier colour does not belong to this one.
    if (CustomizedColor) CustomizedColor->SpotEdt->Text = "";
    showcurrent(staged_.color);
    OKBtn->Enabled = true;
}

void TColorForm::CustomBtnClick(TObject*)
{
    // When the editor is absent or cancelled, the staged choice stays untouched. After OK its
    // boxes still hold their text and are read directly.
    if (!CustomizedColor || CustomizedColor->ShowModal() != mrOk) return;
    TCustomizedColor* cc = CustomizedColor;
    int v[7];
    // Indexes 0 to 3 are the CMYK boxes and 4 to 6 the RGB boxes; the branches below rely on this
    // order. The checked radio button decides which set becomes the choice.
    TEdit* boxes[7] = {cc->Cedt, cc->Medt, cc->Yedt, cc->Kedt, cc->Redt, cc->Gedt, cc->Bedt};
    for (int i = 0; i < 7; ++i)
        if (!TryStrToInt(boxes[i]->Text, v[i])) return;  // its OK checked them; kept for safety
    if (cc->RadioCMYK->Checked) {
        staged_.colortype = 2;
        staged_.val1 = v[0], staged_.val2 = v[1], staged_.val3 = v[2], staged_.val4 = v[3];
        staged_.color = cmyktocolor(v[0], v[1], v[2], v[3]);
    } else {
        staged_.colortype = 1;
        staged_.color = rgbcolor(v[4], v[5], v[6]);
    }
    showcurrent(staged_.color);
    OKBtn->Enabled = true;
}

void TColorForm::PatternBtnClick(TObject*)
{
    TOpenDialog d(nullptr);
    d.Filter =
        "JPG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|PNG Image (*.png)|*.png|JPG Image (*.jpeg)|*.jpeg|"
        "Bitmaps (*.bmp)|*.bmp|Tiff Images (*.tif)|*.tif|Pdf Files (*.pdf)|*.pdf";
    // Choosing a file only fills the box. The pattern is staged when UsePatternBtnClick has
    // checked the path and both counts.
    if (d.Execute()) PatternEdt->Text = d.FileName;
}

void TColorForm::UsePatternBtnClick(TObject*)
{
    std::error_code ec;
    const String path = PatternEdt->Text;
    // With the error code argument, a path that cannot be examined gives false instead of
    // throwing, so it ends in the same message as a missing file.
    if (path.IsEmpty() || !std::filesystem::is_regular_file(std::filesystem::path(path.qt().toStdString()), ec)) {
        ShowMessage("图案文件不存在！");
        return;
    }
    int x = 0, y = 0;
    // The checks stop at the first bad box, so one message appears and that box gets the focus.
    // Nothing is staged until both counts have passed.
    if (!wholebox(XLinesEdt, 1, PatternLimit, x) || !wholebox(YLinesEdt, 1, PatternLimit, y)) return;
    // A pattern leaves the colour as it was: fills that ignore patterns use it.
    staged_.colortype = 3;
    staged_.pattern = path;
    staged_.xlines = x;
    staged_.ylines = y;
    OKBtn->Enabled = true;
}

// The only place where the staged choice reaches the caller's fields. A pattern path typed but not
// confirmed with its own button is not part of it. The type test repeats the rule that disables
// the button.
void TColorForm::OKBtnClick(TObject*)
{
    if (staged_.colortype == 0) return;
    color = staged_.color;
    colortype = staged_.colortype;
    val1 = staged_.val1, val2 = staged_.val2, val3 = staged_.val3, val4 = staged_.val4;
    pattern = staged_.pattern;
    xlines = staged_.xlines;
    ylines = staged_.ylines;
    ModalResult = mrOk;
}

void TColorForm::CancelBtnClick(TObject*) { ModalResult = mrCancel; }

TCustomizedColor::TCustomizedColor(TComponent* AOwner) : TForm(AOwner)
{
    Name = "CustomizedColor";
    Caption = "自定义颜色";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetClientWidth(330);
    SetClientHeight(260);

    SpotEdt = box(this, "SpotEdt", 10, 10, 240, "专色名称：", "");
    RadioRGB = MakeControl<TRadioButton>(this, this, "RadioRGB", 10, 42, 70, 22);
    RadioRGB->Caption = "RGB";
    RadioCMYK = MakeControl<TRadioButton>(this, this, "RadioCMYK", 170, 42, 70, 22);
    RadioCMYK->Caption = "CMYK";
    // The start values agree with each other: K 100 and RGB 0, 0, 0 are both black, with CMYK as
    // the leading model.
    RadioCMYK->Checked = true;
    Redt = box(this, "Redt", 10, 70, 60, "R：", "0");
    Gedt = box(this, "Gedt", 10, 100, 60, "G：", "0");
    Bedt = box(this, "Bedt", 10, 130, 60, "B：", "0");
    Cedt = box(this, "Cedt", 170, 70, 60, "C：", "0");
    Medt = box(this, "Medt", 170, 100, 60, "M：", "0");
    Yedt = box(this, "Yedt", 170, 130, 60, "Y：", "0");
    Kedt = box(this, "Kedt", 170, 160, 60, "K：", "100");
    // Attached after the boxes have their start texts, so that setting those texts runs no
    // conversion.
    for (TEdit* e : {Redt, Gedt, Bedt}) e->OnChange = [this](TObject* s) { RGBChange(s); };
    for (TEdit* e : {Cedt, Medt, Yedt, Kedt}) e->OnChange = [this](TObject* s) { CMYKChange(s); };
    PreviewImage = MakeControl<TImage>(this, this, "PreviewImage", 10, 190, 120, 56);
    OKBtn = button(this, "OKBtn", 140, 222, 85, "确定");
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    CancelBtn = button(this, "CancelBtn", 235, 222, 85, "取消");
    CancelBtn->Cancel = true;
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TCustomizedColor::FormActivate(TObject*)
{
    // Read afresh each time, so an edited design.ini takes effect at once.
    TMemIniFile ini(designpath());
    int p = 10;
    // The default covers a missing entry, and this second assignment covers an entry that is no
    // whole number, whatever the failed conversion left in p.
    if (!TryStrToInt(ini.ReadString("COLOR", "repval", "10"), p)) p = 10;
    setrepval(p);
}

// Writes boxes without starting their change handlers, which return while quiet_ is not zero.
// Otherwise filling the CMYK boxes from typed RGB values would convert back, overwrite the boxes
// being typed in and switch the radio button. A counter lets such calls nest.
void TCustomizedColor::setboxes(TEdit* const* boxes, const int* values, int n)
{
    ++quiet_;
    for (int i = 0; i < n; ++i) boxes[i]->Text = IntToStr(values[i]);
    --quiet_;
}

// Paints from the boxes of the checked model only. If one of them holds no number, the previous
// picture stays. Ranges are not checked here; the change handlers do that before they call it.
void TCustomizedColor::preview()
{
    int v[4];
    TEdit* const b[4] = {Cedt, Medt, Yedt, Kedt};
    TEdit* const r[3] = {Redt, Gedt, Bedt};
    bool ok = true;
    if (RadioCMYK->Checked) {
        for (int i = 0; i < 4 && ok; ++i) ok = TryStrToInt(b[i]->Text, v[i]);
        if (ok) fill(PreviewImage, cmyktocolor(v[0], v[1], v[2], v[3]));
    } else {
        for (int i = 0; i < 3 && ok; ++i) ok = TryStrToInt(r[i]->Text, v[i]);
        if (ok) fill(PreviewImage, rgbcolor(v[0], v[1], v[2]));
    }
}

void TCustomizedColor::FormShow(TObject*)
{
    // Activation comes after the showing here; the conversions below want
    // the grey replacement of this showing already.
    FormActivate(this);
    TEdit* const cmykb[4] = {Cedt, Medt, Yedt, Kedt};
    TEdit* const rgbb[3] = {Redt, Gedt, Bedt};
    int cmyk[4], rgb[3];
    if (!colorstr.IsEmpty()) {
        const std::vector<int> v = parts(colorstr);
        if (v.size() == 4) {
            // Percentages are limited to the range that OK accepts: "0_120_0_0" fills the boxes
            // with 0, 100, 0, 0.
            for (int i = 0; i < 4; ++i) cmyk[i] = std::clamp(v[size_t(i)], 0, 100);
            cmyktorgb(cmyk[0], cmyk[1], cmyk[2], cmyk[3], rgb);
            RadioCMYK->Checked = true;
            setboxes(cmykb, cmyk, 4);
            setboxes(rgbb, rgb, 3);
        } else if (v.size() == 3) {
            // Cut to one byte exactly as rgbcolor does, so the boxes agree with the swatch of the
            // colour window: 300 becomes 44 in both.
            for (int i = 0; i < 3; ++i) rgb[i] = v[size_t(i)] & 255;
            rgbtocmyk(rgb[0], rgb[1], rgb[2], cmyk);
            RadioRGB->Checked = true;
            setboxes(cmykb, cmyk, 4);
            setboxes(rgbb, rgb, 3);
        }
        // The string serves one showing. When the editor is opened again without a new string, it
        // starts from the staged choice, which may have changed since.
        colorstr = "";
    } else if (ColorForm) {
        // This is the choice not yet confirmed, so a palette cell clicked just before is what the
        // editor opens with.
        const ColorChoice& c = ColorForm->staged();
        if (c.colortype == 2) {
            cmyk[0] = c.val1, cmyk[1] = c.val2, cmyk[2] = c.val3, cmyk[3] = c.val4;
            cmyktorgb(cmyk[0], cmyk[1], cmyk[2], cmyk[3], rgb);
            RadioCMYK->Checked = true;
        } else {
            // Reverses the packing of rgbcolor: 65535 gives 255, 255, 0. This branch also serves a
            // pattern, whose staged colour is the one picked before it.
            rgb[0] = c.color & 255, rgb[1] = (c.color >> 8) & 255, rgb[2] = (c.color >> 16) & 255;
            rgbtocmyk(rgb[0], rgb[1], rgb[2], cmyk);
            RadioRGB->Checked = true;
        }
        setboxes(cmykb, cmyk, 4);
        setboxes(rgbb, rgb, 3);
    }
    // Needed here because setboxes silences the handlers that would otherwise repaint the preview.
    preview();
}

// Runs at each keystroke. While any RGB box is empty or outside 0 to 255, the CMYK boxes, the
// radio button and the preview keep their last state. A valid entry makes RGB the leading model,
// which is what the colour window later takes.
void TCustomizedColor::RGBChange(TObject*)
{
    if (quiet_) return;
    int v[3];
    TEdit* const r[3] = {Redt, Gedt, Bedt};
    for (int i = 0; i < 3; ++i)
        if (!TryStrToInt(r[i]->Text, v[i]) || v[i] < 0 || v[i] > 255) return;
    int cmyk[4];
    rgbtocmyk(v[0], v[1], v[2], cmyk);
    TEdit* const b[4] = {Cedt, Medt, Yedt, Kedt};
    setboxes(b, cmyk, 4);
    RadioRGB->Checked = true;
    preview();
}

// The counterpart for percentages. Only the RGB boxes are rewritten, so the typed percentages stay
// exact and are not replaced by a rounded conversion back.
void TCustomizedColor::CMYKChange(TObject*)
{
    if (quiet_) return;
    int v[4];
    TEdit* const b[4] = {Cedt, Medt, Yedt, Kedt};
    for (int i = 0; i < 4; ++i)
        if (!TryStrToInt(b[i]->Text, v[i]) || v[i] < 0 || v[i] > 100) return;
    int rgb[3];
    cmyktorgb(v[0], v[1], v[2], v[3], rgb);
    TEdit* const r[3] = {Redt, Gedt, Bedt};
    setboxes(r, rgb, 3);
    RadioCMYK->Checked = true;
    preview();
}

// All seven boxes must pass, whichever model is checked, because CustomBtnClick converts all of
// them before it looks at the radio button. v only receives the numbers for the check; the first
// failure keeps the window open.
void TCustomizedColor::OKBtnClick(TObject*)
{
    int v = 0;
    for (TEdit* e : {Redt, Gedt, Bedt})
        if (!wholebox(e, 0, 255, v)) return;
    for (TEdit* e : {Cedt, Medt, Yedt, Kedt})
        if (!wholebox(e, 0, 100, v)) return;
    ModalResult = mrOk;
}

void TCustomizedColor::CancelBtnClick(TObject*) { ModalResult = mrCancel; }
