// bench_job: output jobs through the real assembly, job start, engine and
// merge, offscreen, each in a child process with a program folder of its own.
//
//   bench_job [--template T.vdp] [--data D.csv] [--out O.pdf] [--records N]
//             [--cores K] [--workers W] [--dialog] [--window] [--in-process]
//             [--no-peer] [--memory] [--texts N[,N...]]
//
// --dialog starts the job as a user does: the main window's export command
// opens the output dialog, whose export button is pressed with the dialog's
// own default pages per file (so the output comes in several files,
// O.pdf, O1.pdf, ...), and the bench waits for the job's end. Its job alone
// runs from the press of the export button; the dialog's opening (which
// asks the spooler for its printers) is given beside it.
// --workers W sets design.ini's [PRINT] workers=W for the job (one process,
// the window's own job start with W workers; 0 is one per core).
// --window is --dialog as a user has it: the shipped design.ini unchanged
// (every record of the data in memory, the shipped workers unless --workers
// is given) and the main window shown; it prints the process's peak memory
// with the records loaded, before the export, beside its peak while it
// exports them, with the make-up of each (the anonymous pages by kind).
// --in-process runs the job in the bench's own process (one core), so that
// a heap profiler started on the bench sees it.
//
// Without --template the committed standard label (bench/job/standard.vdp)
// is printed; without --data the bench writes the standard data of N records
// (default 10,000). With K > 1, K processes each print an equal share of the
// records into O-1.pdf ... O-K.pdf, each pinned to its own core (of those
// the bench may run on: `taskset -c 8-15 bench_job ...` chooses them). The
// ReportLab peer (bench/job/peer.py, Debian's python3-reportlab) prints the
// same records once, in one process. Every output is checked (qpdf --check,
// of a sample of its pages beyond 20,000 pages; page count, the first and
// last page's EAN-13 and QR code by ZXing, the first record's name in the
// text layer) before its figures count.
// --memory prints our peak memory for 1,000, 10,000, 100,000 and 1,000,000
// records (one process each, maxsize 5, so 50,000 records held in memory).
// --texts N,... times the job start of large templates: for each N, the
// standard label with its two texts repeated to N text elements (each copy
// over the first, with a rich-text block of its own; the two codes once)
// prints the records (--records, say 10) in a process of its own, checked as
// the standard label is; the line gives the assembly (the elements' records
// and fonts, until MPDFPrint hands the job to its thread), the job alone
// (assembly, drawing, merge) and the job alone's share a text element.
//
// Measured (`taskset -c 14 bench_job --texts 600,1200,5000 --records 10
// --no-peer`, RelWithDebInfo, the shared machine at load 15 to 25, where the
// job often shares its core: wall about twice the processor time), before
// and after each font file's face records were kept per process:
//   texts   assembly before / after     job alone (processor) before / after
//     600   2.6-3.2 s / 0.014-0.024 s   2.8-3.3 s (1.4-1.7) / 0.13-0.19 s (0.08-0.09)
//   1,200   3.7-5.6 s / 0.022-0.046 s   3.9-5.9 s (1.9-2.9) / 0.18-0.30 s (0.13)
//   5,000   6.8-14.3 s / 0.088-0.18 s   7.3-15.1 s (6.4-7.5) / 0.50-1.02 s (0.44-0.49)
// At load 9 to 10 on cores 5, 13 and 14: 5,000 texts 0.085-0.087 s assembly,
// 0.497-0.508 s job alone (0.45-0.47 s processor). See bench/job/README.md.
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/fontstudio.h"
#include "app/job_globals.h"
#include "base/settings.h"
#include "app/smartform.h"
#include "app/startup.h"
#include "bench/support/bench_support.h"
#include "bench/support/offscreen_designer.h"
#include "output/printer_form.h"
#include "pdf/job_merge.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string tmpl = std::string(TAVIK_SOURCE_DIR) + "/bench/job/standard.vdp";
    std::string data, out = "bench_job.pdf";
    long records = 10000;
    int cores = 1;
    int workers = 1;
    bool peer = true, memory = false, dialog = false, window = false, inprocess = false;
    bool workersgiven = false;
    bool standarddata = true;
    std::vector<int> texts;  // --texts: the sizes of the job-start runs
};

std::string readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The standard label with its two text elements repeated to `n` (the
// copies at the same place, each with its rich-text block), its codes once.
std::string manytexts(const std::string& label, int n)
{
    const size_t objat = label.find("    <object", label.find("  <page"));
    const size_t codeat = label.find("    <object type=\"barcode\"", objat);
    const size_t rootend = label.find("</root>") + 7;
    const std::string texts = label.substr(objat, codeat - objat);
    std::string blocks = label.substr(rootend);
    while (!blocks.empty() && (blocks[0] == '\r' || blocks[0] == '\n')) blocks.erase(0, 1);
    std::string objects, rich;
    for (int k = 0; k < n / 2; ++k) {
        objects += texts;
        rich += blocks;
    }
    return label.substr(0, objat) + objects + label.substr(codeat, rootend - codeat) + "\r\n" + rich;
}

std::string ean13(long i)
{
    char digits[13];
    std::snprintf(digits, sizeof digits, "690%09ld", i);
    int sum = 0;
    for (int k = 0; k < 12; ++k) sum += (digits[k] - '0') * (k % 2 ? 3 : 1);
    return std::string(digits, 12) + char('0' + (10 - sum % 10) % 10);
}

std::string url(long i) { return "https://trace.example.org/q?id=" + std::to_string(i); }

// The standard data, records from..to (from 1): UTF-8, LF.
void writestandard(const std::string& path, long from, long to)
{
    std::ofstream out(path, std::ios::binary);
    out << "id,name,batch,ean13,url\n";
    char batch[24];  // "B" and any long in decimal
    for (long i = from; i <= to; ++i) {
        std::snprintf(batch, sizeof batch, "B%06ld", i);
        out << i << ",产品" << i << "," << batch << "," << ean13(i) << "," << url(i) << "\n";
    }
}

// The share of a data file: its header and records from..to (from 1).
void writeshare(const std::string& in, const std::string& path, long from, long to)
{
    std::ifstream src(in, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    std::string line;
    if (std::getline(src, line)) out << line << "\n";
    for (long i = 1; i <= to && std::getline(src, line); ++i)
        if (i >= from) out << line << "\n";
}

long datarecords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    long n = -1;
    std::string line;
    while (std::getline(in, line)) ++n;
    return std::max(n, 0L);
}

// The data file a template names (its datafilename attribute).
std::string templatedata(const std::string& tmpl)
{
    std::ifstream in(tmpl, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::smatch m;
    std::string text = s.str();
    if (std::regex_search(text, m, std::regex("datafilename=\"([^\"]*)\""))) return m[1];
    return "data.csv";
}

// The processor time of this process so far (all its threads): on a shared
// machine it shows the job's own cost when waits for a core stretch the
// wall time.
double cpuseconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// The job's workers (--workers), as design.ini gets them.
int benchworkers = 1;
bool benchdialog = false;
bool benchwindow = false;    // the shipped settings and the main window shown
bool benchshipped = false;   // design.ini as shipped (maxsize, workers)
bool benchkeepworkers = false;

// A field of /proc/self/status in MB: VmHWM (the peak resident memory so
// far), RssAnon, RssFile.
double statusmb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atof(line.c_str() + n + 1) / 1024;
    return 0;
}
double peakrss() { return statusmb("VmHWM"); }

// The process's resident anonymous pages by kind, from /proc/self/smaps:
// the main heap, the other threads' malloc heaps (64 MiB-aligned mappings),
// mappings just above a guard page (thread stacks, whose untouched pages are
// not resident, and any large block mapped right above one) and the rest
// (large blocks mapped on their own, the libraries' own mappings), in MB.
std::string anonymousparts()
{
    std::ifstream in("/proc/self/smaps");
    std::string line;
    double heap = 0, arenas = 0, stacks = 0, other = 0;
    unsigned long lastend = 0, lastsize = 0;
    bool lastguard = false;
    double* into = nullptr;
    while (std::getline(in, line)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {}, path[512] = {};
        unsigned long off = 0, inode = 0;
        char dev[16] = {};
        const int n = std::sscanf(line.c_str(), "%lx-%lx %7s %lx %15s %lu %511s", &from, &to, perms, &off, dev, &inode, path);
        if (n >= 6 && line.find(':') != std::string::npos && !std::isupper(static_cast<unsigned char>(line[0]))) {
            const bool anon = inode == 0 && (n == 6 || path[0] == '[');
            into = nullptr;
            if (anon && std::strcmp(path, "[heap]") == 0) into = &heap;
            else if (anon && n == 6 && perms[0] == 'r' && perms[1] == 'w') {
                if ((from & ((64ul << 20) - 1)) == 0) into = &arenas;
                else if (lastguard && lastend == from && lastsize <= 64 * 1024) into = &stacks;
                else into = &other;
            } else if (anon && n == 6) into = &other;
            lastguard = anon && n == 6 && std::strncmp(perms, "---", 3) == 0;
            lastend = to;
            lastsize = to - from;
            continue;
        }
        if (into && line.compare(0, 4, "Rss:") == 0) *into += std::atof(line.c_str() + 4) / 1024;
    }
    const struct mallinfo2 mi = mallinfo2();
    char out[240];
    std::snprintf(out, sizeof out,
                  "main heap %.1f, thread heaps %.1f, above guard pages %.1f, other %.1f MB; malloc's free blocks %.1f MB",
                  heap, arenas, stacks, other, double(mi.fordblks) / (1024 * 1024));
    return out;
}

// What the window holds with its records loaded: resident anonymous and
// file pages, and the heap's blocks in use (malloc's own count).
void holdings(const char* when)
{
    const struct mallinfo2 mi = mallinfo2();
    std::fprintf(stderr, "window %s: resident %.1f MB (anonymous %.1f, files %.1f), heap in use %.1f MB\n", when,
                 statusmb("VmRSS"), statusmb("RssAnon"), statusmb("RssFile"),
                 double(mi.uordblks + mi.hblkhd) / (1024 * 1024));
    std::fprintf(stderr, "    anonymous: %s\n", anonymousparts().c_str());
}

// One job in this (child) process: returns 0 when the output was written.
int printjob(const std::string& tmpl, const std::string& data, const std::string& out)
{
    QTemporaryDir home;
    const QString dir = home.path();
    bench::copytree(QString(TAVIK_SOURCE_DIR) + "/resources", dir);
    {
        // The least record capacity the job start accepts (50,000 records in
        // memory); the fonts are the shipped settings' and the start-up scan's.
        std::ifstream in((dir + "/design.ini").toStdString());
        std::stringstream s;
        s << in.rdbuf();
        std::string ini = s.str();
        if (!benchshipped) ini = std::regex_replace(ini, std::regex("\nmaxsize=[^\n]*"), "\nmaxsize=5");
        if (!benchshipped || benchkeepworkers)
            ini = std::regex_replace(ini, std::regex("\nworkers=[^\n]*"), "\nworkers=" + std::to_string(benchworkers));
        std::ofstream((dir + "/design.ini").toStdString()) << ini;
    }
    SetProgramDir(String(dir + "/"));
    const std::string job = (dir + "/job.vdp").toStdString();
    fs::copy_file(tmpl, job);
    fs::copy_file(data, (dir.toStdString() + "/" + templatedata(tmpl)));

    bench::OffscreenApp app;
    const std::string output = fs::absolute(out).string();
    // The files of an earlier run go first: a job that replaces them pays
    // for freeing their blocks (a discard on every rename, on this
    // machine's disk) within its own time.
    for (int m = 0;; ++m) {
        std::error_code ec;
        if (!fs::remove(partname(output, m), ec) && m > 0) break;
    }
    vcl::SetDialogHook([&](TCommonDialog* d) {
        auto* save = dynamic_cast<TSaveDialog*>(d);
        if (!save) return false;
        save->FileName = String(output);
        return true;
    });
    createforms(Application);
    if (benchwindow) {
        // The window as a user sees it, drawn before the template is opened.
        SmartForm->Show();
        Application->ProcessMessages();
    }
    SmartForm->openxml(String(QString::fromStdString(job)));
    if (app.boxes) return 2;
    if (benchwindow)
        for (int k = 0; k < 20; ++k) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    const double peakbefore = peakrss();
    if (benchwindow) holdings("with the records loaded");
    // One output file however many records (the output dialog's pages per file).
    if (!benchdialog) SmartForm->opercnt = 2000000;
    // The job alone (assembly to merged output), apart from opening the
    // template and loading its data into the record window; through the
    // dialog, from the press of its export button (the dialog's opening,
    // which asks the spooler for its printers, is timed on its own).
    auto t0 = std::chrono::steady_clock::now();
    double cpu0 = cpuseconds();
    double dialogsecs = 0;
    if (benchdialog) {
        // The dialog as it opens, every record chosen; its export button
        // closes it and the command starts the job.
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            if (PrinterFrm->Edit1->Text->IsEmpty()) PrinterFrm->Edit1->Text = "1...";
            const auto opened = std::chrono::steady_clock::now();
            dialogsecs = std::chrono::duration<double>(opened - t0).count();
            t0 = opened;
            cpu0 = cpuseconds();
            PrinterFrm->ExportPDFBtn->Click();
            pressed = PrinterFrm->ModalResult == mrOk;
            if (!pressed) PrinterFrm->Cancel->Click();
        });
        SmartForm->NoutprintClick(nullptr);
        if (!pressed || app.boxes) return 3;
    } else if (!SmartForm->MPDFPrint()) return 3;
    // The elements assembled and the job handed to its thread.
    const double started = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The make-up of the highest resident memory seen while the job runs
    // (sampled every 20 ms).
    double highest = 0;
    std::string athighest;
    auto lastsample = std::chrono::steady_clock::now();
    while (SmartForm->jobrunning()) {
        if (benchwindow && std::chrono::steady_clock::now() - lastsample > std::chrono::milliseconds(20)) {
            lastsample = std::chrono::steady_clock::now();
            if (const double rss = statusmb("VmRSS"); rss > highest) {
                highest = rss;
                const struct mallinfo2 mi = mallinfo2();
                char line[200];
                std::snprintf(line, sizeof line, "resident %.1f MB (anonymous %.1f, files %.1f), heap in use %.1f MB", rss,
                              statusmb("RssAnon"), statusmb("RssFile"), double(mi.uordblks + mi.hblkhd) / (1024 * 1024));
                athighest = line + std::string("\n    anonymous: ") + anonymousparts();
            }
        }
        CheckSynchronize();
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CheckSynchronize();
    Application->ProcessMessages();
    if (benchwindow) std::fprintf(stderr, "window at its highest while exporting: %s\n", athighest.c_str());
    std::ofstream(output + ".time") << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
                                    << " " << cpuseconds() - cpu0 << " " << SmartForm->opercnt << " " << peakbefore
                                    << " " << peakrss() << " " << started << " " << dialogsecs;
    if (!SmartForm->errorstr.IsEmpty()) {
        std::fprintf(stderr, "job error: %s\n", SmartForm->errorstr.toStdString().c_str());
        return 4;
    }
    return fs::exists(output) ? 0 : 5;
}

// Page checks of the standard label: EAN-13 and QR of record `id`.
std::string checkpage(const std::string& path, int page, long id)
{
    const double mm = 2.83465;
    std::vector<bench::ExpectedCode> codes = {
        {2 * mm, 15 * mm, 37 * mm, 23 * mm, "EAN13", ean13(id)},
        {41 * mm, 2 * mm, 17 * mm, 17 * mm, "QRCode", url(id)},
    };
    return bench::checkCodes(path, page, 300, codes);
}

// Where the sampled pages of large outputs are written (the bench's own
// temporary folder).
std::string scratchdir;

// qpdf --check keeps every object it has read: about 11 KB a page of the
// standard label, 1.1 GB at 100,000 pages and 10.7 GB at a million. Outputs
// of up to this many pages are checked whole.
constexpr int kWholeCheck = 20000;

// The pages of a larger output that are checked, as mutool takes a page
// list (from 1), and how many: the first and last 500 and 1,000 spread
// evenly between, at least one in every 1,000 pages, so that every
// temporary document of the job (1,020 pages each) has pages among them.
// A page far into a branch of the page tree costs MuPDF the pages before
// it in that branch: 3,000 spread pages of a million took it 750 MB.
struct Sample {
    std::string list;
    int pages = 0;
};

Sample samplepages(int pages)
{
    const int ends = 500, between = 1000;
    const int step = std::clamp((pages - 2 * ends) / between, 1, 1000);
    Sample s{"1-" + std::to_string(ends), ends};
    for (int p = ends + step; p <= pages - ends; p += step, ++s.pages) s.list += "," + std::to_string(p);
    s.list += "," + std::to_string(pages - ends + 1) + "-" + std::to_string(pages);
    s.pages += ends;
    return s;
}

// qpdf --check and MuPDF's page count; beyond kWholeCheck pages (or of
// unknown count, pages < 0, beyond it as MuPDF counts), the sampled pages
// only: MuPDF copies them with the objects they use into a file of their
// own, decoding every stream it copies (qpdf --check leaves the labels'
// form streams undecoded), and qpdf checks the copy. MuPDF holds the
// cross-reference table and the branches of the page tree that lead to the
// sampled pages, about 0.5 KB a page (120 MB at 100,000 pages, 500 MB at a
// million, where qpdf --check of the whole took 10.7 GB). The copy must be
// made without a warning (a damaged object, a stream that does not decode,
// a table to repair), and qpdf must pass it.
std::string checkvalid(const std::string& path, int pages)
{
    if (pages >= 0 && pages <= kWholeCheck) return bench::checkPdf(path, pages);
    std::string error;
    const int n = testsupport::pdfPageCount(path, &error);
    if (n < 0 || (pages >= 0 && n != pages))
        return "MuPDF counts " + std::to_string(n) + " pages, not " + std::to_string(pages) + " " + error;
    std::string report;
    if (n <= kWholeCheck)
        return testsupport::qpdfCheck(path, &report) ? std::string() : "qpdf --check: " + report.substr(0, 400);
    const std::string sample = scratchdir + "/sampled-pages.pdf";
    const Sample pick = samplepages(n);
    const auto copy = testsupport::runTool({"mutool", "clean", "-gg", "-d", path, sample, pick.list});
    std::string e;
    if (copy.exitCode != 0 || !copy.output.empty())
        e = "mutool clean of the sampled pages: " + copy.output.substr(0, 400);
    else if (!testsupport::qpdfCheck(sample, &report))
        e = "qpdf --check of the sampled pages: " + report.substr(0, 400);
    else if (testsupport::pdfPageCount(sample, &error) != pick.pages)
        e = "the copy of the sampled pages has not " + std::to_string(pick.pages) + " pages " + error;
    fs::remove(sample);
    return e;
}

std::string checkany(const std::string& path) { return checkvalid(path, -1); }

std::string checkstandard(const std::string& path, long first, long last)
{
    std::string e = checkvalid(path, int(last - first + 1));
    if (e.empty()) e = checkpage(path, 0, first);
    if (e.empty()) e = checkpage(path, int(last - first), last);
    if (e.empty()) {
        // The first page's text only: a whole million-page text layer takes
        // pdftotext longer than the job.
        auto r = testsupport::runTool({"pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", path, "-"});
        std::string all;
        for (char c : r.output)
            if (!std::isspace(static_cast<unsigned char>(c))) all += c;
        if (r.exitCode != 0 || all.find("产品" + std::to_string(first)) == std::string::npos)
            e = path + ": no name in the text layer";
    }
    return e;
}

long filesize(const std::string& path)
{
    std::error_code ec;
    auto n = fs::file_size(path, ec);
    return ec ? -1 : long(n);
}

struct Run {
    bool ok = false;
    long perfile = 0;    // pages per output file of the first process's job
    double secs = 0, peakMb = 0;
    double jobsecs = 0;  // the longest job of the processes, without start-up and data loading
    double jobcpu = 0;   // the processor time of that longest job
    double peakbefore = 0, peakjob = 0;  // the first process's peak before its job and at its end (VmHWM)
    double started = 0;  // that job's assembly, until MPDFPrint returned
    double dialog = 0;   // the output dialog's opening, before the job (--dialog)
};

struct JobTimes {
    double secs = 0, cpu = 0;
    long perfile = 0;
    double peakbefore = 0, peakjob = 0;
    double started = 0;  // from the job's start until MPDFPrint returned
    double dialog = 0;   // the output dialog's opening (--dialog)
};

JobTimes jobseconds(const std::string& out)
{
    std::ifstream in(out + ".time");
    JobTimes t;
    in >> t.secs >> t.cpu >> t.perfile >> t.peakbefore >> t.peakjob >> t.started >> t.dialog;
    in.close();
    fs::remove(out + ".time");
    return t;
}

// K processes at once, process i printing `shares[i]` into `outs[i]` on core i.
Run parallel(const Options& o, const std::vector<std::string>& shares, const std::vector<std::string>& outs)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const auto t0 = std::chrono::steady_clock::now();
    // The cores this bench may use (taskset picks them on a shared machine),
    // one to each process in turn.
    std::vector<int> cores;
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &allowed)) cores.push_back(c);
        if (cores.empty()) cores.push_back(0);
    }
    std::vector<pid_t> pids;
    if (o.inprocess && shares.size() == 1) {
        Run r;
        r.ok = printjob(o.tmpl, shares[0], outs[0]) == 0;
        r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        r.peakMb = peakrss();
        const JobTimes t = jobseconds(fs::absolute(outs[0]).string());
        r.jobsecs = t.secs, r.jobcpu = t.cpu, r.perfile = t.perfile, r.peakbefore = t.peakbefore, r.peakjob = t.peakjob;
        r.dialog = t.dialog;
        return r;
    }
    for (size_t i = 0; i < shares.size(); ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            // A process of one worker takes one core of its own; a process of
            // several workers keeps every core the bench may run on, or its
            // workers would take turns on one.
            if (benchworkers == 1 && (!benchshipped || benchkeepworkers)) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cores[i % cores.size()], &set);
                sched_setaffinity(0, sizeof set, &set);
            }
            _exit(printjob(o.tmpl, shares[i], outs[i]));
        }
        pids.push_back(pid);
    }
    Run r;
    r.ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        rusage ru{};
        wait4(pid, &status, 0, &ru);
        r.ok = r.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "a job process failed (status %d)\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        r.peakMb = std::max(r.peakMb, double(ru.ru_maxrss) / 1024);
    }
    r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const std::string& out : outs) {
        const JobTimes t = jobseconds(fs::absolute(out).string());
        if (t.secs > r.jobsecs) r.jobsecs = t.secs, r.jobcpu = t.cpu, r.started = t.started, r.dialog = t.dialog;
        if (!r.perfile) r.perfile = t.perfile, r.peakbefore = t.peakbefore, r.peakjob = t.peakjob;
    }
    return r;
}

// The peer's fonts from the shipped settings, as "file#face": the font of
// the texts' Arial, then the stand-ins of 宋体 and the fallback fonts, in
// the order a job tries them (the peer takes the first it can embed).
std::vector<std::string> peerfonts()
{
    const testsupport::ProgramFolder home;
    ThreadRunFONT(nullptr);
    std::vector<std::string> out;
    auto add = [&](const QString& name) {
        const String file = fontstudio.getdir(String(name));
        if (!file.IsEmpty()) out.push_back(file.toStdString() + "#" + std::to_string(fontstudio.getface(String(name))));
    };
    add("Arial");
    for (const auto& [name, standins] : fontstudio.substitutions())
        if (name == "宋体")
            for (const QString& s : standins) add(s);
    const QString fallback = TIniFile(designpath()).ReadString("FONT", "fallbackfonts", "").qt();
    QRegularExpression fontname("fontname=\\{([^}]*)\\}");
    for (auto it = fontname.globalMatch(fallback); it.hasNext();) add(it.next().captured(1));
    return out;
}

Run peer(const std::string& data, const std::string& out)
{
    const std::vector<std::string> fonts = peerfonts();
    std::fflush(stdout);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::string script = std::string(TAVIK_SOURCE_DIR) + "/bench/job/peer.py";
        std::vector<const char*> args = {"python3", script.c_str(), data.c_str(), out.c_str()};
        for (const std::string& f : fonts) args.push_back(f.c_str());
        args.push_back(nullptr);
        execv("/usr/bin/python3", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakMb = double(ru.ru_maxrss) / 1024;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

void report(const char* who, const Run& r, long records, long bytes)
{
    std::printf("%-10s %9ld records %8.2f s %9.0f records/s  peak %7.1f MB  %10ld bytes", who, records, r.secs,
                records / std::max(r.secs, 1e-9), r.peakMb, bytes);
    if (r.jobsecs > 0)
        std::printf("  (job alone %.2f s, %.0f records/s; processor %.2f s)", r.jobsecs,
                    records / std::max(r.jobsecs, 1e-9), r.jobcpu);
    if (r.dialog > 0) std::printf("  (the output dialog opened in %.3f s)", r.dialog);
    std::printf("\n");
}

// The largest resident set of this process and of any process it waited
// for (the jobs, qpdf, MuPDF's and poppler's tools): the checks of a large
// output must not take a shared machine's memory either.
void reportpeaks()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("peak RSS, checks included: this process %.1f MB, the largest job or checker %.1f MB\n",
                double(self.ru_maxrss) / 1024, double(children.ru_maxrss) / 1024);
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--template") o.tmpl = value();
        else if (a == "--data") {
            o.data = value();
            o.standarddata = false;
        } else if (a == "--out") o.out = value();
        else if (a == "--records") o.records = std::atol(value().c_str());
        else if (a == "--cores") o.cores = std::atoi(value().c_str());
        else if (a == "--workers") o.workers = std::atoi(value().c_str()), o.workersgiven = true;
        else if (a == "--no-peer") o.peer = false;
        else if (a == "--dialog") o.dialog = true;
        else if (a == "--window") o.dialog = o.window = true;
        else if (a == "--in-process") o.inprocess = true;
        else if (a == "--memory") o.memory = true;
        else if (a == "--texts") {
            std::stringstream list(value());
            for (std::string n; std::getline(list, n, ',');)
                if (std::atoi(n.c_str()) >= 2) o.texts.push_back(std::atoi(n.c_str()));
            if (o.texts.empty()) return false;
        }
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return false;
        }
    }
    return o.records > 0 && o.cores > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) return 2;
    benchworkers = o.workers;
    benchdialog = o.dialog;
    benchwindow = benchshipped = o.window;
    benchkeepworkers = o.workersgiven;
    if (o.dialog && (o.cores != 1 || o.memory || !o.standarddata)) {
        std::fprintf(stderr, "--dialog prints the standard data in one process\n");
        return 2;
    }
    QTemporaryDir work;
    const std::string dir = work.path().toStdString();
    scratchdir = dir;

    if (o.memory) {
        bool ok = true;
        for (long n : {1000L, 10000L, 100000L, 1000000L}) {
            const std::string data = dir + "/memory.csv", out = dir + "/memory.pdf";
            writestandard(data, 1, n);
            Run r = parallel(o, {data}, {out});
            std::string e = r.ok ? checkstandard(out, 1, n) : "job failed";
            if (!e.empty()) std::fprintf(stderr, "%ld records: %s\n", n, e.c_str());
            ok = ok && e.empty();
            report("memory", r, n, filesize(out));
            fs::remove(out);
        }
        reportpeaks();
        return ok ? 0 : 1;
    }

    if (!o.texts.empty()) {
        if (o.dialog || o.cores != 1 || !o.standarddata || o.tmpl != Options().tmpl) {
            std::fprintf(stderr, "--texts prints the standard data in one process\n");
            return 2;
        }
        const std::string data = dir + "/standard.csv", out = dir + "/texts.pdf";
        writestandard(data, 1, o.records);
        const std::string label = readall(o.tmpl);
        std::printf("%8s %8s %10s %10s %10s %10s %14s\n", "texts", "records", "assembly s", "job s", "processor",
                    "peak MB", "job ms a text");
        bool ok = true;
        for (int n : o.texts) {
            Options one = o;
            one.tmpl = dir + "/texts" + std::to_string(n) + ".vdp";
            std::ofstream(one.tmpl, std::ios::binary) << manytexts(label, n);
            Run r = parallel(one, {data}, {out});
            const std::string e = r.ok ? checkstandard(out, 1, o.records) : "job failed";
            fs::remove(out);
            fs::remove(one.tmpl);
            if (!e.empty()) {
                std::fprintf(stderr, "%d texts: %s\n", n, e.c_str());
                ok = false;
                continue;
            }
            std::printf("%8d %8ld %10.3f %10.3f %10.3f %10.1f %14.3f\n", n, o.records, r.started, r.jobsecs,
                        r.jobcpu, r.peakMb, 1000 * r.jobsecs / n);
            std::fflush(stdout);
        }
        return ok ? 0 : 1;
    }

    std::string data = o.data;
    if (o.standarddata) {
        data = dir + "/standard.csv";
        writestandard(data, 1, o.records);
    } else {
        o.records = std::min(o.records, datarecords(data));
    }
    // Equal shares, in record order.
    std::vector<std::string> shares, outs;
    std::vector<std::pair<long, long>> ranges;
    for (int i = 0; i < o.cores; ++i) {
        long from = o.records * i / o.cores + 1, to = o.records * (i + 1) / o.cores;
        ranges.push_back({from, to});
        std::string share = dir + "/share" + std::to_string(i + 1) + ".csv";
        writeshare(data, share, from, to);
        shares.push_back(share);
        std::string out = o.out;
        if (o.cores > 1) out = fs::path(o.out).replace_extension().string() + "-" + std::to_string(i + 1) + ".pdf";
        // Absolute before any job runs: opening a template makes its folder
        // the current one, and a job in this process removes that folder.
        outs.push_back(fs::absolute(out).string());
    }
    Run ours = parallel(o, shares, outs);
    bool ok = ours.ok;
    long bytes = 0;
    if (o.dialog && ok) {
        // The dialog's pages per file: every part whole and valid, the
        // first and last record's codes where they belong.
        const long per = std::max(ours.perfile, 1L);
        const long parts = (o.records + per - 1) / per;
        for (long m = 0; m < parts && ok; ++m) {
            const std::string part = partname(outs[0], int(m));
            const long first = m * per + 1, last = std::min(o.records, (m + 1) * per);
            std::string e = checkvalid(part, int(last - first + 1));
            if (e.empty() && m == 0) e = checkstandard(part, first, last);
            if (e.empty() && m == parts - 1) e = checkpage(part, int(last - first), last);
            if (!e.empty()) {
                std::fprintf(stderr, "%s\n", e.c_str());
                ok = false;
            }
            bytes += filesize(part);
        }
        if (ok && fs::exists(partname(outs[0], int(parts)))) {
            std::fprintf(stderr, "more output files than %ld pages per file make\n", per);
            ok = false;
        }
        if (ok) {
            std::printf("(output dialog: %ld pages per file, %ld files)\n", per, parts);
            if (o.window)
                std::printf("window: peak %.1f MB with the records loaded, %.1f MB while it exports them (%+.1f MB)\n",
                            ours.peakbefore, ours.peakjob, ours.peakjob - ours.peakbefore);
            report("tavik", ours, o.records, bytes);
            reportpeaks();
        }
        return ok ? 0 : 1;
    }
    for (size_t i = 0; i < outs.size() && ok; ++i) {
        std::string e = o.standarddata ? checkstandard(outs[i], ranges[i].first, ranges[i].second)
                                       : checkany(outs[i]);
        if (!e.empty()) {
            std::fprintf(stderr, "%s\n", e.c_str());
            ok = false;
        }
        bytes += filesize(outs[i]);
    }
    if (ok) {
        report("tavik", ours, o.records, bytes);
        reportpeaks();
    }
    // The peer knows the standard label only.
    if (o.peer && o.tmpl == Options().tmpl) {
        const std::string out = dir + "/peer.pdf";
        Run r = peer(data, out);
        std::string e = r.ok ? (o.standarddata ? checkstandard(out, 1, o.records) : checkany(out))
                             : "the peer failed";
        if (e.empty()) report("reportlab", r, o.records, filesize(out));
        else std::fprintf(stderr, "peer: %s\n", e.c_str());
    }
    return ok ? 0 : 1;
}
