#include "pdf/job_records.h"

#include <algorithm>
#include <limits>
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

String missing(long k, const hpage* page)
{
    return "数据文件中没有第" + IntToStr(int(k + 1)) + "条记录：" + page->filename;
}

}  // namespace

JobRecords::JobRecords(hpage* page) : page_(page)
{
    columns_ = page->colnamelist ? page->colnamelist->Count() : 0;
    if (columns_ > 0 && page->m_pDataTable) memory_ = page->m_pDataTable->Count() / columns_;
}

JobRecords::JobRecords(hpage* page, std::shared_ptr<JobRecordFeed> feed) : JobRecords(page)
{
    feed_ = std::move(feed);
    if (feed_) feed_->join(this);
}

JobRecords::~JobRecords()
{
    if (feed_) feed_->leave(this);
}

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
    place_.store(k, std::memory_order_relaxed);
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
    if (feed_) {
        std::shared_ptr<TStringList> list;
        long base = 0, held = 0;
        switch (feed_->block(k, list, base, held, error)) {
        case JobRecordFeed::given:
            block_ = std::move(list);
            blockbase_ = base_ = base;
            held_ = held;
            table_ = block_.get();
            return true;
        case JobRecordFeed::failed: return false;
        case JobRecordFeed::behind:
            // The block is gone: this worker's own reader finds it, and what
            // it holds says nothing of where that reader stands.
            block_.reset();
            held_ = 0;
            break;
        }
    }
    return readblock(k, error);
}

bool JobRecords::readblock(long k, String& error)
{
    if (!csv_ || (block_ && k < blockbase_) || (!block_ && k < nextbase_)) {
        if (!restart(error)) return false;
    }
    while (!(block_ && k >= blockbase_ && k < blockbase_ + held_)) {
        if (ended_ && nextbase_ <= k) {
            error = missing(k, page_);
            return false;
        }
        if (!nextblock(error)) {
            if (error.IsEmpty()) error = missing(k, page_);
            return false;
        }
    }
    table_ = block_.get();
    base_ = blockbase_;
    return true;
}

JobRecordFeed::JobRecordFeed(hpage* page) : source_(page) {}

JobRecordFeed::~JobRecordFeed() = default;

void JobRecordFeed::join(const JobRecords* r)
{
    std::lock_guard<std::mutex> g(lock_);
    readers_.push_back(r);
}

void JobRecordFeed::leave(const JobRecords* r)
{
    std::lock_guard<std::mutex> g(lock_);
    readers_.erase(std::remove(readers_.begin(), readers_.end(), r), readers_.end());
}

void JobRecordFeed::prune()
{
    // Every worker reads on from its place (a record before it finds its
    // block with a reader of its own), so blocks ending before the place of
    // the worker furthest behind are done with; the newest stays.
    long least = std::numeric_limits<long>::max();
    for (const JobRecords* r : readers_) least = std::min(least, r->place_.load(std::memory_order_relaxed));
    while (kept_.size() > 1 && kept_.front().base + kept_.front().held <= least) kept_.pop_front();
}

JobRecordFeed::Answer JobRecordFeed::block(long k, std::shared_ptr<TStringList>& list, long& base, long& held,
                                           String& error)
{
    std::lock_guard<std::mutex> g(lock_);
    auto give = [&](const Block& b) {
        list = b.list;
        base = b.base;
        held = b.held;
        return given;
    };
    // The blocks are in record order; with none in memory they are of one record.
    auto after = std::upper_bound(kept_.begin(), kept_.end(), k, [](long r, const Block& b) { return r < b.base; });
    if (after != kept_.begin() && k < std::prev(after)->base + std::prev(after)->held) return give(*std::prev(after));
    if (!source_.csv_ && !source_.restart(error)) return failed;
    if (k < source_.nextbase_) return behind;
    // One block at a time, so that every block a worker behind may need is
    // kept; those that lie among the records in memory are dropped.
    for (;;) {
        if (!source_.nextblock(error)) {
            if (error.IsEmpty()) error = missing(k, source_.page_);
            return failed;
        }
        if (source_.held_ < 1 || source_.blockbase_ + source_.held_ <= source_.memory_) continue;
        kept_.push_back({source_.blockbase_, source_.held_, source_.block_});
        prune();
        mostkept_ = std::max(mostkept_, kept_.size());
        if (k < source_.blockbase_ + source_.held_) return give(kept_.back());
    }
}

size_t JobRecordFeed::mostkept() const
{
    std::lock_guard<std::mutex> g(lock_);
    return mostkept_;
}
