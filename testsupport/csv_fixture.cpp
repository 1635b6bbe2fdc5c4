/*
 * Builds the text record by record, the remainders of the record number choosing line breaks and
 * empty fields, so that the same count gives the same text.
 */
#include "testsupport/csv_fixture.h"

namespace testsupport {

std::string trickyCsvText(int records)
{
    std::string s = "id,名称,备注,\"引\"\"号\",尾\r\n";
    // Record 20 divides by 4 and by 5, so its last two fields are empty.
    for (int i = 1; i <= records; ++i) {
        const std::string n = std::to_string(i);
        const char* inner = i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r";
        s += n + ",产品" + n;
        s += ",\"第" + n + "行" + inner + "续, 逗号\"";
        s += i % 4 == 0 ? std::string(",") : ",\"他说\"\"好\"\" 😀𠀀\"";
        s += i % 5 == 0 ? std::string(",") : "," + n + "\" ruler";
        if (i < records)
            s += i % 7 == 0 ? "\n" : i % 11 == 0 ? "\r" : "\r\n";
    }
    return s;
}

}  // namespace testsupport
