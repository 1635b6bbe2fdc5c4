#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/elements.h"
#include "model/pages.h"
#include "vcl/vcl.h"

namespace {

// Starting values that output relies on, one row each.
TEST(Records, StartingValues)
{
    hcode code;
    hwecode we;
    htext text;
    hshape shape;
    hrandqr rq;
    hqrcode qr;
    MyCode my;
    hpage page;
    hpages job;
    struct Row {
        const char* what;
        String got;
        String want;
    };
    const Row rows[] = {
        {"hcode.offset", code.offset, "0"},
        {"MyCode.offset", my.offset, "0"},
        {"hwecode.bit_per_point", IntToStr(we.bit_per_point), "8"},
        {"htext.patternid (no pattern yet)", IntToStr(text.patternid), "-1"},
        {"hshape.patternid", IntToStr(shape.patternid), "0"},
        {"hcode.thin", FloatToStr(code.thin), "0"},
        {"htext.color", text.color, ""},
        {"hqrcode.p[10].x", FloatToStr(qr.p[10].x), "0"},
        {"hpage copies/all_flag/colnum/rownum", Format("%d %d %d %d", page.copies, page.all_flag, page.colnum, page.rownum), "1 1 1 1"},
        {"hpage olevel/hlevel/vlevel", Format("%d %d %d", page.olevel, page.hlevel, page.vlevel), "3 1 2"},
        {"hpage igroup/pagecnt/step/count", Format("%d %d %d %d", page.igroup, page.pagecnt, page.step, page.count), "1 1 0 0"},
        {"hpages postrows/count/objcnt", Format("%d %d %d", job.postrows, job.count, job.objcnt), "1 0 0"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.want) << r.what;
    EXPECT_TRUE(shape.Pen == nullptr && shape.Brush == nullptr && page.object == nullptr && page.m_pDataTable == nullptr);
    EXPECT_TRUE(std::all_of(rq.currentcolorarr, rq.currentcolorarr + 256, [](TColor c) { return c == 0; }));
    EXPECT_TRUE(my.barcode != nullptr && my.Font != nullptr);
    EXPECT_EQ(my.barcode->PDF417Rows, 0);
    EXPECT_EQ(my.barcode->ForeColor, 0);
}

TEST(Records, RowCountsCarryTheWholeTable)
{
    // The main window keeps a page count per record for up to 100000 records.
    std::vector<int> window(100000);
    for (int i = 0; i < 100000; ++i)
        window[size_t(i)] = 1 + i % 3;
    hpage page;
    ASSERT_EQ(int(page.rowcnt.size()), hpage::rowcntsize);
    EXPECT_EQ(page.rowcnt.back(), 0);
    std::copy(window.begin(), window.end(), page.rowcnt.begin());
    EXPECT_EQ(page.rowcnt[10000], window[10000]);
    EXPECT_EQ(page.rowcnt[99999], window[99999]);
}

int deleted = 0;

class counted : public hobject {
public:
    ~counted() override { ++deleted; }
};

class countedtext : public htext {
public:
    ~countedtext() override { ++deleted; }
};

TEST(Records, JobOwnsPagesAndPagesOwnRecords)
{
    deleted = 0;
    {
        hpage empty;  // no records, no lists
    }
    auto* job = new hpages;
    job->count = 2;
    job->page = new hpage*[2];
    job->page[0] = new hpage;
    job->page[1] = nullptr;
    hpage* p = job->page[0];
    p->count = 3;
    p->object = new hobject*[3]{new counted, nullptr, new counted};
    p->m_pDataTable = new TStringList;
    p->colnamelist = new TStringList;
    job->objcnt = 1;
    job->pageobj = new htext*[1]{new countedtext};
    delete job;
    EXPECT_EQ(deleted, 3);  // two records of the page, one job-level text
}

}  // namespace
