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

struct MergeJob {
    std::vector<std::pair<std::string, int>> inputs;  // temporary documents and their page counts
    bool twin = false;          // each input has a die-line twin ("_刀版.pdf") to merge alike
    std::string outfile;        // part 0; part m is the name without ".pdf" + m + ".pdf"
    int pagesperfile = 0;       // pages per part before copies; 0 is 1000; below 0: one part
    int copies = 1;             // copies per page already in the inputs
    int repeat = 1;             // times the merge places each input page (copies drawn once)
    int rotindex = 0;           // 0 none, 1 east, 2 south, 3 west
    bool mirror = false;
    String pdfver = "1.7";
};

// The twin's name of a document: ".pdf" replaced by "_刀版.pdf".
std::string twinname(const std::string& name);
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

private:
    MergeJob job_;
    int streams_ = 1;
    long long perpart_ = -1;
    long long pages_ = 0;
    int part_ = 0;
    bool ok_ = true, done_ = false;
    std::string fit_;
    double fitw_ = -1, fith_ = -1;
    std::vector<std::string> added_;
    std::vector<std::string> ended_[2];  // parts ended well, under their ".part" names
    struct Output {
        PDF_s* p = nullptr;
        std::string name;
        bool open = false;
    } out_[2];
    void endoutput(int k, std::vector<String>& errors);
    bool beginoutput(int k, const std::string& name, std::vector<String>& errors);
};

// Writes the parts (each under its name + ".part", renamed when ended) and,
// only when every part ended without error, deletes the inputs. False with
// the message in `errors` when an input cannot be opened or an output
// cannot be written; the inputs then stay. `outputs` lists the parts written.
bool mergedocuments(const MergeJob& job, std::vector<String>& errors, std::vector<std::string>& outputs);
