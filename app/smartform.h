// The main window of the designer. One class; its methods are defined in the
// folder of the subsystem they belong to. Members are grouped by subsystem.
#pragma once

#include <memory>

#include "app/settings.h"
#include "vcl/vcl_gui.h"

class TStretchHandle;
class hpages;
class PDFThread;
class TTransEdit;
class TScrollBoxEx;
class TPDF417;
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

    // --- output jobs (output/job_start.cpp)
    hpages* pages = nullptr;       // the job from assembly to its end; owned, freed by PrintPDF
    String errorstr;               // the last job's error; empty when it succeeded
    String outfile;                // the job's output file (the save dialog's name)
    int pagecnt = 0;               // sheets of the job
    int copies = 1;                // copies of every sheet
    int overprint = 0, overprintbak = 0, cutbak = 0;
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

    // Pixels to millimetres with this window's screenX and screenY, rounded
    // to two decimals (ties to even).
    double screentomm(int value, bool horizontal) const;

protected:
    void buildwindow();
    void buildmenus();
    void buildtoolbars();
    void buildpages();

private:
    // The PDF417 encoder the window makes at start-up; `pdf417` points to it.
    std::unique_ptr<TPDF417> pdf417owner_;
};

extern TSmartForm* SmartForm;
extern double bl;
extern TPoint curPoint;
extern TScrollBoxEx* scrollbox;
extern int paintflag, SortFlag, FilterFlag;
// The main window's PDF417 encoder (null without a main window).
extern TPDF417* pdf417;
// The current output thread: set when an output run starts, cleared when it
// ends. Express and Printfile hold it at its next safe point while they run.
extern TThread* hThreads[1];

// Ends the processes with that executable name that the program started
// itself; other programs are never touched.
void KillTask(const String& exeName);
