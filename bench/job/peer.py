#!/usr/bin/python3
"""The standard label written by ReportLab, the bench's peer: one 60 x 40 mm
page per record of the bench's CSV (id,name,batch,ean13,url), the name and
the batch line with their Chinese in the first CJK font ReportLab can embed
and the rest in the Latin font, the EAN-13 and its digits scaled into its
37 x 23 mm box, the QR code of the url (level M) in 17 x 17 mm.

Fonts are given as FILE#FACE (FACE: the face of a collection). The bench
passes the shipped settings' fonts: Arial's stand-in as the Latin font, then
宋体's stand-ins and the fallback fonts as CJK candidates. ReportLab embeds
TrueType outlines only, so a CJK candidate with CFF outlines (Noto CJK) is
passed over for the next one."""
import csv
import sys

from reportlab.graphics import renderPDF
from reportlab.graphics.barcode import eanbc, qr
from reportlab.graphics.shapes import Drawing
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFError, TTFont
from reportlab.pdfgen import canvas


def load(alias, fontfile):
    """Registers FILE#FACE under alias; False when ReportLab cannot embed it."""
    path, _, face = fontfile.rpartition("#")
    if not path:
        path, face = fontfile, "0"
    try:
        pdfmetrics.registerFont(TTFont(alias, path, subfontIndex=int(face)))
    except (TTFError, OSError, ValueError) as e:
        print("peer: %s not used: %s" % (fontfile, e), file=sys.stderr)
        return False
    return True


def runs(text):
    """The text cut into runs of one font: CJK characters in the CJK font,
    the rest in the Latin one."""
    out = []
    for ch in text:
        font = "CJK" if ord(ch) >= 0x2E80 else "Latin"
        if out and out[-1][0] == font:
            out[-1][1] += ch
        else:
            out.append([font, ch])
    return out


def line(c, x, y, size, text):
    t = c.beginText(x, y)
    for font, part in runs(text):
        t.setFont(font, size)
        t.textOut(part)
    c.drawText(t)


def main():
    if len(sys.argv) < 5:
        sys.exit("usage: peer.py DATA.csv OUT.pdf LATIN CJK [CJK...]  (fonts as FILE#FACE)")
    data, out, latin = sys.argv[1:4]
    if not load("Latin", latin):
        sys.exit("peer: the Latin font cannot be embedded")
    used = next((f for f in sys.argv[4:] if load("CJK", f)), None)
    if used is None:
        sys.exit("peer: none of the CJK fonts can be embedded")
    print("peer: Latin %s, CJK %s" % (latin, used), file=sys.stderr)
    w, h = 60 * mm, 40 * mm
    c = canvas.Canvas(out, pagesize=(w, h))
    with open(data, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            line(c, 2 * mm, h - 2 * mm - 10, 10, row["name"])
            line(c, 2 * mm, h - 8 * mm - 8, 8, "批次 " + row["batch"])
            ean = eanbc.Ean13BarcodeWidget(row["ean13"][:12])
            ean.fontName = "Latin"
            x0, y0, x1, y1 = ean.getBounds()
            d = Drawing(37 * mm, 23 * mm)
            ean.x, ean.y = -x0, -y0
            d.add(ean)
            d.scale(37 * mm / (x1 - x0), 23 * mm / (y1 - y0))
            renderPDF.draw(d, c, 2 * mm, h - 38 * mm)
            code = qr.QrCodeWidget(row["url"], barLevel="M")
            x0, y0, x1, y1 = code.getBounds()
            d = Drawing(17 * mm, 17 * mm, transform=[17 * mm / (x1 - x0), 0, 0, 17 * mm / (y1 - y0), 0, 0])
            d.add(code)
            renderPDF.draw(d, c, 41 * mm, h - 19 * mm)
            c.showPage()
    c.save()


if __name__ == "__main__":
    main()
