/*
 * Keeps the pages of a PDF as bitmaps at several zoom levels in one flat list, n_ slots per level,
 * so page p of level k is slot k * n_ + p. slots_ may name a bitmap several times, while owned_
 * holds it once. Levels come either from the shared page renderer, with level 0 taken before
 * buildlevels adds the rest, or from a callback in buildwith. They are then looked up by zoom or
 * handed to a plain list, which freelist empties.
 */
#include "model/pdf_levels.h"

#include <QFile>

#include <set>

#include "model/color_convert.h"
#include "model/pdf_pages.h"

// The narrow bands absorb rounding in the zoom value. 1.0 gives level 0, while 0.33 lies in no
// band and gives -1.
int TPdfLevels::levelforzoom(double bl) {
    static const struct {
        double lo, hi;
        int level;
    } bands[] = {{0.2499, 0.2501, 1}, {0.4999, 0.5001, 2}, {0.7499, 0.7501, 3}, {0.9999, 1.0001, 0},
                 {1.4999, 1.5001, 4}, {1.9999, 2.0001, 5}, {3.9999, 4.0001, 6}};
    for (const auto& b : bands)
        if (bl > b.lo && bl < b.hi) return b.level;
    return -1;
}

// Moves pages 1..n of the last render out of mpdfbmp into a new level.
bool TPdfLevels::takepages() {
    // All pages are checked before one is moved, so a failure leaves slots_ and mpdfbmp as they
    // were.
    for (int i = 0; i < n_; i++)
        if (mpdfbmp[i] == nullptr) return false;
    for (int i = 0; i < n_; i++) {
        owned_.emplace_back(mpdfbmp[i]);
        slots_.push_back(mpdfbmp[i]);
        // The bitmap now belongs to owned_; clearing the entry leaves a single holder.
        mpdfbmp[i] = nullptr;
    }
    return true;
}

bool TPdfLevels::takelevel0(int n) {
    clear();
    if (n < 1 || n > 10) return false;
    n_ = n;
    if (!takepages()) {
        clear();
        return false;
    }
    return true;
}

bool TPdfLevels::renderlevel0(const String& pdfname, int n) {
    if (getbitmap(levelscales[0], pdfname) != 0) {
        clear();
        return false;
    }
    return takelevel0(n);
}

bool TPdfLevels::buildlevels(const String& pdfname, float PageWidth, float PageHeight, int tarnwell, int* scale) {
    // Only level 0 may be present, since the levels are appended in order.
    if (n_ == 0 || count() != n_) return false;
    bool ok = true;
    const double area = double(PageWidth) * double(PageHeight);
    for (int k = 1; k < nlevels; k++) {
        if (scale) *scale = levelscales[k];
        bool rendered = false;
        if (renderedat(k, area)) rendered = getbitmap(levelscales[k], pdfname) == 0 && takepages();
        if (!rendered) {
            // A level skipped for its area is no failure; a failed render is, yet both get filled
            // from the level below so that the slot arithmetic holds.
            if (renderedat(k, area)) ok = false;
            reuse(k);
        }
        // Restarted for each level, so the text left at the end is that of the last level. Pages
        // are parted by ";" and plates by ":", as in "100_0_0_0:0_0_0_100;0_0_0_100" for two
        // pages. It stays empty unless tarnwell is 1.
        colorlist = "";
        for (int j = 1; j <= n_; j++) {
            if (!colorlist.IsEmpty()) colorlist += ";";
            if (k == nlevels - 1 && tarnwell == 1) {
                String pagelist;
                plates(*slots_[size_t(k * n_ + j - 1)], pagelist);
            }
            QFile::remove((ProgramDir() + IntToStr(j) + "big.bmp").qt());
        }
    }
    return ok;
}

void TPdfLevels::reuse(int k) {
    // Needs level k - 1 in place. With two pages and k = 3, slots 4 and 5 are repeated as 6 and 7;
    // owned_ does not grow.
    for (int i = 0; i < n_; i++) slots_.push_back(slots_[size_t((k - 1) * n_ + i)]);
}

int TPdfLevels::buildwith(int n, double area, const int (&dpis)[nlevels], const LevelRenderer& render) {
    clear();
    if (n < 1 || n > 10) return 0;
    n_ = n;
    for (int k = 0; k < nlevels; k++) {
        if (!renderedat(k, area)) {
            reuse(k);
            continue;
        }
        std::vector<std::unique_ptr<TBitmap>> pages;
        // The result is the level that failed; the levels before it stay usable and the pages of
        // this one are freed on return.
        if (!render(k, dpis[k], pages) || int(pages.size()) != n) return k;
        for (auto& b : pages) {
            slots_.push_back(b.get());
            owned_.push_back(std::move(b));
        }
    }
    return nlevels;
}

// The plates of one page, from a thumbnail of a tenth of its width and
// height, pixels met column by column from the left.
void TPdfLevels::plates(const TBitmap& page, String& pagelist) {
    static const char* const names[] = {"100_0_0_0", "0_100_0_0", "0_0_100_0", "0_0_0_100"};
    // A side under 10 pixels becomes 0, and the page then reports no plates.
    const int w = page.Width / 10, h = page.Height / 10;
    if (w <= 0 || h <= 0) return;
    // Fast scaling picks existing pixels instead of blending neighbours, so no mixed colours
    // appear.
    QImage thumb = page.image().scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_RGB888);
    bool seen[4] = {};
    for (int x = 0; x < w; x++) {
        for (int y = 0; y < h; y++) {
            const unsigned char* p = thumb.constScanLine(y) + 3 * x;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            int cmyk[4];
            rgbtocmyk(p[0], p[1], p[2], cmyk);
            int plate = -1;
            // The first ink above 60 wins, so 70_80_0_0 counts as cyan alone. Weak colours with
            // the first three inks below 50 count as black, while 55_0_0_0 falls between and
            // counts for nothing.
            if (cmyk[0] > 60) plate = 0;
            else if (cmyk[1] > 60) plate = 1;
            else if (cmyk[2] > 60) plate = 2;
            else if (cmyk[3] > 60) plate = 3;
            else if (cmyk[0] < 50 && cmyk[1] < 50 && cmyk[2] < 50) plate = 3;
            if (plate < 0 || seen[plate]) continue;
            if (!pagelist.IsEmpty()) {
                pagelist += ":";
                colorlist += ":";
            }
            pagelist += names[plate];
            colorlist += names[plate];
            seen[plate] = true;
        }
    }
}

TBitmap* TPdfLevels::image(int index) const {
    return index >= 0 && index < count() ? slots_[size_t(index)] : nullptr;
}

TBitmap* TPdfLevels::imageforzoom(int page, double bl) const {
    if (page < 0 || page >= n_ || count() == 0) return nullptr;
    // A single bitmap serves every zoom, even one without a level.
    if (count() == 1) return slots_[0];
    int k = levelforzoom(bl);
    if (k < 0) return nullptr;
    // Page 1 of 3 at zoom 0.5 is slot 1 + 2 * 3 = 7. If only level 0 exists, the remainder 7 % 3
    // leads back to slot 1, the same page.
    return slots_[size_t((page + k * n_) % count())];
}

void TPdfLevels::fill(TList* list) const {
    list->Clear();
    for (TBitmap* b : slots_) list->Add(b);
}

void TPdfLevels::handover(TList* list) {
    // The list must be filled before clear drops the slots; release then gives up ownership
    // without deleting, and the list's holder has to free the bitmaps.
    fill(list);
    for (auto& b : owned_) (void)b.release();
    clear();
}

void TPdfLevels::freelist(TList* list) {
    if (!list) return;
    // Reused levels put the same bitmap in the list more than once, so those already deleted are
    // remembered.
    std::set<void*> freed;
    while (list->Count() > 0) {
        void* last = list->Last();
        if (last && freed.insert(last).second) delete static_cast<TObject*>(last);
        list->Delete(list->Count() - 1);
    }
    list->Clear();
}

void TPdfLevels::clear() {
    // The plain pointers go before their owners, so no slot ever names a deleted bitmap.
    slots_.clear();
    owned_.clear();
    n_ = 0;
    colorlist = "";
}
