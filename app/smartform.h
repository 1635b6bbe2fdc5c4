// The main window of the designer. One class; its methods are defined in the
// folder of the subsystem they belong to. Members are grouped by subsystem.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "vcl/vcl_gui.h"
#include "win/spooler.h"

#include <mutex>  // the jet link's lock

class TStretchHandle;
class TMyImage;
class hpages;
class PDFThread;
class TTransEdit;
class TScrollBoxEx;
enum TScrollAction : unsigned char;
enum class ElementKind : unsigned char;
class TPDF417;
class hpage;
class JobGrid;
class CUndoList;
class TIdHTTP;
class CShape;
class WeCode;
class TRichImage;
class TPdfLevels;
class TIdTCPClient;
namespace win {
class ScriptEngine;
}

// The window messages of the output and print threads.
constexpr UINT WM_EXPRESS = WM_USER + 804;      // 1828: evaluate expstr into expret
constexpr UINT WM_PRINTFILE = WM_USER + 805;    // 1829: print the job folder's print0.pdf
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
    // it without making it modal; its help command opens the help document.
    void H1Click(TObject* Sender);
    void N9Click(TObject* Sender);

    // --- window messages and external commands (app/messages.cpp)
    String expstr, expret;
    AnsiString printname;
    // What the last Printfile reported when the spooler refused the job.
    String printerror;
    // The last job Printfile handed to CUPS: its id and state as read back.
    win::PrintJob lastprintjob;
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
    // "更换PDF背景" (Ctrl+B): the import below with event "pdfback_modify",
    // which keeps the design's elements and pages and takes the new page size.
    void NpdfbackClick(TObject* Sender);

    // --- PDF import as background (output/pdf_import.cpp)
    // PDF1Click imports pdfname as the pages' background. The sender picks
    // how: a tool button or menu item asks for the file first and clears the
    // design (unless event is "pdfback_modify"); another object (a file drop)
    // clears it without asking; none (a template that names the PDF) keeps
    // the design and crops the background under the elements that show it.
    // The 100 % bitmaps are rendered before anything changes: a PDF that
    // cannot be opened or rendered gives a message and leaves the design as
    // it was. Otherwise the window stays disabled until Timer1 has built the
    // other zoom levels; every way out of either enables it again.
    void PDF1Click(TObject* Sender);
    // Draws the active page's background at the zoom bl behind the elements.
    void PDF2image(int page);
    // Builds zoom levels 1 to 6 and the plate list, then enables the window.
    void Timer1Timer(TObject* Sender);
    void bindpdfimportcommands();
    // Drops the background's bitmaps at every level (PDFImage ends empty).
    void clearbackground();
    String event;                        // "pdfback_modify" while the background is swapped
    int pdfpagecnt = 0;                  // page count of the background PDF
    int tarnwell = 0;                    // design.ini [PRINT] tarnwell: 1 lists the plates
    String colorlist;                    // plates of each background page
    // The background at seven zoom levels; PDFImage lists its slots and
    // pdfbmp the level-0 page bitmaps (neither owns them).
    std::unique_ptr<TPdfLevels> pdflevels;
    TBitmap* pdfbmp[7] = {};

    // Handlers of the output, canvas and print subsystems.
    // Files dropped on the window (app/messages.cpp): one template opens as
    // the open command opens it, or one PDF becomes the pages' background;
    // pictures become static pictures at the drop point. What cannot be
    // opened is listed in one message, and changes nothing.
    virtual void DropFiles(TMessage& Message);
    // Opens a template file as the open command does once its dialog has
    // given it (a drop, the open command); false when the reader refused it.
    bool opentemplate(const String& file);
    // The first page shown, its scroll box current, nothing to undo.
    void showfirstpage();
    // false, with the reason in why, when the picture cannot be read.
    bool dropimagefile(const String& file, const TPoint& at, String& why);
    virtual void PDFEvent(TMessage& Message);
    virtual void IMAGEEvent(TMessage& Message);
    virtual void PDFEndEvent(TMessage& Message);
    virtual void PDFError(TMessage& Message);
    virtual void PDFProgressEvent(TMessage& Message);
    virtual void PrintNumEvent(TMessage& Message);
    // The window-side merge (output/job_progress.cpp): the page of the
    // stopped temporary document where the next part begins; zipflag 1
    // packs each merged part into an archive with `archiver` and removes
    // the PDF only once the archive is whole (nothing sets it to 1 yet).
    int resumepage = 0;
    int zipflag = 0;
    String archiver = "7za";
    bool packoutput(const String& pdf, const String& archive, String& error);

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
    // Finishes a threaded job while one runs (progress, then the main window
    // back when it has ended); else opens the template given as the
    // program's only argument (start-up).
    void Timer3Timer(TObject* Sender);
    // 2000 ms, off at the start; MPDFPrint switches it on for each job.
    TTimer* Timer3 = nullptr;
    // The remove-data-source command (data/remove_source.cpp): the elements
    // drawn without record data, the value lists freed, recordcnt, recno and
    // dbflag 0, the field grid down to its header. With a Sender (the user's
    // command) the wizard's connection string and query text, the sort lists
    // and the dialogs' field lists go as well.
    void N1Click(TObject* Sender);

    // --- template writer (template/savexml.cpp)
    // Writes the design as the template vdpfilename (asking for a name when
    // it has none); a failed save leaves the old file as it was and says why.
    // pdfname, datafilename and the rest keep their absolute form here.
    void savexml();
    bool lastsaveok = false;  // the last savexml wrote the file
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
    // Called with each job just before its worker starts (tests give it
    // their drawing operations); empty in the program.
    std::function<void(PDFThread&)> jobprepare;
    // Finishes the job in `pages` (cell grid, the worker's fields and its own
    // copy of the settings), runs the worker and waits for it, pumping the
    // window's messages when called on the user-interface thread; frees the
    // job and reports its end (808, previews) and its error (809).
    void PrintPDF();
    // PrintPDF's steps on the user-interface thread: the job's grid (which
    // the caller keeps until the worker has ended) and worker up to its
    // start (null when the job was refused). After a file job the imposition
    // dialog's values are put back by restoreimposition (output dialog).
    std::unique_ptr<PDFThread> startjob(hpage*& first, JobGrid& grid);
    // The main window's activation: a job an outside caller prepared
    // (isBrisol 2) runs at once, on this thread (the unattended mode).
    void FormActivate(TObject* Sender);

    // --- controls: menus
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *Nfile, *Nnew, *Nmodelnew, *Nsave, *SaveAs, *Npdfback, *NMirror, *N12, *N13, *Nsplit, *Npic,
        *Npageset, *ImpositeSet, *Npreviewall, *MakeUpPreview, *Nexppdf, *Ntopdf, *NExpImg, *Nprint, *Nmakeup,
        *NPPML, *NMPPML, *Nexit;
    TMenuItem *Nedit, *NUndo, *NRedo, *Ncopy, *Npaste, *Ndel, *Nrotate, *Nalign, *Nleftalign, *Nrightalign,
        *Ntopalign, *Nbottomalign, *Nhcenteralign, *Nvcenteralign, *Nequidistribute, *N27, *NOverPrint;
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
    void RecEdtExit(TObject* Sender);
    // The value of field `field` (from 0) of record `row` (from 1): from the
    // record list while the window is shown, else from m_pDataTable.
    String recordvalue(int row, int field);
    // The canvas calls the record preview makes (stand-ins until the canvas lands).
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
    // The undo list of this window (undolist points to it).
    std::unique_ptr<CUndoList> undolistowner;
    // Binds the data-source menu items and buttons to their commands.
    void binddatacommands();
    // The data tools' commands (datatools/).
    void binddatatools();
    void NsplitClick(TObject* Sender);
    void NWhereEditClick(TObject* Sender);
    void NcodeClick(TObject* Sender);
    // Sort and filter: the sort dialog, the two switches ("  √" while on)
    // and "显示全部数据"; each runs the source's query again with its new text.
    void N15Click(TObject* Sender);
    void SortOpenClick(TObject* Sender);
    void FilterOpenClick(TObject* Sender);
    void SelectAllClick(TObject* Sender);

    // Pixels to millimetres with this window's screenX and screenY, rounded
    // to two decimals (ties to even).
    double screentomm(int value, bool horizontal) const;
    // Millimetres (already multiplied by the zoom) to whole pixels, halves
    // up; -1 while the axis's screenX or screenY is 0 (designer/pages.cpp).
    int mmtoscreen(double mm, bool horizontal) const;

    // --- design canvas: pages, zoom, rulers, the page sheet and its grid
    // (designer/pages.cpp, designer/zoom.cpp, designer/rulers.cpp)
    void bindpagecommands();
    void bindzoomcommands();
    void bindrulercommands();
    // The corner square where the rulers meet, the rulers' pictures (Image2
    // above the pages, Image3 beside them), the page-tab menu and the
    // in-place text editor that starts hidden on the first page.
    TPanel* Panel1 = nullptr;
    TImage *Image2 = nullptr, *Image3 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem *Ninputp1 = nullptr, *Ndelp1 = nullptr;
    TTransEdit* TransEdit1 = nullptr;
    // The shown page's scroll box (page i is tab i with the box "Scroll" + i),
    // with Image1 moved onto it at (0, 0); null when no page is shown.
    TScrollBoxEx* getscrollbox();
    // A page's scroll box on `tab`, named "Scroll" + index, with the page
    // boxes' events.
    TScrollBoxEx* newpagebox(TTabSheet* tab, int index);
    void wirepagebox(TScrollBoxEx* box);
    void NinputpClick(TObject* Sender);
    // Deletes the shown page (never the last one left); later pages take the
    // freed numbers, so page i keeps "Page" + i and "Scroll" + i.
    void NdelpClick(TObject* Sender);
    void PageControl1Changing(TObject* Sender, bool& AllowChange);
    void PageControl1Change(TObject* Sender);
    void PageControl1ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void drawimage();
    // The layout pass: the zoom of the zoom box, the page origin, the paint
    // box and scroll ranges, every element placed from its millimetre box.
    void ComboBox3Change(TObject* Sender);
    void ComboBox3KeyPress(TObject* Sender, WideChar& Key);
    void SButtonzoomoutClick(TObject* Sender);   // one step larger
    void SButtonzoominClick(TObject* Sender);    // one step smaller
    void zoomstep(int delta);
    // The zoom buttons, the zoom box and the open and new-design commands,
    // which a background import or a page-bitmap build holds off while it runs.
    void setzoomcommands(bool enabled);
    // Places one child of a page box at the current zoom (the pass's table).
    void layoutelement(TControl* child);
    void drawplaceholder(TMyImage* picture);
    void drawruler();
    void drawcell();
    void Scroll0ScrollHorz(TObject* Sender, TScrollAction Action);
    void Scroll0ScrollVert(TObject* Sender, TScrollAction Action);
    void NrulerClick(TObject* Sender);
    void NgridClick(TObject* Sender);
    // Tool-bar and palette icons (designer/toolbar_icons.cpp): a theme name or
    // a file of icon/ ending in ".svg"; false when no picture was found (the
    // button then shows its caption). The caption becomes the tooltip.
    bool seticon(TSpeedButton* button, const String& icon);
    void seticons();

    // --- design canvas: selection, the stretch handle and the mouse commit
    // (designer/selection.cpp, designer/commit.cpp)
    void bindselectioncommands();
    // The element a command last acted on. Never a freed control: whoever
    // frees an element calls releaseelement first.
    TControl* control = nullptr;
    // 100 ms, off at start; while it runs a click beside the page keeps the
    // selection. Its OnTimer belongs to the background-levels builder.
    TTimer* Timer1 = nullptr;
    // A press on an element picture: ends in-place editing, selects it (alone,
    // or appended with Shift), sets the format bar from a text or curve text,
    // commits the selection and hands the rest of the press to the handle.
    void ImageDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Sender becomes the only member, the handle on Sender's parent.
    void ImageClick(TObject* Sender);
    // A press on a text editor that stands on the page as an editor.
    void TransEditClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A click beside the page: empties the selection unless Timer1 runs.
    void Scroll0Click(TObject* Sender);
    void StretchHandle1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StretchHandle1Click(TObject* Sender);
    void StretchHandle1DblClick(TObject* Sender);
    void StretchHandle1Enter(TObject* Sender);
    void SButtonselectClick(TObject* Sender);
    // Ends in-place editing on the current page (no active control: nothing).
    void Image1Click(TObject* Sender);
    // The commit: every member's pixel box becomes its millimetre box (moves
    // of 3 pixels or less taken back), one undo step for the pass, each kind
    // redrawn, the property grid showing the last member, the fill button
    // enabled for a last QR, random QR or closed shape. The arguments are
    // not used.
    void StretchHandle1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Gives an element control that came onto a page the press handler of
    // its kind (pictures ImageDown, shapes ShapeDown); editors are left alone.
    void wireelement(TControl* c);
    // To be called before an element control is freed: it leaves the
    // selection, and `control` and `transource` no longer name it.
    void releaseelement(TControl* c);

    // --- design canvas: creating texts, pictures and barcodes
    // (designer/text_create.cpp, designer/image_create.cpp)
    void bindcreatecommands();
    // Static and variable text: a hidden editor and its picture, placed near
    // the page origin, selected; the bordered rich edit stays visible and
    // has no picture (no control is bound to it).
    void NstatictextClick(TObject* Sender);
    void NvarytextClick(TObject* Sender);
    void NstaticetextClick(TObject* Sender);
    // In-place editing of a text begins and ends with the editor's focus.
    void TransEditEnter(TObject* Sender);
    void TransEditExit(TObject* Sender);
    // The font boxes follow the selection of the editor.
    void RichEdit1SelectionChange(TObject* Sender);
    // The arc-width row and the fill buttons for the kind at hand: 1 line,
    // 2 rectangle, 3 ellipse, 4 rounded rectangle, 5 to 8 others.
    void showbar(int flag);
    // A static picture from a picture file or the first page of a PDF, the
    // variable picture's placeholder, a barcode; each ends selected and
    // committed. A file that cannot be read gives a message and no element.
    void NstaticimgClick(TObject* Sender);
    void NvaryimgClick(TObject* Sender);
    void CodeButtonClick(TObject* Sender);
    // Renders up to ten pages of the PDF into mpdfbmp (model/pdf_pages.h),
    // freeing what an earlier run left there first: 0, or 1 with a message
    // when the file does not exist. mpdfbmp[0] is null when MuPDF could not
    // render the first page. pagenum is not used.
    int mpdf2bmp(String pdfstr, int ratio, int pagenum);
    // The shown page's scroll box, found without moving the page paint box.
    TScrollBoxEx* shownpagebox();

    // --- design canvas: shape tools, the rubber band and deleting
    // (designer/shape_tools.cpp, designer/delete.cpp)
    void bindshapecommands();
    // The drawing tool of the drag under way on Image1 (m_bDraw 1 or 2):
    // made by the press, freed by the release.
    std::unique_ptr<CShape> line;
    bool selected = false;
    // The shape tools: the next drag on the page draws a line, rectangle,
    // ellipse or rounded rectangle (shape 1 to 4).
    void LineButtonClick(TObject* Sender);
    void RectButtonClick(TObject* Sender);
    void EllipseButtonClick(TObject* Sender);
    void CRectButtonClick(TObject* Sender);
    // The page paint box's mouse: shape drawing, the rubber-band selection
    // and, with the alignment-line view on, the cursor marks on the rulers.
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Selects a newly drawn shape alone (while selarrow).
    void ShapeClick(TObject* Sender);
    // Delete: the selected text of the text being edited, or else the
    // selected elements, one undo record per element in one undo step.
    void NdelClick(TObject* Sender);
    void binddeletecommands();
    // Clears every pointer of the window to `gone` (control, transource,
    // the random-QR and text links) before it is freed.
    void forgetcontrol(TControl* gone);

    // --- design canvas: copy, cut and paste (designer/paste.cpp, designer/paste_text.cpp)
    // Elements never pass through the clipboard: Copy remembers `control`,
    // Cut hides it, Paste builds a copy of it as the template stores it.
    void bindpastecommands();
    void NcopyClick(TObject* Sender);
    void NcutClick(TObject* Sender);
    void NpasteClick(TObject* Sender);
    // The controls the template reader makes of source's node (written by the
    // template writer) on page, the element's own control first; nothing is
    // left on the page when writing or reading fails (the error goes on).
    std::vector<TControl*> pastebuild(TControl* source, TScrollBoxEx* page);
    // A copy of the text element whose picture is source, its picture's
    // top-left at x, y on page (with its editor over it), named "richedit" and
    // "editimage" with one free number; a cut source pair is freed. Returns
    // the new picture, or null when the text could not be copied.
    TRichImage* pastetext(TRichImage* source, int x, int y, TScrollBoxEx* page);
    // The text a random QR copy carries (copy, made with the code): placed
    // where the source code's text (source) lies, moved by dx, dy pixels as
    // the code was, with its editor's handlers, name and millimetre boxes.
    void pastelinkedtext(TRichImage* copy, TRichImage* source, int dx, int dy);
    // Frees a cut element (and the text editor of a text picture) after
    // detaching it from the handle and clearing every link to it.
    void freecut(TControl* source, TControl* replacement);
    // Shows again a cut element that no Paste took before `control` moved on.
    void showcutagain();
    // The millimetre position of a control from its pixel position on page.
    double pastemm(int pixel, TScrollBoxEx* page, bool horizontal) const;
    TControl* cutcontrol = nullptr;  // the element Cut hid last
    QPointer<QWidget> cutwidget;     // its widget: gone once the element is freed

    // --- design canvas: record navigation, verification, opening and exit,
    // PDF page bitmaps (designer/records.cpp, designer/open_exit.cpp, designer/pdf_bitmaps.cpp)
    void bindrecordcommands();
    // The navigator's edits, buttons and field grid brought up to recno and
    // recordcnt; outside the preview only the backward commands move.
    void NavShow();
    void SButtonfirstrecClick(TObject* Sender);
    void SButtonprerecClick(TObject* Sender);
    void SButtonnextrecClick(TObject* Sender);
    void SButtonendrecClick(TObject* Sender);
    // The preview at record 1: N10Click (a click also makes the preview PDF)
    // and N10Event (from code); both throw when the record cannot be shown.
    void N10Click(TObject* Sender);
    void N10Event();
    // Shows every record in turn and stops at the first text that does not
    // fit its box or picture whose file is missing, with it selected.
    void VerifyClick(TObject* Sender);
    void StringGrid1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Declared for a list box of field names; no control of the window uses
    // them. A field dropped on a text, a code or a picture binds it.
    void ListBox1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void ListBox1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
    // Shows the barcode and code property dialog.
    void N2Click(TObject* Sender);
    // "新建" (designer/new_design.cpp): asks to save a design that holds
    // anything not saved as it stands, then newdesign leaves the design as
    // the program starts without a file (one empty page, no data source, no
    // name, no undo steps). Refused while an output job runs.
    void bindnewcommands();
    void NnewClick(TObject* Sender);
    void newdesign();
    // Opening a template, exit, and the undo and redo commands.
    void bindopencommands();
    void NmodelnewClick(TObject* Sender);
    void NexitClick(TObject* Sender);
    void SundoClick(TObject* Sender);
    void SredoClick(TObject* Sender);
    // The page bitmaps of a PDF (IMAGEEvent, message 1831) at the seven zoom
    // levels: the background's into PDFImage, the text preview's into
    // FONTImage. The background's bitmaps belong to pdflevels (PDFImage only
    // lists them); FONTImage owns the text preview's, each once, and the
    // window frees them when it ends.
    struct ImageListsEnd {
        TSmartForm* form;
        ~ImageListsEnd();
    } imagelistsend{this};
    // Bounds of IMAGEEvent's waits, in milliseconds: the settling wait before
    // it starts and the wait for each file the converter is to write.
    int imagesettlems = 1000, imagefilewaitms = 10000;
    // The page converter IMAGEEvent runs (pdf2bmp when empty).
    std::function<bool(const String& name, int ratio, int count)> pageconverter;

private:
    void showpreviewon();
    // Renders one level of the PDF in back.pdf through the page converter
    // into n bitmaps; false when a page image did not come within its bound.
    bool convertlevel(int dpi, int n, const String& work, std::vector<std::unique_ptr<TBitmap>>& pages);

public:

    // --- editing: alignment, distribution, centring and keyboard moves
    // (designer/align.cpp, designer/keyboard_moves.cpp)
    void bindaligncommands();
    // Align the selection (two or more members) on the left, right, top or
    // bottom edge, or centre it on the first member's vertical or horizontal
    // centre line. Each moved element gets its new millimetre position and
    // remembered pixel box, and one undo record; the command's records form
    // one undo step.
    void N54Click(TObject* Sender);
    void N55Click(TObject* Sender);
    void N58Click(TObject* Sender);
    void N59Click(TObject* Sender);
    void N67Click(TObject* Sender);
    void N56Click(TObject* Sender);
    // Equal vertical gaps between three or more members, the top-most and
    // the bottom-most staying; the selection then runs top to bottom.
    void N57Click(TObject* Sender);
    // Equal horizontal pixel gaps: the left-most stays and the others follow
    // it in selection order.
    void AlignHorClick(TObject* Sender);
    // Centres each member on the page width; only the first stays selected.
    void MidPageAlignClick(TObject* Sender);
    TSpeedButton* MidPageAlign = nullptr;
    // The release of a key on the selection handle: removes the last guide,
    // shows a new one for a single element nudged with Ctrl that lines up
    // with another, and commits every member's pixel box (no undo record).
    void StretchHandle1KeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    // The alignment guide on the page paint box, or null.
    std::unique_ptr<class WLine> wline;

    // --- editing: property grid, rotation, font and size boxes, colours and
    // line style (designer/property_grid.cpp, designer/rotation.cpp,
    // designer/font_boxes.cpp, designer/colour_boxes.cpp)
    void bindpropertycommands();
    // The grid's pass: the left, top, width and height rows (and the arc
    // width of a rounded shape) applied to the selection, half a second or
    // more after the last selection gesture. All values are read and checked
    // before anything changes; only the elements whose box changes are
    // moved and recorded, in one undo step. The arguments are not used.
    void ValueListEditor1Validate(TObject* Sender, int ACol, int ARow, const String& KeyName,
                                  const String& KeyValue);
    void ValueListEditor1KeyPress(TObject* Sender, WideChar& Key);
    void ValueListEditor1Exit(TObject* Sender);
    void ValueListEditor1Enter(TObject* Sender);
    String SelectClassRef;           // the class name of the one selected control
    TControl* selectobj = nullptr;   // that control (compared, never used after it is gone)
    // A quarter turn of the one selected text, picture or code, with one
    // rotation record; the text-direction switch turns a text vertical
    // (270 degrees) and back.
    void RotateBtnClick(TObject* Sender);
    void VerticalBtnClick(TObject* Sender);
    // The font size box: the size in it applied to the texts being edited or
    // to the selected text pictures and curve texts.
    void ComboBox2Enter(TObject* Sender);
    void ComboBox2KeyPress(TObject* Sender, WideChar& Key);
    void ComboBox2Exit(TObject* Sender);
    int wordflag = 0;   // 11 while ComboBox2Select runs
    int fontflag = 0;   // -3 while a size or face comes from the keyboard
    // The font box and the line-width box.
    void ComboBox1Select(TObject* Sender);
    void ComboBox1KeyPress(TObject* Sender, WideChar& Key);
    void ComboBox1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void LineStyleSelect(TObject* Sender);
    void LineStyleKeyPress(TObject* Sender, WideChar& Key);
    // Adds the names of fontnames.ini beside the program to the font box once.
    void TimerFontTimer(TObject* Sender);
    TTimer* TimerFont = nullptr;
    // Outline colour, fill colour, transparent fill and line style of the one
    // selected element, from the colour window.
    void ComboBoxEx1Change(TObject* Sender);
    void PColorButtonClick(TObject* Sender);
    void BackButtonClick(TObject* Sender);
    void TransButton1Click(TObject* Sender);

    // --- editing: element menu, justification, stacking, view commands,
    // inserting code and pattern elements, PDF curves (designer/element_menu.cpp,
    // designer/view_commands.cpp, designer/insert_elements.cpp, designer/pdf_curves.cpp)
    void bindformatcommands();
    // "文本属性" of the element menu: the property dialog of the one selected
    // element (dialogs/bardatabind.cpp).
    void CodePropertyClick(TObject* Sender);
    // The property command for random lines, random grids, curve texts and
    // pictures (dialogs/other_property.cpp), and for rich texts
    // (dialogs/rich_property.cpp); `element` is the one selected element.
    void otherpropertyclick(TControl* element, const String& kind);
    void richpropertyclick(TControl* element);
    void bindcodeproperty();
    // The element menu adapts its items to the one selected element; the text
    // command opens the selected text's editor on the page.
    TMenuItem* NClipBoard = nullptr;
    void CodeMenuPopup(TObject* Sender);
    void NTextClick(TObject* Sender);
    // Justification of the selected texts (or of the shown editors when
    // nothing is selected), the first member one step up or down the
    // stacking order, and the mirror and ruler-guide switches.
    void JustifyButtonClick(TObject* Sender);
    void NfrontClick(TObject* Sender);
    // Puts the selected QR element's picture on the clipboard.
    void NClipBoardClick(TObject* Sender);
    void NbackClick(TObject* Sender);
    void NMirrorClick(TObject* Sender);
    void NAignClick(TObject* Sender);
    // The wheel: Alt zooms one step about the pointer once the last step has
    // finished (a full notch only), Shift does nothing, Ctrl scrolls sideways,
    // else up and down by 10 pixels a notch.
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    // One zoom step (zoomstep's sign) keeping the page point under the
    // screen point MousePos, never showing area before the margin corner.
    void zoomaround(int delta, TPoint MousePos);
    void NrealsizeClick(TObject* Sender);
    void NpriorpageClick(TObject* Sender);
    void NnextpageClick(TObject* Sender);
    void Image1Paint(TObject* Sender);
    // A release over the first page: the page's own release handling, then
    // the sheet and grid drawn again.
    void Scroll0MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void bindviewcommands();
    // Inserting code and pattern elements on the page in view; each ends with
    // the new element selected and committed. The palette buttons for the
    // DataMatrix, random grid and micro-dot commands are made with the palette.
    TSpeedButton *MatrxBtn = nullptr, *RandGrid = nullptr, *MicroDot = nullptr;
    void QrBtnClick(TObject* Sender);
    void MonBtnClick(TObject* Sender);
    void MatrxBtnClick(TObject* Sender);
    void RandQrClick(TObject* Sender);
    void RandLineClick(TObject* Sender);
    void RandGridClick(TObject* Sender);
    void CurveTClick(TObject* Sender);
    void MicroDotClick(TObject* Sender);
    void bindinsertcommands();
    // picid raised past the ids below 1000 of every element of `kind` on
    // every page.
    void raisepicid(ElementKind kind);
    // "转曲": a chosen PDF's text turned into outlines by Ghostscript, written
    // beside it with "曲.pdf" in place of its ".pdf" ending. The wait for
    // Ghostscript's file ends after curvewaitms milliseconds with a message.
    void NcurveClick(TObject* Sender);
    int curvewaitms = 10000;
    // The Ghostscript run of NcurveClick (gsrun when empty); tests replace it.
    std::function<int(const std::vector<std::string>& args, std::string* printed)> curverunner;

    // --- undo and redo (designer/undo.cpp, designer/undo_commands.cpp, designer/undo_deleted.cpp)
    void bindundocommands();

    // --- output: building the job from the design and the export commands
    // (output/job_assembly.cpp)
    void bindjobcommands();
    // Turns the open design into the job `pages` (one hpage per design page,
    // one element record per element control), checks the fonts the job
    // needs, chooses the output file (SaveDialog1; print.pdf in the job
    // folder for previews and plates) and starts PrintPDF on a background
    // thread. Returns at once: true when the worker was started, false when
    // the assembly stopped (a missing or unusable font, no records and
    // N10Event failed, the save dialog cancelled, a job still running).
    // Runs on the user-interface thread; callers set print, cut, previewchk
    // and the margins before.
    bool MPDFPrint();
    // Why an output job of this design cannot start for its data, or empty:
    // elements bound (`bound`: field and element names) or a source named,
    // and no record to read; or a bound field that `fields` lacks.
    String jobdatafault(const std::vector<std::pair<String, String>>& bound, const TStringList* fields) const;
    // Whether the job started by MPDFPrint is still running (its background
    // thread has not ended).
    bool jobrunning() const;
    // The imposition values copied from the imposition dialog at assembly.
    double iwidth = 0, iheight = 0;
    int icolnum = 1, irownum = 1, oindex = 0, vindex = 0, hindex = 0, mindex = 0;
    // Pages per record (100,000 entries); a job carries the first 10,000,
    // which is as far as the job start reads them.
    std::vector<int> rowcnt = std::vector<int>(100000, 0);
    // The background thread of the last MPDFPrint (ThreadRunPDF's body).
    std::unique_ptr<TThread> jobrunner;
    // The Ghostscript program the output uses (see output/output_helpers.h).
    String ghostfile();

    // --- jet printer link, PPML and the printer hand-off (output/jet_link.cpp
    // and the files beside it)
    void bindjetcommands();
    // The TCP client to the jet controller (design.ini [JET] ip and port)
    // and the lock a job holds while it sends a label; TimerPrintTimer skips
    // its tick while the lock is held.
    std::shared_ptr<TIdTCPClient> jetlink;
    TIdTCPClient* IdTCPClient1 = nullptr;
    std::mutex jetlock;
    TDateTime printdatetime = 0;          // the last connect attempt
    std::function<TDateTime()> jetclock;  // the link timer's clock (tests); Now() when empty
    TDateTime jetnow() const;
    // Asks the client; a socket error counts as not connected.
    bool jetconnected();
    // 1000 ms, on from the start: keeps the jet link up (a connect at most
    // every 5 s while tiff > 1), shows "就绪"/"脱机" in the output dialog and
    // drops what the controller sends.
    TTimer* TimerPrint = nullptr;
    void TimerPrintTimer(TObject* Sender);
    // 2000 ms, off at the start: the font box gets back its selection
    // handler (which its key-down put aside) and wenziflag 1.
    TTimer* Timer23 = nullptr;
    void Timer23Timer(TObject* Sender);
    // The older PPML command: asks for the .ppml file itself; the job then
    // writes stem.pdf, stem_tmp.pdf, stem.ppml and stem.zip beside it.
    void NPPMLClick(TObject* Sender);
    // While set, the job start takes this as the output file without asking.
    String ppmloutfile;
    int pageno = 0;  // sheets the watched job has written
    // The last job's picture elements and the picture files it missed.
    int imagecnt = 0;
    std::vector<String> imagedirlist;
    // The job half of Timer3: the progress bar while a job started by
    // MPDFPrint runs, and the end (windows back, the missing-picture report)
    // once it has ended. True when a job was being watched.
    bool jobtick();
    // The main window's close: the save question (unless the login window
    // shows), then the encoder, undo lists and lists released. A save that
    // fails keeps the window open (Action becomes caNone).
    void FormClose(TObject* Sender, TCloseAction& Action);

    // --- output dialog and its commands (output/printer_form.cpp and the files beside it)
    void bindoutputcommands();
    // Starts the job the output commands have set up: MPDFPrint, or what a
    // test puts in jobstarter.
    std::function<bool()> jobstarter;
    bool startoutputjob() { return jobstarter ? jobstarter() : MPDFPrint(); }
    int ppml = 0;  // 1: the job writes PPML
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
    void NExpClick(TObject* Sender);
    void openpreview(const String& path);

    // --- web service client (web/)
    // The one HTTP client of the web services, made on first use.
    std::shared_ptr<TIdHTTP> IdHTTP1;
    TIdHTTP& webclient();
    // Asks the update server (design.ini "VERSION" "updateserver"; no check
    // when empty) and, when it names a newer program version, tells the
    // user once a run. Downloads, starts and writes nothing; a failed
    // request is logged and the program goes on.
    void CheckVer();
    bool updatenoticed = false;
    // The notice; tests replace it.
    std::function<void(const String& text)> updatenotice;

    // --- web: template manager, publishing and download (web/template_*.cpp)
    void bindtemplatewebcommands();

    // --- web: platform login, task panel and printed-code upload (web/platform_*.cpp)
    void bindplatformcommands();
    void N3151Click(TObject* Sender);   // desktop login
    void N3152Click(TObject* Sender);   // mobile login
    // The task panel "标签打印" on TabSheet5.
    TScrollBox* ScrollBox5 = nullptr;
    TLabel* Label3 = nullptr;
    TGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    TComboBox *CorpBox = nullptr, *ProductBox = nullptr;
    TButton *QueryCA = nullptr, *Updata = nullptr, *Delbatch = nullptr, *CAConfirm = nullptr;
    TStringGrid *CAGrid1 = nullptr, *CAGrid2 = nullptr;
    // Company and product pairs: entry 2i the name of item i, 2i+1 its id.
    std::unique_ptr<TStringList> corplist, productlist;
    // The origin (scheme://host:port) that issued `token`: the token goes
    // to no other server.
    String tokenorigin;
    void CorpBoxChange(TObject* Sender);
    void CompanyChange();
    void ProductBoxChange(TObject* Sender);
    void QueryCAClick(TObject* Sender);
    void QueryCAClick1();
    void DelbatchClick(TObject* Sender);
    void CAGrid1Click(TObject* Sender);
    void CAConfirmClick(TObject* Sender);
    // Reports the printed codes of the last job (the job's trace file).
    void UpdataClick(TObject* Sender);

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
// The time of the last recorded press on an element or the handle
// (designer/selection.cpp).
extern TDateTime datetime;
extern TPoint curPoint;
extern TScrollBoxEx* scrollbox;
// The background bitmap PDF2image drew last (not owned).
extern TBitmap* bmpPDF;
extern int paintflag, SortFlag, FilterFlag;
// The running paste offset in pixels: 0 after Copy, 20 more after each Paste.
extern int pasteoff;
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
