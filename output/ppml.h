// A PPML job: the static content of each side in stem_tmp.pdf, the variable
// pages in stem.pdf, and stem.ppml that lays each variable page over its
// side's reusable page; all three packed into stem.zip.
#pragma once

#include <string>
#include <vector>

#include "vcl/vcl.h"

class PDFThread;

struct PpmlDocument {
    std::string stem;             // the output file without ".pdf"
    double width = 0, height = 0;  // page size in points
    int sides = 1;                // reusable pages, one per design page
    std::vector<int> pageside;    // the side of each page of stem.pdf
};

// The PPML text of the job: one reusable occurrence per side ("side" + p,
// job scope) over page p + 1 of stem_tmp.pdf, then one PAGE per variable
// page with a mark of its side and a mark of page n of stem.pdf. Files are
// referred to by their bare names, so the three files travel together.
std::string ppmltext(const PpmlDocument& doc);

// Writes stem.ppml (under a temporary name, renamed when complete). False
// with the reason in `error`.
bool writeppml(const PpmlDocument& doc, String& error);

// Packs stem.ppml, stem_tmp.pdf and stem.pdf into stem.zip under their bare
// names; the loose files stay. False with the ZIP writer's message.
bool packppml(const std::string& stem, String& error);

// The job's side of a PPML job, after its merge: writes the template
// document (one sheet-sized page per side) as stem_tmp.pdf, the PPML file
// and the archive. Errors go to the job's `errors`.
void finishppml(PDFThread& job);
