// Picture files as PDF_load_image reads them (JPEG, PNG, TIFF, BMP, GIF, by
// content): pictures come from data fields, one file per record.
#include "fuzz_support.h"
#include "pdflib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string picture = fuzzsupport::writeTemp("picture", data, size);
    static const std::string out = fuzzsupport::tempPath("image.pdf");
    PDF* p = PDF_new();
    if (PDF_begin_document(p, out.c_str(), 0, "") == 1) {
        PDF_begin_page_ext(p, 200, 200, "");
        const int image = PDF_load_image(p, "auto", picture.c_str(), 0, "");
        if (image >= 0)
            PDF_fit_image(p, image, 10, 10, "boxsize={100 100} fitmethod=meet");
        PDF_end_page_ext(p, "");
    }
    PDF_delete(p);
    return 0;
}
