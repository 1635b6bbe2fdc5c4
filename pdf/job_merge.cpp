/*
 * Joins the pages of finished input PDFs into one or more output documents, split into parts by
 * page count, and writes companion streams (twins) beside the main one with the same part breaks.
 * Pages enter through add, input by input; finish then ends the open documents and gives the final
 * names. Until that point each output lives under its name plus ".part", and that working path is
 * noted in a notes file, so that removeleftparts can clear up after a killed process. One failure
 * turns ok_ off for good: add then refuses more input, and finish keeps only whole parts, under a
 * name that marks the job as unfinished.
 */
#include "pdf/job_merge.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "pdflib.h"

namespace fs = std::filesystem;

std::string twinname(const std::string& name) { return twinname(name, "_刀版.pdf"); }

// Puts the suffix in place of the last ".pdf" and keeps what follows it: "a.pdf.tmp" with "_x.pdf"
// gives "a_x.pdf.tmp". A name without ".pdf" gets the suffix at its end.
std::string twinname(const std::string& name, const std::string& suffix)
{
    auto at = name.rfind(".pdf");
    if (at == std::string::npos) return name + suffix;
    return name.substr(0, at) + suffix + name.substr(at + 4);
}

// Part 0 bears the plain output name and later parts carry their number before the extension:
// "out.pdf", "out1.pdf", "out2.pdf". A name that does not end in ".pdf" still gets that extension
// from part 1 on.
std::string partname(const std::string& outfile, int m)
{
    if (m == 0) return outfile;
    std::string stem = outfile;
    if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".pdf") == 0) stem.resize(stem.size() - 4);
    return stem + std::to_string(m) + ".pdf";
}

// The extension is matched in any letter case but copied as it was written, so "A.PDF" becomes
// "A_作业未完成.PDF".
std::string unfinishedname(const std::string& name)
{
    static const std::string mark = "_作业未完成";
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (tail == ".pdf") return name.substr(0, name.size() - 4) + mark + name.substr(name.size() - 4);
    }
    return name + mark;
}

namespace {

constexpr int kWriteError = 2200;  // the writer's error number for a file it cannot write
constexpr const char* kNotesHead = "parts-";
constexpr const char* kNotesTail = ".txt";
constexpr std::uintmax_t kMaxNotes = 4u << 20;  // far more parts than a job writes
constexpr size_t kMaxNoteLine = 4096;

// The length must exceed head and tail together, so at least one character stands between them and
// "parts-.txt" is no notes file.
bool isnotes(const std::string& name)
{
    const std::string head = kNotesHead, tail = kNotesTail;
    return name.size() > head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Looks at the entry itself and not at what a link points to: a symbolic link is not regular, and
// neither is a missing path.
bool regular(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

// The documents a process that is gone was writing for the working names
// `parts` in `dir`: exactly "<part>.part<pid>-<n>" (how the writer names a
// document while it is written), regular files only. One look at the folder
// for all of them.
void removewriting(const fs::path& dir, const std::set<std::string>& parts)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The last ".part" is the one that counts, since the working name ends in ".part" itself:
        // "x.pdf.part.part812-3" splits into "x.pdf.part" and "812-3".
        const size_t at = name.rfind(".part");
        if (at == std::string::npos || at == 0 || !parts.count(name.substr(0, at))) continue;
        const char* p = name.c_str() + at + 5;
        const char* e = name.c_str() + name.size();
        long pid = 0;
        auto [q, r] = std::from_chars(p, e, pid);
        // The end test has to come before *q is read. Zero and negative ids are refused because
        // kill gives them a meaning of their own (process groups), and the own id because this
        // process may be writing right now.
        if (r != std::errc() || q == p || q == e || *q != '-' || pid <= 0 || pid == long(::getpid())) continue;
        unsigned long n = 0;
        auto [q2, r2] = std::from_chars(q + 1, e, n);
        if (r2 != std::errc() || q2 == q + 1 || q2 != e) continue;
        // Signal 0 sends nothing and only asks whether the process exists. Success means it runs,
        // and an error such as EPERM also means it is there; ESRCH alone shows that it is gone.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code fe;
        if (regular(it->path())) fs::remove(it->path(), fe);
    }
}

}  // namespace

// Works in three steps: collect the paths from the notes, remove the files they name, remove the
// notes. The notes go last, so that a clean-up which is itself cut short can be repeated. The
// process id in a notes name is not looked at, so call this only while no merge keeps notes in
// this folder.
void removeleftparts(const std::string& folder)
{
    if (folder.empty()) return;
    std::map<fs::path, std::set<std::string>> noted;  // folder -> working names
    std::vector<fs::path> notes;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (!isnotes(it->path().filename().string()) || !regular(it->path())) continue;
        // Listed before its size is tested: a notes file that is too large is not read, yet it is
        // still removed at the end.
        notes.push_back(it->path());
        std::error_code se;
        if (fs::file_size(it->path(), se) > kMaxNotes || se) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            // Only what a merge notes: a whole path of a working name.
            if (line.empty() || line.size() > kMaxNoteLine || line.front() != '/') continue;
            if (line.size() < 6 || line.compare(line.size() - 5, 5, ".part") != 0) continue;
            const fs::path part(line);
            noted[part.parent_path()].insert(part.filename().string());
        }
    }
    for (const auto& [dir, parts] : noted) {
        for (const std::string& part : parts) {
            std::error_code re;
            if (regular(dir / part)) fs::remove(dir / part, re);
        }
        // Besides the working files, the documents that the writer had under way for them in the
        // same folder are looked for.
        removewriting(dir, parts);
    }
    for (const fs::path& n : notes) {
        std::error_code re;
        fs::remove(n, re);
    }
}

// Records a working path before the file is created, so that a kill in between leaves a note
// without a file, which does no harm, rather than a file without a note. A path with a line break
// is left out because the notes hold one path per line.
void DocumentMerger::note(const std::string& working)
{
    if (job_.notes.empty() || working.find('\n') != std::string::npos) return;
    if (notesfile_.empty()) {
        // Shared by all mergers of the process: with the process id it gives each of them a notes
        // file of its own, also across threads.
        static std::atomic<unsigned> serial{0};
        notesfile_ = (fs::path(job_.notes) / (std::string(kNotesHead) + std::to_string(::getpid()) + "-" +
                                             std::to_string(serial++) + kNotesTail))
                         .string();
    }
    std::error_code ec;
    // removeleftparts accepts only lines that begin with '/', and it may run from another working
    // folder, hence the absolute path.
    const std::string line = fs::absolute(fs::path(working), ec).string() + "\n";
    if (ec) return;
    // Best effort: a note that cannot be written costs only the clean-up
    // after a kill, never the job.
    const int fd = ::open(notesfile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    // write may take only part of the line or be interrupted by a signal; the loop goes on from
    // what has been written.
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}

DocumentMerger::DocumentMerger(const MergeJob& job) : job_(job)
{
    // The inputs arrive one by one through add, so the merger's own copy of the job does not need
    // the list.
    job_.inputs.clear();
    // Stream 0 is the main document, with empty suffixes; the twins follow. out_ and ended_ run
    // parallel to streams_ and share its index.
    streams_.push_back({});
    if (job_.twin) streams_.push_back({"_刀版.pdf", "_刀版.pdf"});
    for (const MergeTwin& t : job_.twins) streams_.push_back(t);
    out_.resize(streams_.size());
    ended_.resize(streams_.size());
    // Pages per part, counted with the copies: 500 pages and 2 copies give 1000, and a setting of
    // 0 with 3 copies gives 3000. A negative setting gives -1, which means no splitting.
    perpart_ = job_.pagesperfile < 0
                   ? -1
                   : (long long)(job_.pagesperfile == 0 ? 1000 : job_.pagesperfile) * std::max(job_.copies, 1);
}

// A merger that goes away without finish counts as abandoned, so no open document or notes file
// stays behind.
DocumentMerger::~DocumentMerger()
{
    if (!done_) abandon();
}

std::string DocumentMerger::streamname(size_t k, const std::string& name, bool input) const
{
    if (k == 0) return name;
    return twinname(name, input ? streams_[k].in : streams_[k].out);
}

// Ends the open document of stream k but leaves the file under its ".part" name; only finish
// renames it, once all streams have ended. The error number is read after the end call because
// closing still writes. A failed file is removed and does not get into ended_, so ended_ lists
// complete files only.
void DocumentMerger::endoutput(int k, std::vector<String>& errors)
{
    Output& o = out_[k];
    if (!o.open) return;
    PDF_end_document(o.p, "");
    o.open = false;
    if (PDF_get_errnum(o.p) != 0) {
        errors.push_back(String("无法写入输出文件：") + String(o.name) + " " + String(PDF_get_errmsg(o.p)));
        ok_ = false;
        std::error_code ec;
        std::filesystem::remove(o.name + ".part", ec);
        return;
    }
    ended_[k].push_back(o.name);
}

// Starts a part of stream k, using the stream's PDFlib object again from part to part. The name is
// kept without ".part", as endoutput and finish add that themselves.
bool DocumentMerger::beginoutput(int k, const std::string& name, std::vector<String>& errors)
{
    Output& o = out_[k];
    if (!o.p) o.p = PDF_new();
    o.name = name;
    std::string options = "linearize=false optimize=false compatibility=" + job_.pdfver.toStdString();
    // A ".part" of this output that is there already was left by a job
    // that was killed between finishing it and renaming it.
    std::error_code stale;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name + ".part", stale)))
        std::filesystem::remove(name + ".part", stale);
    note(name + ".part");
    if (PDF_begin_document(o.p, (name + ".part").c_str(), 0, options.c_str()) == -1) {
        errors.push_back(String("无法创建PDF文件：") + String(name) + " " + String(PDF_get_errmsg(o.p)));
        ok_ = false;
        return false;
    }
    o.open = true;
    o.pages = 0;
    o.clean = true;
    return true;
}

// Appends the pages of one input to every stream, opening each stream's own version of that input.
// False means that a failure has occurred, or that the merger was already done or full. An input
// in which a part fills up still returns true, so callers have to ask full() as well.
bool DocumentMerger::add(const std::string& input, std::vector<String>& errors)
{
    if (!ok_ || done_ || full_) return false;
    added_.push_back(input);
    // The starting page applies to the first input alone; the later ones are taken from their
    // first page.
    const int from = added_.size() == 1 ? std::max(job_.firstpage, 0) : 0;
    for (size_t k = 0; k < streams_.size() && ok_; ++k) {
        std::string in = streamname(k, input, true);
        Output& o = out_[k];
        if (!o.p) o.p = PDF_new();
        PDF* p = o.p;
        int doc = PDF_open_pdi_document(p, in.c_str(), 0, "");
        if (doc == -1) {
            errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
            ok_ = false;
            break;
        }
        int n = int(PDF_pcos_get_number(p, doc, "length:pages"));
        // Each stream counts on from the same page and part numbers in local copies, so that all
        // streams break at the same pages. The members move on only after the last stream.
        long long at = pages_;
        int localpart = part_;
        const int repeat = std::max(job_.repeat, 1);
        // Pages that are neither turned nor mirrored keep their size: they
        // are appended as they are, without a form to hold each of them.
        const bool direct = job_.rotindex == 0 && !job_.mirror;
        bool stopped = false;
        for (int j = from; j < n && ok_ && !stopped; ++j) {
            // PDFlib numbers pages from 1 here, while the pCOS paths below count from 0.
            int page = PDF_open_pdi_page(p, doc, j + 1, "");
            if (page == -1) {
                errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
                ok_ = false;
                break;
            }
            double bw = 0, bh = 0;
            if (!direct) {
                double w = PDF_pcos_get_number(p, doc, "pages[%d]/width", j);
                double h = PDF_pcos_get_number(p, doc, "pages[%d]/height", j);
                // A quarter turn exchanges the sides: a page of 210 x 297 goes into a box of 297 x
                // 210.
                bool swap = job_.rotindex == 1 || job_.rotindex == 3;
                bw = swap ? h : w;
                bh = swap ? w : h;
            }
            // a job's pages mostly share one size: their options are made once
            if (!direct && (bw != fitw_ || bh != fith_)) {
                fitw_ = bw;
                fith_ = bh;
                fit_ = "boxsize={" + std::to_string(bw) + " " + std::to_string(bh) + "} fitmethod=entire";
                if (job_.rotindex == 1) fit_ += " orientate=east";
                if (job_.rotindex == 2) fit_ += " orientate=south";
                if (job_.rotindex == 3) fit_ += " orientate=west";
                if (job_.mirror) fit_ += " scale={-1 1}";
            }
            // The copies place the one drawn page again: they show the
            // same random codes, which the trace file lists once.
            for (int copy = 0; copy < repeat && ok_; ++copy, ++at) {
                // The break is made when the next page arrives, not when the part fills up. With
                // 1000 pages per part, page index 1000 ends part 0 and begins part 1, while a job
                // of exactly 1000 pages never opens an empty second part.
                if (!o.open || (perpart_ > 0 && at > 0 && at % perpart_ == 0)) {
                    if (o.open && job_.onepart) {
                        // The part is full: this page begins the next one.
                        stopped = true;
                        // The index of the first page of this input that was not merged, taken
                        // from the main stream.
                        if (k == 0) stoppage_ = j;
                        break;
                    }
                    if (o.open) {
                        endoutput(int(k), errors);
                        ++localpart;
                    }
                    if (!ok_) break;
                    std::string name = partname(job_.outfile, localpart);
                    if (!beginoutput(int(k), streamname(k, name, false), errors)) break;
                }
                // A page that cannot be read or placed fails the merge:
                // an output with a blank page in its place is no output.
                if (direct) {
                    // Off while a page is being placed and on again only after it succeeded:
                    // finish uses it to tell a part that ends on a whole page from one that broke
                    // off inside a page.
                    o.clean = false;
                    PDF_append_pdi_page(p, page, "");
                    if (PDF_get_errnum(p) != 0) {
                        // Reading the input and writing the output can both fail in this one call;
                        // the error number decides which file the message names.
                        const bool written = PDF_get_errnum(p) == kWriteError;
                        errors.push_back(String(written ? "无法写入输出文件：" : "无法打开临时文件：") +
                                         String(written ? o.name : in) + " " + String(PDF_get_errmsg(p)));
                        ok_ = false;
                        break;
                    }
                    o.clean = true;
                    ++o.pages;
                    continue;
                }
                PDF_begin_page_ext(p, bw, bh, "");
                o.clean = false;
                if (PDF_get_errnum(p) == 0) {
                    PDF_fit_pdi_page(p, page, 0, 0, fit_.c_str());
                    if (PDF_get_errnum(p) != 0) {
                        errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
                        ok_ = false;
                        // Leaves the page begun but not ended. As clean is still false, finish
                        // discards the whole part.
                        break;
                    }
                    PDF_end_page_ext(p, "");
                }
                if (PDF_get_errnum(p) != 0) {
                    errors.push_back(String("无法写入输出文件：") + String(o.name) + " " + String(PDF_get_errmsg(p)));
                    ok_ = false;
                } else {
                    o.clean = true;
                    ++o.pages;
                }
            }
            PDF_close_pdi_page(p, page);
        }
        PDF_close_pdi_document(p, doc);
        if (k == 0 && stopped) full_ = true;
        if (k == streams_.size() - 1) {
            pages_ = at;
            part_ = localpart;
        }
    }
    return ok_;
}

// Closes the job, once: later calls return the first result and do nothing else. On success the
// outputs get their final names and the merged inputs are deleted. On failure, or when whole is
// false, the inputs stay and complete parts are kept under their unfinished names.
bool DocumentMerger::finish(std::vector<String>& errors, std::vector<std::string>& outputs, bool whole)
{
    if (done_) return ok_;
    done_ = true;
    // Fixed before the loop: if one stream fails to close, the others are still ended properly and
    // can be kept.
    const bool complete = ok_ && whole;
    for (size_t k = 0; k < streams_.size(); ++k) {
        Output& o = out_[k];
        // A part that reached its page count before the job failed, its
        // last page ended, is whole.
        const bool full = o.open && o.clean && perpart_ > 0 && o.pages == perpart_;
        if (complete || full) endoutput(int(k), errors);
        else if (o.open) {
            // A part cut short is no part: it goes.
            PDF_delete(o.p);
            o.p = nullptr;
            o.open = false;
            std::error_code ec;
            std::filesystem::remove(o.name + ".part", ec);
        }
        if (o.p) PDF_delete(o.p);
        o.p = nullptr;
    }
    if (!whole) ok_ = false;
    if (ok_) {
        // Every part gets its final name, or none does.
        std::vector<std::string> named;
        for (size_t k = 0; k < streams_.size() && ok_; ++k)
            for (const std::string& name : ended_[k]) {
                std::error_code ec;
                std::filesystem::rename(name + ".part", name, ec);
                if (ec) {
                    errors.push_back(String("无法写入输出文件：") + String(name) + " " + String(ec.message()));
                    ok_ = false;
                    break;
                }
                named.push_back(name);
            }
        // Back to ".part", because keepwhole looks for the files of ended_ under that name.
        if (!ok_)
            for (const std::string& name : named) {
                std::error_code ec;
                std::filesystem::rename(name, name + ".part", ec);
            }
        else {
            outputs.insert(outputs.end(), named.begin(), named.end());
            for (auto& e : ended_) e.clear();
        }
    }
    if (!ok_) {
        keepwhole(&errors);
        dropnotes();
        return false;
    }
    // Only now, with the final names given, is there no working file left for the notes to point
    // to.
    dropnotes();
    // The input a full part stopped in holds the next part's pages.
    const size_t merged = full_ ? added_.size() - 1 : added_.size();
    for (size_t i = 0; i < merged; ++i) {
        std::error_code ec;
        for (size_t k = 0; k < streams_.size(); ++k) std::filesystem::remove(streamname(k, added_[i], true), ec);
    }
    return true;
}

// Renames the ended parts of all streams to their unfinished names; one that cannot be renamed is
// removed, so no ".part" is meant to remain. The message counts the files of all streams but names
// only those of the main one: three parts with one twin give a count of 6 and the first and last
// main names.
void DocumentMerger::keepwhole(std::vector<String>* errors)
{
    std::vector<std::string> kept;
    size_t count = 0;
    for (size_t k = 0; k < ended_.size(); ++k) {
        for (const std::string& name : ended_[k]) {
            std::error_code ec;
            const std::string to = unfinishedname(name);
            std::filesystem::rename(name + ".part", to, ec);
            if (ec) {
                std::filesystem::remove(name + ".part", ec);
                continue;
            }
            ++count;
            if (k == 0) kept.push_back(to);
        }
        ended_[k].clear();
    }
    if (!errors || kept.empty()) return;
    String text = "作业未完成，没有文件使用输出文件名；已写完整的" + IntToStr(int(count)) + "个文件改名保留：" +
                  String(kept.front());
    if (kept.size() > 1) text += (kept.size() > 2 ? " 至 " : "、") + String(kept.back());
    errors->push_back(text);
}

// Clearing the name as well makes a later note start a fresh file.
void DocumentMerger::dropnotes()
{
    if (notesfile_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(notesfile_, ec);
    notesfile_.clear();
}

// Ends the job as not whole. Without an error list, as from the destructor, the messages are
// dropped; after finish has run it changes nothing.
void DocumentMerger::abandon(std::vector<String>* errors)
{
    std::vector<String> unheard;
    std::vector<std::string> none;
    finish(errors ? *errors : unheard, none, false);
}

// Stops at the first input that fails or in which a part fills up, but calls finish in either
// case, since that also does the renaming and clearing up after a failure.
bool mergedocuments(const MergeJob& job, std::vector<String>& errors, std::vector<std::string>& outputs)
{
    DocumentMerger m(job);
    for (const auto& [input, count] : job.inputs) {
        (void)count;
        if (!m.add(input, errors) || m.full()) break;
    }
    return m.finish(errors, outputs);
}
