/*
 * Opens a PDF with MuPDF and gives its page count, one page's size, or one page's pixels in grey
 * or RGB. Each call makes its own context and opens the document anew, so nothing carries over
 * between calls. Both public renderers go through renderPage, and MuPDF's errors are caught inside
 * each function and turned into its failure value.
 */
#include "testsupport/mupdf_render.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <cstring>
#include <mutex>

namespace testsupport {
namespace {

// One context per call keeps the helpers usable from several test threads.
struct Ctx {
    fz_context* ctx = nullptr;
    Ctx()
    {
        ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        // Without the registered handlers fz_open_document knows no format to open.
        if (ctx) fz_register_document_handlers(ctx);
    }
    ~Ctx()
    {
        if (ctx) fz_drop_context(ctx);
    }
};

}  // namespace

int pdfPageCount(const std::string& path, std::string* error)
{
    Ctx c;
    if (!c.ctx) return -1;
    int n = -1;
    fz_document* doc = nullptr;
    fz_try(c.ctx)
    {
        doc = fz_open_document(c.ctx, path.c_str());
        n = fz_count_pages(c.ctx, doc);
    }
    fz_always(c.ctx) { fz_drop_document(c.ctx, doc); }
    fz_catch(c.ctx)
    {
        // The message lives in the context, so it is copied out before c goes.
        if (error) *error = fz_caught_message(c.ctx);
        n = -1;
    }
    return n;
}

namespace {

// Renders page `index` into `out` as `n` bytes per pixel (1 grey, 3 RGB).
bool renderPage(const std::string& path, int index, int dpi, bool rgb, int& w, int& h, std::vector<uint8_t>& out,
                std::string* error)
{
    Ctx c;
    if (!c.ctx) return false;
    fz_document* doc = nullptr;
    fz_pixmap* pix = nullptr;
    bool ok = true;
    fz_try(c.ctx)
    {
        doc = fz_open_document(c.ctx, path.c_str());
        // Page units are points, 72 to the inch: at 144 dpi the scale is 2, and a page 612 points
        // wide gives 1224 pixels.
        fz_matrix m = fz_scale(dpi / 72.0f, dpi / 72.0f);
        pix = fz_new_pixmap_from_page_number(c.ctx, doc, index, m, rgb ? fz_device_rgb(c.ctx) : fz_device_gray(c.ctx), 0);
        w = fz_pixmap_width(c.ctx, pix);
        h = fz_pixmap_height(c.ctx, pix);
        const size_t row = size_t(w) * (rgb ? 3 : 1);
        out.resize(row * h);
        const unsigned char* s = fz_pixmap_samples(c.ctx, pix);
        const int stride = fz_pixmap_stride(c.ctx, pix);
        // A pixmap row may be longer than its pixels, so rows are copied one by one; RgbImage::at
        // counts on no padding.
        for (int y = 0; y < h; ++y) std::memcpy(&out[size_t(y) * row], s + size_t(y) * stride, row);
    }
    fz_always(c.ctx)
    {
        fz_drop_pixmap(c.ctx, pix);
        fz_drop_document(c.ctx, doc);
    }
    fz_catch(c.ctx)
    {
        if (error) *error = fz_caught_message(c.ctx);
        ok = false;
    }
    return ok;
}

}  // namespace

GrayImage renderPdfPageGray(const std::string& path, int index, int dpi, std::string* error)
{
    GrayImage out;
    // The size is filled in before the pixels, so a fresh image keeps the promised width of 0.
    if (!renderPage(path, index, dpi, false, out.width, out.height, out.pixels, error)) return GrayImage();
    return out;
}

RgbImage renderPdfPageRgb(const std::string& path, int index, int dpi, std::string* error)
{
    RgbImage out;
    if (!renderPage(path, index, dpi, true, out.width, out.height, out.pixels, error)) return RgbImage();
    return out;
}

PageSize pdfPageSize(const std::string& path, int index)
{
    Ctx c;
    PageSize ps;
    if (!c.ctx) return ps;
    fz_document* doc = nullptr;
    fz_page* page = nullptr;
    fz_try(c.ctx)
    {
        doc = fz_open_document(c.ctx, path.c_str());
        page = fz_load_page(c.ctx, doc, index);
        fz_rect r = fz_bound_page(c.ctx, page);
        // Differences of the corners also hold for bounds that start off 0: 10 to 605 gives 595.
        ps.width = r.x1 - r.x0;
        ps.height = r.y1 - r.y0;
    }
    fz_always(c.ctx)
    {
        fz_drop_page(c.ctx, page);
        fz_drop_document(c.ctx, doc);
    }
    fz_catch(c.ctx) { ps = PageSize(); }
    return ps;
}

}  // namespace testsupport
