#include "model/csv_thread.h"

#include <chrono>
#include <limits>

#include "vcl/textrecords.h"

String firstcsvline(const String& path, size_t limit)
{
    vcl::TextRecordOptions o;
    o.maxRecordBytes = (long long)limit;
    o.keepText = true;
    try {
        vcl::TextRecords rd(path, o);
        if (!rd.next())
            return String();
        return String(rd.decode(rd.text()));
    } catch (const vcl::ETextRecords&) {
        return String();
    }
}

void splitcsvline(const String& line, std::vector<String>& fields)
{
    fields.clear();
    vcl::TextRecordOptions o;
    o.maxRecordBytes = std::numeric_limits<long long>::max() / 2;
    o.maxFields = std::numeric_limits<int>::max() / 2;
    o.blanks = true;
    const auto rd = vcl::TextRecords::fromUtf8(line.qt().toStdString(), o);
    if (!rd->next() || rd->blank())
        return;
    for (int i = 0; i < rd->count(); ++i)
        fields.push_back(String(rd->field(i)));
}

CsvThread::CsvThread(bool createSuspended) : TThread(true), list(new TStringList())
{
    if (!createSuspended)
        Resume();
}

CsvThread::~CsvThread()
{
    Stop();
    if (started_)
        WaitFor();
    delete list;
    list = nullptr;
}

CsvThread::State CsvThread::WaitBlock(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_ != csvrunning; });
    if (state_ != csvrunning)
        seen_ = true;
    return state_;
}

CsvThread::State CsvThread::CurrentState() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return state_;
}

void CsvThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (started_) {
            if (seen_ && (state_ == csvblockfull || state_ == csvfileend)) {
                seen_ = false;
                state_ = csvrunning;
                cv_.notify_all();
            }
            return;
        }
        started_ = true;
    }
    TThread::Resume();
}

void CsvThread::Stop()
{
    Terminate();
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    cv_.notify_all();
}

bool CsvThread::handover(State s)
{
    std::unique_lock<std::mutex> lock(mu_);
    state_ = s;
    seen_ = false;
    cv_.notify_all();
    cv_.wait(lock, [this] { return state_ == csvrunning || stop_; });
    return !stop_;
}


void CsvThread::Execute()
{
    auto finish = [this](State s, const String& why) {
        std::lock_guard<std::mutex> lock(mu_);
        errortext = why;
        state_ = s;
        cv_.notify_all();
    };
    bool go = true;
    try {
        vcl::TextRecordOptions o;
        o.maxRecordBytes = maxlinebytes > 0 ? maxlinebytes : std::numeric_limits<long long>::max() / 2;
        vcl::TextRecords rd(filename, o);
        // Records, not lines: a quoted field may hold line breaks. The
        // records skipped are those the window holds in memory, which its
        // text source reads through the same reader.
        while (go && !Terminated() && rd.next()) {
            ++rowno;
            if (rowno <= maxsize)
                continue;
            if (rd.count() != colnum)
                continue;
            for (int i = 0; i < colnum; ++i)
                list->Add(String(rd.field(i)));
            ++step;
            if (step >= maxsize) {
                flag = 1;
                go = handover(csvblockfull);
                step = 0;
            }
        }
    } catch (const vcl::ETextRecords& e) {
        const bool opened = e.cause == vcl::ETextRecords::toolong || e.cause == vcl::ETextRecords::readfailed;
        finish(opened ? csvreaderror : csvcannotopen, e.Message);
        return;
    }
    if (!go || Terminated())
        return;
    if (handover(csvfileend)) {
        std::lock_guard<std::mutex> lock(mu_);
        delete list;
        list = nullptr;
        state_ = csvfinished;
        cv_.notify_all();
    }
}
