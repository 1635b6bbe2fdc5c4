// Joining the temporary documents of a job into its output files: parts of
// a set number of pages, turned or mirrored as the print set-up asks, each
// page keeping its own size. The thread's merge and the window's merge
// handler use this one implementation.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vcl/vcl.h"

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

// Writes the parts (each under its name + ".part", renamed when ended) and,
// only when every part ended without error, deletes the inputs. False with
// the message in `errors` when an input cannot be opened or an output
// cannot be written; the inputs then stay. `outputs` lists the parts written.
bool mergedocuments(const MergeJob& job, std::vector<String>& errors, std::vector<std::string>& outputs);
