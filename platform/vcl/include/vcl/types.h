// Small value types of the VCL: points, rectangles, colours, sets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "vcl/property.h"

// Coordinates start at 0,0, so a default-constructed point is the origin. The two-int constructor
// is not explicit, which is what lets functions such as TopLeft() return a plain {x, y}.
struct TPoint {
    int x = 0, y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int ax, int ay) : x(ax), y(ay) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0, cy = 0;
    constexpr TSize() = default;
    constexpr TSize(int w, int h) : cx(w), cy(h) {}
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Right and Bottom are exclusive, as on the platform.
struct TRect {
    // Nothing orders the edges: Right may be less than Left, and Width() or Height() is then
    // negative. Test IsEmpty() before using them as sizes.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr TRect(const TPoint& tl, const TPoint& br) : Left(tl.x), Top(tl.y), Right(br.x), Bottom(br.y) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    // Because the far edges are exclusive, this corner lies just outside the rectangle, and
    // Contains(BottomRight()) is false.
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Half-open on both axes: Rect(0, 0, 10, 10) holds (9, 9) but neither (10, 9) nor (9, 10).
    // Rectangles sharing an edge therefore never both claim a point, and an empty one contains
    // none.
    constexpr bool Contains(const TPoint& p) const {
        return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom;
    }
    // Compares the four edges, so two empty rectangles at different places are unequal.
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
// Takes a size where Rect() takes the far corner: Bounds(10, 20, 30, 40) ends at Right 40, Bottom
// 60, while Rect(10, 20, 30, 40) is 20 wide and 20 high.
constexpr TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }
constexpr bool PtInRect(const TRect& r, const TPoint& p) { return r.Contains(p); }
// The overlap of a and b in dst; false (and an empty dst) when they do not overlap.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
// The smallest rectangle holding a and b (an empty one counts for nothing).
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);
bool OffsetRect(TRect& r, int dx, int dy);
bool InflateRect(TRect& r, int dx, int dy);

// 0x00BBGGRR. Values with the high byte 0x80 name system colours.
typedef int TColor;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clMedGray = 0xA4A0A0;
// Same value as clSilver, as clDkGray is the same as clGray; a switch cannot have a case for both
// names of a pair.
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
// clNone and clDefault lie above the 24-bit colour range and lack the 0x80 high byte, so they
// equal neither an RGB() result nor a system colour.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// The literal is too large for int, hence the cast. The result has its top bit set, so every
// system colour is a negative TColor.
constexpr TColor clScrollBar = int(0x80000000);
constexpr TColor clBackground = int(0x80000001);
constexpr TColor clActiveCaption = int(0x80000002);
constexpr TColor clMenu = int(0x80000004);
constexpr TColor clWindow = int(0x80000005);
constexpr TColor clWindowFrame = int(0x80000006);
constexpr TColor clMenuText = int(0x80000007);
constexpr TColor clWindowText = int(0x80000008);
constexpr TColor clCaptionText = int(0x80000009);
constexpr TColor clHighlight = int(0x8000000D);
constexpr TColor clHighlightText = int(0x8000000E);
constexpr TColor clBtnFace = int(0x8000000F);
constexpr TColor clBtnShadow = int(0x80000010);
constexpr TColor clGrayText = int(0x80000011);
constexpr TColor clBtnText = int(0x80000012);
constexpr TColor clInactiveCaption = int(0x80000003);
constexpr TColor clActiveBorder = int(0x8000000A);
constexpr TColor clInactiveBorder = int(0x8000000B);
constexpr TColor clAppWorkSpace = int(0x8000000C);
constexpr TColor clInactiveCaptionText = int(0x80000013);
constexpr TColor clBtnHighlight = int(0x80000014);
constexpr TColor cl3DDkShadow = int(0x80000015);
constexpr TColor cl3DLight = int(0x80000016);
constexpr TColor clInfoText = int(0x80000017);
constexpr TColor clInfoBk = int(0x80000018);
constexpr TColor clHotLight = int(0x8000001A);
constexpr TColor clGradientActiveCaption = int(0x8000001B);
constexpr TColor clGradientInactiveCaption = int(0x8000001C);
constexpr TColor clMenuHighlight = int(0x8000001D);
constexpr TColor clMenuBar = int(0x8000001E);

// The three getters only cut out bytes. For a system colour they return parts of its index, not of
// the colour shown: GetRValue(clWindow) is 5.
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
// Each part is cut to its low 8 bits, not clamped: 256 becomes 0 and -1 becomes 255. RGB(255, 128,
// 0) gives 0x0080FF, red lowest.
constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

// A set of a small enumeration (values 0..63), as the VCL's Set<> template:
//   TShiftState s = TShiftState() << ssShift << ssCtrl;
//   if (s.Contains(ssCtrl)) ...
template <class E>
class SetOf {
    static_assert(std::is_enum_v<E>);

public:
    constexpr SetOf() = default;
    constexpr SetOf(std::initializer_list<E> items) {
        for (E e : items) bits_ |= bit(e);
    }
    // Changes this set and returns it, so calls can be chained; adding a member twice or removing
    // an absent one with >> has no effect. The operators +, * and - build a new set instead.
    constexpr SetOf& operator<<(E e) { bits_ |= bit(e); return *this; }
    constexpr SetOf& operator>>(E e) { bits_ &= ~bit(e); return *this; }
    constexpr bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr void Clear() { bits_ = 0; }
    constexpr SetOf operator+(const SetOf& o) const { SetOf r; r.bits_ = bits_ | o.bits_; return r; }
    constexpr SetOf operator*(const SetOf& o) const { SetOf r; r.bits_ = bits_ & o.bits_; return r; }
    // Difference: members of this set that are not in o; those found only in o are ignored.
    constexpr SetOf operator-(const SetOf& o) const { SetOf r; r.bits_ = bits_ & ~o.bits_; return r; }
    constexpr SetOf& operator+=(const SetOf& o) { bits_ |= o.bits_; return *this; }
    constexpr SetOf& operator-=(const SetOf& o) { bits_ &= ~o.bits_; return *this; }
    constexpr bool operator==(const SetOf&) const = default;
    // The raw mask, bit n standing for the enumerator of value n: {ssShift, ssCtrl} gives 1 | 4 =
    // 5. Reordering the enumeration changes these numbers.
    constexpr std::uint64_t ToInt() const { return bits_; }

private:
    // The 1 is widened to 64 bits before the shift; a plain int could not reach values of 32 and
    // up.
    static constexpr std::uint64_t bit(E e) { return std::uint64_t(1) << static_cast<unsigned>(e); }
    std::uint64_t bits_ = 0;
};

// Each item's position is its bit in TShiftState, from ssShift at bit 0 to ssDouble at bit 6.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
typedef SetOf<TShiftStateItem> TShiftState;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
