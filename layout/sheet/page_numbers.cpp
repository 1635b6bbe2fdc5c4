/*
 * Builds the texts of page numbers, column heads and row heads on imposed sheets and works out
 * where they go. pageNumberText fills in fields and counters in one pass, while pageNumberPlace
 * yields the point and box whose size pageNumberOptions writes into the option list. Page numbers
 * are placed in points, the heads in millimetres, and y grows upward from the sheet's bottom edge
 * in both.
 */
#include "layout/sheet/page_numbers.h"

#include <vector>

namespace layout {

String pageNumberText(const String& content, const String& hint, int page, int total, const FieldLookup& field)
{
    // Joined before the scan, so a field reference may begin in content and end in hint. String
    // positions count from 1.
    const String s = content + hint;
    const String pageText = IntToStr(page), totalText = IntToStr(total);
    const int n = s.Length();
    // Where the next closing bracket of each kind stands (n + 1: none), so a
    // text of many opening brackets is read in one pass.
    std::vector<int> nextSquare(n + 2, n + 1), nextCjk(n + 2, n + 1);
    for (int i = n; i >= 1; --i) {
        nextSquare[i] = s[i] == u']' ? i : nextSquare[i + 1];
        nextCjk[i] = s[i] == u'】' ? i : nextCjk[i + 1];
    }
    String out;
    for (int i = 1; i <= n; ++i) {
        const WideChar ch = s[i];
        if ((ch == u'[' || ch == u'【') && field) {
            // The arrays have n + 2 entries, so i + 1 is valid even for a bracket at the very end.
            const int j = (ch == u'[' ? nextSquare : nextCjk)[i + 1];
            const int len = j - i - 1;
            String value;
            if (j <= n && len > 0 && len <= kMaxFieldName && field(s.SubString(i + 1, len), value)) {
                out += value;
                // Jumps to the closing bracket, so the value is never scanned for n or t. On page
                // 3 of 12, "[id]n/t" with id "tan" gives "tan3/12"; were id unknown, its letters
                // would go through the replacement below like other text.
                i = j;
                continue;
            }
        }
        if (ch == u'n')
            out += pageText;
        else if (ch == u't')
            out += totalText;
        else
            out += ch;
    }
    return out;
}

PageNumberPlace pageNumberPlace(int footorient, int footleft, int footbottom, double sheetW, double sheetH,
                                int footheight)
{
    const double k = kPointsPerMm;
    PageNumberPlace p;
    p.x = footleft * k;
    p.y = footbottom * k;
    switch (footorient) {
    case 0: p.y = (sheetH - footbottom) * k; break;
    case 2: p.west = true; break;
    case 3:
        p.x = (sheetW - footleft) * k;
        p.west = true;
        break;
    default: break;
    }
    // Text at the left or right edge runs along the sheet's height, so that becomes the box width.
    p.boxW = (footorient == 2 || footorient == 3 ? sheetH : sheetW) * k;
    p.boxH = footheight * k;
    return p;
}

// footalign goes into the list unchanged, so it has to be a horizontal position keyword such as
// left.
std::string pageNumberOptions(bool west, double boxW, double boxH, int footsize, const String& footalign)
{
    String o = west ? "orientate=west " : "";
    o += "fontname={font0:0} embedding=true  encoding=winansi italicangle=0 kerning=true charspacing=0%  fontsize=";
    o += IntToStr(footsize);
    o += " fillcolor={cmyk 0 0 0 1} fontstyle=normal position={" + footalign + " bottom} boxsize={";
    o += FloatToStr(boxW) + " " + FloatToStr(boxH) + "} ";
    return o.toStdString();
}

String columnHeadText(const String& text, int c) { return text + " 第" + IntToStr(c) + "行"; }

void columnHeadPlace(const SheetGeometry& g, int c, int footleft, int footbottom, double& x, double& y)
{
    x = g.margins.left + g.colOffset(c - 1) + footleft;
    y = g.sheetH - footbottom;
}

String rowHeadText(const String& footcontent, int r, int rowsPerSheet, int sheetIndex)
{
    // Row 2 of sheet 1, both from 0, with 10 rows per sheet is number 13.
    return footcontent + IntToStr(r + rowsPerSheet * sheetIndex + 1);
}

void rowHeadPlace(const SheetGeometry& g, int r, int footleft, int footbottom, double& x, double& y)
{
    x = footleft;
    // Rows are counted down from the top margin, hence the subtractions.
    y = g.sheetH - g.margins.top - g.rowOffset(r) - footbottom;
}

}  // namespace layout
