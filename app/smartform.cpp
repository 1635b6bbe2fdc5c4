// The main window: construction, the window's controls and teardown.
#include "app/smartform.h"
#include "designer/undo.h"

#include <tuple>

#include <QDir>
#include <QTimer>
#include <QFileInfo>

#include "base/fontstudio.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/draw_tools.h"
#include "model/mycode.h"
#include "model/pages.h"
#include "model/pdf_levels.h"
#include "symbols/pdf417.h"
#include "win/processes.h"
#include "win/wecode.h"
#include "win/script.h"

// Points at the window from the constructor's first statement until the destructor, which clears
// it only when it still names the window being destroyed. Code that can run without a window has
// to test it for null, as the visibility test handed to TMyCode does.
TSmartForm* SmartForm = nullptr;
double bl = 1.0;
TPoint curPoint{-100, -100};
// Null until the constructor points it at Scroll0, the scroll box of the first page, so it must
// not be used before the window is built. It does not own the control; the form does.
TScrollBoxEx* scrollbox = nullptr;
// The constructor sets all three to zero again, so a window made later does not inherit the values
// left by an earlier one.
int paintflag = 0, SortFlag = 0, FilterFlag = 0;
// A plain alias of the object held by the form's pdf417owner_. The destructor nulls it before that
// owner goes, so it must never be deleted through this name.
TPDF417* pdf417 = nullptr;
TThread* hThreads[1] = {nullptr};

namespace {

// The form becomes the item's owner and frees it, while `parent` only decides where it appears.
// Add appends, so the order of calls is the order on screen. The returned pointer goes into a
// field of the form, through which handlers, shortcuts and visibility are set afterwards.
TMenuItem* item(TSmartForm* f, TMenuItem* parent, const char* name, const char* caption) {
    auto* m = new TMenuItem(f);
    m->Name = name;
    m->Caption = caption;
    parent->Add(m);
    return m;
}

// A caption of a single dash is the VCL's sign for a dividing line. The item gets no Name and its
// pointer is not kept, because no later step has to find it again.
void separator(TSmartForm* f, TMenuItem* parent) {
    auto* m = new TMenuItem(f);
    m->Caption = "-";
    parent->Add(m);
}

}  // namespace

// Makes every item before any setting is read. getinidata later hides some of these items and
// rewrites one caption for certain editions, and the constructor attaches MainMenu1 and CodeMenu,
// so all of them must exist by then. An item placed under another item instead of `top` turns that
// one into a submenu.
void TSmartForm::buildmenus() {
    MainMenu1 = new TMainMenu(this);
    MainMenu1->Name = "MainMenu1";
    // The invisible root item: its direct children are the headings of the menu bar.
    TMenuItem* top = MainMenu1->Items();
    Nfile = item(this, top, "Nfile", "文件");
    Nnew = item(this, Nfile, "Nnew", "新建");
    Nmodelnew = item(this, Nfile, "Nmodelnew", "从模板新建");
    Nsave = item(this, Nfile, "Nsave", "保存模板");
    SaveAs = item(this, Nfile, "SaveAs", "另存为...");
    Nsave->OnClick = [this](TObject* s) { NsaveClick(s); };
    SaveAs->OnClick = [this](TObject* s) { SaveAsClick(s); };
    separator(this, Nfile);
    Npdfback = item(this, Nfile, "Npdfback", "更改PDF背景");
    NMirror = item(this, Nfile, "NMirror", "镜像");
    N12 = item(this, Nfile, "N12", "生码工具");
    N13 = item(this, Nfile, "N13", "合并数据");
    Nsplit = item(this, Nfile, "Nsplit", "拆分数据");
    Npic = item(this, Nfile, "Npic", "照片处理");
    separator(this, Nfile);
    Npageset = item(this, Nfile, "Npageset", "页面设置");
    ImpositeSet = item(this, Nfile, "ImpositeSet", "拼版设置");
    Npageset->OnClick = [this](TObject* s) { NpagesetClick(s); };
    ImpositeSet->OnClick = [this](TObject* s) { ImpositeSetClick(s); };
    ImpositeSet->ShortCut = TextToShortCut("Ctrl+I");
    separator(this, Nfile);
    Npreviewall = item(this, Nfile, "Npreviewall", "预览");
    // The output commands open the output dialog first; the jobs they end
    // in (plain and imposed) and the older PPML and image commands stay
    // hidden, for the commands that call them.
    Noutprint = item(this, Nfile, "Noutprint", "导出PDF");
    Noutprint->ShortCut = TextToShortCut("Ctrl+E");
    Nmakeprint = item(this, Nfile, "Nmakeprint", "拼版输出");
    MakeUpPreview = item(this, Nfile, "MakeUpPreview", "拼版预览打印");
    Nexppdf = item(this, Nfile, "Nexppdf", "导出PDF");
    Nexppdf->ShortCut = TextToShortCut("Ctrl+F");
    Ntopdf = item(this, Nfile, "Ntopdf", "拼版输出PDF");
    Ntopdf->ShortCut = TextToShortCut("Ctrl+O");
    NExpImg = item(this, Nfile, "NExpImg", "导出图像");
    Nprint = item(this, Nfile, "Nprint", "打印");
    Nmakeup = item(this, Nfile, "Nmakeup", "拼版打印");
    NPPML = item(this, Nfile, "NPPML", "输出PPML");
    // Seven items are hidden, not left out, so their fields still hold valid items for the code
    // that uses them. An item added to this group has to be created above the loop, because the
    // list copies the pointers as they are at this point.
    for (TMenuItem* hidden : {MakeUpPreview, Nexppdf, Ntopdf, NExpImg, Nprint, Nmakeup, NPPML})
        hidden->Visible = false;
    // Made after the loop and not in its list, so this PPML command stays visible although the
    // plain NPPML does not.
    NMPPML = item(this, Nfile, "NMPPML", "拼版输出PPML");
    separator(this, Nfile);
    Nexit = item(this, Nfile, "Nexit", "退出");

    Nedit = item(this, top, "Nedit", "编辑");
    NUndo = item(this, Nedit, "NUndo", "回退");
    NRedo = item(this, Nedit, "NRedo", "重做");
    separator(this, Nedit);
    Ncopy = item(this, Nedit, "Ncopy", "复制");
    Npaste = item(this, Nedit, "Npaste", "粘贴");
    Ndel = item(this, Nedit, "Ndel", "删除");
    Nrotate = item(this, Nedit, "Nrotate", "旋转");
    // The eight children below have the same captions, in the same order, as the items of
    // AlignMenu further down. A menu item has one parent, so the popup needs items of its own, and
    // a change of caption or state has to be made in both sets.
    Nalign = item(this, Nedit, "Nalign", "对齐和分布");
    Nleftalign = item(this, Nalign, "Nleftalign", "左对齐");
    Nrightalign = item(this, Nalign, "Nrightalign", "右对齐");
    Ntopalign = item(this, Nalign, "Ntopalign", "顶端对齐");
    Nbottomalign = item(this, Nalign, "Nbottomalign", "底端对齐");
    Nhcenteralign = item(this, Nalign, "Nhcenteralign", "水平居中对齐");
    Nvcenteralign = item(this, Nalign, "Nvcenteralign", "垂直居中对齐");
    Nequidistribute = item(this, Nalign, "Nequidistribute", "均分宽度");
    N27 = item(this, Nalign, "N27", "均分高度");
    NOverPrint = item(this, Nedit, "NOverPrint", "套印");

    Nview = item(this, top, "Nview", "视图");
    Nzoomout = item(this, Nview, "Nzoomout", "放大");
    Nzoomin = item(this, Nview, "Nzoomin", "缩小");
    Nrealsize = item(this, Nview, "Nrealsize", "实际尺寸");
    separator(this, Nview);
    Nruler = item(this, Nview, "Nruler", "标尺");
    Ngrid = item(this, Nview, "Ngrid", "网格线");
    NAign = item(this, Nview, "NAign", "对齐线");

    Npage = item(this, top, "Npage", "页面");
    Ninputp = item(this, Npage, "Ninputp", "插入页面");
    Ndelp = item(this, Npage, "Ndelp", "删除页面");
    Npriorpage = item(this, Npage, "Npriorpage", "上一页面");
    Nnextpage = item(this, Npage, "Nnextpage", "下一页面");

    Ninput = item(this, top, "Ninput", "插入对象");
    Ngraphic = item(this, Ninput, "Ngraphic", "图形");
    Nline = item(this, Ngraphic, "Nline", "直线");
    Nrect = item(this, Ngraphic, "Nrect", "矩形");
    Ncircle = item(this, Ngraphic, "Ncircle", "圆形");
    Nrectround = item(this, Ngraphic, "Nrectround", "圆角矩形");
    Nstatictext = item(this, Ninput, "Nstatictext", "静态文本");
    Nvarytext = item(this, Ninput, "Nvarytext", "可变文本域");
    Nstaticimg = item(this, Ninput, "Nstaticimg", "静态图像");
    Nvaryimg = item(this, Ninput, "Nvaryimg", "可变图像域");
    PDF1 = item(this, Ninput, "PDF1", "PDF...");
    Nbar = item(this, Ninput, "Nbar", "可变条码域");
    NQRCode = item(this, Ninput, "NQRCode", "QRCode码");
    N28 = item(this, Ninput, "N28", "电子监管码");
    N2 = item(this, Ninput, "N2", "防伪二维码");
    Ncurve = item(this, Ninput, "Ncurve", "转曲");

    Ndatasource = item(this, top, "Ndatasource", "数据源");
    Nnewconnect = item(this, Ndatasource, "Nnewconnect", "选择数据源");
    N1 = item(this, Ndatasource, "N1", "移去数据源");
    Ncode = item(this, Ndatasource, "Ncode", "生成防伪码");
    SelectAll = item(this, Ndatasource, "SelectAll", "显示全部数据");
    N4 = item(this, Ndatasource, "N4", "设置排序方式");
    SortOpen = item(this, N4, "SortOpen", "开启");
    N15 = item(this, N4, "N15", "编辑");
    N3 = item(this, Ndatasource, "N3", "设置过滤条件");
    FilterOpen = item(this, N3, "FilterOpen", "开启");
    NWhereEdit = item(this, N3, "NWhereEdit", "编辑");
    separator(this, Ndatasource);
    N10 = item(this, Ndatasource, "N10", "预览");
    N26 = item(this, Ndatasource, "N26", "关闭预览");
    N5 = item(this, Ndatasource, "N5", "第一条记录");
    N6 = item(this, Ndatasource, "N6", "上一条记录");
    N7 = item(this, Ndatasource, "N7", "下一条记录");
    N8 = item(this, Ndatasource, "N8", "最后一条记录");
    Verify = item(this, Ndatasource, "Verify", "校验");

    P1 = item(this, top, "P1", "PDF助手");
    Nparity = item(this, P1, "Nparity", "奇偶页合并");
    Nparity->OnClick = [this](TObject* s) { NparityClick(s); };
    NPdfgray = item(this, P1, "NPdfgray", "转单黑");
    NPdfgray->OnClick = [this](TObject* s) { NPdfgrayClick(s); };
    Ngen = item(this, top, "Ngen", "生码助手");
    N11 = item(this, top, "N11", "防伪追溯");
    N3151 = item(this, N11, "N3151", "登录防伪溯源平台");
    N3152 = item(this, N11, "N3152", "移动溯源服务登录");

    Nhelp = item(this, top, "Nhelp", "帮助");
    N9 = item(this, Nhelp, "N9", "帮助文档");
    // The product word in this caption must match the one getinidata searches for when it renames
    // the program for an edition. Spelled differently, the replacement would find no match and
    // leave the caption as it is.
    H1 = item(this, Nhelp, "H1", "关于Tavik");
    H1->OnClick = [this](TObject* s) { H1Click(s); };
    N9->OnClick = [this](TObject* s) { N9Click(s); };
    NUpload = item(this, Nhelp, "NUpload", "模板上传");
    NDownLoad = item(this, Nhelp, "NDownLoad", "模板下载");

    // The constructor gives this popup to StretchHandle1 as its PopupMenu, so it belongs to the
    // selection handle and not to the pages or the window.
    CodeMenu = new TPopupMenu(this);
    CodeMenu->Name = "CodeMenu";
    NText = item(this, CodeMenu->Items(), "NText", "编辑文字");
    CodeProperty = item(this, CodeMenu->Items(), "CodeProperty", "自适应设置");
    NExp = item(this, CodeMenu->Items(), "NExp", "表达式");
    NClipBoard = item(this, CodeMenu->Items(), "NClipBoard", "复制到剪贴板");
    Nfront = item(this, CodeMenu->Items(), "Nfront", "前移一层");
    Nback = item(this, CodeMenu->Items(), "Nback", "后移一层");
    AlignMenu = new TPopupMenu(this);
    AlignMenu->Name = "AlignMenu";
    N54 = item(this, AlignMenu->Items(), "N54", "左对齐");
    N55 = item(this, AlignMenu->Items(), "N55", "右对齐");
    N58 = item(this, AlignMenu->Items(), "N58", "顶端对齐");
    N59 = item(this, AlignMenu->Items(), "N59", "底端对齐");
    N56 = item(this, AlignMenu->Items(), "N56", "水平居中对齐");
    N67 = item(this, AlignMenu->Items(), "N67", "垂直居中对齐");
    N57 = item(this, AlignMenu->Items(), "N57", "均分宽度");
    N571 = item(this, AlignMenu->Items(), "N571", "均分高度");
    // Starts with a name and no entries, unlike the two popups above.
    PageMenu = new TPopupMenu(this);
    PageMenu->Name = "PageMenu";
}

namespace {

// A tool-bar button showing a short caption; its hint comes from the texts.
TSpeedButton* button(TSmartForm* f, TWinControl* parent, const char* name, const char* caption, int& x,
                     int y = 2, int w = 0) {
    auto* b = MakeControl<TSpeedButton>(f, parent, name);
    b->Caption = caption;
    b->Flat = true;
    b->ShowHint = true;
    // A width of zero asks for one that fits the caption: 14 pixels of margin and 13 for each
    // character. "PDF" gives 14 + 39 = 53, and `x` then moves on by 54, leaving one pixel before
    // the next button. A caller that passes a width skips this.
    if (w == 0) w = 14 + 13 * int(String(caption).Length());
    b->SetBounds(x, y, w, 24);
    x += w + 1;
    return b;
}

// Stacks palette tools downwards the way button() lines them up sideways: `y` is the caller's
// cursor and moves 27 for a height of 26. A width of 72 starting at 2 leaves two pixels on either
// side of the 76 pixel palette.
TSpeedButton* tool(TSmartForm* f, TWinControl* parent, const char* name, const char* caption, int& y) {
    auto* b = MakeControl<TSpeedButton>(f, parent, name);
    b->Caption = caption;
    b->Flat = true;
    b->ShowHint = true;
    // The shared non-zero group makes the tools exclude one another: pressing one releases the one
    // that was down. It also lets a button stay down at all, which a speed button with group 0
    // does not.
    b->GroupIndex = 1;
    b->SetBounds(2, y, 72, 26);
    y += 27;
    return b;
}

}  // namespace

// Fills two bars at the top and the palette on the left, each with a running position that the
// helpers advance, so inserting a control shifts the ones after it. Controls that are not buttons
// advance `x` by hand. buildpages measures these panels, so it has to run afterwards.
void TSmartForm::buildtoolbars() {
    ToolPanel = MakeControl<TPanel>(this, this, "ToolPanel");
    ToolPanel->Align = alTop;
    ToolPanel->Height = 28;
    ToolPanel->Caption = "";
    int x = 2;
    SButtonnew = button(this, ToolPanel, "SButtonnew", "新建", x);
    SButtonopen = button(this, ToolPanel, "SButtonopen", "打开", x);
    SButtonsave = button(this, ToolPanel, "SButtonsave", "保存", x);
    // The same handler as the Nsave menu item, so the button and the menu cannot drift apart.
    SButtonsave->OnClick = [this](TObject* s) { NsaveClick(s); };
    SButtoneximg = button(this, ToolPanel, "SButtoneximg", "PDF", x);
    SButtonmakeup = button(this, ToolPanel, "SButtonmakeup", "拼版", x);
    SButtonprint = button(this, ToolPanel, "SButtonprint", "预览", x);
    x += 6;
    SButtoncut = button(this, ToolPanel, "SButtoncut", "剪切", x);
    SButtoncopy = button(this, ToolPanel, "SButtoncopy", "拷贝", x);
    SButtonpaste = button(this, ToolPanel, "SButtonpaste", "粘贴", x);
    SButtondel = button(this, ToolPanel, "SButtondel", "删除", x);
    RotateBtn = button(this, ToolPanel, "RotateBtn", "旋转", x);
    Sundo = button(this, ToolPanel, "Sundo", "回退", x);
    Sredo = button(this, ToolPanel, "Sredo", "重做", x);
    x += 6;
    SButtonzoomout = button(this, ToolPanel, "SButtonzoomout", "放大", x);
    SButtonzoomin = button(this, ToolPanel, "SButtonzoomin", "缩小", x);
    ComboBox3 = MakeControl<TComboBox>(this, ToolPanel, "ComboBox3");
    ComboBox3->SetBounds(x, 3, 70, 22);
    for (const char* z : {"400%", "200%", "150%", "100%", "75%", "50%", "25%"}) ComboBox3->Items()->Add(z);
    ComboBox3->Style = csDropDownList;
    // Index 3 is "100%" in the list above and matches the fscale of 100 set by the constructor,
    // which ends with a layout pass for this box. If entries are added before it or reordered,
    // this index must follow.
    ComboBox3->ItemIndex = 3;
    x += 76;
    SButtonselsrc = button(this, ToolPanel, "SButtonselsrc", "数据源", x);
    SButtondelsrc = button(this, ToolPanel, "SButtondelsrc", "移去", x);
    OpenPreview = button(this, ToolPanel, "OpenPreview", "预览", x);
    ClosePreview = button(this, ToolPanel, "ClosePreview", "关闭", x);
    // The navigator buttons pass a width of their own. By the formula in button(), "|<" would come
    // out at 40 pixels and "<" at 27, so the row would look uneven.
    SButtonfirstrec = button(this, ToolPanel, "SButtonfirstrec", "|<", x, 2, 26);
    SButtonprerec = button(this, ToolPanel, "SButtonprerec", "<", x, 2, 26);
    Edit1 = MakeControl<TEdit>(this, ToolPanel, "Edit1");
    Edit1->SetBounds(x, 3, 50, 22);
    Edit1->ShowHint = true;
    x += 52;
    SButtonnextrec = button(this, ToolPanel, "SButtonnextrec", ">", x, 2, 26);
    SButtonendrec = button(this, ToolPanel, "SButtonendrec", ">|", x, 2, 26);
    RecEdt = MakeControl<TEdit>(this, ToolPanel, "RecEdt");
    RecEdt->SetBounds(x, 3, 50, 22);
    RecEdt->ReadOnly = true;
    RecEdt->ShowHint = true;

    FormatPanel = MakeControl<TPanel>(this, this, "FormatPanel");
    FormatPanel->Align = alTop;
    FormatPanel->Height = 28;
    FormatPanel->Caption = "";
    // Panels aligned to the top stack by their Top, so a value equal to ToolPanel's height of 28
    // puts this bar below that one and not above it.
    FormatPanel->Top = 28;
    x = 2;
    ComboBox1 = MakeControl<TComboBox>(this, FormatPanel, "ComboBox1");
    ComboBox1->SetBounds(x, 3, 170, 22);
    ComboBox1->ShowHint = true;
    x += 174;
    ComboBox2 = MakeControl<TComboBox>(this, FormatPanel, "ComboBox2");
    ComboBox2->SetBounds(x, 3, 70, 22);
    ComboBox2->ShowHint = true;
    x += 74;
    BoldButton = button(this, FormatPanel, "BoldButton", "B", x, 2, 26);
    ItalicButton = button(this, FormatPanel, "ItalicButton", "I", x, 2, 26);
    UnderlineButton = button(this, FormatPanel, "UnderlineButton", "U", x, 2, 26);
    LeftButton = button(this, FormatPanel, "LeftButton", "左", x, 2, 28);
    MidButton = button(this, FormatPanel, "MidButton", "中", x, 2, 28);
    RightButton = button(this, FormatPanel, "RightButton", "右", x, 2, 28);
    JustifyButton = button(this, FormatPanel, "JustifyButton", "齐", x, 2, 28);
    VerticalBtn = button(this, FormatPanel, "VerticalBtn", "竖排", x);
    AColorButton = button(this, FormatPanel, "AColorButton", "颜色", x);
    x += 6;
    LineStyle = MakeControl<TComboBox>(this, FormatPanel, "LineStyle");
    LineStyle->SetBounds(x, 3, 70, 22);
    LineStyle->ShowHint = true;
    x += 74;
    ComboBoxEx1 = MakeControl<TComboBoxEx>(this, FormatPanel, "ComboBoxEx1");
    ComboBoxEx1->SetBounds(x, 3, 80, 22);
    ComboBoxEx1->ShowHint = true;
    // One item per pen style: solid, dotted, dash-dot-dot, dash-dot, dashed.
    for (const char* s : {"————", "· · · ·", "—··—··", "—·—·", "- - - -"})
        ComboBoxEx1->ItemsEx()->AddItem(s, -1, -1, -1, 0, nullptr);
    // Runs after all five entries are in. The constructor then selects index 0, the solid line, so
    // the order of the entries matters.
    ComboBoxEx1->RebuildItems();
    x += 84;
    SpeedButton2 = button(this, FormatPanel, "SpeedButton2", "轮廓", x);
    BackButton = button(this, FormatPanel, "BackButton", "填充", x);
    TransButton1 = button(this, FormatPanel, "TransButton1", "透明", x);
    x += 6;
    SalignLeft = button(this, FormatPanel, "SalignLeft", "左齐", x);
    SalignRight = button(this, FormatPanel, "SalignRight", "右齐", x);
    SalignTop = button(this, FormatPanel, "SalignTop", "顶齐", x);
    SalignBottom = button(this, FormatPanel, "SalignBottom", "底齐", x);
    SalignY = button(this, FormatPanel, "SalignY", "水平中", x);
    SalignX = button(this, FormatPanel, "SalignX", "垂直中", x);
    AlignHor = button(this, FormatPanel, "AlignHor", "均宽", x);
    SalignSpace = button(this, FormatPanel, "SalignSpace", "均高", x);
    MidPageAlign = button(this, FormatPanel, "MidPageAlign", "页中", x);
    // The one button in this function whose hint is written in code.
    MidPageAlign->Hint = "页面居中";

    PalettePanel = MakeControl<TPanel>(this, this, "PalettePanel");
    PalettePanel->Align = alLeft;
    PalettePanel->Width = 76;
    PalettePanel->Caption = "";
    int y = 2;
    SButtonselect = tool(this, PalettePanel, "SButtonselect", "选择", y);
    // Set after tool() has given the button its group, since a speed button without a group
    // ignores Down. The window therefore starts with the selection tool pressed.
    SButtonselect->Down = true;
    LineButton = tool(this, PalettePanel, "LineButton", "直线", y);
    RectButton = tool(this, PalettePanel, "RectButton", "矩形", y);
    EllipseButton = tool(this, PalettePanel, "EllipseButton", "圆形", y);
    CRectButton = tool(this, PalettePanel, "CRectButton", "圆角矩形", y);
    StaticButton = tool(this, PalettePanel, "StaticButton", "静态文本", y);
    VTextButton = tool(this, PalettePanel, "VTextButton", "可变文本", y);
    SImageButton = tool(this, PalettePanel, "SImageButton", "静态图像", y);
    VImageButton = tool(this, PalettePanel, "VImageButton", "可变图像", y);
    SpeedButton1 = tool(this, PalettePanel, "SpeedButton1", "导入PDF", y);
    CodeButton = tool(this, PalettePanel, "CodeButton", "条码", y);
    QrBtn = tool(this, PalettePanel, "QrBtn", "二维码", y);
    RandLine = tool(this, PalettePanel, "RandLine", "随机曲线", y);
    MonBtn = tool(this, PalettePanel, "MonBtn", "监管码", y);
    RandQr = tool(this, PalettePanel, "RandQr", "防伪码", y);
    CurveT = tool(this, PalettePanel, "CurveT", "曲线文字", y);
    MatrxBtn = tool(this, PalettePanel, "MatrxBtn", "DataMatrix", y);
    RandGrid = tool(this, PalettePanel, "RandGrid", "随机网格", y);
    MicroDot = tool(this, PalettePanel, "MicroDot", "微点", y);
    // Comes last, when the button fields of both bars and the palette have all been filled.
    seticons();
}

void TSmartForm::buildpages() {
    // The rulers' corner square, the horizontal ruler above the pages and
    // the vertical one beside them; the page control covers the rulers'
    // scroll bars, so only the ruler pictures show.
    const int x0 = PalettePanel->Width, y0 = ToolPanel->Height + FormatPanel->Height;
    // With a palette 76 wide and two bars of 28, x0 is 76 and y0 is 56. The panel starts at (100,
    // 56) and is 50 high, but the page control made later begins at y 82, so 26 pixels of ruler
    // stay in view. The width of 6000 is provisional; the constructor cuts it to that of the
    // pages.
    Panel5 = MakeControl<TPanel>(this, this, "Panel5");
    Panel5->Caption = "";
    Panel5->SetBounds(x0 + 24, y0, 6000, 50);
    Panel5->DoubleBuffered = true;
    ScrollBox1 = MakeControl<TScrollBox>(this, Panel5, "ScrollBox1");
    ScrollBox1->Align = alClient;
    ScrollBox1->BorderStyle = bsNone;
    ScrollBox1->Color = cl3DLight;
    ScrollBox1->Ctl3D = false;
    ScrollBox1->AutoScroll = false;
    ScrollBox1->VertScrollBar()->Visible = false;
    Image2 = MakeControl<TImage>(this, ScrollBox1, "Image2");
    // The page control here has no frame: the ruler's pixel 0 sits over the
    // page's content pixel 0 one pixel in (the platform's frame took three).
    Image2->SetBounds(1, 2, 6000, 30);
    // Starts at (76, 84) and is 41 wide, while the page control begins at x 100, so 24 pixels
    // remain visible. The constructor later shortens the height to that of PageControl1.
    Panel3 = MakeControl<TPanel>(this, this, "Panel3");
    Panel3->Caption = "";
    Panel3->SetBounds(x0, y0 + 28, 41, 6000);
    Panel3->DoubleBuffered = true;
    ScrollBox2 = MakeControl<TScrollBox>(this, Panel3, "ScrollBox2");
    ScrollBox2->Align = alClient;
    ScrollBox2->BorderStyle = bsNone;
    ScrollBox2->AutoScroll = false;
    ScrollBox2->HorzScrollBar()->Visible = false;
    // With AutoScroll off the box does not work out a range from its contents, so it is given by
    // hand. It equals the height of Image3; a longer ruler picture needs a larger range to be
    // scrolled to its end.
    ScrollBox2->VertScrollBar()->Range = 6000;
    Image3 = MakeControl<TImage>(this, ScrollBox2, "Image3");
    Image3->SetBounds(-1, -1, 25, 6000);

    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1");
    // The size is provisional, but the position is not: the constructor subtracts this Left and
    // Top from the window's size to find the final width and height.
    PageControl1->SetBounds(x0 + 24, y0 + 26, 1059, 700);
    PageControl1->TabPosition = tpBottom;
    PageControl1->MultiLine = true;
    // A tab sheet is made without a parent; setting its PageControl is what places it there. The
    // other sheets below follow the same two steps.
    TabSheet1 = MakeControl<TTabSheet>(this, nullptr, "TabSheet1");
    TabSheet1->PageControl = PageControl1;
    TabSheet1->Caption = "page0";
    Scroll0 = MakeControl<TScrollBoxEx>(this, TabSheet1, "Scroll0");
    Scroll0->Align = alClient;
    Scroll0->Color = clSilver;
    Scroll0->BorderStyle = bsNone;
    Scroll0->Ctl3D = false;
    Scroll0->AutoScroll = false;
    Scroll0->HorzScrollBar()->Tracking = true;
    Scroll0->VertScrollBar()->Tracking = true;
    Image1 = MakeControl<TPaintBox>(this, Scroll0, "Image1");
    TransEdit1 = MakeControl<TTransEdit>(this, Scroll0, "TransEdit1");
    TransEdit1->Visible = false;
    Panel1 = MakeControl<TPanel>(this, this, "Panel1");
    Panel1->Caption = "";
    Panel1->SetBounds(x0, y0, 29, 28);
    Panel1->Color = clCream;
    // The corner square covers x 76 to 105 and y 56 to 84, so it overlaps the horizontal ruler,
    // which starts at x 100, and the edge of the page control. Without being raised it could be
    // partly hidden by them.
    Panel1->BringToFront();

    // The page-tab menu: opened from a tab (PageControl1ContextPopup).
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->Name = "PopupMenu1";
    PopupMenu1->AutoPopup = false;
    // `slot` is the address of a field of the form, so each new item is stored straight into
    // Ninputp1 or Ndelp1. The first entry is spelled out as std::tuple to give the list its
    // element type; the braces of the second are then converted to it.
    for (auto [slot, name, caption] : {std::tuple{&Ninputp1, "Ninputp1", "插入页"}, {&Ndelp1, "Ndelp1", "删除页"}}) {
        *slot = new TMenuItem(this);
        (*slot)->Name = name;
        (*slot)->Caption = caption;
        PopupMenu1->Items()->Add(*slot);
    }
    auto* sep = new TMenuItem(this);
    sep->Caption = "-";
    PopupMenu1->Items()->Add(sep);

    PageControl2 = MakeControl<TPageControl>(this, this, "PageControl2");
    // The place is provisional: the constructor moves the panel to the right edge of the screen by
    // subtracting 288, this same width written out again. A change here must be repeated there, or
    // the panel leaves a gap or runs off the screen.
    PageControl2->SetBounds(1000, 56, 288, 760);
    TabSheet2 = MakeControl<TTabSheet>(this, nullptr, "TabSheet2");
    TabSheet2->PageControl = PageControl2;
    TabSheet2->Caption = "属性窗口";
    ValueListEditor1 = MakeControl<TValueListEditor>(this, TabSheet2, "ValueListEditor1");
    ValueListEditor1->Align = alTop;
    ValueListEditor1->Height = 160;
    ValueListEditor1->ColWidths[0] = 110;
    ValueListEditor1->ColWidths[1] = 172;
    // The text before the equals sign is the row's key and the empty text after it the value. The
    // rows are added to Strings first and then brought into the grid by a single refresh.
    for (const char* r : {"左边距=", "顶边距=", "宽=", "高=", "弧宽="}) ValueListEditor1->Strings()->Add(r);
    ValueListEditor1->RefreshFromStrings();
    TabSheet3 = MakeControl<TTabSheet>(this, nullptr, "TabSheet3");
    TabSheet3->PageControl = PageControl2;
    TabSheet3->Caption = "数据库";
    StringGrid1 = MakeControl<TStringGrid>(this, TabSheet3, "StringGrid1");
    StringGrid1->SetBounds(4, 4, 272, 260);
    // Three columns for the headings that the constructor writes into row 0, and a second row so
    // that the grid has a body even without data. Three columns of 88 make 264, which fits the
    // width of 272.
    StringGrid1->ColCount = 3;
    StringGrid1->RowCount = 2;
    StringGrid1->DefaultColWidth = 88;
    Memo1 = MakeControl<TMemo>(this, TabSheet3, "Memo1");
    Memo1->SetBounds(4, 270, 272, 110);
    Memo1->ReadOnly = true;
    // This label, Memo2 and Image5 are made for every edition. getinidata hides the label and the
    // memo unless `ver` is "free", and hides the image for two named editions; the places they
    // leave are not closed up.
    Label2 = MakeControl<TLabel>(this, TabSheet3, "Label2");
    Label2->SetBounds(4, 386, 120, 16);
    Label2->Caption = "特别声明：";
    Memo2 = MakeControl<TMemo>(this, TabSheet3, "Memo2");
    Memo2->SetBounds(4, 404, 272, 110);
    Memo2->ReadOnly = true;
    Image5 = MakeControl<TImage>(this, TabSheet3, "Image5");
    Image5->SetBounds(4, 520, 272, 120);
    TabSheet4 = MakeControl<TTabSheet>(this, nullptr, "TabSheet4");
    TabSheet4->PageControl = PageControl2;
    TabSheet4->Caption = "宣传栏";
    ScrollBox3 = MakeControl<TScrollBox>(this, TabSheet4, "ScrollBox3");
    ScrollBox3->Align = alClient;
    TabSheet5 = MakeControl<TTabSheet>(this, nullptr, "TabSheet5");
    TabSheet5->PageControl = PageControl2;
    TabSheet5->Caption = "报表";
    StartDay = MakeControl<TEdit>(this, TabSheet5, "StartDay");
    StartDay->SetBounds(4, 4, 100, 22);
    EndDay = MakeControl<TEdit>(this, TabSheet5, "EndDay");
    EndDay->SetBounds(110, 4, 100, 22);
    PageControl2->ActivePage = TabSheet2;
    PageControl1->ActivePage = TabSheet1;
}

// The order is fixed: buildpages reads the width of the palette and the heights of both bars,
// which buildtoolbars creates.
void TSmartForm::buildwindow() {
    Caption = "Tavik";
    ShowHint = true;
    buildmenus();
    buildtoolbars();
    buildpages();
}

// Works in stages that depend on one another: controls, screen-dependent sizes, default values,
// settings, script engine and folders, then message handlers and command bindings. The layout pass
// comes last because it needs the results of the earlier ones. A new step has to go after whatever
// it reads.
TSmartForm::TSmartForm(TComponent* Owner) : TForm(Owner) {
    // Set before anything is built, so code called during construction can already reach the
    // window through the global, although many of its fields are not filled yet.
    SmartForm = this;
    Name = "SmartForm";
    buildwindow();
    // The working folder is the program's folder.
    QDir::setCurrent(ProgramDir().qt());
    // Asks for WM_DROPFILES messages. Their handler enters the message map near the end of the
    // constructor, so a drop is served only from then on.
    DragAcceptFiles(this, true);
    zoomfinish = true;
    paintflag = handleflag = shwu = mirror = 0;
    iwidth1 = iheight1 = icolnum1 = irownum1 = 0;
    printflag = 3;
    opercnt = 1000;
    nowrap = 0;
    imagelist = std::make_unique<TStringList>();

    // Page controls fill the screen: design pages on the left, the side
    // panel on the right.
    PageControl2->Left = Screen->Width() - 288;
    PageControl2->Height = PageControl1->Height + 60;
    pdf417owner_ = std::make_unique<TPDF417>();
    // The form owns the object and the global merely borrows it. The same pairing is used for
    // `wecode` below, and the destructor undoes both.
    pdf417 = pdf417owner_.get();
    // Start-up step 2 also prepares the outside code library; a library that
    // is missing or refuses its settings is recorded, and the user hears of
    // it from the first command that needs it, not at every start.
    wecodeowner_ = std::make_unique<WeCode>();
    wecode = wecodeowner_.get();
    Height = Screen->Height();
    Width = Screen->Width();
    // Follows the assignment of the window's own size, which it reads. On a screen of 1920 by 1080
    // the pages get 1080 - 82 - 80 = 918 in height and 1920 - 100 - 288 = 1532 in width, and the
    // side panel 918 + 60 = 978. The side panel's earlier height came from the provisional 700 and
    // is replaced here.
    PageControl1->Height = Height - PageControl1->Top - 80;
    PageControl1->TabHeight = 20;
    PageControl1->TabWidth = 40;
    PageControl1->Width = Width - PageControl1->Left - PageControl2->Width;
    PageControl2->Height = PageControl1->Height + 60;
    Panel5->Width = PageControl1->Width;
    Panel3->Height = PageControl1->Height;
    Left = 0;
    Top = 0;
    // Screen-sized at 0,0 is the platform's maximised main window; a window
    // manager places a maximised window below its own panels and title bar.
    WindowState = wsMaximized;
    // The menu bar takes the window's width when it is attached.
    Menu = MainMenu1;

    // The font box from the catalogue; a collection's " & " names are split.
    ComboBox1->Items()->BeginUpdate();
    // Called directly instead of being started as a thread, so the loop below begins only after it
    // has returned.
    ThreadRunFONT(nullptr);
    {
        // Held while the list is walked, so other code that takes this lock cannot change the list
        // midway; the block releases it before the folder work. One catalogue entry can yield
        // several names, so a position in ComboBox1 is not a position in fontlist.
        std::lock_guard<std::recursive_mutex> l(fontstudio.lock());
        for (int i = 0; i < fontstudio.fontlist->Count(); ++i)
            for (const String& item : fontboxitems(fontstudio.fontlist->Get(i))) ComboBox1->Items()->Add(item);
    }
    // The per-user font folder receives the copies of fonts whose path holds
    // a space; it is made (one level) when the user's data folder exists.
    fontpath = win::UserFontFolder();
    if (DirectoryExists(win::LocalAppDataFolder()) && !DirectoryExists(fontpath)) CreateDir(fontpath);
    // Pairs with the BeginUpdate above. The box is refreshed once for the whole list, not after
    // each name.
    ComboBox1->Items()->EndUpdate();

    for (const char* s : {"2 pt", "3 pt", "4 pt", "5 pt", "6 pt", "7 pt", "8 pt", "9 pt", "10 pt", "12 pt", "15 pt",
                          "17 pt", "20 pt", "23 pt", "26 pt", "29 pt", "32 pt", "36 pt", "72 pt"})
        ComboBox2->Items()->Add(s);
    // The size a dropped field and a typed text take until the user picks
    // another; an empty box would refuse them as no number.
    ComboBox2->Text = "9 pt";
    for (const char* s : {"无", "0.1 pt", "0.2 pt", "0.5 pt", "0.7 pt", "1 pt", "2 pt"}) LineStyle->Items()->Add(s);
    Image1->SetBounds(0, 0, PageControl1->Width, 2000);

    OriginX = 50.0;
    OriginY = 5.0;
    // The start page is A4 in millimetres, upright.
    PageWidth = 210;
    PageHeight = 297;
    TMargin = BMargin = LMargin = RMargin = 5;
    ruler = 20;
    blood = cut = align = picid = 0;
    grid = mouseflag = 1;
    shape = posflag = -1;
    fscale = 100;
    recordcnt = recno = 0;
    bl = 1.0;
    SortFlag = FilterFlag = 0;
    // A default that has to stand before getinidata, whose reader is given a callback that puts
    // this name on the grid's font.
    dbfontname = "Arial";
    ComboBoxEx1->ItemIndex = 0;
    previewchk = 0;
    seq_start_index = seq_num_index = -1;
    double ppi = Screen->PixelsPerInch();
    // Millimetres per screen pixel: at 96 pixels per inch this is about 0.26458, so 100 pixels are
    // about 26.46 mm. Both axes start equal. It must precede getinidata, which hands screenX on to
    // the barcode renderers through publishbarcodesettings.
    screenX = screenY = 25.39999968 / ppi;
    fontlist = std::make_unique<TStringList>();
    pattern_list = std::make_unique<TStringList>();
    // Cells takes the column first and the row second, so these three lines fill the heading row.
    StringGrid1->Cells[0][0] = "名称";
    StringGrid1->Cells[1][0] = "内容";
    StringGrid1->Cells[2][0] = "类型";
    MyTrans = std::make_unique<TList>();
    allshape = std::make_unique<TList>();
    poslist = std::make_unique<TStringList>();
    PDFImage = std::make_unique<TList>();
    FONTImage = std::make_unique<TList>();
    bt = std::make_unique<TBitmap>();
    bt->LoadFromFile(ProgramDir() + "icon/varyimage.bmp");
    // Made with no parent, so it is on no page yet. It gets CodeMenu a few lines below, which
    // works because buildmenus has already run.
    StretchHandle1 = MakeControl<TStretchHandle>(this, nullptr, "StretchHandle1");
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->DefaultExt = "vdp";
    OpenDialog1->Filter = "vdp|*.vdp";
    SaveDialog1 = new TSaveDialog(this);
    StretchHandle1->PopupMenu = CodeMenu;
    // The cast gives the braced list one element type: Scroll0 is a TScrollBoxEx pointer, and the
    // list's type cannot be deduced from mixed pointers.
    for (TScrollBox* s : {static_cast<TScrollBox*>(Scroll0), ScrollBox1, ScrollBox2, ScrollBox3}) s->DoubleBuffered = true;
    TransEditTemp = MakeControl<TTransEdit>(this, this, "TransEditTemp");
    TransEditTemp->SendToBack();
    TransEditTemp->Visible = false;
    // The report sheet is hidden but not removed, so StartDay and EndDay on it remain valid and
    // are filled further down.
    TabSheet5->TabVisible = false;
    TabSheet5->Visible = false;
    selarrow = true;
    curPoint = TPoint{-100, -100};
    ScrollBox2->VertScrollBar()->Position = 0;
    ScrollBox1->HorzScrollBar()->Position = 0;

    // Placed between the defaults and their users. Earlier, the assignments above would overwrite
    // what it reads; later, the steps below would work with the defaults. It also touches menu
    // items, labels and the grid, so the controls must already exist.
    getinidata();
    CurveT->Visible = xz == 1;
    NUpload->Visible = false;
    NDownLoad->Visible = false;
    loglist = std::make_unique<TStringList>();
    // The preview can be opened and closed both from the menu and from the tool bar, so each pair
    // is disabled together. Code that enables one has to enable its counterpart too.
    N10->Enabled = false;
    N26->Enabled = false;
    OpenPreview->Enabled = false;
    ClosePreview->Enabled = false;
    transource = nullptr;

    // The script engine of field expressions, with the functions of
    // expression.js (a missing file ends the start-up with the file error).
    {
        TStringList code;
        code.LoadFromFile(ProgramDir() + "expression.js");
        ScriptControl1 = std::make_unique<win::ScriptEngine>();
        ScriptControl1->SetLanguage("JavaScript");
        // The lines go in singly and in file order, so a function spread over several lines is
        // incomplete until its last one arrives. That is why the check for an unfinished line
        // waits for EndCode.
        for (int i = 0; i < code.Count(); ++i) ScriptControl1->AddCode(code.Get(i));
        // A line that the following ones never complete ends the start-up
        // with the script's error, like any other script error.
        ScriptControl1->EndCode();
    }

    // The working folders start empty (unless another instance uses them).
    prepareworkfolders();
    scrollbox = Scroll0;
    geti18data();
    // Sets the least width of the opened list in pixels, a little more than the 170 of the box
    // itself, which keeps its size.
    SendMessage(ComboBox1, CB_SETDROPPEDWIDTH, 180, 0);

    // `shwu` was zeroed near the top, so this runs only if a step in between has set it. Otherwise
    // the ten bitmaps are not made here and their files need not exist; code that uses bmpmap has
    // to depend on the same flag.
    if (shwu) {
        for (int n = 0; n < 10; ++n) {
            bmpmap[n] = std::make_unique<TBitmap>();
            bmpmap[n]->PixelFormat = pf1bit;
            bmpmap[n]->LoadFromFile(ProgramDir() + "pic/bmp/" + IntToStr(n) + ".bmp");
        }
    }
    // A TDateTime counts in days, so subtracting 30 goes back thirty days. The report range starts
    // as the last thirty days up to today.
    StartDay->Text = FormatDateTime("yyyy-mm-dd", Now() - 30);
    EndDay->Text = FormatDateTime("yyyy-mm-dd", Now());
    adobedir = adobepath();
    m_thresholdmin = 5;
    // A template given as the only argument opens once the window runs.
    QTimer::singleShot(0, Widget(), [this] { Timer3Timer(this); });
    // Replaces the threshold of 5 set just above: when the settings have no entry for it, the text
    // passed on is "500". With `tiff` at 1 or less the 5 stays and `hotdir` is not read here.
    if (tiff > 1) {
        TMemIniFile ini(designpath());
        hotdir = ini.ReadString("JET", "hotdir", "hotdir");
        m_thresholdmin = designint("JET", "m_thresholdmin", ini.ReadString("JET", "m_thresholdmin", "500"));
        // The link itself (IdTCPClient1) is made by bindjetcommands.
    }
    // Compares only the program's file name, without its folder. Started under this one name, the
    // window is hidden, and the visibility test given to TMyCode below then answers false as well.
    if (ExtractFileName(ParamStr(0)) == "Brisol") Visible = false;
    ComboBox1->ItemIndex = 0;

    // The message map.
    MessageMap[WM_DROPFILES] = [this](TMessage& m) { DropFiles(m); };
    // Each assignment replaces what stood under its message number, so a number bound twice would
    // keep only the later handler. The handlers capture this window and are valid only as long as
    // it lives.
    MessageMap[WM_EXPRESS] = [this](TMessage& m) { Express(m); };
    MessageMap[WM_PRINTFILE] = [this](TMessage& m) { Printfile(m); };
    MessageMap[WM_PDFEVENT] = [this](TMessage& m) { PDFEvent(m); };
    MessageMap[WM_IMAGEEVENT] = [this](TMessage& m) { IMAGEEvent(m); };
    MessageMap[WM_PDFEND] = [this](TMessage& m) { PDFEndEvent(m); };
    MessageMap[WM_PDFERROR] = [this](TMessage& m) { PDFError(m); };
    MessageMap[WM_PDFPROGRESS] = [this](TMessage& m) { PDFProgressEvent(m); };
    MessageMap[WM_PRINTNUM] = [this](TMessage& m) { PrintNumEvent(m); };

    // The element controls repaint from their setters only while this window
    // is visible (a job's hidden controls, filled on its thread, never do).
    TMyCode::mainWindowVisible = [] { return vcl::InMainThread() && SmartForm && SmartForm->Visible; };
    // The data-source commands, the navigator and the field drops; the data tools.
    binddatacommands();
    // The binding calls come this late because the controls, lists and script engine they may need
    // have been made by now.
    binddatatools();
    // The canvas, the output jobs and the output dialog.
    bindpagecommands();
    bindselectioncommands();
    bindcreatecommands();
    bindshapecommands();
    bindpastecommands();
    bindrecordcommands();
    bindjobcommands();
    bindoutputcommands();
    bindpdfimportcommands();
    // The editing commands, undo and redo, the jet link.
    bindaligncommands();
    bindpropertycommands();
    bindformatcommands();
    bindundocommands();
    bindnewcommands();
    bindjetcommands();
    bindtemplatewebcommands();
    bindplatformcommands();
    // The layout pass at the start zoom draws the rulers and the page.
    ComboBox3Change(ComboBox3);
}

TSmartForm::~TSmartForm() {
    if (jobrunner) {
        // A job still running is stopped at its next sheet and waited for;
        // the wait serves what the job hands to this thread.
        if (!jobrunner->Finished()) printover = 1;
        // Also called for a job that has already finished, where there is no more work to wait
        // for. The runner is released before `pages` is deleted, so no job is still running when
        // the pages go.
        jobrunner->WaitFor();
        jobrunner.reset();
    }
    // Deleted by hand because it is a raw pointer, and nulled at once so that later teardown steps
    // do not find a dangling one. Deleting null is harmless if no pages were made.
    delete pages;
    pages = nullptr;
    ScriptControl1.reset();
    // Each of these globals is cleared only while it still points at the object this window owns.
    // One that has been redirected to another object is left alone. The owners themselves are
    // released after this body, when the members are destroyed.
    if (undolist == undolistowner.get()) undolist = nullptr;
    if (pdf417 == pdf417owner_.get()) pdf417 = nullptr;
    if (wecode == wecodeowner_.get()) wecode = nullptr;
    // The same rule for the window itself: if another one has taken over the global, both it and
    // its visibility test stay in place.
    if (SmartForm == this) {
        SmartForm = nullptr;
        TMyCode::mainWindowVisible = {};  // controls without a window repaint as before one was made
    }
}

// Adds the window's two scales to the call. The leading :: is needed, since the member's name
// hides the free function of the same name inside the class.
double TSmartForm::screentomm(int value, bool horizontal) const {
    return ::screentomm(value, horizontal, screenX, screenY);
}
