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
        if (error) *error = fz_caught_message(c.ctx);
        n = -1;
    }
    return n;
}

GrayImage renderPdfPageGray(const std::string& path, int index, int dpi, std::string* error)
{
    Ctx c;
    GrayImage out;
    if (!c.ctx) return out;
    fz_document* doc = nullptr;
    fz_pixmap* pix = nullptr;
    fz_try(c.ctx)
    {
        doc = fz_open_document(c.ctx, path.c_str());
        fz_matrix m = fz_scale(dpi / 72.0f, dpi / 72.0f);
        pix = fz_new_pixmap_from_page_number(c.ctx, doc, index, m, fz_device_gray(c.ctx), 0);
        out.width = fz_pixmap_width(c.ctx, pix);
        out.height = fz_pixmap_height(c.ctx, pix);
        out.pixels.resize(size_t(out.width) * out.height);
        const unsigned char* s = fz_pixmap_samples(c.ctx, pix);
        const int stride = fz_pixmap_stride(c.ctx, pix);
        for (int y = 0; y < out.height; ++y) std::memcpy(&out.pixels[size_t(y) * out.width], s + size_t(y) * stride, out.width);
    }
    fz_always(c.ctx)
    {
        fz_drop_pixmap(c.ctx, pix);
        fz_drop_document(c.ctx, doc);
    }
    fz_catch(c.ctx)
    {
        if (error) *error = fz_caught_message(c.ctx);
        out = GrayImage();
    }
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
