// CsvThread: reads a comma-separated data file in a worker thread, in blocks
// of records, for an output job whose data is too large to hold at once.
//
// The job creates it suspended, sets filename, maxsize (the number of leading
// records to skip, which is also the number of records per block), fmaxsize
// and colnum, and calls Resume(). Then, block by block:
//
//   CsvThread::State s = csv->WaitBlock(60000);
//   // csvblockfull / csvfileend: list holds the block's fields, colnum per
//   //   record, row after row; the job takes them out (and empties list).
//   // csvcannotopen, csvreaderror: the file could not be opened, or not be
//   //   read to its end; the thread has ended (the job reports it).
//   // csvrunning: the wait timed out.
//   csv->Resume();   // go on with the next block
//
// The reader stops at a hand-over point when a block is full and at the end
// of the file, and touches list only while it is not stopped there; state and
// hand-over go through a lock and a condition variable, so a Resume is never
// lost and list is never read while it is written. After the Resume that
// follows csvfileend the thread frees list (list becomes null) and ends.
//
// The records are those of vcl/textrecords.h, the reader the window's text
// source and the splitter use too: encodings, quotes (a quoted field may hold
// line breaks; "" inside is one quote, a quote inside an unquoted field
// stays), line ends LF, CR LF or CR, and empty lines, which are no records.
// Only a regular file is read (a FIFO or a device is refused as
// csvcannotopen, without waiting for it). A record longer than
// maxlinebytes ends the reading with csvreaderror, naming its line in
// errortext, after the records before it. A record is taken when it has
// exactly colnum fields; the others are skipped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "vcl/classes.h"

// The fields of one data line, as the records reader splits them: at ","
// only; a field that starts with a double quote runs to the matching quote
// ("" inside stands for one quote), so commas inside quotes do not split.
// Blanks belong to the fields. An empty line has no fields; "a,,b," has four.
void splitcsvline(const String& line, std::vector<String>& fields);

// The text of a data file's first record as it stands in the file (quotes
// kept), decoded as the reader decodes the file, without its line end or
// byte-order mark; empty when the file cannot be read or that record is
// longer than `limit` bytes.
String firstcsvline(const String& path, size_t limit);

class CsvThread : public TThread {
public:
    enum State {
        csvrunning,     // reading
        csvblockfull,   // stopped: maxsize records in list
        csvfileend,     // stopped: end of the file; list holds the last records
        csvcannotopen,  // the file could not be opened; the thread has ended
        csvreaderror,   // reading failed before the end of the file; the thread has ended
        csvfinished     // list freed, thread ended
    };

    explicit CsvThread(bool createSuspended);
    // Stops the reader (also one waiting at a hand-over), waits for it, and
    // frees list if the thread has not.
    ~CsvThread() override;
    String ClassName() const override { return "CsvThread"; }

    TStringList* list;
    String filename;
    int maxsize = 0;   // records skipped at the start, and records per block
    int fmaxsize = 0;  // set by the creator; not read here
    int colnum = 0;    // fields a line must have
    int flag = 0;      // 1 once a block was full
    int rowno = 0;     // records read so far
    int step = 0;      // records of the current block
    // The longest record taken, in bytes (0: no bound). A new reader starts
    // with the program's bound, design.ini [LIMITS] csvlinemb.
    long long maxlinebytes = defaultmaxlinebytes.load();
    static inline std::atomic<long long> defaultmaxlinebytes{16LL * 1024 * 1024};
    // Why the reader ended with csvcannotopen or csvreaderror; read it after
    // WaitBlock has reported that state.
    String errortext;

    // Waits at most timeoutMs for the reader to stop at a hand-over point (or
    // to end) and returns the state; csvrunning when the time ran out.
    State WaitBlock(unsigned timeoutMs);
    // The state now, without waiting.
    State CurrentState() const;
    // Starts the thread the first time; afterwards lets a reader go on that is
    // stopped at a hand-over point which WaitBlock has reported. Nothing
    // otherwise, so a second Resume cannot release a block nobody has seen.
    void Resume();
    // Asks the reader to end, also while it is stopped at a hand-over point.
    void Stop();

protected:
    void Execute() override;

private:
    // Publishes s and waits for Resume or Stop; false when stopped.
    bool handover(State s);

    mutable std::mutex mu_;
    std::condition_variable cv_;
    State state_ = csvrunning;
    bool started_ = false;
    bool seen_ = false;  // WaitBlock has reported the current stop
    bool stop_ = false;
};
