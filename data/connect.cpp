// The connect command: reads the chosen source into the field grid, the
// record list and the value lists that the record preview and the output
// jobs read.
//
// Text files are read through the data layer's own reader (RFC 4180
// quoting, UTF-16, UTF-8 and GBK text), workbooks through the book itself
// (the rows up to the first empty one, by the cells the sheet holds);
// database kinds through the wizard's query. Every record has exactly the
// source's field count, so the flat value lists never shift.
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ado.h"
#include "libxl.h"
#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "data/work_folder.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "output/output_forms.h"
#include "vcl/compactlist.h"

int dbflag = 0;

namespace {

constexpr int kText = 0, kWorkbook = 1, kVirtual = 10;

int limitrecords(const TSmartForm* f) { return (f->maxsize > 0 ? f->maxsize : 50) * 10000; }

// The field lists of the other dialogs that every connect refills: the
// code dialog's, the fitting dialog's, the expression editor's, the random
// grid's and the output dialog's serial and quantity boxes.
std::vector<TStrings*> fieldlists()
{
    std::vector<TStrings*> lists;
    auto add = [&](auto* c) {
        if (c) lists.push_back(c->Items());
    };
    if (BardataBind) add(BardataBind->Colname), add(BardataBind->ColBox);
    if (SelfFitForm) add(SelfFitForm->ColBox);
    if (expressionform) add(expressionform->ColBox);
    if (randgridfrm) add(randgridfrm->ColName);
    if (PrinterFrm) add(PrinterFrm->SeqBox), add(PrinterFrm->SeqnumBox);
    return lists;
}

void addfieldname(const String& name, bool toColList)
{
    for (TStrings* l : fieldlists()) l->Add(name);
    if (expressionform && toColList && expressionform->col_list) expressionform->col_list->Add(name);
}

String typelabel(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftBytes: case ftVarBytes: case ftLargeint:
        return geti18("157");
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return geti18("332");
    default:
        return geti18("333");
    }
}

TStringGrid* recordgrid() { return RecordFrm ? RecordFrm->StringGrid1 : nullptr; }

// The record window emptied for a source of n fields: the header row alone,
// a column for each field between the two label columns, hidden until the
// source has been read.
void resetrecordgrid(TStringGrid* rec, int n)
{
    rec->Visible = false;
    rec->RowCount = 1;
    rec->ColCount = n + 3;
    rec->Cells[1][0] = geti18("410");
    rec->Cells[n + 2][0] = geti18("411");
}

// A connection-string value in double quotes, a quote inside doubled.
String quoted(const String& v) { return "\"" + StringReplace(v, "\"", "\"\"", TReplaceFlags() << rfReplaceAll) + "\""; }

// The FMT item of the wizard's text connection ("Delimited", "TabDelimited",
// "Delimited(;)"); the text reader splits with it.
String textformat()
{
    if (!SeldatasrcForm || !SeldatasrcForm->ADOConnection1) return "Delimited";
    const QString cs = String(SeldatasrcForm->ADOConnection1->ConnectionString).qt();
    auto m = QRegularExpression("FMT=([A-Za-z]+(\\(.\\))?)", QRegularExpression::CaseInsensitiveOption).match(cs);
    return m.hasMatch() ? String(m.captured(1)) : String("Delimited");
}

// A message for the user and a line in the log.
void report(const String& text)
{
    WriteLog(text);
    vcl::ShowMessageBox(text, "Tavik", MB_OK | MB_ICONWARNING);
}

}  // namespace

void clearfieldlists(bool keepColList)
{
    for (TStrings* l : fieldlists()) l->Clear();
    if (expressionform && !keepColList && expressionform->col_list) expressionform->col_list->Clear();
}

namespace {

// The records of a text file or a workbook sheet, one at a time.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int fields() const = 0;
    // The source's own name of field i.
    virtual String fieldname(int i) const = 0;
    // The next record's values into v (sized to fields()); false at the end.
    virtual bool next(std::vector<String>& v) = 0;
    // Rows holding a value after the row that ended the records.
    virtual int skipped() const { return 0; }
};

class QueryRows final : public RowSource {
public:
    explicit QueryRows(TADOQuery& q) : q_(q) {}
    int fields() const override { return q_.FieldCount; }
    String fieldname(int i) const override { return q_.Fields->Fields[i]->FieldName; }
    bool next(std::vector<String>& v) override
    {
        if (started_) q_.Next();
        started_ = true;
        if (q_.Eof) return false;
        for (size_t i = 0; i < v.size(); ++i) v[i] = q_.Fields->Fields[int(i)]->AsString;
        return true;
    }

private:
    TADOQuery& q_;
    bool started_ = false;
};

// A workbook sheet read through the book: the records are its rows from the
// first used one up to the first row without a non-empty value, the fields
// its columns from the first used one to the last that those rows use. Every
// step walks the cells the sheet holds, never its bounds: one cell far off
// (XFD1048576) costs one cell, not the million rows and sixteen thousand
// columns up to it.
class SheetRows final : public RowSource {
public:
    // The sheet named `want` ("name" or "name$"), else the last one; an
    // Exception with the reason when the file cannot be read.
    SheetRows(const String& file, const String& want);
    bool nosheets() const { return sheet_ == nullptr; }
    int fields() const override { return n_; }
    String fieldname(int i) const override { return "F" + IntToStr(i + 1); }
    bool next(std::vector<String>& v) override;
    int skipped() const override { return skipped_; }

private:
    String text(int r, int c) const { return WorkbookCellText(book_.get(), sheet_, r, c); }
    struct Release {
        void operator()(libxl::Book* b) const { b->release(); }
    };
    std::unique_ptr<libxl::Book, Release> book_;
    libxl::Sheet* sheet_ = nullptr;
    int c0_ = 0, n_ = 0, row_ = 0, end_ = 0, skipped_ = 0;
};

SheetRows::SheetRows(const String& file, const String& want)
{
    QString path = file.qt();
    path.replace(u'\\', u'/');
    const QFileInfo fi(path);
    // A FIFO or a device would never end; a folder is no workbook.
    if (!fi.isFile()) throw Exception("工作簿不存在或不是普通文件");
    // The kind by the file's contents, so that ".XLSX" or a misnamed file reads.
    bool xml = fi.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    if (std::FILE* fp = std::fopen(path.toUtf8().constData(), "rb")) {
        char magic[2] = {};
        if (std::fread(magic, 1, 2, fp) == 2) xml = magic[0] == 'P' && magic[1] == 'K';
        std::fclose(fp);
    }
    book_.reset(xml ? xlCreateXMLBookW() : xlCreateBookW());
    if (!book_->load(path.toUtf8().constData())) throw Exception(String(book_->errorMessage()));
    const int count = book_->sheetCount();
    if (count == 0) return;
    sheet_ = book_->getSheet(count - 1);
    for (int i = 0; i < count; ++i) {
        const String name = book_->getSheet(i)->name();
        if (name == want || name + "$" == want) {
            sheet_ = book_->getSheet(i);
            break;
        }
    }
    libxl::Sheet* s = sheet_;
    const int r0 = s->firstRow();
    c0_ = s->firstCol();
    row_ = r0;
    // The records: consecutive rows, each with a non-empty value.
    int r = r0, c = 0, expect = r0, last = -1;
    bool more = s->nextCell(&r, &c);
    while (more && r == expect) {
        bool any = false;
        for (; more && r == expect; ++c, more = s->nextCell(&r, &c)) {
            if (text(r, c).IsEmpty()) continue;
            any = true;
            last = std::max(last, c);
        }
        if (!any) break;
        ++expect;
    }
    end_ = expect;
    n_ = last >= c0_ ? last - c0_ + 1 : 0;
    // What lies below: each row with a non-empty value counts once.
    while (more) {
        if (r == end_ || text(r, c).IsEmpty()) {
            ++c;
        } else {
            ++skipped_;
            ++r;
            c = 0;
        }
        more = s->nextCell(&r, &c);
    }
}

bool SheetRows::next(std::vector<String>& v)
{
    if (!sheet_ || row_ >= end_) return false;
    for (String& x : v) x = String();
    int r = row_, c = c0_;
    for (; sheet_->nextCell(&r, &c) && r == row_ && c < c0_ + n_; ++c) v[size_t(c - c0_)] = text(r, c);
    ++row_;
    return true;
}

}  // namespace

// Reads the records of a text file or a workbook sheet (the text form of the
// connect) into the lists and grids. The first record gives the names when
// `header` is set; a workbook says how many rows it left below its first
// empty row. Without `ui` only the value lists and names are filled (the
// output job's reload).
static void readfilerecords(TSmartForm* f, RowSource& q, bool header, bool workbook, bool ui = true,
                            bool named = false)
{
    const int n = q.fields();
    TStringGrid* rec = ui ? recordgrid() : nullptr;
    const int limit = limitrecords(f);
    f->recordcnt = 0;
    if (ui) clearfieldlists(false);
    // The new lists take the place of the old ones only when the whole
    // source has been read; a failure leaves the previous source's values.
    auto data2list = std::make_unique<TCompactStringList>();
    auto table = std::make_unique<TCompactStringList>();
    auto names = std::make_unique<TStringList>();
    if (ui) f->StringGrid1->RowCount = n + 1;
    if (rec) resetrecordgrid(rec, n);
    std::vector<String> v;
    v.resize(size_t(n));
    // The names: the first line's values with a header, "F1" ... without
    // one, or (`named`) the query's own field names, every line a record.
    auto setnames = [&] {
        for (int i = 0; i < n; ++i) {
            const String name = named ? q.fieldname(i) : header ? v[size_t(i)] : "F" + IntToStr(i + 1);
            names->Add(name);
            if (!ui) continue;
            f->StringGrid1->Cells[0][i + 1] = name;
            f->StringGrid1->Cells[1][i + 1] = header || named ? String() : v[size_t(i)];
            f->StringGrid1->Cells[2][i + 1] = geti18("333");
            if (rec) rec->Cells[i + 2][0] = name;
            addfieldname(name, true);
        }
    };
    if (named) {
        setnames();
        header = false;
    }
    int line = 0;
    while (q.next(v)) {
        if (line == 0 && !named) setnames();
        if (!(header && line == 0)) {
            const int r = header ? line : line + 1;
            if (r <= limit) {
                for (int i = 0; i < n; ++i) data2list->Add(v[size_t(i)]);
                if (!ui && workbook && !header && r == 1 && recordgrid()) {
                    for (int i = 0; i < n; ++i) recordgrid()->Cells[i + 2][1] = v[size_t(i)];
                }
                if (rec) {
                    rec->RowCount = r + 1;
                    rec->Cells[0][r] = IntToStr(r);
                    rec->Cells[1][r] = "1";
                    rec->Cells[n + 2][r] = "0";
                    for (int i = 0; i < n; ++i) rec->Cells[i + 2][r] = v[size_t(i)];
                }
            }
        }
        ++line;
    }
    // Rows below the first empty one are not read; say so when there are any.
    if (q.skipped() > 0)
        report("数据表第 " + IntToStr(line + 1) + " 行为空行，其后的 " + IntToStr(q.skipped()) + " 行数据没有读入");
    // The job's record table starts as the same values, held once; no room
    // is kept for more.
    data2list->Pack();
    table->Share(*data2list);
    f->data2list = std::move(data2list);
    f->m_pDataTable = std::move(table);
    f->colnamelist = std::move(names);
    f->recordcnt = header && line > 0 ? line - 1 : line;
}

static void connectedstate(TSmartForm* f, bool textform)
{
    if (TStringGrid* rec = recordgrid()) rec->Visible = true;
    f->SButtondelsrc->Enabled = true;
    f->N1->Enabled = true;
    f->N10->Enabled = true;
    f->N26->Enabled = false;
    f->OpenPreview->Enabled = true;
    f->ClosePreview->Enabled = false;
    if (textform) f->recno = 1;
    f->NavShow();
    f->PageControl2->ActivePageIndex = 1;
    if (textform) f->recordcntbak = f->recordcnt;
}

// A text provider's connection on the data file itself.
static String textconnection(const String& file, bool header)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + quoted(file) + ";Extended Properties=\"Text;HDR=" +
           (header ? "Yes" : "No") + ";FMT=" + textformat() + "\"";
}

// Opens a text file through a connection of its own. Returns false, with
// the reason reported, when it cannot be read.
static bool opentext(const String& file, TADOConnection& conn, TADOQuery& q)
{
    try {
        conn.ConnectionString = textconnection(file, false);
        conn.OnLog = [](const String& s) { WriteLog(s); };
        TStringList tables;
        conn.GetTableNames(&tables);
        if (tables.Count() != 1) {
            report("无法读取数据文件 " + file);
            return false;
        }
        q.SQL->Text = "select * from " + conn.QuoteTable(tables.Get(0));
        q.Connection = &conn;
        q.Open();
        return true;
    } catch (const Exception& e) {
        report("无法读取数据文件 " + file + "：" + e.Message);
        return false;
    }
}

// Opens a workbook at the sheet of the sheet dialog's first chosen name.
// Empty, with the reason reported, when it cannot be read.
static std::unique_ptr<SheetRows> openworkbook(const String& file, const String& sheet)
{
    try {
        auto rows = std::make_unique<SheetRows>(file, sheet);
        if (rows->nosheets()) {
            report("工作簿 " + file + " 没有工作表");
            return nullptr;
        }
        return rows;
    } catch (const Exception& e) {
        report("无法读取数据文件 " + file + "：" + e.Message);
        return nullptr;
    }
}

// The fields of a query: names, in field order, and type labels.
struct QueryFields {
    std::vector<String> names, labels;
};

static QueryFields fieldsof(TADOQuery& q)
{
    QueryFields out;
    for (int i = 0; i < q.FieldCount; ++i) {
        out.names.push_back(q.Fields->Fields[i]->FieldName);
        out.labels.push_back(typelabel(q.Fields->Fields[i]->DataType));
    }
    return out;
}

// True when a join statement has a condition: "where" as a word, in any
// letter case.
static bool hascondition(const String& sql)
{
    return QRegularExpression("\\bwhere\\b", QRegularExpression::CaseInsensitiveOption).match(sql.qt()).hasMatch();
}

// Reads the records of the source into the record list and the value lists:
// one query for one table or a join with its condition, or the two tables
// of a join without condition side by side, row by row (the first table's
// rows; the second's values beside them while it has rows).
static void readquery(TSmartForm* f, TADOQuery& q)
{
    if (!q.Active) return;
    TStrings* chosen = Sheetfrm ? Sheetfrm->ListBox2->Items() : nullptr;
    const bool two = chosen && chosen->Count() == 2 && q.Connection;
    TADOConnection* conn = q.Connection;
    // The field list: the record query's, or with two tables the first
    // table's and then the second's.
    QueryFields first, second;
    // With two tables the reads run one after another, the record query
    // closed meanwhile and opened again at the end: a server connection
    // (FreeTDS) serves one open statement at a time.
    std::unique_ptr<TADOQuery> join, a;
    std::vector<std::vector<String>> secondrows;
    auto opened = [&](const String& sql) {
        auto r = std::make_unique<TADOQuery>();
        r->Connection = conn;
        r->SQL->Text = sql;
        r->Open();
        return r;
    };
    const int limit = limitrecords(f);
    if (two) {
        q.Close();
        first = fieldsof(*opened("select * from " + tablefromterm(conn, chosen->Get(0)) + " where 1=2"));
        second = fieldsof(*opened("select * from " + tablefromterm(conn, chosen->Get(1)) + " where 1=2"));
        const String statement = SelectDataForm && SelectDataForm->MemoSql ? String(SelectDataForm->MemoSql->Text).Trim()
                                                                          : String();
        if (hascondition(statement)) {
            join = opened(statement);
        } else {
            // The second table's rows, as many as the first can have.
            auto b = opened("select * from " + tablefromterm(conn, chosen->Get(1)));
            for (; !b->Eof && int(secondrows.size()) < limit; b->Next()) {
                std::vector<String> row;
                for (int j = 0; j < int(second.names.size()); ++j)
                    row.push_back(j < b->FieldCount ? String(b->Fields->Fields[j]->AsString) : String());
                secondrows.push_back(std::move(row));
            }
            b.reset();
            a = opened("select * from " + tablefromterm(conn, chosen->Get(0)));
        }
    } else {
        first = fieldsof(q);
    }
    const int m = int(first.names.size()), n = m + int(second.names.size());
    TStringGrid* rec = recordgrid();
    f->StringGrid1->RowCount = n + 1;
    if (rec) resetrecordgrid(rec, n);
    clearfieldlists(true);
    // The names of the source, in field order (the template reader and the
    // jobs divide positions in the value lists by their count).
    f->colnamelist = std::make_unique<TStringList>();
    for (int i = 0; i < n; ++i) {
        const bool one = i < m;
        const String name = one ? first.names[size_t(i)] : second.names[size_t(i - m)];
        f->StringGrid1->Cells[0][i + 1] = name;
        f->StringGrid1->Cells[2][i + 1] = one ? first.labels[size_t(i)] : second.labels[size_t(i - m)];
        f->colnamelist->Add(name);
        addfieldname(name, false);
        if (rec) rec->Cells[i + 2][0] = name;
    }
    f->recordcnt = 0;
    // The records come all marked: the output dialog's range says so.
    if (PrinterFrm) PrinterFrm->Edit1->Text = "1...";
    auto data2list = std::make_unique<TCompactStringList>();
    auto table = std::make_unique<TCompactStringList>();
    std::vector<String> v(static_cast<size_t>(n));
    // One record of the source into v; false at the end.
    auto next = [&]() -> bool {
        if (a) {
            if (a->Eof) return false;
            for (int j = 0; j < m; ++j) v[size_t(j)] = j < a->FieldCount ? String(a->Fields->Fields[j]->AsString) : String();
            const size_t row = size_t(f->recordcnt);
            for (int j = m; j < n; ++j) v[size_t(j)] = row < secondrows.size() ? secondrows[row][size_t(j - m)] : String();
            a->Next();
            return true;
        }
        TADOQuery& r = join ? *join : q;
        if (r.Eof) return false;
        for (int j = 0; j < n; ++j) v[size_t(j)] = j < r.FieldCount ? String(r.Fields->Fields[j]->AsString) : String();
        r.Next();
        return true;
    };
    // A record with an empty first field is a record like any other.
    for (int k = 1; k <= limit && next(); ++k) {
        if (rec) {
            rec->RowCount = k + 1;
            rec->Cells[0][k] = IntToStr(k);
            rec->Cells[1][k] = "1";
            rec->Cells[n + 2][k] = "0";
        }
        for (int j = 0; j < n; ++j) {
            if (rec) rec->Cells[j + 2][k] = v[size_t(j)];
            data2list->Add(v[size_t(j)]);
        }
        ++f->recordcnt;
    }
    join.reset();
    a.reset();
    if (two) q.Open();
    // The job's record table starts as the same values, held once; no room
    // is kept for more.
    data2list->Pack();
    table->Share(*data2list);
    f->data2list = std::move(data2list);
    f->m_pDataTable = std::move(table);
    f->fieldcnt1 = m;
    f->fieldcnt2 = n - m;
    connectedstate(f, false);
    // The output dialog's serial and quantity fields as the template chose them.
    if (PrinterFrm) {
        if (f->seq_start_index >= -1 && f->seq_start_index < PrinterFrm->SeqBox->Items()->Count())
            PrinterFrm->SeqBox->ItemIndex = f->seq_start_index;
        if (f->seq_num_index >= -1 && f->seq_num_index < PrinterFrm->SeqnumBox->Items()->Count())
            PrinterFrm->SeqnumBox->ItemIndex = f->seq_num_index;
    }
    f->recno = 1;
}

// The query over the text file just read, for the sort and filter
// commands: the file, its header setting and the query's text (the base
// query over the whole file at first). The records are read by the text
// reader; the wizard's connection and query stay what the template or the
// wizard gave them.
namespace {
struct TextQuery {
    String file, sql;
    bool header = false;
    bool pending = false;  // the commands' new text, for the next connect
} textquery;
}  // namespace

static void preparetextquery(TSmartForm* f, bool header)
{
    textquery = {};
    try {
        TADOConnection c;
        c.ConnectionString = textconnection(f->datafilename, header);
        TStringList tables;
        c.GetTableNames(&tables);
        if (tables.Count() != 1) return;
        textquery.sql = "select * from " + c.QuoteTable(tables.Get(0));
        textquery.file = f->datafilename;
        textquery.header = header;
        sel_sql = textquery.sql;
    } catch (const Exception& e) {
        textquery = {};
        WriteLog("数据文件 " + f->datafilename + " 无法排序或过滤：" + e.Message);
    }
}

bool textqueryready()
{
    TSeldatasrcForm* w = SeldatasrcForm;
    if (!w || !SmartForm || w->ListBox1->ItemIndex != kText || textquery.sql.IsEmpty()) return false;
    return textquery.file == SmartForm->datafilename && textquery.header == bool(w->CheckBox2->Checked);
}

void settextquery(const String& sql)
{
    textquery.sql = String(sql).Trim();
    textquery.pending = true;
}

void opentextquery(TADOConnection& c, TADOQuery& q)
{
    c.ConnectionString = textconnection(textquery.file, textquery.header);
    q.Connection = &c;
    q.SQL->Text = textquery.sql;
    q.Open();
}

void TSmartForm::NnewconnectClick(TObject*)
{
    // An output job reads the value lists from its own thread, from its
    // start to its end.
    if (hThreads[0] || jobrunning()) {
        vcl::ShowMessageBox("输出任务正在进行，不能更换数据源", "Tavik", MB_OK | MB_ICONWARNING);
        return;
    }
    TSeldatasrcForm* w = SeldatasrcForm;
    if (!w) return;
    TADOQuery* query = w->ADOQuery1;
    const bool wasopen = query->Active;
    query->Close();
    w->ADOConnection1->Close();
    // A database source open: its tables and join first.
    if (wasopen && Dbmain) {
        Dbmain->Visible = false;
        if (Dbmain->ShowModal() == mrCancel) return;
    }
    if (dbflag != 1) {
        if (Sheetfrm) Sheetfrm->ListBox2->Items()->Clear();
        emptyworkfolder(templname());
        if (w->ShowModal() == mrCancel) return;
    }
    query->Close();
    const int kind = w->ListBox1->ItemIndex;
    const String sql = String(query->SQL->Text().qt().trimmed());
    if (sql.IsEmpty() && kind >= 2 && kind != kVirtual) return;
    // A reconnect from a template finds no base query yet; the sort and
    // filter switches compose theirs from it.
    if (sel_sql.IsEmpty() && !sql.IsEmpty() && kind >= 2 && kind != kVirtual) sel_sql = sql;
    const int sheets = Sheetfrm ? Sheetfrm->ListBox2->Items()->Count() : 0;
    if ((kind == kWorkbook && sheets == 1) || kind == kText || kind == kVirtual) {
        if (kind == kVirtual) w->CheckBox2->Checked = true;
        const bool workbook = kind == kWorkbook;
        if (workbook && maxsize < 50) maxsize = 100;
        TADOConnection conn;
        TADOQuery q;
        const String sheet = Sheetfrm && Sheetfrm->ListBox2->Items()->Count() > 0 ? Sheetfrm->ListBox2->Items()->Get(0)
                                                                                 : String();
        std::unique_ptr<SheetRows> book;
        if (workbook) {
            book = openworkbook(datafilename, sheet);
            if (!book) return;
        } else if (!opentext(datafilename, conn, q)) {
            return;
        }
        const bool header = workbook ? bool(w->CheckBox1->Checked) : bool(w->CheckBox2->Checked);
        // The sort, filter and show-all commands give the query over this
        // very file a new text and reconnect: the records are then the
        // query's.
        const bool requery = kind == kText && textquery.pending && textqueryready();
        textquery.pending = false;
        try {
            if (requery) {
                TADOConnection tc;
                TADOQuery tq;
                opentextquery(tc, tq);
                QueryRows rows(tq);
                readfilerecords(this, rows, header, false, true, true);
            } else if (book) {
                readfilerecords(this, *book, header, true);
            } else {
                QueryRows rows(q);
                readfilerecords(this, rows, header, false);
            }
        } catch (const Exception& e) {
            report("读取数据文件 " + datafilename + " 出错：" + e.Message);
            return;
        }
        if (kind == kText && !requery) preparetextquery(this, header);
        connectedstate(this, true);
        return;
    }
    if (kind > 1 && kind != kVirtual) {
        query->Open();
        readquery(this, *query);
    }
}

void TSmartForm::newconnect(String file, bool head, String sheetname)
{
    // Workbooks by ".xls"/".xlsx", text by ".csv", ".txt" or ".dat", in any letter case.
    const QString ext = QFileInfo(file.qt()).suffix().toLower();
    const bool workbook = ext == "xls" || ext == "xlsx";
    if (!workbook && ext != "csv" && ext != "txt" && ext != "dat") return;
    if (hThreads[0] || jobrunning()) {
        WriteLog("Reloading " + file + " refused: an output job is running");
        return;
    }
    if (workbook && maxsize < 50) maxsize = 100;
    String sheet = sheetname;
    if (sheet.IsEmpty() && Sheetfrm && Sheetfrm->ListBox2->Items()->Count() > 0) sheet = Sheetfrm->ListBox2->Items()->Get(0);
    TADOConnection conn;
    TADOQuery q;
    std::unique_ptr<SheetRows> book;
    if (workbook) {
        book = openworkbook(file, sheet);
        if (!book) return;
    } else if (!opentext(file, conn, q)) {
        return;
    }
    try {
        if (book) {
            readfilerecords(this, *book, head, true, false);
        } else {
            QueryRows rows(q);
            readfilerecords(this, rows, head, false, false);
        }
    } catch (const Exception& e) {
        report("读取数据文件 " + file + " 出错：" + e.Message);
        return;
    }
    recno = 1;
    recordcntbak = recordcnt;
}
