// The records of one design page as a job reads them: those the page holds
// in memory, and past them blocks streamed from the page's data file by a
// CsvThread, so that a job of any length holds one block of a few thousand
// records besides them.
#pragma once

#include <memory>

#include "vcl/vcl.h"

class hpage;
class CsvThread;

class JobRecords {
public:
    // Streamed blocks are as large as the records the page holds in memory,
    // up to a few thousand records.
    explicit JobRecords(hpage* page);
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
    bool restart(String& error);
    bool nextblock(String& error);

    hpage* page_;
    int columns_ = 0;
    long memory_ = 0;
    const TStringList* table_ = nullptr;
    long base_ = 0;
    std::unique_ptr<CsvThread> csv_;
    std::unique_ptr<TStringList> block_;
    long blockbase_ = 0, held_ = 0;   // records of block_
    long nextbase_ = 0;               // first record of the reader's next block
    bool header_ = false, first_ = true, ended_ = false;
    int readers_ = 0;
};
