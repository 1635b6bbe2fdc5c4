// The CSV loading thread on arbitrary data files, block by block, stopped
// early or read to the end as the control byte says; and the line splitter.
#include "fuzz_support.h"
#include "model/csv_thread.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::Input in = fuzzsupport::split(data, size);
    std::vector<String> fields;
    splitcsvline(String(QString::fromUtf8(in.data.data(), qsizetype(in.data.size()))), fields);

    const std::string file =
        fuzzsupport::writeTemp("data.csv", reinterpret_cast<const uint8_t*>(in.data.data()), in.data.size());
    CsvThread csv(true);
    csv.filename = String(file.c_str());
    csv.maxsize = csv.fmaxsize = 1 + in.control % 4;
    csv.colnum = 1 + (in.control >> 2) % 6;
    const int blocksToRead = (in.control & 0x80) ? 1 : 1 << 30;
    csv.Resume();
    for (int block = 0; block < blocksToRead; ++block) {
        const CsvThread::State s = csv.WaitBlock(10000);
        if (s != CsvThread::csvblockfull && s != CsvThread::csvfileend)
            break;
        // A block holds whole records.
        if (csv.list->Count() % csv.colnum != 0)
            std::abort();
        csv.list->Clear();
        csv.Resume();
        if (s == CsvThread::csvfileend)
            break;
    }
    // The destructor stops a reader wherever it is.
    return 0;
}
