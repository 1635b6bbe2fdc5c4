// The records of one design page as a job reads them: those the page holds
// in memory, and past them blocks streamed from the page's data file by a
// CsvThread, so that a job of any length holds one block of a few thousand
// records besides them.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "vcl/vcl.h"

class hpage;
class CsvThread;
class JobRecordFeed;

class JobRecords {
public:
    // Streamed blocks are as large as the records the page holds in memory,
    // up to a few thousand records.
    explicit JobRecords(hpage* page);
    // A worker of a job with several: streamed blocks come from `feed`,
    // which the workers share, and only a record behind every worker's
    // place restarts a reader of this worker's own.
    JobRecords(hpage* page, std::shared_ptr<JobRecordFeed> feed);
    ~JobRecords();
    JobRecords(const JobRecords&) = delete;
    JobRecords& operator=(const JobRecords&) = delete;

    // Makes record `k` (from 0) readable through table() and base(); false
    // with the message in `error` when the file cannot give it. Records
    // behind the current block restart the reader from the file's start.
    bool locate(long k, String& error);
    // The list that holds record k after locate(k): entry
    // (k - base()) * columns + i is column i.
    const TStringList* table() const { return table_; }
    long base() const { return base_; }
    // Records held in memory by the page.
    long inmemory() const { return memory_; }
    // Readers started so far (a restart makes a new one).
    int readers() const { return readers_; }

private:
    friend class JobRecordFeed;
    bool restart(String& error);
    bool readblock(long k, String& error);
    bool nextblock(String& error);

    hpage* page_;
    int columns_ = 0;
    long memory_ = 0;
    const TStringList* table_ = nullptr;
    long base_ = 0;
    std::unique_ptr<CsvThread> csv_;
    std::shared_ptr<TStringList> block_;
    long blockbase_ = 0, held_ = 0;   // records of block_
    long nextbase_ = 0;               // first record of the reader's next block
    bool header_ = false, first_ = true, ended_ = false;
    int readers_ = 0;
    std::shared_ptr<JobRecordFeed> feed_;
    std::atomic<long> place_{0};      // the last record located (read by the feed)
};

// The streamed blocks of one page for the workers of one job: one reader
// goes through the file once, block by block, and a block is kept while a
// worker may still need it, that is while it ends past the place of the
// worker furthest behind. The workers take their documents in turn, so
// they hold a few blocks between them, not a reader and a block each.
class JobRecordFeed {
public:
    // `page` is the job's own (read only while the feed reads).
    explicit JobRecordFeed(hpage* page);
    ~JobRecordFeed();
    JobRecordFeed(const JobRecordFeed&) = delete;
    JobRecordFeed& operator=(const JobRecordFeed&) = delete;

    enum Answer { given, behind, failed };
    // The block that holds streamed record `k`: given (block, its first
    // record and its records), behind when it is no longer kept, failed with
    // the reader's message in `error`.
    Answer block(long k, std::shared_ptr<TStringList>& list, long& base, long& held, String& error);
    // The most blocks held at once since the feed began.
    size_t mostkept() const;

private:
    friend class JobRecords;
    void join(const JobRecords* r);
    void leave(const JobRecords* r);
    void prune();

    struct Block {
        long base = 0, held = 0;
        std::shared_ptr<TStringList> list;
    };
    mutable std::mutex lock_;
    JobRecords source_;
    std::deque<Block> kept_;
    size_t mostkept_ = 0;
    std::vector<const JobRecords*> readers_;
};
