// The comparison of two designs for the round-trip tests: every property a
// template carries, per element and for the design's settings, as text.
#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "app/smartform.h"
#include "data/data_forms.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"

namespace designcompare {

// A file that can't be opened comes back as an empty array, just as an empty file does. Two such
// results are equal, so the tests also check that a save isn't empty before its bytes count.
inline QByteArray readfile(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first line where two files differ, in both, for the failure message.
inline std::string firstdiff(const QByteArray& a, const QByteArray& b) {
    // The split is at '\n' only, so a '\r' stays at the end of its line and a change of line
    // ending counts as a difference.
    QList<QByteArray> x = a.split('\n'), y = b.split('\n');
    // The loop runs to the longer file's end; past the shorter one's last line an empty text
    // stands in, so an added line shows beside nothing. Line numbers in the message start at 1.
    for (int i = 0; i < std::max(x.size(), y.size()); ++i) {
        QByteArray l = i < x.size() ? x[i] : "", r = i < y.size() ? y[i] : "";
        if (l != r) return "line " + std::to_string(i + 1) + ":\n" + l.toStdString() + "\n" + r.toStdString();
    }
    return "";
}

// Every property the template carries, per element (page, kind and name)
// and for the design's settings, as text: two designs compare entry by entry.
using Props = std::map<std::string, std::string>;

// The str overloads let P turn a field into text by its type alone: floats promote to double,
// small integers and unscoped enums to int.
inline std::string str(const String& v) { return v.toStdString(); }
inline std::string str(double v) {
    std::ostringstream o;
    // Nine significant digits, counted over the whole number: 1234567.891 becomes "1234567.89".
    // Values that part only after the ninth digit give the same text.
    o.precision(9);
    o << v;
    return o.str();
}
inline std::string str(int v) { return std::to_string(v); }
inline std::string str(bool v) { return v ? "true" : "false"; }
// Each entry is followed by a comma, so {0, 255} gives "0,255,". The table must hold at least n
// entries, since nothing here checks its length.
inline std::string str(const TColor* table, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += std::to_string(static_cast<long long>(table[i])) + ",";
    return out;
}

// Relies on the names out, key and c being in scope. The field is used as spelled, both as code
// and as the end of the key, so P(FFont->Size) fills an entry ending in "FFont->Size", and
// P(BorderStyle == bsNone) stores the comparison as "true" or "false".
#define P(field) out[key + #field] = str(c->field)

// The key must already end in its separator, because field names are appended directly. The first
// cast that succeeds decides the kind, so a class derived from another one in the chain has to be
// tried before it. A control matching none of them leaves only its bounds.
inline void controlprops(TControl* ctl, const std::string& key, Props& out) {
    out[key + "bounds"] = str(int(ctl->Left)) + "," + str(int(ctl->Top)) + "," + str(int(ctl->Width)) + "," +
                          str(int(ctl->Height));
    // Each branch names its typed pointer c, which is what P reads.
    if (auto* c = dynamic_cast<TMyCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(colname), P(expstr), P(Fdegree), P(thin), P(autothin), P(bh);
        P(horizscaling), P(offset), P(rows), P(cols), P(PDF417ECLevel), P(codecolor), P(autoerr), P(hasText);
        P(upcscale), P(offseth), P(offsetx1), P(FBarcodeType), P(FCaption), P(BarcodeAlign), P(ForeColor);
        P(fontsize), P(pathwidth), P(outcolor), P(forecolor), P(overprintfill), P(FFont->Name), P(FFont->Size);
        P(FFont->Color), P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "codecolorarr"] = str(c->codecolorarr, 256);
    } else if (auto* c = dynamic_cast<TQrCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(gs1), P(expstr), P(caption), P(colname), P(forecolor), P(backcolor);
        P(squarecolor), P(randomcolor), P(crosscolor), P(gradientcolor), P(color_colname), P(qrtype), P(randomnum);
        P(ForeColor), P(BackColor), P(GradientColor), P(GradientDirect), P(SquareColor), P(rows), P(cols), P(Level);
        P(Fdegree), P(shapetype), P(overfillprint1), P(overfillprint2), P(FColorType), P(FSquareColorType);
        P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "randomcolorarr"] = str(c->randomcolorarr, 256);
        out[key + "crosscolorarr"] = str(c->crosscolorarr, 256);
    } else if (auto* c = dynamic_cast<TRandQr*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(caption), P(colname), P(url), P(code), P(crosscolor);
        P(randomcolor), P(rows), P(cols), P(Level), P(qrtype), P(randomnum), P(degree), P(oldx), P(oldy), P(oldw);
        P(oldh);
        out[key + "ramdomcolorarr"] = str(c->ramdomcolorarr, 256);
        out[key + "crosscolorarr"] = str(c->crosscolorarr, 256);
        // Linked controls are compared by name, since an address would differ between one object
        // and its reloaded counterpart. No link gives an empty text.
        out[key + "image"] = c->image ? str(c->image->Name()) : "";
    } else if (auto* c = dynamic_cast<TMonCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(fontsize), P(fontname), P(caption), P(colname), P(thin);
        P(autothin), P(degree), P(offseth), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMatrxCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(caption), P(colname), P(forecolor), P(ForeColor), P(degree);
        P(gs1), P(ver), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMyImage*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(filename), P(pathname), P(expstr), P(degree), P(option);
        P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TCurveImage*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(itemindex), P(colname), P(expstr), P(degree), P(option), P(bold_ratio);
        P(charspacing), P(fontsize), P(fontname), P(fontcolor), P(spotcolor), P(filename), P(wordfilename);
        P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMyShape*>(ctl)) {
        P(x), P(y), P(w), P(h), P(x1), P(y1), P(FShape), P(FTransparent), P(FColorType), P(BColorType);
        P(pen_width), P(FColor), P(BColor), P(fspotcolor), P(bspotcolor), P(pattern), P(xlines), P(ylines);
        P(Fx3), P(Fy3), P(FBrush->Color), P(FPen->Color), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TMyTrans*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(filename), P(expstr), P(FColor), P(fontname), P(fontsize), P(colname);
        P(color_colname), P(spotcolor), P(spacestr), P(codecolor), P(FColorType), P(spacecnt), P(degree);
        P(anticheck), P(supcheck), P(rotate), P(randomchk), P(newlinechk), P(angle), P(rangle), P(patternindex);
        P(horizscale), P(type), P(LetterSpace), P(RowSpace), P(randflag), P(rows), P(cols), P(VPosition);
        P(pattern), P(xlines), P(ylines), P(overprintfill), P(colorstart), P(opacity), P(BorderStyle == bsNone);
        P(Text()), P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "codecolorarr"] = str(c->codecolorarr, 256);
    } else if (auto* c = dynamic_cast<TRichImage*>(ctl)) {
        P(l), P(t), P(w), P(h), P(hollow), P(stroke), P(vertical), P(pathwidth), P(Fcolor), P(Lcolor);
        P(lspotcolor), P(fspotcolor), P(FColorType), P(LColorType), P(oldx), P(oldy), P(oldw), P(oldh);
        out[key + "myedit"] = c->myedit ? str(c->myedit->Name()) : "";
    } else if (auto* c = dynamic_cast<TRandLine*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(rows), P(cols), P(count), P(colornum), P(thick), P(color), P(len);
        P(type), P(checked), P(oldx), P(oldy), P(oldw), P(oldh);
    } else if (auto* c = dynamic_cast<TRandGrid*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(colname), P(caption), P(filename), P(pathname), P(randomcolor);
        P(rows), P(cols), P(oldx), P(oldy), P(oldw), P(oldh);
        // This table is read for 10 entries, not 256 as in the other kinds.
        out[key + "randomcolorarr"] = str(c->randomcolorarr, 10);
    } else if (auto* c = dynamic_cast<TWeCode*>(ctl)) {
        P(l), P(t), P(w), P(h), P(id), P(expstr), P(oldx), P(oldy), P(oldw), P(oldh);
    }
}

// Reads the live form and the data source dialog, so it must run while the design in question is
// open. The result is plain text and outlives the next openxml, which lets a test compare before
// and after.
inline Props designprops(TSmartForm* c) {
    Props out;
    const std::string key = "design.";
    P(PageWidth), P(PageHeight), P(TMargin), P(BMargin), P(LMargin), P(RMargin), P(OriginX), P(OriginY);
    P(pdfname), P(mergefilename), P(datafilename), P(pmaskno), P(pversion), P(pautoextent), P(picid);
    // With the page count recorded, losing a page shows up even if that page held no elements.
    P(PageControl1->PageCount());
    // The data source as the reconnect left it.
    P(connstr), P(sql), P(recordcnt), P(StringGrid1->RowCount);
    out["source.connection"] = str(String(SeldatasrcForm->ADOConnection1->ConnectionString));
    out["source.kind"] = str(int(SeldatasrcForm->ListBox1->ItemIndex));
    // Both flags share one entry, for example "truefalse".
    out["source.header"] = str(bool(SeldatasrcForm->CheckBox1->Checked)) + str(bool(SeldatasrcForm->CheckBox2->Checked));
    // Column 0 from row 1 on; row 0 is left out, so a RowCount of 4 gives field1 to field3.
    for (int r = 1; r < c->StringGrid1->RowCount; ++r) out["source.field" + std::to_string(r)] = str(String(c->StringGrid1->Cells[0][r]));
    for (int p = 0; p < c->PageControl1->PageCount(); ++p) {
        // Stays null on a page without a scroll box, and the element loop below then adds nothing
        // for it.
        TWinControl* box = nullptr;
        TTabSheet* tab = c->PageControl1->Pages[p];
        for (int i = 0; i < tab->ControlCount(); ++i)
            if (tab->GetControl(i)->ClassName() == "TScrollBoxEx") box = static_cast<TWinControl*>(tab->GetControl(i));
        for (int i = 0; box && i < box->ControlCount(); ++i) {
            TControl* ctl = box->GetControl(i);
            const String name = ctl->Name();
            // Pos counts from 1, so == 1 means the name starts with "TransEdit".
            if (name == "Image1" || name == "StretchHandle1" || name.Pos("TransEdit") == 1) continue;
            // A shape's name is not stored: the reader numbers shapes on
            // across loads, so a shape is known by its stacking place. A
            // barcode is named by the running counter and moves in the
            // stacking order (the writer walks graphic controls first): it is
            // known by its place on the page.
            std::string id = str(name);
            // The index counts the skipped controls too, so it is the place among all children of
            // the box.
            if (ctl->ClassName() == "TMyShape") id = "#" + std::to_string(i);
            if (auto* code = dynamic_cast<TMyCode*>(ctl)) {
                id = "@" + str(code->l) + "," + str(code->t);
                // Barcodes at the same spot would overwrite each other's entries: the first is
                // "@10.5,20", the next "@10.5,20/2", then "/3". The test looks for ".l" because
                // controlprops writes that entry for every TMyCode; the key spelled here must
                // match the one passed to it below.
                for (int k = 2; out.count("page" + std::to_string(p) + ".TMyCode." + id + ".l"); ++k)
                    id = "@" + str(code->l) + "," + str(code->t) + "/" + std::to_string(k);
            }
            controlprops(ctl, "page" + std::to_string(p) + "." + str(ctl->ClassName()) + "." + id + ".", out);
        }
    }
    return out;
}
#undef P

// The entries where two designs differ, for the failure message.
// With `single`, numbers that agree to a single's precision are equal: the
// format stores some decimals as singles, so a value read from a hand-made
// file with more digits comes back rounded once.
inline std::string propdiff(const Props& a, const Props& b, bool single = false) {
    // Both texts must be numbers to their last character, so lists such as "0,255," are compared
    // exactly. Empty texts are ruled out because strtod would take them for 0. The tolerance is a
    // millionth of the first value, but at least 1e-6: 0.33 and 0.330000013 agree, 2000 and
    // 2000.003 do not, as 0.002 is allowed there.
    auto near = [](const std::string& x, const std::string& y) {
        char *ex = nullptr, *ey = nullptr;
        const double u = std::strtod(x.c_str(), &ex), v = std::strtod(y.c_str(), &ey);
        return !x.empty() && !y.empty() && *ex == 0 && *ey == 0 &&
               std::abs(u - v) <= 1e-6 * std::max(1.0, std::abs(u));
    };
    std::string out;
    // This pass finds lost and changed entries.
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end()) out += k + " lost (" + v + ")\n";
        else if (it->second != v && !(single && near(v, it->second))) out += k + ": " + v + " -> " + it->second + "\n";
    }
    // Entries found only in b need a pass of their own. An empty result means the designs agree.
    for (const auto& [k, v] : b)
        if (!a.count(k)) out += k + " new (" + v + ")\n";
    return out;
}

}  // namespace designcompare
