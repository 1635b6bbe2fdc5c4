// The output side's RTF parser on arbitrary bytes (a text element's stored
// rich text comes from template files).
#include "fuzz_support.h"
#include "model/rtf_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser reads a zero-terminated string, as the element hands it over.
    std::string text(reinterpret_cast<const char*>(data), size);
    rtf_parser parser;
    if (parser.BeginParse(text.c_str())) {
        for (const rtf_p* p : parser.m_sectionList)
            for (const rtf_lable* l : p->m_lableList)
                (void)parser.FindFont(int(l->m_text.Length()));
        (void)parser.GetColor(int(size % 300) - 10);
    }
    std::string decoded;
    rtf_parser::DecodeString(text.c_str(), decoded);
    return 0;
}
