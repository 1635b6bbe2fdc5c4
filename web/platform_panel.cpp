// The task panel: companies, products and batches from the platform service
// or the task service, a batch's codes into the code file, and that file as
// the design's data source. Replies are read by their members' markers; a
// request that fails leaves the panel as it was.
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "ado.h"
#include "base/log.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "idhttp.h"
#include "web/platform_forms.h"
#include "web/platform_session.h"
#include "web/platform_panel.h"
#include "web/web_reply.h"

namespace {

// Drives the task panel step by step: a company loads its products, a query lists batches, a click
// on a batch fetches its codes, and the confirm button opens the saved codes as the data source.
// Most handlers first ask isplatform() which service is in use, as the two differ in paths and
// member names. The combo boxes show names while pairlookup() supplies the ids the requests need.
// Each handler posts before it touches the lists or grids, so an exception leaves the earlier
// content in place.
const char* const kLoginPath = "index.php?g=Anti&m=Login&a=";

// Read from the dialog's box at each call, so it follows what was typed there; empty when there is
// no dialog.
String platformaddress() { return loginfrm ? String(loginfrm->UrlEdt->Text) : String(); }
String wizardaddress() { return SeldatasrcForm && SeldatasrcForm->UrlEdt ? String(SeldatasrcForm->UrlEdt->Text) : String(); }

void failed(const String& what, const Exception& e)
{
    WriteLog(what + ": " + e.Message);
    vcl::ShowMessageBox(what + "：" + e.Message, "Tavik", MB_OK | MB_ICONERROR);
}

// POSTs with the form content types, the token header only where the token
// belongs.
String post(TSmartForm& f, const String& url, const std::string& body)
{
    TIdHTTP& http = f.webclient();
    http.Accept = "text/html";
    http.ContentType = "application/x-www-form-urlencoded;charset=utf-8";
    // The header is worked out per address, because the same client serves more than one.
    return http.Post(url, body, tokenheader(f, url));
}

// Settings are read afresh at each call, and the choice follows the qrurl stored at login.
bool isplatform(const TSmartForm& f) { return platformmode(f.qrurl, readplatformsettings().marker); }

// Cuts the grid back to its heading, dropping the rows of the last query.
void preparebatchgrid(TStringGrid* g)
{
    g->RowCount = 1;
    g->ColCount = 5;
    const char* heads[] = {"加载", "生产批次号", "数量", "时间", "ID"};
    for (int c = 0; c < 5; ++c) g->Cells[c][0] = heads[c];
    g->ColWidths[0] = 40;
    g->ColWidths[3] = 120;
    g->ColWidths[4] = 0;
}

void addbatchrow(TStringGrid* g, const String& code, const String& count, const String& time, const String& id)
{
    // The old row count is the index of the new row: with just the heading it is 1, and the grid
    // grows to 2.
    const int r = g->RowCount;
    g->RowCount = r + 1;
    // This exact text makes the cell draw as a link.
    g->Cells[0][r] = "加载";
    g->Cells[1][r] = code;
    g->Cells[2][r] = count;
    g->Cells[3][r] = time;
    g->Cells[4][r] = id;
}

// A value between double quotes, a quote inside doubled.
QString quoted(const String& v)
{
    QString q = v.qt();
    // Doubling comes before the outer quotes are added, so those stay single: a"b becomes "a""b".
    q.replace("\"", "\"\"");
    return "\"" + q + "\"";
}

}  // namespace

// Gives the id that belongs to the box's current text. With pairs A, 1, B, 2 and the text B, i = 1
// matches index 2 and returns index 3, "2". Typed text that matches no name, a name without an id,
// or a null list gives an empty string; of two equal names the first wins.
String pairlookup(const TComboBox* box, const TStringList* pairs)
{
    if (!box || !pairs) return String();
    const String text = box->Text;
    for (int i = 0; i < box->Items()->Count() && 2 * i + 1 < pairs->Count(); ++i)
        if (pairs->Get(2 * i) == text) return pairs->Get(2 * i + 1);
    return String();
}

// Writes the same table to both files, heading first, so an empty list still gives a file with a
// heading. It throws on the first failure; if that is the second file, the first has already been
// replaced.
void writecodefiles(const std::vector<std::pair<String, String>>& codes)
{
    const QString folder = (ProgramDir() + "template").qt();
    if (!QDir().mkpath(folder)) throw Exception("无法创建文件夹 " + String(folder));
    QString text = quoted("产品ID") + "," + quoted("产品编码") + "\r\n";
    for (const auto& [product, code] : codes) text += quoted(product) + "," + quoted(code) + "\r\n";
    const QByteArray bytes = QByteArray(AnsiString(String(text)).c_str());
    for (const char* name : {"zd.csv", "zd1.csv"}) {
        // Written beside and renamed, so a failure leaves the old file whole.
        QSaveFile out(folder + "/" + name);
        // Without commit() the new content is discarded and the old file stays, so a short write
        // must stop before it.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw Exception("无法写入文件 " + String(folder + "/" + name));
    }
}

void TSmartForm::CorpBoxChange(TObject*)
{
    if (isplatform(*this)) {
        CompanyChange();
        return;
    }
    const String cid = pairlookup(CorpBox, corplist.get());
    String reply;
    try {
        // An unknown company is still sent, with an empty id.
        reply = post(*this, platformaddress() + "getProductsByVendorIDapi.action", jsonform({{"VendorID", cid}}));
    } catch (const Exception& e) {
        failed("读取商品失败", e);
        return;
    }
    ProductBox->Items()->Clear();
    productlist = std::make_unique<TStringList>();
    for (const String& record : WebRecords(reply, "ProductName")) {
        String name, type;
        WebMember(record, "ProductName", name);
        ProductBox->Items()->Add(name);
        productlist->Add(name);
        // A record without a TypeID ends the list, which keeps names at even and ids at odd
        // positions.
        if (!WebMember(record, "TypeID", type)) break;
        productlist->Add(type);
    }
}

// The platform's counterpart of the product request in CorpBoxChange(): the company id goes both
// in the address and in the body.
void TSmartForm::CompanyChange()
{
    const String cid = pairlookup(CorpBox, corplist.get());
    String reply;
    try {
        reply = post(*this, platformaddress() + kLoginPath + "getproduct&cid=" + WebEncode(cid),
                     jsonform({{"VendorID", cid}}));
    } catch (const Exception& e) {
        failed("读取商品失败", e);
        return;
    }
    ProductBox->Items()->Clear();
    productlist = std::make_unique<TStringList>();
    for (const String& record : WebRecords(reply, "name")) {
        String name, id;
        WebMember(record, "name", name);
        ProductBox->Items()->Add(name);
        productlist->Add(name);
        if (!WebMember(record, "id", id)) break;
        productlist->Add(id);
    }
}

// Stores the ids that QueryCAClick1() sends. Choosing a company alone doesn't set them; they
// change when a product is chosen.
void TSmartForm::ProductBoxChange(TObject*)
{
    if (!isplatform(*this)) return;
    const String c = pairlookup(CorpBox, corplist.get());
    // A failed lookup keeps the previous id instead of blanking it.
    if (!c.IsEmpty()) corpid = c;
    const String p = pairlookup(ProductBox, productlist.get());
    if (!p.IsEmpty()) spid = p;
}

void TSmartForm::QueryCAClick(TObject*)
{
    if (isplatform(*this)) {
        QueryCAClick1();
        return;
    }
    const String cid = pairlookup(CorpBox, corplist.get());
    const String type = pairlookup(ProductBox, productlist.get());
    const String url = wizardaddress() + "getTagTasksapi.action";
    String reply;
    try {
        reply = post(*this, url,
                     jsonform({{"VendorID", cid},
                               {"TypeID", type},
                               {"TagType", "2"},
                               {"StartData", StartDay->Text},
                               {"EndData", EndDay->Text}}));
    } catch (const Exception& e) {
        failed("查询批次失败", e);
        return;
    }
    // Reached once the reply is in, so a failed query keeps the old rows on screen.
    preparebatchgrid(CAGrid1);
    for (const String& record : WebRecords(reply, "CreateTime")) {
        String time, count, code, id;
        WebMember(record, "CreateTime", time);
        if (!WebMember(record, "ApplyCount", count) || !WebMember(record, "BatchCode", code) ||
            !WebMember(record, "BatchId", id))
            continue;   // a record without its members gives no row
        addbatchrow(CAGrid1, code, count, time, id);
    }
}

void TSmartForm::QueryCAClick1()
{
    const String url = platformaddress() + kLoginPath + "getbatch";
    String reply;
    try {
        reply = post(*this, url,
                     jsonform({{"token", tokenfor(*this, url)},
                               {"corpid", corpid},
                               {"spid", spid},
                               {"begintime", StartDay->Text},
                               {"endtime", EndDay->Text}}));
    } catch (const Exception& e) {
        failed("查询批次失败", e);
        return;
    }
    preparebatchgrid(CAGrid1);
    for (const String& record : WebRecords(reply, "createtime")) {
        String time, count, id;
        WebMember(record, "createtime", time);
        if (!WebMember(record, "cnt", count) || !WebMember(record, "id", id)) continue;
        // The reply's id fills both the visible batch number and the hidden id column.
        addbatchrow(CAGrid1, id, count, time, id);
    }
}

void TSmartForm::DelbatchClick(TObject*)
{
    const int row = CAGrid1->Row;
    // Row 0 is the heading, so a grid without batches has nothing to delete.
    if (row < 1 || row >= CAGrid1->RowCount) return;
    const String id = CAGrid1->Cells[4][row];
    if (id.IsEmpty()) return;
    if (vcl::ShowMessageBox("确定删除生产批次 " + String(CAGrid1->Cells[1][row]) + " 吗？", "Tavik",
                            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The delete is the platform's: it goes to the platform address.
    const String base = platformaddress() + kLoginPath + "deldata";
    try {
        post(*this, base + "&token=" + WebEncode(tokenfor(*this, base)) + "&id=" + WebEncode(id), std::string());
    } catch (const Exception& e) {
        failed("删除批次失败", e);
        return;
    }
    // Asks the service again instead of removing the row here, so the grid shows what the service
    // now holds.
    QueryCAClick(this);
}

void TSmartForm::CAGrid1Click(TObject*)
{
    // Only the link column below the heading starts a download; clicks elsewhere do nothing.
    if (CAGrid1->Col != 0 || CAGrid1->Row < 1 || CAGrid1->Row >= CAGrid1->RowCount) return;
    const String batch = CAGrid1->Cells[4][CAGrid1->Row];
    const String type = pairlookup(ProductBox, productlist.get());
    String reply;
    try {
        if (isplatform(*this)) {
            const String url = platformaddress() + kLoginPath + "downcode";
            reply = post(*this, url, jsonform({{"token", tokenfor(*this, url)}, {"batchid", batch}}));
        } else {
            reply = post(*this, platformaddress() + "downloadtagapi.action",
                         jsonform({{"TypeID", type, true}, {"BatchID", batch, true}}));
        }
    } catch (const Exception& e) {
        failed("下载标签数据失败", e);
        return;
    }
    std::vector<std::pair<String, String>> codes;
    for (const String& record : WebRecords(reply, "AuthCode")) {
        String code, product;
        WebMember(record, "AuthCode", code);
        // A code without its product is left out of both the grid and the files.
        if (!WebMember(record, "ProductID", product)) continue;
        codes.emplace_back(product, code);
    }
    CAGrid2->ColCount = 2;
    // One more than the codes, for the heading: 3 codes make 4 rows, with code i in row i + 1.
    CAGrid2->RowCount = 1 + int(codes.size());
    CAGrid2->Cells[0][0] = "产品ID";
    CAGrid2->Cells[1][0] = "产品编码";
    for (size_t i = 0; i < codes.size(); ++i) {
        CAGrid2->Cells[0][int(i) + 1] = codes[i].first;
        CAGrid2->Cells[1][int(i) + 1] = codes[i].second;
    }
    // The grid is already filled by now, so the codes stay visible even when saving them fails.
    try {
        writecodefiles(codes);
    } catch (const Exception& e) {
        failed("无法保存标签数据", e);
    }
}

// Makes the saved code file the design's data source by setting what the wizard's pages would have
// set, then connecting.
void TSmartForm::CAConfirmClick(TObject*)
{
    // Row 1 holds the first code, so this catches both a bare heading and an empty first code.
    if (CAGrid2->RowCount < 2 || String(CAGrid2->Cells[1][1]).IsEmpty()) {
        vcl::ShowMessageBox("没有标签数据！", "Tavik", MB_OK);
        return;
    }
    const String file = ProgramDir() + "template/zd.csv";
    // The data is read from the file, not the grid, so filled rows alone aren't enough: saving may
    // have failed.
    if (!QFile::exists(file.qt())) {
        vcl::ShowMessageBox("没有标签数据！", "Tavik", MB_OK);
        return;
    }
    TSeldatasrcForm* w = SeldatasrcForm;
    if (!w) return;
    N1Click(nullptr);
    // The code file as a text source with a header row, opened without the wizard.
    w->ListBox1->ItemIndex = 0;
    w->CheckBox2->Checked = true;
    if (w->ComboBox5) w->ComboBox5->ItemIndex = 0;
    w->ADOConnection1->ConnectionString = fillconnection(w->ReadConfig("csv", "ConnectString"), {ProgramDir() + "template/"});
    // The text driver names a file as a table with # for the dot, so zd#csv is zd.csv in the
    // folder given in the connection string.
    w->ADOQuery1->SQL->Text = "select * from zd#csv";
    if (Sheetfrm) {
        // Both lists are emptied first, leaving the code file as the one table on offer and the
        // one chosen.
        Sheetfrm->ListBox2->Items()->Clear();
        Sheetfrm->ListBox1->Items()->Clear();
        Sheetfrm->ListBox1->Items()->Add("zd#csv");
        Sheetfrm->ListBox2->Items()->Add("zd#csv");
    }
    datafilename = file;
    xlspath = ProgramDir() + "template/";
    sel_sql = "select * from zd#csv";
    dbflag = 1;
    // Comes last, after the connection, query and file fields have been set.
    NnewconnectClick(this);
}
