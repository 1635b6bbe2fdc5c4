#include "pdf/job_records.h"

#include <algorithm>
#include <vector>

#include "model/csv_thread.h"
#include "model/pages.h"
#include "vcl/compactlist.h"

namespace {

// How long the job waits for a block before it gives the reader up.
constexpr unsigned kBlockWaitMs = 60000;

// Records per streamed block at most: a block as large as the records held
// in memory (up to hundreds of thousands) would hold them a second time.
constexpr long kBlockRecords = 4096;

}  // namespace

JobRecords::JobRecords(hpage* page) : page_(page)
{
    columns_ = page->colnamelist ? page->colnamelist->Count() : 0;
    if (columns_ > 0 && page->m_pDataTable) memory_ = page->m_pDataTable->Count() / columns_;
}

JobRecords::~JobRecords() = default;

bool JobRecords::restart(String& error)
{
    csv_.reset();
    block_.reset();
    held_ = 0;
    ended_ = false;
    first_ = true;
    const std::string path = page_->filename.toStdString();
    if (columns_ < 1 || path.empty()) {
        error = "数据文件不存在：" + page_->filename;
        return false;
    }
    // A header line is one of the lines the reader skips, so its first block
    // starts one record early, with the last record held in memory.
    std::vector<String> fields;
    splitcsvline(firstcsvline(page_->filename, 1 << 20), fields);
    header_ = int(fields.size()) == columns_;
    for (int i = 0; header_ && i < columns_; ++i) header_ = fields[size_t(i)] == page_->colnamelist->Get(i);
    csv_ = std::make_unique<CsvThread>(true);
    csv_->filename = page_->filename;
    // The reader skips as many lines as it puts in a block. The blocks that
    // still lie among the records in memory are read and dropped. With none
    // in memory it skips only a header, in blocks of one.
    const long block = memory_ > 0 ? std::min(memory_, kBlockRecords) : (header_ ? 1 : 0);
    csv_->maxsize = csv_->fmaxsize = int(block);
    csv_->colnum = columns_;
    // Blocks of a few thousand records at a time, held compactly.
    delete csv_->list;
    csv_->list = new TCompactStringList();
    ++readers_;
    csv_->Resume();
    nextbase_ = memory_ > 0 ? block - (header_ ? 1 : 0) : 0;
    return true;
}

bool JobRecords::nextblock(String& error)
{
    if (ended_) return false;
    // The block before is done with: only one is held while the next is read.
    block_.reset();
    held_ = 0;
    if (!first_) csv_->Resume();
    first_ = false;
    CsvThread::State s = csv_->WaitBlock(kBlockWaitMs);
    if (s == CsvThread::csvcannotopen || s == CsvThread::csvrunning) {
        error = "数据文件无法打开：" + page_->filename;
        if (s == CsvThread::csvcannotopen && !csv_->errortext.IsEmpty()) error += " " + csv_->errortext;
        return false;
    }
    if (s == CsvThread::csvreaderror) {
        error = "数据文件无法读取：" + page_->filename + " " + csv_->errortext;
        return false;
    }
    if (s != CsvThread::csvblockfull && s != CsvThread::csvfileend) {
        error = "数据文件无法读取：" + page_->filename;
        return false;
    }
    if (s == CsvThread::csvfileend) ended_ = true;
    // The reader is stopped at its hand-over: its list becomes the block and
    // it goes on in a fresh one, so no field is copied.
    block_.reset(csv_->list ? csv_->list : new TCompactStringList());
    csv_->list = new TCompactStringList();
    const long records = block_->Count() / columns_;
    blockbase_ = nextbase_;
    held_ = records;
    nextbase_ = blockbase_ + held_;
    return true;
}

bool JobRecords::locate(long k, String& error)
{
    if (k < memory_) {
        table_ = page_->m_pDataTable;
        base_ = 0;
        return true;
    }
    if (block_ && k >= blockbase_ && k < blockbase_ + held_) {
        table_ = block_.get();
        base_ = blockbase_;
        return true;
    }
    if (!csv_ || (block_ && k < blockbase_) || (!block_ && k < nextbase_)) {
        if (!restart(error)) return false;
    }
    while (!(block_ && k >= blockbase_ && k < blockbase_ + held_)) {
        if (ended_ && nextbase_ <= k) {
            error = "数据文件中没有第" + IntToStr(int(k + 1)) + "条记录：" + page_->filename;
            return false;
        }
        if (!nextblock(error)) {
            if (error.IsEmpty()) error = "数据文件中没有第" + IntToStr(int(k + 1)) + "条记录：" + page_->filename;
            return false;
        }
    }
    table_ = block_.get();
    base_ = blockbase_;
    return true;
}
