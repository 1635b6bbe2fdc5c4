// Page and job records: what an output job reads instead of the designer.
//
// The job builder creates one hpages per job and one hpage per designer page,
// fills them on the user-interface thread and hands them to the job thread;
// deleting the hpages at the end of the job deletes every page and every
// element record.
//
// The pointer arrays (hpage::object, hpages::page, hpages::pageobj) must be
// allocated with new[] of exactly `count` (`objcnt`) slots; each slot holds a
// record or null. The destructors delete the records in the slots and then
// release the arrays with delete[].
#pragma once

#include <cstdint>
#include <vector>

#include "model/elements.h"
#include "vcl/ustring.h"

class TStringList;
class JobGrid;

class hpage {
public:
    // Entries of rowcnt: as many as the main window's per-record table, so
    // that jobs of up to that many records keep their page counts.
    static constexpr int rowcntsize = 100000;

    hpage();
    hpage(const hpage&) = delete;
    hpage& operator=(const hpage&) = delete;
    ~hpage();

    hobject** object = nullptr;       // count records; owned
    String connectstr;
    TStringList* m_pDataTable = nullptr;  // the page's data rows; owned unless sharedtable
    bool sharedtable = false;             // m_pDataTable is the main window's list, only read
    TStringList* colnamelist = nullptr;   // field names of the source; owned
    const JobGrid* pagecontainer = nullptr;  // the cell grid of the running job; not owned
    int pagen = 0;
    int copies = 1;
    int count = 0;
    int colnum = 1;
    int rownum = 1;
    double vspace = 0;
    double hspace = 0;
    int step = 0;  // stride over data rows; 0 counts as 1
    int pagestep = 0;
    double t = 0;
    double l = 0;
    double w = 0;
    double h = 0;
    double OriginX = 0;
    double OriginY = 0;
    double TMargin = 0;
    double LMargin = 0;
    double BMargin = 0;
    double RMargin = 0;
    String randomcolor;
    String crosscolor;
    int crossrownum = 0;
    int crosscolnum = 0;
    int randomnum = 0;
    String pdfname;
    String filename;  // the design's data file
    int beginrowno = 0;
    int endrowno = 0;
    int recordcnt = 0;
    int all_flag = 1;
    int mindex = 0;
    int olevel = 3;
    int hlevel = 1;
    int vlevel = 2;
    int oindex = 0;
    int hindex = 0;
    int vindex = 0;
    int orient = 0;
    int igroup = 1;
    int istep = 0;
    int pagecnt = 1;
    int overprint = 0;
    // Per-record row counts, rowcntsize entries, all 0 at first. Index with a
    // check against rowcnt.size().
    std::vector<int> rowcnt;
    String refname;
    String smallname;
};

class hpages {
public:
    hpages() = default;
    hpages(const hpages&) = delete;
    hpages& operator=(const hpages&) = delete;
    ~hpages();

    htext** pageobj = nullptr;  // objcnt job-level text records; owned
    int objcnt = 0;
    int count = 0;              // entries in page
    hpage** page = nullptr;     // the pages in order; owned
    String mergefilename;
    int previewchk = 0;
    int overprint = 0;
    int mirror = 0;
    bool alignchk = false;
    double width = 0;
    double height = 0;
    double lmargin = 0;
    double rmargin = 0;
    double tmargin = 0;
    double bmargin = 0;
    double vspace = 0;
    double hspace = 0;
    int type = 0;
    int continuous = 0;
    bool postjobchk = false;
    int postrows = 1;
    int postjobindex = 0;
    int ishascut = 0;
};
