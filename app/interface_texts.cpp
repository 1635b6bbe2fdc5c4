// The main window's texts in the current language: menu captions, hints,
// tab captions, the property list, the field grid and the two notes.
#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"

namespace {

// Caption of a menu command or tab, or hint of a control, by the component's
// name; the built-in text is shown when the language file has no entry.
struct TextRow {
    // Must equal the component's Name exactly, since the row finds its target by this text at run
    // time; the compiler does not notice a misspelt one.
    const char* name;
    // Entry in the language's section of the file. Rows may share a key: "69" serves Npreviewall,
    // N10, SButtonprint and OpenPreview, so changing that entry changes all four.
    const char* key;
    // Rows with the same key may differ here: "76" falls back to one text for Nhelp and a longer
    // one for N9, while an entry in the file gives both the same text.
    const char* builtin;
};

// Menus, tab captions, hints and pop-up commands, in the order they are filled.
const TextRow menus[] = {
    {"Nfile", "1", "文件"},
    {"Nnew", "2", "新建"},
    {"Nmodelnew", "3", "从模板新建"},
    {"Nsave", "4", "保存模板"},
    {"SaveAs", "5", "另存为..."},
    {"Npdfback", "432", "更改PDF背景"},
    {"NMirror", "242", "镜像"},
    {"N12", "435", "生码工具"},
    {"N13", "438", "合并数据"},
    {"Nsplit", "446", "拆分数据"},
    {"Npic", "448", "照片处理"},
    {"Npageset", "6", "页面设置"},
    {"ImpositeSet", "2651", "拼版设置"},
    {"Npreviewall", "69", "预览"},
    {"MakeUpPreview", "8", "拼版预览打印"},
    {"Nexppdf", "9", "导出PDF"},
    {"Ntopdf", "10", "拼版输出PDF"},
    {"NExpImg", "11", "导出图像"},
    {"Nprint", "12", "打印"},
    {"Nmakeup", "1211", "拼版打印"},
    {"NPPML", "13", "输出PPML"},
    {"NMPPML", "14", "拼版输出PPML"},
    {"Nexit", "15", "退出"},
    {"Nedit", "16", "编辑"},
    {"NUndo", "17", "回退"},
    {"NRedo", "18", "重做"},
    {"Ncopy", "20", "复制"},
    {"Npaste", "21", "粘贴"},
    {"Ndel", "22", "删除"},
    {"Nrotate", "23", "旋转"},
    {"Nalign", "24", "对齐和分布"},
    {"Nleftalign", "25", "左对齐"},
    {"Nrightalign", "26", "右对齐"},
    {"Ntopalign", "27", "顶端对齐"},
    {"Nbottomalign", "2711", "底端对齐"},
    {"Nhcenteralign", "28", "水平居中对齐"},
    {"Nvcenteralign", "29", "垂直居中对齐"},
    {"Nequidistribute", "30", "均分宽度"},
    {"N27", "31", "均分高度"},
    {"NOverPrint", "32", "套印"},
    {"Nview", "33", "视图"},
    {"Nzoomout", "34", "放大"},
    {"Nzoomin", "35", "缩小"},
    {"Nrealsize", "36", "实际尺寸"},
    {"Nruler", "37", "标尺"},
    {"Ngrid", "38", "网格线"},
    {"NAign", "39", "对齐线"},
    {"Npage", "40", "页面"},
    {"Ninputp", "41", "插入页面"},
    {"Ndelp", "42", "删除页面"},
    {"Npriorpage", "43", "上一页面"},
    {"Nnextpage", "44", "下一页面"},
    {"Ninput", "45", "插入对象"},
    {"Ngraphic", "46", "图形"},
    {"Nline", "47", "直线"},
    {"Nrect", "48", "矩形"},
    {"Ncircle", "49", "圆形"},
    {"Nrectround", "50", "圆角矩形"},
    {"Nstatictext", "51", "静态文本"},
    {"Nvarytext", "52", "可变文本域"},
    {"Nstaticimg", "53", "静态图像"},
    {"Nvaryimg", "54", "可变图像域"},
    {"PDF1", "55", "PDF..."},
    {"Nbar", "56", "可变条码域"},
    {"NQRCode", "57", "QRCode码"},
    {"N28", "58", "电子监管码"},
    {"N2", "59", "防伪二维码"},
    {"Ndatasource", "60", "数据源"},
    {"Nnewconnect", "61", "选择数据源"},
    {"N1", "62", "移去数据源"},
    {"Ncode", "63", "生成防伪码"},
    {"SelectAll", "64", "显示全部数据"},
    {"N4", "65", "设置排序方式"},
    {"SortOpen", "66", "开启"},
    {"N15", "16", "编辑"},
    {"N3", "68", "设置过滤条件"},
    {"FilterOpen", "66", "开启"},
    {"NWhereEdit", "16", "编辑"},
    {"N10", "69", "预览"},
    {"N26", "70", "关闭预览"},
    {"N5", "71", "第一条记录"},
    {"N6", "72", "上一条记录"},
    {"N7", "73", "下一条记录"},
    {"N8", "74", "最后一条记录"},
    {"Verify", "75", "校验"},
    {"Nhelp", "76", "帮助"},
    {"H1", "77", "关于Tavik"},
    {"N9", "76", "帮助文档"},
    {"Ngen", "423", "生码助手"},
    {"N11", "424", "防伪追溯"},
    {"N3151", "425", "登录防伪溯源平台"},
    {"N3152", "426", "移动溯源服务登录"},
    {"P1", "499", "PDF助手"},
    {"Ncurve", "500", "转曲"},
    {"Nparity", "501", "奇偶页合并"},
    {"NClipBoard", "344", "复制到剪贴板"},
};
// These rows set the caption on the tab itself; the page's contents are filled separately.
const TextRow tabs[] = {
    {"TabSheet2", "98", "属性窗口"},
    {"TabSheet3", "104", "数据库"},
    {"TabSheet4", "108", "宣传栏"},
};
// These components are controls and not menu items or tabs, so apply sets their Hint and leaves
// what they display alone. Many keys are those of the matching menu command, which keeps button
// and menu in step.
const TextRow hints[] = {
    {"VerticalBtn", "109", "改变文字方向"},
    {"ComboBox1", "110", "字体"},
    {"ComboBox2", "111", "字体大小"},
    {"BoldButton", "112", "粗体"},
    {"ItalicButton", "113", "斜体"},
    {"UnderlineButton", "114", "下划线"},
    {"LeftButton", "25", "左对齐"},
    {"MidButton", "115", "居中对齐"},
    {"RightButton", "26", "右对齐"},
    {"JustifyButton", "524", "两端对齐"},
    {"AColorButton", "116", "字体颜色"},
    {"LineStyle", "117", "线宽"},
    {"ComboBoxEx1", "118", "线型"},
    {"SpeedButton2", "119", "轮廓颜色"},
    {"BackButton", "120", "填充颜色"},
    {"TransButton1", "121", "透明填充"},
    {"SButtonnew", "2", "新建"},
    {"SButtonopen", "3", "从模板新建"},
    {"SButtonsave", "4", "保存模板"},
    {"SButtoneximg", "9", "导出PDF"},
    {"SButtonmakeup", "12", "打印"},
    {"SButtonprint", "69", "预览"},
    {"SButtoncut", "19", "剪切"},
    {"SButtoncopy", "20", "拷贝"},
    {"SButtonpaste", "21", "粘贴"},
    {"SButtondel", "22", "删除"},
    {"RotateBtn", "23", "旋转"},
    {"Sundo", "17", "回退"},
    {"Sredo", "18", "重做"},
    {"SButtonzoomout", "34", "放大"},
    {"SButtonzoomin", "35", "缩小"},
    {"SButtonselsrc", "61", "选择数据源"},
    {"SButtondelsrc", "62", "移去数据源"},
    {"OpenPreview", "69", "预览"},
    {"ClosePreview", "70", "关闭预览"},
    {"SButtonfirstrec", "71", "第一条记录"},
    {"SButtonprerec", "72", "上一条记录"},
    {"SButtonnextrec", "73", "下一条记录"},
    {"SButtonendrec", "74", "最后一条记录"},
    {"Edit1", "741", "当前记录"},
    {"RecEdt", "742", "总记录数"},
    {"SalignLeft", "25", "左对齐"},
    {"SalignRight", "26", "右对齐"},
    {"SalignTop", "27", "顶对齐"},
    {"SalignBottom", "2711", "底对齐"},
    {"SalignY", "28", "水平居中对齐"},
    {"SalignX", "29", "垂直居中对齐"},
    {"AlignHor", "30", "均分宽度"},
    {"SalignSpace", "31", "均分高度"},
    {"SButtonselect", "122", "选择工具"},
    {"LineButton", "123", "直线工具"},
    {"RectButton", "124", "矩形工具"},
    {"EllipseButton", "125", "圆形工具"},
    {"CRectButton", "50", "圆角矩形"},
    {"StaticButton", "51", "静态文本"},
    {"VTextButton", "52", "可变文本域"},
    {"SImageButton", "53", "静态图像"},
    {"VImageButton", "54", "可变图像域"},
    {"SpeedButton1", "55", "导入PDF"},
    {"CodeButton", "56", "可变条码域"},
    {"QrBtn", "57", "Qrcode条形码"},
    {"RandLine", "379", "随机曲线"},
    {"MonBtn", "58", "电子监管码"},
    {"RandQr", "59", "防伪二维码"},
};
// Commands of the pop-up menus. The alignment rows reuse the keys of the main menu, "25" to "31"
// and "2711", so one translation serves both places.
const TextRow popups[] = {
    {"NText", "128", "编辑文字"},
    {"CodeProperty", "129", "自适应设置"},
    {"NExp", "153", "表达式"},
    {"N54", "25", "左对齐"},
    {"N55", "26", "右对齐"},
    {"N58", "27", "顶端对齐"},
    {"N59", "2711", "底端对齐"},
    {"N56", "28", "水平居中对齐"},
    {"N67", "29", "垂直居中对齐"},
    {"N57", "30", "均分宽度"},
    {"N571", "31", "均分高度"},
    {"Nfront", "380", "前移一层"},
    {"Nback", "381", "后移一层"},
    {"Noutprint", "9", "输出PDF及打印"},
    {"Nmakeprint", "12", "打印"},
};

// Puts one row's text where its component shows it: a caption for menu items and tabs, a hint for
// other controls. A row without a usable target is logged and skipped, so one bad name does not
// stop the rest.
void apply(TSmartForm* f, i18reader& fill, const TextRow& r) {
    TComponent* c = f->FindComponent(r.name);
    String text = fill.text(r.key, r.builtin);
    // The order of the casts matters: a tab sheet is a control too and would get a hint instead of
    // a caption if TControl were tried first. When FindComponent returns null every cast gives
    // null, and the row ends in the log line.
    if (auto* m = dynamic_cast<TMenuItem*>(c)) m->Caption = text;
    else if (auto* t = dynamic_cast<TTabSheet*>(c)) t->Caption = text;
    else if (auto* k = dynamic_cast<TControl*>(c)) k->Hint = text;
    else WriteLog(String("The window has no control ") + r.name + " for text " + r.key);
}

// Joins two texts into one note with a blank line between them.
String note(i18reader& fill, const char* key1, const char* text1, const char* key2, const char* text2) {
    String s = fill.text(key1, text1) + "\r\n\r\n" + fill.text(key2, text2);
    // An ini value is a single line, so a translator writes a break as a backslash and an n; the
    // two characters become a real line break here. Line breaks already present in the built-in
    // texts are not matched and stay as they are.
    return StringReplace(s, "\\n", "\r\n", TReplaceFlags() << rfReplaceAll);
}

}  // namespace

// Fills every text through one reader, so the language is looked up once and all texts come from
// the same section; geti18 would open the file again for each.
void TSmartForm::geti18data() {
    i18reader fill;
    for (const TextRow& r : menus) apply(this, fill, r);
    // The web commands are hidden for English (the code compared exactly).
    if (fill.language() == "en") {
        // Other languages leave the visibility of both commands as it is.
        NUpload->Visible = false;
        NDownLoad->Visible = false;
    }
    for (const TextRow& r : tabs) apply(this, fill, r);
    // The property list: two titles and the five rows left, top, width,
    // height and corner arc width, renamed with empty values.
    ValueListEditor1->TitleCaptions()->Put(0, fill.text("99", "位置和大小"));
    ValueListEditor1->TitleCaptions()->Put(1, fill.text("103", "值"));
    // The names are empty because these rows are no components and never go through apply. Their
    // order is fixed: the arc width, last here, is grid row 5 below the title row, the row that
    // dropimagefile hides for a picture.
    const TextRow rows[] = {{"", "100", "左边距"}, {"", "101", "顶边距"}, {"", "89", "宽"}, {"", "90", "高"},
                            {"", "102", "弧宽"}};
    for (int i = 0; i < 5; ++i) {
        // The trailing "=" makes the line a name with an empty value, so values shown before are
        // cleared.
        String line = fill.text(rows[i].key, rows[i].builtin) + "=";
        // Existing lines are replaced and only missing ones added: a list of three gets three
        // replacements and two additions. Calling the method again therefore does not double the
        // rows.
        if (i < ValueListEditor1->Strings()->Count()) ValueListEditor1->Strings()->Put(i, line);
        else ValueListEditor1->Strings()->Add(line);
    }
    // Done once, after all five lines are in place, so that the editor takes them over together.
    ValueListEditor1->RefreshFromStrings();
    // The column comes first in Cells and row 0 is the heading, so the field rows below are not
    // touched.
    StringGrid1->Cells[0][0] = fill.text("105", "名称");
    StringGrid1->Cells[1][0] = fill.text("106", "内容");
    StringGrid1->Cells[2][0] = fill.text("107", "类型");
    for (const TextRow& r : hints) apply(this, fill, r);
    for (const TextRow& r : popups) apply(this, fill, r);
    // Set directly, because apply would give a label a hint and not a caption.
    Label2->Caption = fill.text("349", "特别声明：");
    // The hints table has already given this control its hint under key "117"; this is the text
    // shown in it.
    LineStyle->Text = fill.text("331", "无");
    // The keys run against the memo numbers: Memo1 takes "352" and "353", Memo2 "350" and "351".
    Memo1->Text = note(fill, "352", "1.在菜单数据源中选择\"选择数据源...\"", "353", "2.选择插入可变数据文本，用鼠标点击要\n插入数据域的位置，从\"数据源字段列表\"\n中选择数据域，拖至页面上\n");
    Memo2->Text = note(fill, "350", "1.使用中遇到问题，请加入用户交流群，群号见帮助文档。", "351", "2.免费二维码生成工具及使用教程，请访问 https://tavik.example/help");
}
