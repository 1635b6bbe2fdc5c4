#pragma once
// The barcode and code property dialog: the one window in which every code
// element of a design is edited (one-dimensional codes and PDF417, the drug
// code, QR, random-colour QR and Data Matrix). The barcode renderers are
// operations of this class too, called on its one instance `BardataBind`:
// the PDF twins (vector marks into a job's page) and the bitmap twins (the
// element's picture on the design page, or the job's raster plates). Both
// twins of a symbology draw the symbol that barcodes/encode makes from the
// element's data.
#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "vcl/comctrls.h"
#include "vcl/extctrls.h"

#include "barcodes/render/code_input.h"
#include "barcodes/render/pdf_twin.h"
#include "pdflib.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/grids.h"
#include "vcl/stdctrls.h"

class MyCode;
class TMyCode;
class TImage;
struct CvPoint;

// What the renderers read of the main window at the time of a call.
struct BarcodeEnvironment {
    // PDF twins: the job's page size (set by the job around the call),
    // barspace, barmaxscale, the EAN/UPC digit shifts. The bitmap
    // twins take their barspace from here too.
    barcodes::RenderSettings pdf;
    // Bitmap twins: screenX and the design zoom, and of the JET section xDPI
    // and colorPlane. Plates mean a raster job (tiff 2), which `bitmap` shows.
    double screenX = 0.26458;
    double zoom = 1;
    int xDPI = 600;
    int colorPlane = 1;
    int gray = 1;  // 1: plates take one-bit pictures
};

// The settings the main window's design.ini readers published last (the
// defaults on an A4 page until they have run). Any thread may read them.
void publishBarcodeEnvironment(const BarcodeEnvironment& env);
BarcodeEnvironment publishedBarcodeEnvironment();

// The code types of the type list, in list order: the list index is the type
// stored in elements and templates.
extern const char* const kCodeTypeNames[29];
constexpr int kPdf417Type = 25;
// The Data Matrix sizes of the version list ("Autosize" first); the index is
// the element's `ver`.
extern const char* const kMatrixSizeNames[31];

class TBardataBind : public TForm {
public:
    // Right column: the data source and the buttons.
    TGroupBox* GroupBox4;
    TRadioButton *RadioButton1, *RadioButton2;
    TMemo* Edit1;
    TLabel* Label7;
    TButton *ConfirmBtn, *CancelBtn;

    TPageControl* PageControl1;
    TTabSheet *TabSheet1, *TabSheet2, *Datamatrix;

    // "条形码": one-dimensional codes and PDF417.
    TGroupBox *GroupBox5, *GroupBox2, *GroupBox1, *GroupBox3;
    TListBox* BarType;
    TLabel *Label14, *Label2, *Label6, *Label19, *Label32, *Label30, *Label24;
    TComboBox *BarnarrowWidth, *AlignBox;
    TEdit *NarrowValue, *bhEdit, *Offset;
    TCheckBox* Overprintfillchk;
    TImage* BarImage;
    TPageControl* PageControl2;
    TTabSheet *TabSheet3, *TabSheet4;
    TLabel *Label3, *Label4, *Label27, *Label28, *Label29, *Label21, *Label22, *Label26, *Label25;
    TComboBox *BarFont, *BarfontSize, *LinewidthBox;
    TCheckBox *BarShowfont, *BarUpcScale, *OutlineBox;
    TEdit *offsetx1, *offseth, *Horizscaling, *CodeColNum, *CodeRowNum;
    TStringGrid* CodeColorGrid;
    TImage* OutlineImage;
    TLabel *Label16, *Label17, *Label18;
    TEdit *rows, *cols, *MaskLevel;
    TCheckBox* AutoCheck;

    // "Qrcode": QR and random-colour QR codes.
    TGroupBox *GroupBox7, *GroupBox8, *GroupBox6, *GroupBox9;
    TPanel* Panel1;
    TLabel *Label8, *Label12, *Label5, *Label23, *Label9, *Label10, *Label11, *Label1, *Label13, *Label15,
        *Label20;
    TImage *BackImage, *SquareImage, *ForeImage, *GradientImage;
    TComboBox *LevelBox, *GradientBox;
    TRadioButton *RadioShape1, *RadioShape2, *RadioShape3, *RadioShape4, *RadioShape5, *RadioShape6;
    TCheckBox *overfillprint1, *overfillprint2, *QrcodeCheck;
    TRadioButton *NormalRadio, *GradientRadio, *RandomRadio, *CrossRadio, *CrossRandRadio;
    TButton* CurveBtn;
    TStringGrid* ColorGrid;

    // "Datamatrix".
    TRadioButton *MatrixRadio1, *MatrixRadio2;
    TLabel *Label31, *Label33;
    TImage* gsForeImage;
    TComboBox* VersionCombo;

    // Colour state besides the controls: the text-colour grid's cells, the
    // colour values for drawing and the colour strings ("c_m_y_k" or
    // "r_g_b"; lists joined by ":").
    TColor codecolorarr[256] = {};
    TColor ForeColor = clBlack, BarColor = clBlack;
    String forecolor, backcolor, squarecolor, gradientcolor, outcolor, barcolor, codecolor;
    // The selected QR code's gradient curve points, which the curve editor
    // changes in place.
    CvPoint* p = nullptr;

    // The design's random and cross colour tables (restored by a template
    // load): the lists as written, their counts and the screen colours.
    String randomcolor, crosscolor;
    TEdit* ColorNum = new TEdit(this);
    TEdit* ColNum = new TEdit(this);
    TEdit* RowNum = new TEdit(this);
    TStringGrid* CrossColorGrid = new TStringGrid(this);
    // The fields of the connected source ("字段名称"), refilled by every connect.
    TComboBox* Colname = nullptr;
    TComboBox* ColBox = nullptr;
    TColor colorarr[256] = {};
    TColor crosscolorarr[256] = {};

    explicit TBardataBind(TComponent* AOwner);
    ~TBardataBind() override;
    String ClassName() const override { return "TBardataBind"; }

    // Enables the groups that fit the selected code type and adapts the
    // narrow width to it.
    void BarTypeClick(TObject* Sender);
    // Enables the narrow-width box in fixed mode; automatic mode disables it
    // and sets "0.2"; a typed mode that is no item disables it.
    void BarnarrowWidthChange(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
    // Fills the dialog from the one selected code element (nothing when the
    // selection does not hold exactly one control): pages and groups for its
    // kind, values, swatches, colour strings and grids.
    void FormShow(TObject* Sender);
    // Writes the dialog into the selected element and closes with OK. Every
    // entry is checked first; a failed check shows its message, leaves the
    // element as it was and keeps the dialog open. Only what the user
    // changed is written: a field whose entries are as the load left them
    // keeps the element's value, so that confirming an untouched dialog
    // leaves the element (and its saved node) exactly as it was. A changed
    // bar height, font size or text distance gives the barcode its new
    // height, and its place on the page and in the property grid follows.
    void ConfirmBtnClick(TObject* Sender);
    // The bar height box shows a barcode's bar height as the property grid
    // shows sizes, to 0.01 mm; confirmed untouched, the height stays exact.
    void showBarHeight(double bh);

    // Colour effects of the QR page: each enables the groups and controls
    // that its effect uses and disables the others.
    void NormalRadioClick(TObject* Sender);
    void GradientRadioClick(TObject* Sender);
    void RandomRadioClick(TObject* Sender);
    void CrossRadioClick(TObject* Sender);
    void CrossRandRadioClick(TObject* Sender);
    // Size boxes of the colour grids: a count in the box's range (else the
    // grid's fallback) resizes the grid, bounded to its 256 colours with the
    // rows giving way first, and every cell goes back to the default colour.
    // An empty box or a text that is no whole number leaves the grid alone.
    void ColorNumChange(TObject* Sender);
    void ColNumChange(TObject* Sender);
    void RowNumChange(TObject* Sender);
    void CodeColNumChange(TObject* Sender);
    void CodeRowNumChange(TObject* Sender);
    // A cell in its colour with a sunken frame.
    void ColorGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void CrossColorGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void CodeColorGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    // The current cell's colour through the colour window; a list shorter
    // than its grid is first filled up with the grid's default colour.
    void ColorGridDblClick(TObject* Sender);
    void CrossColorGridDblClick(TObject* Sender);
    void CodeColorGridDblClick(TObject* Sender);
    // Swatches: a colour picked in the colour window fills the swatch and
    // becomes its colour string ("c_m_y_k" for CMYK picks, else "r_g_b").
    void BackImageClick(TObject* Sender);
    void SquareImageClick(TObject* Sender);
    void ForeImageClick(TObject* Sender);
    void GradientImageClick(TObject* Sender);
    void BarImageClick(TObject* Sender);
    void OutlineImageClick(TObject* Sender);
    void gsForeImageClick(TObject* Sender);
    // The outline width always carries its unit: " pt" is appended to a text
    // without "pt", except "无".
    void LinewidthBoxChange(TObject* Sender);
    void LinewidthBoxKeyPress(TObject* Sender, WideChar& Key);
    // Hands the selected QR code's curve points to the curve editor and
    // shows it beside the dialog.
    void CurveBtnClick(TObject* Sender);

    // "白条透明": the PDF twins paint no white background when it is checked.
    // Jobs read it through `transparentBars`, which its OnClick keeps in step
    // (a job's thread may not read the control itself).
    TCheckBox* TransChk = nullptr;
    std::atomic<bool> transparentBars{false};
    // The raster plates (cyan, magenta, yellow, black; plate 0 alone with one
    // plate) while a raster job runs; the first entry is null otherwise.
    TBitmap* bitmap[4] = {nullptr, nullptr, nullptr, nullptr};
    // What the renderers read of the main window; when not set, the
    // published settings (publishBarcodeEnvironment).
    std::function<BarcodeEnvironment()> environment;

    // PDF twins: draw `barcode` into the current page of `PDFlib`. OriginX and
    // OriginY (the cell origin) are not needed: the page's user space already
    // has its origin at the cell's centre. Empty data, and data the
    // symbology cannot carry, draw nothing and raise barcodes::InvalidData, which the job's code
    // drawing catches (the element is left out and logged). EAN/UPC write the
    // completed data back into barcode->Caption.
    void draw_isbn(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void draw_isbn8(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void draw_vpca(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void draw_vpce(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void Drawcode39(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void Drawcode93(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void Drawcodabar(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void DrawCodeITF14(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void DrawCodeITF25(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void DrawCODE25(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void Drawcode128(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void Drawcode128A(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void Drawcode128B(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void Drawcode128C(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    // UCC/EAN-128 elements, and drug-supervision code records (type 100).
    void DrawcodeEAN128(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);
    void DrawCodeGS128(PDF* PDFlib, double OriginX, double OriginY, MyCode* barcode);

    // Bitmap twins, Sender a TMyCode. Design mode replaces the element's
    // picture; raster mode (a call from a job's thread while `bitmap` holds
    // plates) paints into the plates at the element's position. Data the
    // symbology cannot carry paints nothing: the design page shows an empty
    // white picture, and in a raster job barcodes::InvalidData goes to the
    // job, which leaves the element out and logs it; EAN/UPC also show
    // "不是有效的条码数字！". Empty data draws nothing: the design page keeps
    // its picture, and a raster job gets barcodes::InvalidData. With gray 1
    // the plates take one-bit pictures (ink percentages as dot patterns).
    // Automatic Code 128 shows 22-character data as four groups of five.
    void drawisbn(TObject* Sender);
    void drawisbn8(TObject* Sender);
    void drawvpca(TObject* Sender);
    void drawvpce(TObject* Sender);
    void Draw39(TObject* Sender);
    void Draw93(TObject* Sender);
    void Drawbar(TObject* Sender);
    void DrawITF14(TObject* Sender);
    void DrawITF25(TObject* Sender);
    void Draw25(TObject* Sender);
    void Draw128(TObject* Sender);
    void Draw128A(TObject* Sender);
    void Draw128B(TObject* Sender);
    void Draw128C(TObject* Sender);
    void DrawEAN128(TObject* Sender);
    void Drawgs128(TObject* Sender);
    // The electronic supervision code (Sender a TMonCode): 20 digits after
    // "21", set C.
    void DrawMon128(TObject* Sender);

    // An element whose type the design page draws no symbol for (PDF417 and
    // the types without a renderer): an empty white box of its size, so that
    // no picture of other data passes for its symbol.
    void drawBlank(TObject* Sender);

    // Any linear symbology by its list index (the PDF twins above call this).
    void drawPdf(int index, PDF* PDFlib, MyCode* barcode);
    // What the PDF twin of `index` would hand the Code 39 colour memory for
    // this record; false when it leaves the memory alone.
    bool colourRun(int index, const MyCode& barcode, barcodes::BarColourRun& run) const;
    // Any linear symbology by its list index into a picture or the plates.
    void drawBitmap(int index, TMyCode* code);

    // The colours the Code 39 PDF twin chose for the bars of its last symbol
    // (`oldstr`, `oldcolor`), replayed for the same symbol.
    barcodes::BarColorMemory colorMemory;

private:
    // The environment of this call: what `environment` gives, with the
    // design zoom `bl` as it is now and, on a job's thread, that job's page.
    BarcodeEnvironment currentEnvironment() const;
    // The value of the bound field in the current record (record 1 when
    // there is none); false, with an empty value, for a field the source
    // lacks.
    bool boundValue(String& value) const;
    void loadOneDimensional(TMyCode* c);
    void loadQr(TControl* element);
    void showCodePages();
    // The enabling of one colour effect, 0 normal to 4 cross random.
    void effectEnabling(int effect);
    // Resizes a colour grid from its size box and resets its colours.
    void resizeGrid(TStringGrid* grid, TEdit* box, bool columns, int most, String& list, TColor* cells,
                    const char* deflt);
    // The colour window on a grid's current cell.
    void editCell(TStringGrid* grid, String& list, TColor* cells, const char* deflt, bool oneRow);
    // The colour window for a swatch; true when a colour was picked.
    bool pickSwatch(TImage* swatch, String& colour);
    // The width box's "no outline width" entry, its first item.
    String noOutlineWidth() const;
    // Box texts set by the load step, without their change handlers.
    int quietBoxes_ = 0;
    // Every entry of the dialog that the confirm reads (texts, choices,
    // check marks, grid sizes, swatch colours and the colour state), keyed
    // by its control's or member's name, as the load left it for the
    // element `loadedFor_`.
    using Entries = std::map<std::string, std::string>;
    Entries entries();
    Entries loaded_;
    const TControl* loadedFor_ = nullptr;
    void showQrPages();
    void paintBitmap(int index, TImage* target, const barcodes::CodeInput& in, const String& fontName,
                     TColor foreColor, const TColor* textColours, String* caption);
};

// The page (cell) that a job's thread is drawing: the job sets it around its
// drawing calls, and the twins called on that thread place the symbol on it.
// Scopes nest; each thread has its own.
class BarcodeJobPage {
public:
    // `colours`: the job's Code 39 colour memory, used in place of the
    // dialog's own.
    BarcodeJobPage(double width, double height, barcodes::BarColorMemory* colours = nullptr);
    ~BarcodeJobPage();
    BarcodeJobPage(const BarcodeJobPage&) = delete;
    BarcodeJobPage& operator=(const BarcodeJobPage&) = delete;
    // The page of the innermost scope on this thread; false without one.
    static bool current(double& width, double& height);
    // The colour memory of the innermost scope on this thread; null without one.
    static barcodes::BarColorMemory* colours();

private:
    const BarcodeJobPage* outer_;
    double width_, height_;
    barcodes::BarColorMemory* colours_;
    friend class TBardataBind;
};

// The dialog's single instance, made at start-up.
extern TBardataBind* BardataBind;
