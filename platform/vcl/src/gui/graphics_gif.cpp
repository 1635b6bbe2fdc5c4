/*
 * Turns an image into the bytes of a one-frame GIF. The picture is reduced to a palette, the
 * header and colour table go out first, and the pixels follow row by row as LZW codes, found
 * through a dictionary of the strings seen so far. A bit packer appends those codes to the same
 * output array, so nothing else may append between its creation and its finish call. Alpha is read
 * from a separate full-colour copy, since the palette copy has none.
 */
#include "graphics_gif.h"

#include <vector>

namespace vcl {

namespace {

// LZW codes packed least significant bit first into 255-byte sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(QByteArray& out) : out_(out) {}
    // Codes may straddle bytes, low bits first. Writing 4, 1 and 6 at three bits each gives 0x18C
    // in nine bits: 0x8C goes out and a single 1 bit waits for the next code.
    void write(unsigned code, int bits) {
        acc_ |= static_cast<unsigned long>(code) << nbits_;
        nbits_ += bits;
        while (nbits_ >= 8) {
            byte(static_cast<char>(acc_ & 0xFF));
            acc_ >>= 8;
            nbits_ -= 8;
        }
    }
    void finish() {
        // Leftover bits are padded with zeros to a full byte before the block is flushed; the zero
        // length byte that ends the data has to come last.
        if (nbits_ > 0) byte(static_cast<char>(acc_ & 0xFF));
        acc_ = 0;
        nbits_ = 0;
        flushBlock();
        out_.append('\0');
    }

private:
    void byte(char b) {
        block_.append(b);
        if (block_.size() == 255) flushBlock();
    }
    void flushBlock() {
        // A block of length zero would read as the end of the data.
        if (block_.isEmpty()) return;
        out_.append(static_cast<char>(block_.size()));
        out_.append(block_);
        block_.clear();
    }
    QByteArray& out_;
    QByteArray block_;
    unsigned long acc_ = 0;
    int nbits_ = 0;
};

void le16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

QByteArray encodeGif(const QImage& image) {
    const int w = image.width(), h = image.height();
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool anyTransparent = false;
    for (int y = 0; y < h && !anyTransparent; ++y) {
        auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) < 128) { anyTransparent = true; break; }
    }
    QImage indexed = argb.convertToFormat(QImage::Format_RGB32)
                         .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> table = indexed.colorTable();
    int transparentIndex = -1;
    // Transparency needs a palette slot of its own. When all 256 are taken the index stays -1 and
    // such pixels are written in their reduced colour.
    if (anyTransparent && table.size() < 256) {
        transparentIndex = static_cast<int>(table.size());
        table.append(qRgb(0, 0, 0));
    }
    int bits = 1;
    while ((1 << bits) < table.size()) ++bits;
    // The format stores the table size as a power of two: five colours give bits 3, so eight
    // entries are written, the last three black.
    const int tableSize = 1 << bits;

    QByteArray out("GIF89a");
    le16(out, w);
    le16(out, h);
    out.append(static_cast<char>(0x80 | 0x70 | (bits - 1)));  // global table, 8-bit colour resolution
    out.append('\0');                                          // background index
    out.append('\0');                                          // aspect
    for (int i = 0; i < tableSize; ++i) {
        QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    if (transparentIndex >= 0) {
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(static_cast<char>(transparentIndex));
        out.append('\0');
    }
    out.append(',');
    le16(out, 0);
    le16(out, 0);
    le16(out, w);
    le16(out, h);
    out.append('\0');

    const int minCodeSize = bits < 2 ? 2 : bits;
    out.append(static_cast<char>(minCodeSize));
    const unsigned clearCode = 1u << minCodeSize;
    CodeWriter cw(out);
    // dict[code * 256 + byte]: the code of code's string followed by byte, 0 for none.
    std::vector<unsigned short> dict(4096 * 256, 0);
    int codeSize = minCodeSize + 1;
    unsigned maxCode = clearCode + 1;
    cw.write(clearCode, codeSize);
    long cur = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* row = indexed.constScanLine(y);
        auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            unsigned v = row[x];
            if (transparentIndex >= 0 && qAlpha(src[x]) < 128) v = static_cast<unsigned>(transparentIndex);
            if (cur < 0) {
                cur = v;
                continue;
            }
            unsigned short& next = dict[static_cast<size_t>(cur) * 256 + v];
            // Zero can stand for none because 0 is a root code, never handed out for a longer
            // string.
            if (next) {
                cur = next;
                continue;
            }
            cw.write(static_cast<unsigned>(cur), codeSize);
            ++maxCode;
            next = static_cast<unsigned short>(maxCode);
            // With clear code 4 the first new string is 6, at width 3; assigning 8 raises the
            // width to 4.
            if (maxCode >= (1u << codeSize)) ++codeSize;
            // Codes end at 12 bits, so the dictionary starts over here. The clear code goes out at
            // the old width, before the reset.
            if (maxCode == 4095) {
                cw.write(clearCode, codeSize);
                std::fill(dict.begin(), dict.end(), 0);
                codeSize = minCodeSize + 1;
                maxCode = clearCode + 1;
            }
            cur = v;
        }
    }
    if (cur >= 0) cw.write(static_cast<unsigned>(cur), codeSize);
    cw.write(clearCode, codeSize);
    cw.write(clearCode + 1, minCodeSize + 1);
    cw.finish();
    out.append(';');
    return out;
}

}  // namespace vcl
