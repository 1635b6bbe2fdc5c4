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
};

// The twin's name of a document: ".pdf" replaced by "_刀版.pdf".
std::string twinname(const std::string& name);
// The name with its ".pdf" replaced by `suffix` (which holds its own ".pdf").
std::string twinname(const std::string& name, const std::string& suffix);
// The name of part m of the output.
std::string partname(const std::string& outfile, int m);

// Merges the inputs one at a time, as they are handed to it (job.inputs is
// not read): each part is written under its name + ".part" and keeps that
// name until finish, so nothing appears under a final name before the whole
// output is known good. One thread at a time.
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
    // Ends the open parts and gives every part that ended well its final
    // name, listed in `outputs`; only when every input merged and every part
    // ended well are the inputs deleted. False when anything failed.
    bool finish(std::vector<String>& errors, std::vector<std::string>& outputs);
    // Removes every part written; the inputs stay.
    void abandon();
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
    };
    std::vector<Output> out_;
    std::string streamname(size_t k, const std::string& name, bool input) const;
    void endoutput(int k, std::vector<String>& errors);
    bool beginoutput(int k, const std::string& name, std::vector<String>& errors);
};

// Writes the parts (each under its name + ".part", renamed when ended) and,
// only when every part ended without error, deletes the inputs. False with
// the message in `errors` when an input cannot be opened or an output
// cannot be written; the inputs then stay. `outputs` lists the parts written.
bool mergedocuments(const MergeJob& job, std::vector<String>& errors, std::vector<std::string>& outputs);
