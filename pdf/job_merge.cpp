#include "pdf/job_merge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "pdflib.h"

namespace {

constexpr double kPt = 2.83465;

struct Output {
    PDF* p = nullptr;
    std::string name;
    bool open = false;
};

}  // namespace

std::string twinname(const std::string& name)
{
    auto at = name.rfind(".pdf");
    if (at == std::string::npos) return name + "_刀版.pdf";
    return name.substr(0, at) + "_刀版.pdf" + name.substr(at + 4);
}

std::string partname(const std::string& outfile, int m)
{
    if (m == 0) return outfile;
    std::string stem = outfile;
    if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".pdf") == 0) stem.resize(stem.size() - 4);
    return stem + std::to_string(m) + ".pdf";
}

bool mergedocuments(const MergeJob& job, std::vector<String>& errors, std::vector<std::string>& outputs)
{
    (void)kPt;
    const int streams = job.twin ? 2 : 1;
    const long long perpart =
        job.pagesperfile < 0 ? -1 : (long long)(job.pagesperfile == 0 ? 1000 : job.pagesperfile) * std::max(job.copies, 1);
    Output out[2];
    std::vector<std::string> written[2];
    bool ok = true;
    long long pages = 0;
    int part = 0;

    auto endoutput = [&](int k) {
        if (!out[k].open) return;
        PDF_end_document(out[k].p, "");
        out[k].open = false;
        if (PDF_get_errnum(out[k].p) != 0) {
            errors.push_back(String("无法写入输出文件：") + String(out[k].name) + " " + String(PDF_get_errmsg(out[k].p)));
            ok = false;
            return;
        }
        std::error_code ec;
        std::filesystem::rename(out[k].name + ".part", out[k].name, ec);
        if (ec) {
            errors.push_back(String("无法写入输出文件：") + String(out[k].name) + " " + String(ec.message()));
            ok = false;
            return;
        }
        written[k].push_back(out[k].name);
    };
    auto beginoutput = [&](int k, const std::string& name) {
        if (!out[k].p) out[k].p = PDF_new();
        out[k].name = name;
        std::string options = "linearize=false optimize=false compatibility=" + job.pdfver.toStdString();
        // A ".part" of this output that is there already was left by a job
        // that was killed between finishing it and renaming it.
        std::error_code stale;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name + ".part", stale)))
            std::filesystem::remove(name + ".part", stale);
        if (PDF_begin_document(out[k].p, (name + ".part").c_str(), 0, options.c_str()) == -1) {
            errors.push_back(String("无法创建PDF文件：") + String(name) + " " + String(PDF_get_errmsg(out[k].p)));
            ok = false;
            return false;
        }
        out[k].open = true;
        return true;
    };

    std::string fit;
    double fitw = -1, fith = -1;
    for (const auto& [input, count] : job.inputs) {
        (void)count;
        for (int k = 0; k < streams && ok; ++k) {
            std::string in = k == 0 ? input : twinname(input);
            if (!out[k].p) out[k].p = PDF_new();
            PDF* p = out[k].p;
            int doc = PDF_open_pdi_document(p, in.c_str(), 0, "");
            if (doc == -1) {
                errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
                ok = false;
                break;
            }
            int n = int(PDF_pcos_get_number(p, doc, "length:pages"));
            long long at = pages;
            int localpart = part;
            const int repeat = std::max(job.repeat, 1);
            for (int j = 0; j < n && ok; ++j) {
                int page = PDF_open_pdi_page(p, doc, j + 1, "");
                if (page == -1) {
                    errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
                    ok = false;
                    break;
                }
                double w = PDF_pcos_get_number(p, doc, "pages[%d]/width", j);
                double h = PDF_pcos_get_number(p, doc, "pages[%d]/height", j);
                bool swap = job.rotindex == 1 || job.rotindex == 3;
                double bw = swap ? h : w, bh = swap ? w : h;
                // a job's pages mostly share one size: their options are made once
                if (bw != fitw || bh != fith) {
                    fitw = bw;
                    fith = bh;
                    fit = "boxsize={" + std::to_string(bw) + " " + std::to_string(bh) + "} fitmethod=entire";
                    if (job.rotindex == 1) fit += " orientate=east";
                    if (job.rotindex == 2) fit += " orientate=south";
                    if (job.rotindex == 3) fit += " orientate=west";
                    if (job.mirror) fit += " scale={-1 1}";
                }
                // The copies place the one drawn page again: they show the
                // same random codes, which the trace file lists once.
                for (int copy = 0; copy < repeat && ok; ++copy, ++at) {
                    if (!out[k].open || (perpart > 0 && at > 0 && at % perpart == 0)) {
                        if (out[k].open) {
                            endoutput(k);
                            ++localpart;
                        }
                        if (!ok) break;
                        std::string name = partname(job.outfile, localpart);
                        if (!beginoutput(k, k == 0 ? name : twinname(name))) break;
                    }
                    // A page that cannot be read or placed fails the merge:
                    // an output with a blank page in its place is no output.
                    PDF_begin_page_ext(p, bw, bh, "");
                    if (PDF_get_errnum(p) == 0) {
                        PDF_fit_pdi_page(p, page, 0, 0, fit.c_str());
                        if (PDF_get_errnum(p) != 0) {
                            errors.push_back(String("无法打开临时文件：") + String(in) + " " + String(PDF_get_errmsg(p)));
                            ok = false;
                            break;
                        }
                        PDF_end_page_ext(p, "");
                    }
                    if (PDF_get_errnum(p) != 0) {
                        errors.push_back(String("无法写入输出文件：") + String(out[k].name) + " " +
                                         String(PDF_get_errmsg(p)));
                        ok = false;
                    }
                }
                PDF_close_pdi_page(p, page);
            }
            PDF_close_pdi_document(p, doc);
            if (k == streams - 1) {
                pages = at;
                part = localpart;
            }
        }
        if (!ok) break;
    }
    for (int k = 0; k < streams; ++k) {
        if (ok) endoutput(k);
        else if (out[k].open) {
            // A failed merge leaves no half-written output under the user's name.
            PDF_delete(out[k].p);
            out[k].p = nullptr;
            std::error_code ec;
            std::filesystem::remove(out[k].name + ".part", ec);
        }
        if (out[k].p) PDF_delete(out[k].p);
    }
    for (int k = 0; k < streams; ++k) outputs.insert(outputs.end(), written[k].begin(), written[k].end());
    if (!ok) return false;
    for (const auto& [input, count] : job.inputs) {
        (void)count;
        std::error_code ec;
        std::filesystem::remove(input, ec);
        if (job.twin) std::filesystem::remove(twinname(input), ec);
    }
    return true;
}
