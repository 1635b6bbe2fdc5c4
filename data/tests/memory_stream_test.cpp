// A connected text file's records as an output job reads them: held in the
// window's compact value lists, or streamed from the file in blocks past the
// records held in memory. Every record reads the same either way.
#include <QFile>

#include "data/tests/data_window.h"
#include "model/pages.h"
#include "pdf/job_records.h"
#include "vcl/compactlist.h"

namespace {

using datatest::DataWindow;
using Strings = std::vector<String>;

class MemoryAndStream : public DataWindow {};

// The record values of every record through JobRecords over a page that
// holds the first `held` records of `values` in memory.
std::vector<Strings> jobrecords(const TStrings& values, const QString& file, const TStrings& names, long held,
                                long records, String& error)
{
    hpage page;
    auto* memory = new TCompactStringList();
    for (int i = 0; i < held * names.Count() && i < values.Count(); ++i) memory->Add(values.Get(i));
    page.m_pDataTable = memory;
    page.colnamelist = new TStringList();
    page.colnamelist->Assign(&names);
    page.filename = String(file);
    JobRecords r(&page);
    std::vector<Strings> out;
    for (long k = 0; k < records; ++k) {
        if (!r.locate(k, error)) return out;
        Strings rec;
        for (int i = 0; i < names.Count(); ++i) rec.push_back(r.table()->Get(int((k - r.base()) * names.Count() + i)));
        out.push_back(rec);
    }
    return out;
}

TEST_F(MemoryAndStream, ARecordReadsTheSameFromMemoryOrAStreamedBlock)
{
    // Chinese, quoted delimiters, doubled quotes, empty and long fields.
    QByteArray csv = "id,name,note\n";
    const int records = 9000;
    for (int i = 1; i <= records; ++i) {
        QByteArray note = i % 3 == 0 ? QByteArray("\"a, \"\"b\"\"\"") : i % 3 == 1 ? QByteArray() : QByteArray(300, 'x');
        csv += QByteArray::number(i) + ",产品" + QByteArray::number(i) + "," + note + "\n";
    }
    QFile f(dir.filePath("data.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();
    SeldatasrcForm->ADOConnection1->ConnectionString =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x;Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
    form->maxsize = 1;   // 10,000 records held in memory
    connect(f.fileName(), 0, true);
    ASSERT_EQ(form->recordcnt, records);
    // The window's lists are compact ones, with the values the grid shows.
    ASSERT_TRUE(dynamic_cast<TCompactStringList*>(form->data2list.get()));
    ASSERT_TRUE(dynamic_cast<TCompactStringList*>(form->m_pDataTable.get()));
    ASSERT_EQ(form->m_pDataTable->Count(), records * 3);
    EXPECT_EQ(form->m_pDataTable->Get(3 * 2 + 2), String("a, \"b\""));
    EXPECT_EQ(form->m_pDataTable->Get(3 * 1 + 2), String(QString(300, QChar(u'x'))));
    EXPECT_EQ(form->m_pDataTable->Get(3 * 8999 + 1), String("产品9000"));

    // All in memory, some (the streamed blocks start inside a block), none.
    String error;
    const auto all = jobrecords(*form->m_pDataTable, f.fileName(), *form->colnamelist, records, records, error);
    ASSERT_EQ(all.size(), size_t(records)) << error.toStdString();
    for (int k = 0; k < records; k += 997) EXPECT_EQ(all[size_t(k)], record(k + 1)) << "record " << k + 1;
    for (long held : {5000L, 0L}) {
        SCOPED_TRACE(held);
        const auto got = jobrecords(*form->m_pDataTable, f.fileName(), *form->colnamelist, held, records, error);
        ASSERT_EQ(got.size(), size_t(records)) << error.toStdString();
        for (int k = 0; k < records; ++k) ASSERT_EQ(got[size_t(k)], all[size_t(k)]) << "record " << k + 1;
    }
}

}  // namespace
