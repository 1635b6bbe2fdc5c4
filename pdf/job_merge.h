// Joining the temporary documents of a job into its output files: parts of
// a set number of pages, turned or mirrored as the print set-up asks, each
// page keeping its own size. The thread's merge and the window's merge
// handler use this one implementation.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vcl/vcl.h"

struct PDF_s;

// A document merged beside each input and output: the names with ".pdf"
// replaced by `in` and by `out`.
struct MergeTwin {
    std::string in, out;
};

struct MergeJob {
    std::vector<std::pair<std::string, int>> inputs;  // temporary documents and their page counts
    bool twin = false;          // each input has a die-line twin ("_刀版.pdf") to merge alike
    std::vector<MergeTwin> twins;  // further twins, merged alike
    std::string outfile;        // part 0; part m is the name without ".pdf" + m + ".pdf"
    int pagesperfile = 0;       // pages per part before copies; 0 is 1000; below 0: one part
    int copies = 1;             // copies per page already in the inputs
    int repeat = 1;             // times the merge places each input page (copies drawn once)
    int rotindex = 0;           // 0 none, 1 east, 2 south, 3 west
    bool mirror = false;
    String pdfver = "1.7";
    int firstpage = 0;          // the first input's page (from 0) to begin at
    // Only the part `outfile` names is written: the merge stops where the
    // next part would begin; that input stays and resumepage() says where.
    bool onepart = false;
    // The job folder: the working name of every part is noted there before
    // it is written, so that what a killed job left beside the output is
    // found again (removeleftparts); empty: not noted.
    std::string notes;
};

// The twin's name of a document: ".pdf" replaced by "_刀版.pdf".
std::string twinname(const std::string& name);
// The name with its ".pdf" replaced by `suffix` (which holds its own ".pdf").
std::string twinname(const std::string& name, const std::string& suffix);
// The name of part m of the output.
std::string partname(const std::string& outfile, int m);
// The name a whole part of a job that failed is kept under, so that it is
// not taken for a finished job's: "_作业未完成" before ".pdf".
std::string unfinishedname(const std::string& name);

// Removes what jobs that never ended left under the working names noted in
// `folder`: each "<part>.part", and the writer's "<part>.part.part<pid>-<n>"
// of a process that no longer runs (regular files only), then the notes.
// Nothing else is touched.
void removeleftparts(const std::string& folder);

// Merges the inputs one at a time, as they are handed to it (job.inputs is
// not read): each part is written under its name + ".part" and keeps that
// name until finish, so nothing appears under a final name before the whole
// output is known good. A job that fails leaves none under its final name:
// a part cut short is removed, and the parts that ended whole are kept
// under unfinishedname, which the errors list. One thread at a time.
class DocumentMerger {
public:
    explicit DocumentMerger(const MergeJob& job);
    ~DocumentMerger();  // abandons an output that was not finished
    DocumentMerger(const DocumentMerger&) = delete;
    DocumentMerger& operator=(const DocumentMerger&) = delete;
    // Places every page of `input` (and of its twin); false with the message
    // in `errors` once an input cannot be read or an output written, and for
    // every input after that.
    bool add(const std::string& input, std::vector<String>& errors);
    // Ends the open parts and, when every input merged and every part ended
    // well, gives the parts their final names, lists them in `outputs` and
    // deletes the inputs (but the one a full one-part merge stopped in).
    // `whole` false: the job failed before all its inputs came, and nothing
    // takes a final name. False when anything failed.
    bool finish(std::vector<String>& errors, std::vector<std::string>& outputs, bool whole = true);
    // The job failed: the open part is removed, the whole ones kept under
    // unfinishedname (said in `errors` when given); the inputs stay.
    void abandon(std::vector<String>* errors = nullptr);
    bool ok() const { return ok_; }
    // A one-part merge whose part is full: no further input is taken; the
    // input it stopped in stays, to be resumed at that page.
    bool full() const { return full_; }
    int resumepage() const { return stoppage_; }

private:
    MergeJob job_;
    std::vector<MergeTwin> streams_;  // the main document first, with empty suffixes
    long long perpart_ = -1;
    long long pages_ = 0;
    int part_ = 0;
    bool ok_ = true, done_ = false, full_ = false;
    int stoppage_ = 0;
    std::string fit_;
    double fitw_ = -1, fith_ = -1;
    std::vector<std::string> added_;
    std::vector<std::vector<std::string>> ended_;  // parts ended well, under their ".part" names
    struct Output {
        PDF_s* p = nullptr;
        std::string name;
        bool open = false;
        long long pages = 0;  // pages placed in the open part
        bool clean = true;    // its last page ended without error
    };
    std::vector<Output> out_;
    std::string notesfile_;  // this merger's notes in job_.notes; empty until the first part
    std::string streamname(size_t k, const std::string& name, bool input) const;
    void endoutput(int k, std::vector<String>& errors);
    bool beginoutput(int k, const std::string& name, std::vector<String>& errors);
    void note(const std::string& working);
    // The parts that ended whole go to their unfinished names.
    void keepwhole(std::vector<String>* errors);
    void dropnotes();
};

// Writes the parts (each under its name + ".part", renamed when ended) and,
// only when every part ended without error, deletes the inputs. False with
// the message in `errors` when an input cannot be opened or an output
// cannot be written; the inputs then stay, and the parts as finish says.
// `outputs` lists the parts written.
bool mergedocuments(const MergeJob& job, std::vector<String>& errors, std::vector<std::string>& outputs);
