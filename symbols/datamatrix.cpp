#include "symbols/datamatrix.h"

#include "symbols/reedsolomon.h"

#include <cmath>

namespace Ecc200 {
namespace {

// ECC200SymbolParams: the ECC 200 symbol attribute table of ISO/IEC 16022.
constexpr SymbolParams kSymbols[31] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 10, 10, 8, 8, 1, 1, 8, 8, 3, 5, 3, 5, 1},
    {2, 12, 12, 10, 10, 1, 1, 10, 10, 5, 7, 5, 7, 1},
    {3, 14, 14, 12, 12, 1, 1, 12, 12, 8, 10, 8, 10, 1},
    {4, 16, 16, 14, 14, 1, 1, 14, 14, 12, 12, 12, 12, 1},
    {5, 18, 18, 16, 16, 1, 1, 16, 16, 18, 14, 18, 14, 1},
    {6, 20, 20, 18, 18, 1, 1, 18, 18, 22, 18, 22, 18, 1},
    {7, 22, 22, 20, 20, 1, 1, 20, 20, 30, 20, 30, 20, 1},
    {8, 24, 24, 22, 22, 1, 1, 22, 22, 36, 24, 36, 24, 1},
    {9, 26, 26, 24, 24, 1, 1, 24, 24, 44, 28, 44, 28, 1},
    {10, 32, 32, 14, 14, 2, 2, 28, 28, 62, 36, 62, 36, 1},
    {11, 36, 36, 16, 16, 2, 2, 32, 32, 86, 42, 86, 42, 1},
    {12, 40, 40, 18, 18, 2, 2, 36, 36, 114, 48, 114, 48, 1},
    {13, 44, 44, 20, 20, 2, 2, 40, 40, 144, 56, 144, 56, 1},
    {14, 48, 48, 22, 22, 2, 2, 44, 44, 174, 68, 174, 68, 1},
    {15, 52, 52, 24, 24, 2, 2, 48, 48, 204, 84, 102, 42, 2},
    {16, 64, 64, 14, 14, 4, 4, 56, 56, 280, 112, 140, 56, 2},
    {17, 72, 72, 16, 16, 4, 4, 64, 64, 368, 144, 92, 36, 4},
    {18, 80, 80, 18, 18, 4, 4, 72, 72, 456, 192, 114, 48, 4},
    {19, 88, 88, 20, 20, 4, 4, 80, 80, 576, 224, 144, 56, 4},
    {20, 96, 96, 22, 22, 4, 4, 88, 88, 696, 272, 174, 68, 4},
    {21, 104, 104, 24, 24, 4, 4, 96, 96, 816, 336, 136, 56, 6},
    {22, 120, 120, 18, 18, 6, 6, 108, 108, 1050, 408, 175, 68, 6},
    {23, 132, 132, 20, 20, 6, 6, 120, 120, 1304, 496, 163, 62, 8},
    {24, 144, 144, 22, 22, 6, 6, 132, 132, 1558, 620, 156, 62, 10},
    {25, 8, 18, 6, 16, 1, 1, 6, 16, 5, 7, 5, 7, 1},
    {26, 8, 32, 6, 14, 1, 2, 6, 28, 10, 11, 10, 11, 1},
    {27, 12, 26, 10, 24, 1, 1, 10, 24, 16, 14, 16, 14, 1},
    {28, 12, 36, 10, 16, 1, 2, 10, 32, 22, 18, 22, 18, 1},
    {29, 16, 36, 14, 16, 1, 2, 14, 32, 32, 24, 32, 24, 1},
    {30, 16, 48, 14, 22, 1, 2, 14, 44, 49, 28, 49, 28, 1},
};

// prod (x + alpha^i), i = 1..n, indexed by the check codewords per block.
constexpr auto kGenerators = Reedsolomon::makeGenerators<68>(Reedsolomon::ecc200Field, 1);

constexpr size_t kMaxStream = 5000;
constexpr int kMaxBase256 = 1555;
constexpr uint8_t kFnc1 = 232;
constexpr uint8_t kLatchBase256 = 231;
constexpr uint8_t kUpperShift = 235;
constexpr uint8_t kPad = 129;

[[noreturn]] void capacityFailure() { throw EncodeError("the data does not fit the DataMatrix symbol size"); }

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void put(std::vector<uint8_t>& stream, uint8_t cw)
{
    if (stream.size() >= kMaxStream) capacityFailure();
    stream.push_back(cw);
}

TEncodeMode ASCII_Encode(const std::vector<uint8_t>& in, size_t& pos, std::vector<uint8_t>& out, bool gs1)
{
    if (gs1 && pos < in.size() && in[pos] == kFnc1) {
        put(out, kFnc1);
        ++pos;
    }
    while (pos < in.size()) {
        const uint8_t c = in[pos];
        if (pos + 1 < in.size() && isDigit(c) && isDigit(in[pos + 1])) {
            put(out, uint8_t(130 + 10 * (c - '0') + (in[pos + 1] - '0')));
            pos += 2;
            continue;
        }
        if (gs1 && c == kFnc1) {
            put(out, kFnc1);
            ++pos;
            continue;
        }
        // GS1 data stays in ASCII: its separators are FNC1 codewords. So only
        // other data asks the look-ahead.
        if (!gs1 && LookAhead(in, pos, ASCII) == Base256) {
            put(out, kLatchBase256);
            return Base256;
        }
        if (c > 127) {
            put(out, kUpperShift);
            put(out, uint8_t(c - 127));
        } else {
            put(out, uint8_t(c + 1));
        }
        ++pos;
    }
    return ASCII;
}

TEncodeMode Base256_Encode(const std::vector<uint8_t>& in, size_t& pos, std::vector<uint8_t>& out)
{
    const size_t start = pos;
    int collected = 0;
    while (pos < in.size()) {
        // The byte for which the ASCII look-ahead chose Base 256 always goes in:
        // a field of length 0 would mean "to the end of the symbol" to readers.
        const bool take = collected == 0 || LookAhead(in, pos, Base256) == Base256;
        if (!take || collected > kMaxBase256) break;
        ++collected;
        ++pos;
    }
    if (collected > kMaxBase256) throw EncodeError("a Base 256 run of more than 1555 bytes");
    auto putRandom = [&](uint8_t v) {
        const int position = int(out.size()) + 1;
        put(out, Random255(v, position));
    };
    if (collected <= 249) {
        putRandom(uint8_t(collected));
    } else {
        putRandom(uint8_t(collected / 250 + 249));
        putRandom(uint8_t(collected % 250));
    }
    for (size_t i = start; i < pos; ++i) putRandom(in[i]);
    return ASCII;
}

void utahModule(std::vector<int>& map, int rows, int cols, int row, int col, int chr, int bit,
                const std::vector<uint8_t>& cw)
{
    if (row < 0) {
        row += rows;
        col += 4 - ((rows + 4) % 8);
    }
    if (col < 0) {
        col += cols;
        row += 4 - ((cols + 4) % 8);
    }
    const uint8_t v = cw[size_t(chr - 1)];
    map[size_t(row * cols + col)] = (v & (1 << (8 - bit))) ? 1 : 0;
}

}  // namespace

const SymbolParams& symbolParams(int size) { return kSymbols[size]; }

uint8_t Random253(uint8_t value, int position)
{
    const int r = ((149 * position) % 253) + 1;
    int t = value + r;
    if (t > 254) t -= 254;
    return uint8_t(t);
}

uint8_t Random255(uint8_t value, int position)
{
    const int r = ((149 * position) % 255) + 1;
    int t = value + r;
    if (t > 255) t -= 256;
    return uint8_t(t);
}

TEncodeMode LookAhead(const std::vector<uint8_t>& in, size_t start, TEncodeMode current)
{
    enum { A = 0, C = 1, T = 2, X = 3, E = 4, B = 5 };
    float n[6];
    if (current == ASCII) {
        const float init[6] = {0, 1, 1, 1, 1, 1.25f};
        for (int k = 0; k < 6; ++k) n[k] = init[k];
    } else {
        const float init[6] = {1, 2, 2, 2, 2, 2.25f};
        for (int k = 0; k < 6; ++k) n[k] = init[k];
        n[current] = 0;
    }
    auto add = [](float& f, double d) { f = float(double(f) + d); };
    auto isC40 = [](uint8_t c) { return c == ' ' || isDigit(c) || (c >= 'A' && c <= 'Z'); };
    auto isText = [](uint8_t c) { return c == ' ' || isDigit(c) || (c >= 'a' && c <= 'z'); };
    auto isX12 = [](uint8_t c) { return c == '\r' || c == '*' || c == '>' || c == ' ' || isDigit(c) || (c >= 'A' && c <= 'Z'); };
    auto allOthers = [&](int self, auto pred) {
        for (int k = 0; k < 6; ++k)
            if (k != self && !pred(double(n[k]))) return false;
        return true;
    };
    for (size_t i = start; i < in.size(); ++i) {
        const uint8_t c = in[i];
        const bool high = c > 127;
        add(n[A], isDigit(c) ? 0.5 : (high ? 2.0 : 1.0));
        add(n[C], isC40(c) ? 2.0 / 3 : (high ? 8.0 / 3 : 4.0 / 3));
        add(n[T], isText(c) ? 2.0 / 3 : (high ? 8.0 / 3 : 4.0 / 3));
        add(n[X], isX12(c) ? 2.0 / 3 : (high ? 13.0 / 3 : 10.0 / 3));
        add(n[E], (c >= 32 && c <= 94) ? 3.0 / 4 : (high ? 17.0 / 4 : 13.0 / 4));
        add(n[B], 1.0);
        if (i - start + 1 < 5) continue;
        const double a = n[A], c40 = n[C], t = n[T], x = n[X], e = n[E], b = n[B];
        if (allOthers(A, [&](double v) { return v >= a + 1; })) return ASCII;
        if (a >= b + 1 || (c40 >= b && t >= b && x >= b && e >= b)) return Base256;
        if (allOthers(E, [&](double v) { return v > e + 1; })) return EDIFACT;
        if (allOthers(T, [&](double v) { return v > t + 1; })) return Text;
        if (allOthers(X, [&](double v) { return v > x + 1; })) return X12;
        if (a > c40 + 1 && b > c40 + 1 && e > c40 + 1 && t > c40 + 1) {
            if (x == c40 && (c == '\r' || c == '*' || c == '>') && i + 1 < in.size()) return X12;
            return C40;
        }
    }
    double r[6];
    for (int k = 0; k < 6; ++k) r[k] = std::floor(double(n[k]) + 0.9999999);
    auto allInt = [&](int self, auto pred) {
        for (int k = 0; k < 6; ++k)
            if (k != self && !pred(r[k])) return false;
        return true;
    };
    if (allInt(A, [&](double v) { return v >= r[A]; })) return ASCII;
    if (allInt(B, [&](double v) { return v > r[B]; })) return Base256;
    if (allInt(E, [&](double v) { return v > r[E]; })) return EDIFACT;
    if (allInt(T, [&](double v) { return v > r[T]; })) return Text;
    if (allInt(X, [&](double v) { return v > r[X]; })) return X12;
    return C40;
}

std::vector<uint8_t> MakeCodeword(const std::vector<uint8_t>& input, int size, TECC200Shape shape, bool gs1,
                                  int& sizeInUse)
{
    // No symbol holds more than 1558 codewords, two digits at most per codeword.
    if (input.size() > 2 * size_t(kSymbols[24].dataCodewords)) capacityFailure();
    std::vector<uint8_t> out;
    out.reserve(input.size() + 8);
    if (gs1 && (input.empty() || input[0] != kFnc1)) put(out, kFnc1);  // GS1 data starts with FNC1
    size_t pos = 0;
    TEncodeMode mode = ASCII;
    while (pos < input.size())
        mode = (mode == ASCII) ? ASCII_Encode(input, pos, out, gs1) : Base256_Encode(input, pos, out);

    int chosen = 0;
    if (size != 0) {
        if (out.size() > size_t(kSymbols[size].dataCodewords)) capacityFailure();
        chosen = size;
    } else {
        const int first = shape == Square ? 1 : 25;
        const int last = shape == Square ? 24 : 30;
        for (int s = first; s <= last && chosen == 0; ++s)
            if (size_t(kSymbols[s].dataCodewords) >= out.size()) chosen = s;
        if (chosen == 0) capacityFailure();
    }
    const size_t cap = size_t(kSymbols[chosen].dataCodewords);
    if (out.size() < cap) out.push_back(kPad);
    while (out.size() < cap) out.push_back(Random253(kPad, int(out.size()) + 1));
    sizeInUse = chosen;
    return out;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& codewords, int size)
{
    const SymbolParams& p = kSymbols[size];
    const int B = p.blocks;
    const int E = p.eccPerBlock;
    std::vector<uint8_t> out(codewords);
    out.resize(size_t(p.dataCodewords + p.eccCodewords), 0);
    std::vector<uint8_t> block;
    uint8_t ecc[68];
    for (int b = 0; b < B; ++b) {
        const int count = (size == 24 && b >= 8) ? 155 : p.dataPerBlock;
        block.clear();
        for (int k = 0; k < count; ++k) block.push_back(codewords[size_t(b + k * B)]);
        Reedsolomon::remainder(Reedsolomon::ecc200Field, kGenerators[size_t(E)], block.data(), count, ecc);
        // The interleave runs on through the check codewords: every codeword at
        // position k belongs to block k mod B. Only 144x144 (1558 data codewords
        // in 10 blocks) makes this differ from "block b starts at 1558 + b",
        // and readers expect the continuous form.
        const int first = p.dataCodewords + ((b - p.dataCodewords % B) % B + B) % B;
        for (int j = 0; j < E; ++j) out[size_t(first + j * B)] = ecc[j];
    }
    return out;
}

namespace {

std::vector<int> Mapping(const std::vector<uint8_t>& cw, int size)
{
    const SymbolParams& p = kSymbols[size];
    const int rows = p.mapRows, cols = p.mapCols;
    std::vector<int> map(size_t(rows * cols), -1);
    auto module = [&](int r, int c, int chr, int bit) { utahModule(map, rows, cols, r, c, chr, bit, cw); };
    auto utah = [&](int r, int c, int chr) {
        module(r - 2, c - 2, chr, 1);
        module(r - 2, c - 1, chr, 2);
        module(r - 1, c - 2, chr, 3);
        module(r - 1, c - 1, chr, 4);
        module(r - 1, c, chr, 5);
        module(r, c - 2, chr, 6);
        module(r, c - 1, chr, 7);
        module(r, c, chr, 8);
    };
    auto corner = [&](const int (*at)[2], int chr) {
        for (int bit = 1; bit <= 8; ++bit) module(at[bit - 1][0], at[bit - 1][1], chr, bit);
    };
    int chr = 1, row = 4, col = 0;
    do {
        if (row == rows && col == 0) {
            const int at[8][2] = {{rows - 1, 0}, {rows - 1, 1}, {rows - 1, 2}, {0, cols - 2},
                                  {0, cols - 1}, {1, cols - 1}, {2, cols - 1}, {3, cols - 1}};
            corner(at, chr++);
        }
        if (row == rows - 2 && col == 0 && cols % 4 != 0) {
            const int at[8][2] = {{rows - 3, 0}, {rows - 2, 0}, {rows - 1, 0}, {0, cols - 4},
                                  {0, cols - 3}, {0, cols - 2}, {0, cols - 1}, {1, cols - 1}};
            corner(at, chr++);
        }
        if (row == rows - 2 && col == 0 && cols % 8 == 4) {
            const int at[8][2] = {{rows - 3, 0}, {rows - 2, 0}, {rows - 1, 0}, {0, cols - 2},
                                  {0, cols - 1}, {1, cols - 1}, {2, cols - 1}, {3, cols - 1}};
            corner(at, chr++);
        }
        if (row == rows + 4 && col == 2 && cols % 8 == 0) {
            const int at[8][2] = {{rows - 1, 0}, {rows - 1, cols - 1}, {0, cols - 3}, {0, cols - 2},
                                  {0, cols - 1}, {1, cols - 3},        {1, cols - 2}, {1, cols - 1}};
            corner(at, chr++);
        }
        do {
            if (row < rows && col >= 0 && map[size_t(row * cols + col)] < 0) utah(row, col, chr++);
            row -= 2;
            col += 2;
        } while (row >= 0 && col < cols);
        row += 1;
        col += 3;
        do {
            if (row >= 0 && col < cols && map[size_t(row * cols + col)] < 0) utah(row, col, chr++);
            row += 2;
            col -= 2;
        } while (row < rows && col >= 0);
        row += 3;
        col += 1;
    } while (row < rows || col < cols);
    if (map[size_t(rows * cols - 1)] < 0) {
        map[size_t(rows * cols - 1)] = 1;
        map[size_t((rows - 2) * cols + cols - 2)] = 1;
    }
    return map;
}

std::vector<uint8_t> Alignment(const std::vector<int>& map, int size)
{
    const SymbolParams& p = kSymbols[size];
    std::vector<uint8_t> sym(size_t(p.rows * p.cols), 0);
    for (int j = 0; j < p.regionsDown; ++j)
        for (int i = 0; i < p.regionsAcross; ++i)
            for (int r = 0; r < p.regionRows; ++r)
                for (int c = 0; c < p.regionCols; ++c) {
                    const int v = map[size_t((j * p.regionRows + r) * p.mapCols + i * p.regionCols + c)];
                    const int sr = (p.regionRows + 2) * j + r + 1;
                    const int sc = (p.regionCols + 2) * i + c + 1;
                    sym[size_t(sr * p.cols + sc)] = v > 0 ? 1 : 0;
                }
    for (int i = 0; i < p.regionsAcross; ++i) {
        const int left = (p.regionCols + 2) * i;
        const int right = left + p.regionCols + 1;
        for (int y = 0; y < p.rows; ++y) {
            sym[size_t(y * p.cols + left)] = 1;
            sym[size_t(y * p.cols + right)] = (y % 2 == 1) ? 1 : 0;
        }
    }
    for (int j = 0; j < p.regionsDown; ++j) {
        const int top = (p.regionRows + 2) * j;
        const int bottom = top + p.regionRows + 1;
        for (int x = 0; x < p.cols; ++x) {
            sym[size_t(top * p.cols + x)] = (x % 2 == 0) ? 1 : 0;
            sym[size_t(bottom * p.cols + x)] = 1;
        }
    }
    return sym;
}

}  // namespace

Symbol encode(const std::vector<uint8_t>& input, int width, int height, int ver, bool gs1)
{
    if (ver < 0 || ver > 30) throw EncodeError("DataMatrix size number outside 0 to 30");
    TECC200Shape shape;
    if (ver != 0)
        shape = ver >= 25 ? Rectangular : Square;
    else
        shape = (height > 0 && double(width) / double(height) > 2.0) ? Rectangular : Square;
    Symbol s;
    const std::vector<uint8_t> data = MakeCodeword(input, ver, shape, gs1, s.size);
    s.codewords = Encode(data, s.size);
    s.modules = Alignment(Mapping(s.codewords, s.size), s.size);
    s.cols = kSymbols[s.size].cols;
    s.rows = kSymbols[s.size].rows;
    return s;
}

void CalcECC200(const std::vector<uint8_t>& input, std::vector<uint8_t>& matrix, int width, int height, int& cols,
                int& rows, int ver, bool gs1)
{
    Symbol s = encode(input, width, height, ver, gs1);
    matrix = std::move(s.modules);
    cols = s.cols;
    rows = s.rows;
}

}  // namespace Ecc200

void TDataMatrix::GenerateCode(const std::string& text, int ver, bool gs1)
{
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    Ecc200::CalcECC200(bytes, m, Width, Height, fw, fh, ver, gs1);
}
