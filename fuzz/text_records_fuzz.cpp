// The records reader of delimited text on arbitrary files, in the delimiter,
// empty-line and limit modes the control byte chooses. A file may be refused
// with ETextRecords; otherwise every record stays within the limits, and the
// text of a record of a UTF-8 file read again gives the same fields, so that
// the buffered path and the full parser agree.
#include "fuzz_support.h"
#include "vcl/textrecords.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::Input in = fuzzsupport::split(data, size);
    static const char delimiters[] = {',', ';', '\t', '|'};
    const std::string file = fuzzsupport::writeTemp("records.csv", reinterpret_cast<const uint8_t*>(in.data.data()),
                                                    in.data.size());
    vcl::TextRecordOptions o;
    o.delimiter = delimiters[in.control & 3];
    o.blanks = (in.control & 4) != 0;
    o.keepText = true;
    // Small limits, so that the refusals are reached by small inputs.
    o.maxRecordBytes = (in.control & 8) ? 64 : 4096;
    o.maxFields = (in.control & 16) ? 4 : 64;
    try {
        vcl::TextRecords rd{String(file.c_str()), o};
        std::vector<std::string> fields;
        while (rd.next()) {
            if (rd.count() < 1 || rd.count() > o.maxFields || (long long)rd.text().size() > o.maxRecordBytes)
                std::abort();
            fields.clear();
            for (int i = 0; i < rd.count(); ++i)
                fields.emplace_back(rd.utf8(i));
            (void)rd.field(0);
            // An empty line has no text; every other record has some.
            if (rd.blank() != rd.text().empty())
                std::abort();
            if (rd.blank() || rd.encoding() != vcl::TextEncoding::utf8)
                continue;
            vcl::TextRecordOptions again = o;
            again.maxRecordBytes = 1 << 20;
            again.maxFields = 1 << 20;
            const auto re = vcl::TextRecords::fromUtf8(std::string(rd.text()), again);
            if (!re->next() || re->count() != rd.count())
                std::abort();
            for (int i = 0; i < re->count(); ++i)
                if (re->utf8(i) != fields[size_t(i)])
                    std::abort();
            if (re->next())
                std::abort();
        }
    } catch (const vcl::ETextRecords&) {
        // Refused with a message.
    }
    return 0;
}
