/*
 * Opens a document with MuPDF and turns its pages into 24-bit bitmaps or PNG files. Each public
 * function makes its own Context, which holds the MuPDF context and the document and drops both
 * when the function returns. The methods of Context catch MuPDF's exceptions at the call, report a
 * line and give back false, null or -1, so no jump crosses the callers' C++ objects. Pixmaps are
 * not owned by Context and must be dropped while it still lives. open has to succeed before the
 * other methods are called.
 */
#include "model/pdf_pages.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

#include "base/log.h"

TBitmap* mpdfbmp[10] = {};
int pdfcnt = 0;
int pdfwidth = 0;
int pdfheight = 0;

namespace {

// The line goes where the caller's console and the program's log see it.
void fail(const char* line) {
    std::fputs(line, stderr);
    String text = String(line).Trim();
    WriteLog(text);
}

// A path as MuPDF takes it: the file system's bytes; relative to the program's
// folder.
QByteArray fsbytes(const String& path) {
    QString p = path.qt();
    // ProgramDir() is joined without adding a separator, so it has to end with one.
    if (QDir::isRelativePath(p)) p = ProgramDir().qt() + p;
    return QFile::encodeName(p);
}

// One context per call, made for the library this program was built with.
struct Context {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    fz_document* doc = nullptr;
    ~Context() {
        if (ctx) {
            // The document goes first, since dropping it needs the live context. doc is null when
            // nothing was opened, which MuPDF's drop functions accept.
            fz_drop_document(ctx, doc);
            fz_drop_context(ctx);
        }
    }
    // The common start: the context, the handlers, the document.
    bool open(const QByteArray& file) {
        if (!ctx) {
            fail("cannot create mupdf context\n");
            return false;
        }
        // fz_try is built on setjmp: a local changed inside the block reliably keeps its value
        // after a jump only when it is volatile. Returning from inside the block would unbalance
        // MuPDF's exception stack, so the result is tested after it.
        volatile bool ok = true;
        fz_try(ctx) { fz_register_document_handlers(ctx); }
        fz_catch(ctx) { ok = false; }
        if (!ok) {
            fail("cannot register document handlers\n");
            return false;
        }
        fz_try(ctx) { doc = fz_open_document(ctx, file.constData()); }
        fz_catch(ctx) { ok = false; }
        if (!ok) {
            doc = nullptr;
            fail("cannot open document\n");
            return false;
        }
        return true;
    }
    fz_pixmap* render(int page, float zoom) {
        fz_pixmap* volatile pix = nullptr;
        fz_try(ctx) {
            pix = fz_new_pixmap_from_page_number(ctx, doc, page, fz_scale(zoom, zoom), fz_device_rgb(ctx), 0);
        }
        fz_catch(ctx) { pix = nullptr; }
        if (!pix) fail("cannot fz_new_pixmap_from_page_number\n");
        return pix;
    }
    // The page count, or -1.
    int pages() {
        volatile int count = -1;
        fz_try(ctx) { count = fz_count_pages(ctx, doc); }
        fz_catch(ctx) { count = -1; }
        if (count < 0) fail("cannot open document\n");
        return count;
    }
    // The page's bounds at identity transform.
    bool bounds(int i, fz_rect* r) {
        fz_page* volatile page = nullptr;
        volatile bool ok = true;
        fz_try(ctx) {
            page = fz_load_page(ctx, doc, i);
            *r = fz_bound_page(ctx, page);
        }
        // Runs after success and failure alike; page is still null when loading it threw.
        fz_always(ctx) { fz_drop_page(ctx, page); }
        fz_catch(ctx) { ok = false; }
        if (!ok) fail("cannot fz_new_pixmap_from_page_number\n");
        return ok;
    }
    // Saves and drops pix.
    bool savepng(fz_pixmap* pix, const QByteArray& file) {
        volatile bool ok = true;
        fz_try(ctx) { fz_save_pixmap_as_png(ctx, pix, file.constData()); }
        // The pixmap is dropped even when writing fails, so a caller must not touch it after this
        // call.
        fz_always(ctx) { fz_drop_pixmap(ctx, pix); }
        fz_catch(ctx) { ok = false; }
        if (!ok) fail("cannot fz_new_pixmap_from_page_number\n");
        return ok;
    }
};

}  // namespace

int getbitmap(int ratio, String path) {
    Context c;
    if (!c.open(fsbytes(path))) return 1;
    int count = c.pages();
    if (count < 0) return 1;
    // The old bitmaps go only once the new document is open and counted. Nulling the slots here
    // means that a failure on page 3 leaves slots 2 to 9 null, not stale.
    for (TBitmap*& slot : mpdfbmp) {
        delete slot;
        slot = nullptr;
    }
    pdfcnt = count;
    // PDF space has 72 points to the inch: ratio 100 gives a zoom of about 1.39, and a page 720
    // points wide becomes 1000 pixels.
    float zoom = float(ratio) / 72.0f;
    for (int i = 0; i < std::min(count, 10); i++) {
        fz_pixmap* pix = c.render(i, zoom);
        if (!pix) return 1;
        fz_rect r{};
        if (!c.bounds(i, &r)) {
            fz_drop_pixmap(c.ctx, pix);
            return 1;
        }
        pdfwidth = int(r.x1 - r.x0);
        pdfheight = int(r.y1 - r.y0);

        const int w = fz_pixmap_width(c.ctx, pix), h = fz_pixmap_height(c.ctx, pix);
        const int n = fz_pixmap_components(c.ctx, pix);
        const std::ptrdiff_t stride = fz_pixmap_stride(c.ctx, pix);
        const unsigned char* samples = fz_pixmap_samples(c.ctx, pix);
        auto* bmp = new TBitmap();
        bmp->PixelFormat = pf24bit;
        bmp->HandleType = bmDIB;
        bmp->SetSize(w, h);
        for (int y = 0; y < h; y++) {
            // Rows are found by the stride, as a pixmap's rows may be longer than w · n bytes.
            const unsigned char* src = samples + y * stride;
            auto* dst = static_cast<unsigned char*>(bmp->ScanLine[y]);
            for (int x = 0; x < w; x++, dst += 3, src += n) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
        mpdfbmp[i] = bmp;
        fz_drop_pixmap(c.ctx, pix);
    }
    return 0;
}

int pdfpagecount(const String& path) {
    Context c;
    if (!c.open(fsbytes(path))) return -1;
    return c.pages();
}

int splitPdfToPng(int ratio, String path) {
    Context c;
    if (!c.open(fsbytes(path + "back.pdf"))) return 1;
    // The -1 of a failed count passes through the minimum, so the test below still sees it.
    int count = std::min(c.pages(), 10);
    if (count < 0) return 1;
    float zoom = float(ratio) / 72.0f;
    for (int i = 0; i < count; i++) {
        fz_pixmap* pix = c.render(i, zoom);
        if (!pix) return 1;
        if (!c.savepng(pix, fsbytes(IntToStr(i + 1) + "back.Png"))) return 1;
    }
    return 0;
}
