#include "model/csv_thread.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// True when b is valid UTF-8; a sequence cut off by the end of b counts as
// valid (b may be a prefix of the file).
bool isutf8(const char* b, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        int more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        ++i;
        for (int k = 0; k < more; ++k, ++i) {
            if (i >= n)
                return true;
            if ((static_cast<unsigned char>(b[i]) & 0xC0) != 0x80)
                return false;
        }
    }
    return true;
}

}  // namespace

void splitcsvline(const String& line, std::vector<String>& fields)
{
    fields.clear();
    const QString& s = line.qt();
    const qsizetype n = s.size();
    if (n == 0)
        return;
    QString field;
    qsizetype i = 0;
    for (;;) {
        field.clear();
        if (i < n && s[i] == u'"') {
            // Quoted: up to the closing quote; "" is one quote.
            ++i;
            while (i < n) {
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += s[i++];
            }
        }
        while (i < n && s[i] != u',')
            field += s[i++];
        fields.push_back(String(field));
        if (i >= n)
            break;
        ++i;  // the comma
        if (i == n) {
            fields.push_back(String());
            break;
        }
    }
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
    const std::filesystem::path path(filename.toStdString());
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec))
        in.open(path, std::ios::binary);
    if (!in.is_open()) {
        std::lock_guard<std::mutex> lock(mu_);
        state_ = csvcannotopen;
        cv_.notify_all();
        return;
    }

    // The encoding, from the byte-order mark or the first 64 KiB.
    bool utf8 = false;
    {
        std::string head(65536, '\0');
        in.read(head.data(), std::streamsize(head.size()));
        head.resize(size_t(in.gcount()));
        in.clear();
        in.seekg(0);
        if (head.size() >= 3 && head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            utf8 = true;
            in.seekg(3);
        } else {
            utf8 = isutf8(head.data(), head.size());
        }
    }

    std::string raw;
    std::vector<String> fields;
    bool go = true;
    while (go && !Terminated() && std::getline(in, raw)) {
        ++rowno;
        if (rowno <= maxsize)
            continue;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const QByteArray bytes(raw.data(), qsizetype(raw.size()));
        const String line = utf8 ? String(QString::fromUtf8(bytes)) : String(vcl::fromAnsi(bytes));
        splitcsvline(line, fields);
        if (int(fields.size()) != colnum)
            continue;
        for (String& f : fields) {
            f.qt().remove(u'"');
            list->Add(f);
        }
        ++step;
        if (step >= maxsize) {
            flag = 1;
            go = handover(csvblockfull);
            step = 0;
        }
    }
    if (go && !Terminated() && in.bad()) {
        std::lock_guard<std::mutex> lock(mu_);
        state_ = csvreaderror;
        cv_.notify_all();
        return;
    }
    in.close();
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
