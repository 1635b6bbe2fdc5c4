// The bitmaps of a PDF background at the seven zoom levels the design view
// draws (100, 25, 50, 75, 150, 200 and 400 %), and the process-colour plates
// each background page uses. The design canvas's import renders level 0 and
// its timer builds the rest with buildlevels; PDF2image picks a level by zoom.
//
// Every level keeps its own n slots (n = the background's pages), level after
// level, so page i of level k is always image(i + k·n). A level whose pages
// are too large (page area in mm² × level number ≥ 250000) holds the bitmaps
// of the level before it. The object owns each bitmap once, however many
// slots show it; the bitmaps live until clear() or the object's end.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/vcl_gui.h"

class TPdfLevels {
public:
    static constexpr int nlevels = 7;
    // Rendering resolution (dpi) of each level, in list order.
    static constexpr int levelscales[nlevels] = {100, 25, 50, 75, 150, 200, 400};
    // Whether level k is rendered for a page of `area` mm² (level 0 always).
    static bool renderedat(int k, double area) { return k == 0 || area * k < 250000.0; }
    // The level whose zoom band holds the zoom factor bl (1.0 is 100 %), or
    // -1 outside every band.
    static int levelforzoom(double bl);

    // Level 0: takelevel0 takes the first n page bitmaps out of mpdfbmp (as a
    // render at 100 dpi left them); renderlevel0 renders pdfname at 100 dpi
    // first. False when the render failed or a page is missing; then nothing
    // is kept.
    bool takelevel0(int n);
    bool renderlevel0(const String& pdfname, int n);

    // Levels 1 to 6 from pdfname, whose pages are PageWidth × PageHeight mm;
    // level 0 must be there. With tarnwell 1 the plates of each page at level
    // 6 are listed in colorlist. *scale ends at each level's percentage in
    // turn (400). False when a level could not be rendered (it then holds the
    // level before it; the renderer has logged why).
    bool buildlevels(const String& pdfname, float PageWidth, float PageHeight, int tarnwell, int* scale);

    // The n pages of one level rendered at dpi, in page order; false when
    // they could not all be made.
    using LevelRenderer = std::function<bool(int level, int dpi, std::vector<std::unique_ptr<TBitmap>>& pages)>;
    // All seven levels of n pages (at most 10) of `area` mm² from render,
    // level k at dpis[k]; a level too large for renderedat holds the level
    // before it. A render that fails ends the levels there: the levels built
    // so far stay. Returns how many levels were built.
    int buildwith(int n, double area, const int (&dpis)[nlevels], const LevelRenderer& render);

    // Slot index (i + k·n): page i at level k; null outside.
    TBitmap* image(int index) const;
    // The image PDF2image draws for page i at zoom bl: the level of bl's band,
    // level 0 when only level 0 is there; null outside every band.
    TBitmap* imageforzoom(int page, double bl) const;
    int count() const { return int(slots_.size()); }
    int pages() const { return n_; }
    // Replaces the list's entries by the slots, level after level; the list
    // does not own them.
    void fill(TList* list) const;
    // The same, and the list takes the bitmaps over (each once, however many
    // entries show it); this object is empty afterwards.
    void handover(TList* list);
    // Frees the bitmaps of a list that owns them, from its last entry to its
    // first, each once however many entries show it, and empties the list.
    static void freelist(TList* list);
    void clear();

    // One group per page joined by ";", a page's plates joined by ":", each
    // "100_0_0_0" (cyan), "0_100_0_0", "0_0_100_0" or "0_0_0_100".
    String colorlist;

private:
    void plates(const TBitmap& page, String& pagelist);
    bool takepages();
    // Level k shows the bitmaps of level k - 1.
    void reuse(int k);

    int n_ = 0;
    std::vector<std::unique_ptr<TBitmap>> owned_;
    std::vector<TBitmap*> slots_;
};

class TSmartForm;
// The background picture of the window's shown page at the zoom bl, null
// when it has none; what PDF2image draws.
TBitmap* pagebackground(const TSmartForm& form);
