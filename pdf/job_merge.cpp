#include "pdf/job_merge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "pdflib.h"

std::string twinname(const std::string& name) { return twinname(name, "_刀版.pdf"); }

std::string twinname(const std::string& name, const std::string& suffix)
{
    auto at = name.rfind(".pdf");
    if (at == std::string::npos) return name + suffix;
    return name.substr(0, at) + suffix + name.substr(at + 4);
}

std::string partname(const std::string& outfile, int m)
{
    if (m == 0) return outfile;
    std::string stem = outfile;
    if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".pdf") == 0) stem.resize(stem.size() - 4);
    return stem + std::to_string(m) + ".pdf";
}

DocumentMerger::DocumentMerger(const MergeJob& job) : job_(job)
{
    job_.inputs.clear();
    streams_.push_back({});
    if (job_.twin) streams_.push_back({"_刀版.pdf", "_刀版.pdf"});
    for (const MergeTwin& t : job_.twins) streams_.push_back(t);
    out_.resize(streams_.size());
    ended_.resize(streams_.size());
    perpart_ = job_.pagesperfile < 0
                   ? -1
                   : (long long)(job_.pagesperfile == 0 ? 1000 : job_.pagesperfile) * std::max(job_.copies, 1);
}

DocumentMerger::~DocumentMerger()
{
    if (!done_) abandon();
}

std::string DocumentMerger::streamname(size_t k, const std::string& name, bool input) const
{
    if (k == 0) return name;
    return twinname(name, input ? streams_[k].in : streams_[k].out);
}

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
    if (PDF_begin_document(o.p, (name + ".part").c_str(), 0, options.c_str()) == -1) {
        errors.push_back(String("无法创建PDF文件：") + String(name) + " " + String(PDF_get_errmsg(o.p)));
        ok_ = false;
        return false;
    }
    o.open = true;
    return true;
}

bool DocumentMerger::add(const std::string& input, std::vector<String>& errors)
{
    if (!ok_ || done_ || full_) return false;
    added_.push_back(input);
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
        long long at = pages_;
        int localpart = part_;
        const int repeat = std::max(job_.repeat, 1);
        bool stopped = false;
        for (int j = from; j < n && ok_ && !stopped; ++j) {
            int page = PDF_open_pdi_page(p, doc, j + 1, "");
            if (page == -1) {
                errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
                ok_ = false;
                break;
            }
            double w = PDF_pcos_get_number(p, doc, "pages[%d]/width", j);
            double h = PDF_pcos_get_number(p, doc, "pages[%d]/height", j);
            bool swap = job_.rotindex == 1 || job_.rotindex == 3;
            double bw = swap ? h : w, bh = swap ? w : h;
            // a job's pages mostly share one size: their options are made once
            if (bw != fitw_ || bh != fith_) {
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
                if (!o.open || (perpart_ > 0 && at > 0 && at % perpart_ == 0)) {
                    if (o.open && job_.onepart) {
                        // The part is full: this page begins the next one.
                        stopped = true;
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
                PDF_begin_page_ext(p, bw, bh, "");
                if (PDF_get_errnum(p) == 0) {
                    PDF_fit_pdi_page(p, page, 0, 0, fit_.c_str());
                    if (PDF_get_errnum(p) != 0) {
                        errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
                        ok_ = false;
                        break;
                    }
                    PDF_end_page_ext(p, "");
                }
                if (PDF_get_errnum(p) != 0) {
                    errors.push_back(String("无法写入输出文件：") + String(o.name) + " " + String(PDF_get_errmsg(p)));
                    ok_ = false;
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

bool DocumentMerger::finish(std::vector<String>& errors, std::vector<std::string>& outputs)
{
    if (done_) return ok_;
    done_ = true;
    for (size_t k = 0; k < streams_.size(); ++k) {
        Output& o = out_[k];
        if (ok_) endoutput(int(k), errors);
        else if (o.open) {
            // A failed merge leaves no half-written output under the user's name.
            PDF_delete(o.p);
            o.p = nullptr;
            o.open = false;
            std::error_code ec;
            std::filesystem::remove(o.name + ".part", ec);
        }
        if (o.p) PDF_delete(o.p);
        o.p = nullptr;
    }
    // The parts that ended well get their names, also after a later failure.
    for (size_t k = 0; k < streams_.size(); ++k)
        for (const std::string& name : ended_[k]) {
            std::error_code ec;
            std::filesystem::rename(name + ".part", name, ec);
            if (ec) {
                errors.push_back(String("无法写入输出文件：") + String(name) + " " + String(ec.message()));
                ok_ = false;
                std::filesystem::remove(name + ".part", ec);
                continue;
            }
            outputs.push_back(name);
        }
    if (!ok_) return false;
    // The input a full part stopped in holds the next part's pages.
    const size_t merged = full_ ? added_.size() - 1 : added_.size();
    for (size_t i = 0; i < merged; ++i) {
        std::error_code ec;
        for (size_t k = 0; k < streams_.size(); ++k) std::filesystem::remove(streamname(k, added_[i], true), ec);
    }
    return true;
}

void DocumentMerger::abandon()
{
    done_ = true;
    for (size_t k = 0; k < out_.size(); ++k) {
        Output& o = out_[k];
        if (o.p) PDF_delete(o.p);
        o.p = nullptr;
        std::error_code ec;
        if (o.open) std::filesystem::remove(o.name + ".part", ec);
        o.open = false;
        for (const std::string& name : ended_[k]) std::filesystem::remove(name + ".part", ec);
        ended_[k].clear();
    }
}

bool mergedocuments(const MergeJob& job, std::vector<String>& errors, std::vector<std::string>& outputs)
{
    DocumentMerger m(job);
    for (const auto& [input, count] : job.inputs) {
        (void)count;
        if (!m.add(input, errors) || m.full()) break;
    }
    return m.finish(errors, outputs);
}
