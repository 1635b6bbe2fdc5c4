// The random-grid element of an output job: white bordered cells, each with
// a random character in a random colour, placement and style.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "app/settings.h"
#include "model/elements.h"
#include "output/text_bytes.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"

void PDFThread::DrawRandGrid(PDF* p, double x, double y, hrandgrid* obj)
{
    (void)x;
    (void)y;
    if (!obj) return;
    if (obj->rows < 1 || obj->cols < 1) {
        errors.push_back("随机网格的行数和列数须至少为 1：" + IntToStr(obj->rows) + " × " + IntToStr(obj->cols));
        return;
    }
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char* const kPlacements[] = {"stamp=ll2ur",     "stamp=ul2lr",     "orientate=north",
                                              "orientate=east",  "orientate=south", "orientate=west"};
    static const char* const kStyles[] = {"fontstyle=normal", "fontstyle=italic"};
    PDF_setlinewidth(p, 0.00001);
    textrender::Frame frame(p, obj->l - PageWidth / 2 + obj->w / 2,
                            PageHeight / 2 - obj->t - settings->poffseth - obj->h / 2, obj->degree);
    const QStringList colours = obj->randomcolor.IsEmpty() ? QStringList() : obj->randomcolor.qt().split(':');
    const double cw = obj->w / obj->cols, ch = obj->h / obj->rows;
    const double x0 = -obj->w / 2, y0 = -obj->h / 2 + (obj->rows - 1) * ch;
    for (int i = 0; i < obj->rows; ++i)
        for (int j = 0; j < obj->cols; ++j) {
            PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 0);
            PDF_setcolor(p, "stroke", "cmyk", 0, 0, 0, 1);
            PDF_rect(p, x0 + j * cw, y0 - i * ch, cw, ch);
            PDF_fill_stroke(p);
        }
    for (int i = 0; i < obj->rows; ++i)
        for (int j = 0; j < obj->cols; ++j) {
            const char text[2] = {kAlphabet[Random(36)], 0};
            if (colours.isEmpty()) continue;
            const QStringList e = colours[Random(int(colours.size()))].split('_');
            String colour;
            if (e.size() == 3) {
                colour = "{rgb " + textrender::num(StrToInt(String(e[0])) / 255.0) + " " +
                         textrender::num(StrToInt(String(e[1])) / 255.0) + " " +
                         textrender::num(StrToInt(String(e[2])) / 255.0) + "}";
            } else {
                if (e.size() < 4) throw EConvertError("'" + String(colours.join(':')) + "' holds no valid colour");
                colour = "{cmyk " + textrender::num(StrToInt(String(e[0])) / 100.0) + " " +
                         textrender::num(StrToInt(String(e[1])) / 100.0) + " " +
                         textrender::num(StrToInt(String(e[2])) / 100.0) + " " +
                         textrender::num(StrToInt(String(e[3])) / 100.0) + "}";
            }
            const String options =
                String("fitmethod=entire fontname={Arial} embedding=true  encoding=winansi horizscaling=100 "
                       "italicangle=0 kerning=true charspacing=0%  fontsize=10 fillcolor=") +
                colour + " boxsize={" + textrender::num(0.8 * cw) + " " + textrender::num(0.8 * ch) + "} " +
                kPlacements[Random(6)] + " " + kStyles[Random(2)];
            PDF_fit_textline(p, text, 0, x0 + (j + 0.1) * cw, y0 - i * ch + 0.1 * ch, AnsiString(options).c_str());
            if (PDF_get_errnum(p) != 0) errors.push_back("随机网格字符未能输出：" + String(PDF_get_errmsg(p)));
        }
}
