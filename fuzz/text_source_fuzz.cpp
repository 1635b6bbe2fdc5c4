// The delimited-text data source on arbitrary files: encoding detection (a
// byte-order mark, UTF-8 or GB18030), quoting across lines, short and long
// records, in every delimiter and header mode the control byte chooses, read
// whole, counted and sorted through the connection as the program does. A
// file may be refused with an EADOError; otherwise the count is the number of
// records read, every record has the table's fields, and the sort gives the
// same number of records.
#include "fuzz_support.h"
#include "ado.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::Input in = fuzzsupport::split(data, size);
    static const char* const formats[] = {"Delimited", "TabDelimited", "Delimited(;)", "Delimited(|)"};
    const std::string file = fuzzsupport::writeTemp("da.csv", reinterpret_cast<const uint8_t*>(in.data.data()),
                                                    in.data.size());
    TADOConnection conn;
    conn.OnLog = [](const String&) {};
    // Small limits, so that the refusal paths are reached by small inputs.
    conn.TextLimits.maxRecordBytes = 4096;
    conn.TextLimits.maxFields = 64;
    conn.TextLimits.sortRunBytes = 2048;
    conn.ConnectionString = String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + String(file.c_str()) +
                            ";Extended Properties=\"text;HDR=" + ((in.control & 4) ? "Yes" : "No") +
                            ";FMT=" + formats[in.control & 3] + "\"";
    try {
        TADOQuery q;
        q.Connection = &conn;
        q.SQL->Text = "select * from [da#csv]";
        q.Open();
        const int fields = q.FieldCount;
        String sortBy;
        if (fields > 0)
            sortBy = q.Fields->Fields[(in.control >> 3) % fields]->FieldName;
        long long records = 0;
        for (; !q.Eof; q.Next()) {
            for (int i = 0; i < fields; ++i)
                (void)String(q.Fields->Fields[i]->AsString);
            ++records;
        }
        q.Close();
        q.SQL->Text = "select count(*) from [da#csv]";
        q.Open();
        if (q.Eof || q.Fields->Fields[0]->AsString() != IntToStr(int(records)))
            std::abort();
        q.Close();
        if (fields > 0) {
            q.SQL->Text = "select * from [da#csv] order by " + conn.QuoteField("da#csv", sortBy) +
                          ((in.control & 0x80) ? " desc" : "");
            q.Open();
            long long sorted = 0;
            for (; !q.Eof; q.Next())
                ++sorted;
            if (sorted != records)
                std::abort();
        }
    } catch (const EADOError&) {
        // Refused with a message.
    }
    return 0;
}
