// The main window of the designer. One class; its methods are defined in the
// folder of the subsystem they belong to. Members are grouped by subsystem.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "vcl/vcl_gui.h"

class TStretchHandle;
class hpages;
class PDFThread;
class TTransEdit;
class TScrollBoxEx;
class TPDF417;
class hpage;
class CUndoList;
class WeCode;
namespace win {
class ScriptEngine;
}

// The window messages of the output and print threads.
constexpr UINT WM_EXPRESS = WM_USER + 804;      // 1828: evaluate expstr into expret
constexpr UINT WM_PRINTFILE = WM_USER + 805;    // 1829: print temp/print0.pdf
constexpr UINT WM_PDFEVENT = WM_USER + 806;     // 1830
constexpr UINT WM_IMAGEEVENT = WM_USER + 807;   // 1831
constexpr UINT WM_PDFEND = WM_USER + 808;       // 1832
constexpr UINT WM_PDFERROR = WM_USER + 809;     // 1833
constexpr UINT WM_PDFPROGRESS = WM_USER + 811;  // 1835
constexpr UINT WM_PRINTNUM = WM_USER + 813;     // 1837

class TSmartForm : public TForm, public DesignSettings {
public:
    explicit TSmartForm(TComponent* Owner);
    ~TSmartForm() override;
    String ClassName() const override { return "TSmartForm"; }

    // --- start-up and lifetime (app/smartform.cpp)
    bool zoomfinish = false;
    int handleflag = 0, mirror = 0;
    int iwidth1 = 0, iheight1 = 0, irownum1 = 0, icolnum1 = 0;
    int printflag = 0, opercnt = 0;
    // The lists and pictures the constructor makes belong to the window.
    std::unique_ptr<TStringList> imagelist, fontlist, pattern_list, poslist, loglist;
    std::unique_ptr<TList> MyTrans, allshape, PDFImage, FONTImage;
    std::unique_ptr<TBitmap> bt;
    double OriginX = 0, OriginY = 0;
    float PageWidth = 0, PageHeight = 0;
    float TMargin = 0, BMargin = 0, LMargin = 0, RMargin = 0;
    int ruler = 0, blood = 0, align = 0, picid = 0, recno = 0, recordcnt = 0, previewchk = 0;
    int grid = 0, mouseflag = 0, shape = 0, posflag = 0;
    int seq_start_index = 0, seq_num_index = 0;
    // Millimetres per screen pixel at zoom 1.
    double screenX = 0, screenY = 0;
    // The output preview's state for the text previews (2: the cached
    // output pictures are being made; showimage sets 0 when it has none).
    int wenziflag = 0;
    bool selarrow = false;
    TTransEdit* transource = nullptr;
    std::unique_ptr<win::ScriptEngine> ScriptControl1;
    std::unique_ptr<TBitmap> bmpmap[10];
    int m_thresholdmin = 0;
    String hotdir;
    // The output-time reader: the options of the run and fonts.ini.
    void getinidata1();

    // --- settings and interface texts (app/settings_form.cpp, app/interface_texts.cpp)
    // Both readers end by publishing what the barcode renderers read.
    void getinidata();
    void publishbarcodesettings();
    bool outputsettingsread = false;  // getinidata1 has run
    void geti18data();

    // --- About window (app/about.cpp): the Help menu's About command shows
    // it without making it modal.
    void H1Click(TObject* Sender);

    // --- window messages and external commands (app/messages.cpp)
    String expstr, expret;
    AnsiString printname;
    // What the last Printfile reported when the spooler refused the job.
    String printerror;
    void Express(TMessage& Message);
    void Printfile(TMessage& Message);
    // Starts a program hidden, with its arguments each as one argument: 0
    // started, 1 failed (with a message).
    int CmdCall(const String& program, TStrings* arguments);
    // --- PDF tools (output/pdf_tools.cpp): "转单黑" writes a grey copy of a
    // PDF the user picks; pdf2bmp renders back.pdf in the program's folder to
    // the page images "1back.Png", ... there (true: back.pdf is missing).
    TMenuItem* NPdfgray = nullptr;
    void NPdfgrayClick(TObject* Sender);
    bool pdf2bmp(String name, int ratio, int count);

    // Handlers of the output, canvas and print subsystems.
    virtual void DropFiles(TMessage& Message);
    virtual void PDFEvent(TMessage& Message);
    virtual void IMAGEEvent(TMessage& Message);
    virtual void PDFEndEvent(TMessage& Message);
    virtual void PDFError(TMessage& Message);
    virtual void PDFProgressEvent(TMessage& Message);
    virtual void PrintNumEvent(TMessage& Message);

    // --- page setup and imposition (layout/): what the dialogs hand to the
    // output jobs, and the commands that open them
    bool ImpositeChk = false;
    String mergefilename;
    String footalign = "left", footcontent;
    int footsize = 7, footleft = 28, footbottom = 18, footorient = 1, footheight = 6, pageindex = 0;
    void NpagesetClick(TObject* Sender);
    void ImpositeSetClick(TObject* Sender);
    void NparityClick(TObject* Sender);

    // --- template reader (template/): the open template and what a load restores
    // (xlspath, pdfname and datafilename are the data sources' members)
    String vdpfilename;    // the template the design was opened from or saved to
    int overprint = 0;
    // The data source saved with the template, pointed at the work copy of
    // its file, for the reconnect: connection string and table or query.
    String connstr, sql;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    // Opens a ".vdp" template into the design (template/openxml.cpp). A file
    // that does not parse leaves the open design as it was; a later failure
    // leaves an empty design that no Save can write over the file. Errors
    // reach the caller as exceptions; a missing file returns silently.
    void openxml(const String& filename, hpage* page = nullptr);
    // Opens the template given as the program's only argument (start-up).
    void Timer3Timer(TObject* Sender);
    // Millimetres (already zoomed) to pixels, rounded: -1 while screenX is 0.
    int mmtoscreen(double mm, bool horizontal) const;
    // Stand-ins until the canvas and background commands land
    // (template/standins.cpp): each does the least the reader needs.
    void N1Click(TObject* Sender);
    void PDF1Click(TObject* Sender);

    // --- template writer (template/savexml.cpp)
    // Writes the design as the template vdpfilename (asking for a name when
    // it has none); a failed save leaves the old file as it was and says why.
    // pdfname, datafilename and the rest keep their absolute form here.
    void savexml();
    void NsaveClick(TObject* Sender);
    void SaveAsClick(TObject* Sender);

    // --- output jobs (output/job_start.cpp)
    hpages* pages = nullptr;       // the job from assembly to its end; owned, freed by PrintPDF
    String errorstr;               // the last job's error; empty when it succeeded
    String outfile;                // the job's output file (the save dialog's name)
    int pagecnt = 0;               // sheets of the job
    int copies = 1;                // copies of every sheet
    int overprintbak = 0, cutbak = 0;  // overprint: with the template reader's members
    PDFThread* pdfthread = nullptr;  // the running worker, null between jobs
    // Finishes the job in `pages` (cell grid, the worker's fields and its own
    // copy of the settings), runs the worker and waits for it, pumping the
    // window's messages when called on the user-interface thread; frees the
    // job and reports its end (808, previews) and its error (809).
    void PrintPDF();

    // --- controls: menus
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *Nfile, *Nnew, *Nmodelnew, *Nsave, *SaveAs, *Npdfback, *NMirror, *N12, *N13, *Nsplit, *Npic,
        *Npageset, *ImpositeSet, *Npreviewall, *MakeUpPreview, *Nexppdf, *Ntopdf, *NExpImg, *Nprint, *Nmakeup,
        *NPPML, *NMPPML, *Nexit;
    TMenuItem *Nedit, *NUndo, *NRedo, *Ncopy, *Npaste, *Ndel, *Nrotate, *Nalign, *Nleftalign, *Nrightalign,
        *Ntopalign, *Nbottomalign, *Nhcenteralign, *Nvcenteralign, *Nequidistribute, *N27, *NOverPrint,
        *NClipBoard;
    TMenuItem *Nview, *Nzoomout, *Nzoomin, *Nrealsize, *Nruler, *Ngrid, *NAign;
    TMenuItem *Npage, *Ninputp, *Ndelp, *Npriorpage, *Nnextpage;
    TMenuItem *Ninput, *Ngraphic, *Nline, *Nrect, *Ncircle, *Nrectround, *Nstatictext, *Nvarytext, *Nstaticimg,
        *Nvaryimg, *PDF1, *Nbar, *NQRCode, *N28, *N2, *Ncurve;
    TMenuItem *Ndatasource, *Nnewconnect, *N1, *Ncode, *SelectAll, *N4, *SortOpen, *N15, *N3, *FilterOpen,
        *NWhereEdit, *N10, *N26, *N5, *N6, *N7, *N8, *Verify;
    TMenuItem *P1, *Nparity, *Ngen, *N11, *N3151, *N3152;
    TMenuItem *Nhelp, *N9, *H1, *NUpload, *NDownLoad;
    // Pop-ups: the element menu, the alignment menu and the page-tab menu.
    TPopupMenu *CodeMenu, *AlignMenu, *PageMenu;
    TMenuItem *NText, *CodeProperty, *NExp, *Nfront, *Nback;
    TMenuItem *N54, *N55, *N58, *N59, *N56, *N67, *N57, *N571;
    TMenuItem *Noutprint, *Nmakeprint;

    // --- controls: tool bars and the tool palette
    TPanel *ToolPanel, *FormatPanel, *PalettePanel;
    TSpeedButton *SButtonnew, *SButtonopen, *SButtonsave, *SButtoneximg, *SButtonmakeup, *SButtonprint,
        *SButtoncut, *SButtoncopy, *SButtonpaste, *SButtondel, *RotateBtn, *Sundo, *Sredo, *SButtonzoomout,
        *SButtonzoomin, *SButtonselsrc, *SButtondelsrc, *OpenPreview, *ClosePreview, *SButtonfirstrec,
        *SButtonprerec, *SButtonnextrec, *SButtonendrec;
    TComboBox* ComboBox3;   // zoom
    TEdit *Edit1, *RecEdt;
    TComboBox *ComboBox1, *ComboBox2, *LineStyle;
    TComboBoxEx* ComboBoxEx1;
    TSpeedButton *VerticalBtn, *BoldButton, *ItalicButton, *UnderlineButton, *LeftButton, *MidButton,
        *RightButton, *JustifyButton, *AColorButton, *SpeedButton2, *BackButton, *TransButton1;
    TSpeedButton *SalignLeft, *SalignRight, *SalignTop, *SalignBottom, *SalignY, *SalignX, *AlignHor,
        *SalignSpace;
    TSpeedButton *SButtonselect, *LineButton, *RectButton, *EllipseButton, *CRectButton, *StaticButton,
        *VTextButton, *SImageButton, *VImageButton, *SpeedButton1, *CodeButton, *QrBtn, *RandLine, *MonBtn,
        *RandQr, *CurveT;

    // --- controls: design pages, rulers and the side panel
    TPageControl *PageControl1, *PageControl2;
    TTabSheet *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5;
    TPanel *Panel3, *Panel5;
    TScrollBoxEx* Scroll0;   // the first design page
    TScrollBox *ScrollBox1, *ScrollBox2, *ScrollBox3;
    TPaintBox* Image1;
    TValueListEditor* ValueListEditor1;
    TStringGrid* StringGrid1;
    TLabel* Label2;
    TMemo *Memo1, *Memo2;
    TImage* Image5;
    TEdit *StartDay, *EndDay;
    // The one selection handle and the hidden rich edit for in-place text.
    TStretchHandle* StretchHandle1 = nullptr;
    TTransEdit* TransEditTemp = nullptr;

    // --- data sources, field binding and the record preview (data/)
    String datafilename;   // the chosen text or workbook file (virtual: its list file)
    String xlspath;        // folder of the user's data file, with a trailing "/"
    int recordcntbak = 0, fieldcnt1 = 0, fieldcnt2 = 0;
    // The current source's values, record after record, field after field,
    // and its field names. Replaced by each connect; read by output jobs,
    // which is why a connect is refused while a job runs.
    std::unique_ptr<TStringList> data2list, m_pDataTable, colnamelist;
    // The anti-counterfeit task's fields, taken from the shown record.
    String packno, batchid, corpid, spid, token;
    // The platform login's code address and batch id.
    String qrurl, cbatchid;
    int scaledata = 100;
    String pdfname, imagename;
    void NnewconnectClick(TObject* Sender);
    void newconnect(String datafilename, bool head, String sheetname);
    void binddata() {}
    int showdata(int row);
    void delpages();
    void RichEditChange(TObject* Sender);
    void SButtonfirstrecClick(TObject* Sender);
    void SButtonprerecClick(TObject* Sender);
    void SButtonnextrecClick(TObject* Sender);
    void SButtonendrecClick(TObject* Sender);
    void RecEdtExit(TObject* Sender);
    void N10Click(TObject* Sender);
    // The value of field `field` (from 0) of record `row` (from 1): from the
    // record list while the window is shown, else from m_pDataTable.
    String recordvalue(int row, int field);
    // The canvas calls the record preview makes (stand-ins until the canvas lands).
    void NavShow();
    void PageControl1Change(TObject* Sender);
    TScrollBoxEx* getscrollbox();
    // Dropping a field of the field grid onto the page, a text, a code or a picture.
    void StringGrid1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void StringGrid1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void ComboBox2Select(TObject* Sender);
    // Shapes: selecting one, and its millimetre geometry, property rows and
    // undo record following its pixel box.
    int Validating = 0;  // -1 suspends the refresh
    int m_bDraw = 0;     // 1 while a shape is being drawn
    void ShapeDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ShapeResize(TObject* Sender);
    void showbar(int kind);
    // The undo list of this window (undolist points to it).
    std::unique_ptr<CUndoList> undolistowner;
    // Binds the data-source menu items and buttons to their commands.
    void binddatacommands();
    // The data tools' commands (datatools/).
    void binddatatools();
    void NsplitClick(TObject* Sender);
    void NWhereEditClick(TObject* Sender);
    void NcodeClick(TObject* Sender);

    // Pixels to millimetres with this window's screenX and screenY, rounded
    // to two decimals (ties to even).
    double screentomm(int value, bool horizontal) const;

    // --- design canvas: pages, zoom, rulers, the page sheet and its grid
    // (designer/pages.cpp, designer/zoom.cpp, designer/rulers.cpp)
    void bindpagecommands();

    // --- design canvas: selection, the stretch handle and the mouse commit
    // (designer/selection.cpp, designer/commit.cpp)
    void bindselectioncommands();

    // --- design canvas: creating texts, pictures and barcodes
    // (designer/text_create.cpp, designer/image_create.cpp)
    void bindcreatecommands();

    // --- design canvas: shape tools, the rubber band and deleting
    // (designer/shape_tools.cpp, designer/delete.cpp)
    void bindshapecommands();

    // --- design canvas: copy, cut and paste (designer/paste.cpp, designer/paste_text.cpp)
    void bindpastecommands();

    // --- design canvas: record navigation, verification, opening and exit,
    // PDF page bitmaps (designer/records.cpp, designer/open_exit.cpp, designer/pdf_bitmaps.cpp)
    void bindrecordcommands();

    // --- output: building the job from the design and the export commands
    // (output/job_assembly.cpp)
    void bindjobcommands();
    // Builds the job from the design and the job settings and starts it;
    // false when it stops before a job started.
    bool MPDFPrint();

    // --- output dialog and its commands (output/printer_form.cpp and the files beside it)
    void bindoutputcommands();
    int ppml = 0;  // 1: the job writes PPML
    // Per grid record (from 1, at index record - 1): the pages its quantity
    // makes, as the output dialog's job settings counted them.
    std::vector<int> rowcnt;
    // The File menu's output commands (output/output_commands.cpp).
    void NoutprintClick(TObject* Sender);
    void NmakeprintClick(TObject* Sender);
    void NMPPMLClick(TObject* Sender);
    void NexppdfClick(TObject* Sender);
    void NprintClick(TObject* Sender);
    void NtopdfClick(TObject* Sender);
    void NmakeupClick(TObject* Sender);
    void MakeUpPreviewClick(TObject* Sender);
    void NpreviewallClick(TObject* Sender);
    // Closes the record preview: texts back to their designed rich text,
    // variable pictures (not those bound to a PDF) back to their placeholder.
    void N26Click(TObject* Sender);
    // The imposition dialog as it was before a plain export or print put
    // one-up values into it; a cancelled output dialog puts it back exactly.
    struct SavedSheet {
        bool valid = false;
        String width, height, cols, rows;
        int colnum = 0, rownum = 0;
    } savedsheet;
    void saveoneup();
    void restoreoneup();
    // After a preview: the sheet saved before it (exactly, when this window
    // saved it), else the whole millimetres and counts in iwidth1 ...
    void restoreimposition();
    bool showoutputdialog();
    void jetfilename();
    // The plain job's settings: no cut marks, margins or gaps, pages upright.
    void plainsettings();
    // The imposed job's settings from the margins, cut-marks and imposition
    // dialogs for cols x rows pages; false (with a message) when a field does
    // not read, and no job starts.
    bool imposedsettings(int cols, int rows, bool advancedneedsenabled, bool centreneedsradio);
    // The job's end (output/job_events.cpp): the page that was active before
    // the job, and what opens a finished preview (the settings' PDF reader,
    // started detached, else the desktop's program for PDF files); tests
    // replace it.
    int currentpage = 0;
    std::function<void(const String& path)> pdfopener;
    // The element menu's "表达式" (output/expression_command.cpp): edits the
    // expression of the one selected element; `control` is that element.
    TControl* control = nullptr;
    void NExpClick(TObject* Sender);
    void openpreview(const String& path);

protected:
    void buildwindow();
    void buildmenus();
    void buildtoolbars();
    void buildpages();

private:
    // The PDF417 encoder the window makes at start-up; `pdf417` points to it.
    std::unique_ptr<TPDF417> pdf417owner_;
    // The outside code library, prepared at start-up; `wecode` points to it.
    std::unique_ptr<WeCode> wecodeowner_;
};

extern TSmartForm* SmartForm;
extern double bl;
extern TPoint curPoint;
extern TScrollBoxEx* scrollbox;
extern int paintflag, SortFlag, FilterFlag;
// 1: the next connect skips the wizard and reads what its query holds.
extern int dbflag;
// PAGENO, the page number a PDF job shows for [PAGENO], is in app/job_globals.h.
// The main window's PDF417 encoder (null without a main window).
extern TPDF417* pdf417;
// The current output thread: set when an output run starts, cleared when it
// ends. Express and Printfile hold it at its next safe point while they run.
extern TThread* hThreads[1];

// The script an expression becomes before it is evaluated: a bare word is
// quoted; false when the text holds nothing to evaluate (it stays as it is).
bool expressionscript(String& s);

// Ends the processes with that executable name that the program started
// itself; other programs are never touched.
void KillTask(const String& exeName);
