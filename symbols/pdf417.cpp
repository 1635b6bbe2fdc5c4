#include "symbols/pdf417.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Error correction coefficients: g(x) = prod_{i=1}^{k} (x - 3^i) over GF(929),
// k = 2^(level+1), coefficients lowest degree first without the leading 1.
struct EccTables {
    std::array<int, 2 + 4 + 8 + 16 + 32 + 64 + 128 + 256 + 512> all{};
    std::array<int, 9> offset{};
};

constexpr EccTables makeEccTables()
{
    EccTables t;
    int at = 0;
    for (int level = 0; level <= 8; ++level) {
        const int k = 2 << level;
        t.offset[size_t(level)] = at;
        std::array<int, 513> g{};  // lowest degree first
        g[0] = 1;
        int root = 1;
        for (int i = 1; i <= k; ++i) {
            root = root * 3 % 929;
            // multiply by (x - root)
            for (int j = i; j > 0; --j) g[size_t(j)] = (g[size_t(j - 1)] + 929 - g[size_t(j)] * root % 929) % 929;
            g[0] = (929 - g[0] * root % 929) % 929;
        }
        for (int j = 0; j < k; ++j) t.all[size_t(at + j)] = g[size_t(j)];
        at += k;
    }
    return t;
}

constexpr EccTables ERROR_LEVEL = makeEccTables();
static_assert(ERROR_LEVEL.all[0] == 27 && ERROR_LEVEL.all[1] == 917, "level 0 coefficients");

constexpr char MIXED_SET[] = "0123456789&\r\t,:#-.$/+%*=^";
constexpr char PUNCTUATIOSET[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

constexpr int ALPHA = 0x10000;
constexpr int LOWER = 0x20000;
constexpr int MIXED = 0x40000;
constexpr int PUNCTUATION = 0x80000;
constexpr int ISBYTE = 0x100000;

constexpr int TEXT_MODE = 900;
constexpr int BYTE_MODE = 901;
constexpr int NUMERIC_MODE = 902;
constexpr int BYTE_SHIFT = 913;
constexpr int BYTE_MODE_6 = 924;

bool isTextByte(unsigned char c) { return (c >= 32 && c <= 126) || c == '\r' || c == '\n' || c == '\t'; }

int indexIn(const char* set, char c)
{
    const char* p = std::strchr(set, c);
    return (p && c != 0) ? int(p - set) : -1;
}

}  // namespace

const int* TPDF417::errorLevelCoefficients(int level)
{
    if (level < 0 || level > 8) level = 0;
    return ERROR_LEVEL.all.data() + ERROR_LEVEL.offset[size_t(level)];
}

int TPDF417::maxPossibleErrorLevel(int remain)
{
    for (int level = 8; level > 0; --level)
        if ((2 << level) <= remain) return level;
    return 0;
}

int TPDF417::getMaxSquare(_pdf417param& param)
{
    if (param.codeColumns < 22) {
        param.codeColumns = 16;
        param.codeRows = 58;
    } else {
        param.codeColumns = 29;
        param.codeRows = 32;
    }
    return MAX_CODEWORDS;
}

void TPDF417::pdf417init(_pdf417param& param) const
{
    param.options = 0;
    param.outBits.clear();
    param.lenBits = 0;
    param.error = 0;
    param.lenText = -1;
    param.text = "";
    param.yHeight = 3.0f;
    param.aspectRatio = 0.5f;
}

void TPDF417::pdf417free(_pdf417param& param) const
{
    param.outBits.clear();
    param.outBits.shrink_to_fit();
}

int TPDF417::getTextTypeAndValue(const char* text, int size, int idx)
{
    if (idx >= size) return 0;
    const char c = text[idx];
    if (c >= 'A' && c <= 'Z') return ALPHA + (c - 'A');
    if (c >= 'a' && c <= 'z') return LOWER + (c - 'a');
    if (c == ' ') return ALPHA + LOWER + MIXED + 26;
    const int ms = indexIn(MIXED_SET, c);
    const int ps = indexIn(PUNCTUATIOSET, c);
    if (ms >= 0 && ps >= 0 && ms == ps) return MIXED + PUNCTUATION + ms;
    if (ms >= 0) return MIXED + ms;
    if (ps >= 0) return PUNCTUATION + ps;
    return ISBYTE + (static_cast<unsigned char>(c));
}

void TPDF417::textCompaction(_pdf417class& p, int start, int length) const
{
    _pdf417param& param = *p.param;
    const char* seg = param.text + start;
    std::vector<int> dest;
    dest.reserve(size_t(2 * length + 2));
    int fullBytes = 0;
    int mode = ALPHA;
    auto nextTwo = [&](int k, int flag) {
        return (getTextTypeAndValue(seg, length, k + 1) & flag) && (getTextTypeAndValue(seg, length, k + 2) & flag);
    };
    for (int k = 0; k < length; ++k) {
        const int v = getTextTypeAndValue(seg, length, k);
        const int ch = v & 0xff;
        if (v & mode) {
            dest.push_back(ch);
            continue;
        }
        if (v & ISBYTE) {
            if (dest.size() & 1) {
                dest.push_back(29);  // padding before the shift; in Punctuation it latches to Alpha
                if (mode == PUNCTUATION) mode = ALPHA;
            }
            dest.push_back(BYTE_SHIFT);
            dest.push_back(ch);
            fullBytes += 2;
            continue;
        }
        switch (mode) {
        case ALPHA:
        case LOWER:
            if (mode == ALPHA && (v & LOWER)) {
                dest.insert(dest.end(), {27, ch});
                mode = LOWER;
            } else if (mode == LOWER && (v & ALPHA)) {
                if (nextTwo(k, ALPHA)) {
                    dest.insert(dest.end(), {28, 28});
                    mode = ALPHA;
                } else {
                    dest.push_back(27);
                }
                dest.push_back(ch);
            } else if (v & MIXED) {
                dest.insert(dest.end(), {28, ch});
                mode = MIXED;
            } else if (nextTwo(k, PUNCTUATION)) {
                dest.insert(dest.end(), {28, 25, ch});
                mode = PUNCTUATION;
            } else {
                dest.insert(dest.end(), {29, ch});
            }
            break;
        case MIXED:
            if (v & LOWER) {
                dest.insert(dest.end(), {27, ch});
                mode = LOWER;
            } else if (v & ALPHA) {
                dest.insert(dest.end(), {28, ch});
                mode = ALPHA;
            } else if (nextTwo(k, PUNCTUATION)) {
                dest.insert(dest.end(), {25, ch});
                mode = PUNCTUATION;
            } else {
                dest.insert(dest.end(), {29, ch});
            }
            break;
        default:  // PUNCTUATION: back to Alpha, then the same byte again
            dest.push_back(29);
            mode = ALPHA;
            --k;
            break;
        }
    }
    if (dest.size() & 1) dest.push_back(29);
    const int size = int(dest.size());
    if ((size + fullBytes) / 2 + p.cwPtr > MAX_DATA_CODEWORDS) {
        param.error = 1;
        return;
    }
    for (int k = 0; k < size; k += 2) {
        if (dest[size_t(k)] < 30) {
            param.codewords[p.cwPtr++] = dest[size_t(k)] * 30 + dest[size_t(k + 1)];
        } else {
            param.codewords[p.cwPtr++] = dest[size_t(k)];
            param.codewords[p.cwPtr++] = dest[size_t(k + 1)];
        }
    }
}

void TPDF417::basicNumberCompaction(_pdf417class& p, int start, int length) const
{
    _pdf417param& param = *p.param;
    // The decimal number "1" + digits, written in base 900, most significant first.
    std::array<int, 45> dec{};
    dec[0] = 1;
    for (int i = 0; i < length; ++i) dec[size_t(i + 1)] = param.text[start + i] - '0';
    const int digits = length + 1;
    const int ncw = length / 3 + 1;
    int* out = param.codewords + p.cwPtr;
    for (int k = ncw - 1; k >= 0; --k) {
        int rem = 0;
        for (int i = 0; i < digits; ++i) {
            const int cur = rem * 10 + dec[size_t(i)];
            dec[size_t(i)] = cur / 900;
            rem = cur % 900;
        }
        out[k] = rem;
    }
    p.cwPtr += ncw;
}

void TPDF417::numberCompaction(_pdf417class& p, int start, int length) const
{
    _pdf417param& param = *p.param;
    const int full = length / 44;
    const int rest = length % 44;
    const int size = full * 15 + (rest ? rest / 3 + 1 : 0);
    if (size + p.cwPtr > MAX_DATA_CODEWORDS) {
        param.error = 1;
        return;
    }
    for (int k = 0; k < length; k += 44) basicNumberCompaction(p, start + k, std::min(44, length - k));
}

void TPDF417::byteCompaction6(_pdf417class& p, int start) const
{
    _pdf417param& param = *p.param;
    uint64_t v = 0;
    for (int i = 0; i < 6; ++i) v = (v << 8) | static_cast<unsigned char>(param.text[start + i]);
    for (int k = 4; k >= 0; --k) {
        param.codewords[p.cwPtr + k] = int(v % 900);
        v /= 900;
    }
    p.cwPtr += 5;
}

void TPDF417::byteCompaction(_pdf417class& p, int start, int length) const
{
    _pdf417param& param = *p.param;
    const int size = (length / 6) * 5 + length % 6;
    if (size + p.cwPtr > MAX_DATA_CODEWORDS) {
        param.error = 1;
        return;
    }
    const int end = start + length;
    int k = start;
    for (; k + 6 <= end; k += 6) byteCompaction6(p, k);
    for (; k < end; ++k) param.codewords[p.cwPtr++] = static_cast<unsigned char>(param.text[k]);
}

void TPDF417::breakString(_pdf417class& p, _arrayList& list) const
{
    const _pdf417param& param = *p.param;
    const auto* t = reinterpret_cast<const unsigned char*>(param.text);
    const int n = param.lenText;
    list.clear();
    list.reserve(20);
    auto cut = [&](int from, int to) {
        int k = from;
        while (k < to) {
            const bool text = isTextByte(t[k]);
            int e = k + 1;
            while (e < to && isTextByte(t[e]) == text) ++e;
            list.push_back({text ? 'T' : 'B', k, e});
            k = e;
        }
    };
    int lastP = 0, startN = 0, nd = 0;
    for (int k = 0; k < n; ++k) {
        if (t[k] >= '0' && t[k] <= '9') {
            if (nd == 0) startN = k;
            ++nd;
            continue;
        }
        if (nd >= 13) {
            cut(lastP, startN);
            list.push_back({'N', startN, k});
            lastP = k;
        }
        nd = 0;
    }
    if (nd >= 13) {
        cut(lastP, startN);
        list.push_back({'N', startN, n});
    } else {
        cut(lastP, n);
    }

    auto len = [&](int i) { return (i >= 0 && i < int(list.size())) ? list[size_t(i)].end - list[size_t(i)].start : 0; };
    auto is = [&](int i, char type) { return i >= 0 && i < int(list.size()) && list[size_t(i)].type == type; };
    auto erase = [&](int i) { list.erase(list.begin() + i); };

    // A single non-text byte between two text runs goes into the text.
    for (int k = 0; k < int(list.size()); ++k) {
        if (is(k, 'B') && len(k) == 1 && is(k - 1, 'T') && is(k + 1, 'T') && len(k - 1) + len(k + 1) >= 3) {
            list[size_t(k - 1)].end = list[size_t(k + 1)].end;
            erase(k + 1);
            erase(k);
            k = -1;
        }
    }
    // Long text runs take in neighbouring single bytes and text.
    for (int k = 0; k < int(list.size()); ++k) {
        if (!is(k, 'T') || len(k) < 5) continue;
        bool changed = false;
        if ((is(k - 1, 'B') && len(k - 1) == 1) || is(k - 1, 'T')) {
            list[size_t(k)].start = list[size_t(k - 1)].start;
            erase(k - 1);
            --k;
            changed = true;
        }
        if ((is(k + 1, 'B') && len(k + 1) == 1) || is(k + 1, 'T')) {
            list[size_t(k)].end = list[size_t(k + 1)].end;
            erase(k + 1);
            changed = true;
        }
        if (changed) k = -1;
    }
    // Byte runs take in short text runs and other byte runs.
    for (int k = 0; k < int(list.size()); ++k) {
        if (!is(k, 'B')) continue;
        bool changed = false;
        if ((is(k - 1, 'T') && len(k - 1) < 5) || is(k - 1, 'B')) {
            list[size_t(k)].start = list[size_t(k - 1)].start;
            erase(k - 1);
            --k;
            changed = true;
        }
        if ((is(k + 1, 'T') && len(k + 1) < 5) || is(k + 1, 'B')) {
            list[size_t(k)].end = list[size_t(k + 1)].end;
            erase(k + 1);
            changed = true;
        }
        if (changed) k = -1;
    }
    if (list.size() == 1 && list[0].type == 'T' && len(0) >= 8) {
        bool digits = true;
        for (int k = list[0].start; k < list[0].end && digits; ++k) digits = t[k] >= '0' && t[k] <= '9';
        if (digits) list[0].type = 'N';
    }
}

void TPDF417::assemble(_pdf417class& p, const _arrayList& list) const
{
    _pdf417param& param = *p.param;
    p.cwPtr = 1;
    for (size_t k = 0; k < list.size() && !param.error; ++k) {
        const _listElement& e = list[k];
        const int length = e.end - e.start;
        switch (e.type) {
        case 'B':
            param.codewords[p.cwPtr++] = (length % 6) ? BYTE_MODE : BYTE_MODE_6;
            byteCompaction(p, e.start, length);
            break;
        case 'N':
            param.codewords[p.cwPtr++] = NUMERIC_MODE;
            numberCompaction(p, e.start, length);
            break;
        default:
            if (k != 0) param.codewords[p.cwPtr++] = TEXT_MODE;
            textCompaction(p, e.start, length);
            break;
        }
    }
}

void TPDF417::calculateErrorCorrection(_pdf417class& p, int dest) const
{
    _pdf417param& param = *p.param;
    int level = param.errorLevel;
    if (level < 0 || level > 8) level = 0;
    const int* A = errorLevelCoefficients(level);
    const int k = 2 << level;
    int* E = param.codewords + dest;
    for (int j = 0; j < k; ++j) E[j] = 0;
    for (int i = 0; i < param.lenCodewords; ++i) {
        const int t = param.codewords[i] + E[0];
        for (int j = 0; j < k; ++j) {
            const int next = (j + 1 < k) ? E[j + 1] : 0;
            E[j] = (next - (t * A[k - 1 - j]) % 929 + 929) % 929;
        }
    }
    for (int j = 0; j < k; ++j) E[j] = (929 - E[j]) % 929;
}

void TPDF417::outModules(_pdf417class& p, int pattern, int modules)
{
    std::vector<uint8_t>& bits = p.param->outBits;
    for (int b = modules - 1; b >= 0; --b, ++p.bitPtr)
        if (pattern & (1 << b)) bits[size_t(p.bitPtr >> 3)] |= uint8_t(0x80 >> (p.bitPtr & 7));
}

void TPDF417::outCodeword17(_pdf417class& p, int codeword) const { outModules(p, codeword, 17); }
void TPDF417::outCodeword18(_pdf417class& p, int codeword) const { outModules(p, codeword, 18); }

void TPDF417::outCodeword(_pdf417class& p, int codeword, int cluster) const
{
    outCodeword17(p, CLUSTERS[cluster][codeword]);
}

void TPDF417::outStartPattern(_pdf417class& p) const { outCodeword17(p, START_PATTERN); }
void TPDF417::outStopPattern(_pdf417class& p) const { outCodeword18(p, STOP_PATTERN); }

void TPDF417::outPaintCode(_pdf417class& p) const
{
    _pdf417param& param = *p.param;
    param.bitColumns = 17 * param.codeColumns + 69;
    const int bytesPerRow = (param.bitColumns - 1) / 8 + 1;
    param.lenBits = bytesPerRow * param.codeRows;
    param.outBits.assign(size_t(param.lenBits), 0);
    // The row indicators carry these three values, by cluster.
    const int rowInd = (param.codeRows - 1) / 3;
    const int levInd = 3 * param.errorLevel + (param.codeRows - 1) % 3;
    const int colInd = param.codeColumns - 1;
    int cw = 0;
    for (int r = 0; r < param.codeRows; ++r) {
        p.bitPtr = r * bytesPerRow * 8;
        const int c = r % 3;
        const int x = 30 * (r / 3);
        outStartPattern(p);
        outCodeword(p, x + (c == 0 ? rowInd : c == 1 ? levInd : colInd), c);
        for (int k = 0; k < param.codeColumns; ++k) outCodeword(p, param.codewords[cw++], c);
        outCodeword(p, x + (c == 0 ? colInd : c == 1 ? rowInd : levInd), c);
        outStopPattern(p);
    }
}

void TPDF417::paintCode(_pdf417param& param) const
{
    _pdf417class p;
    p.param = &param;
    param.error = 0;
    param.outBits.clear();
    param.lenBits = 0;
    if (param.text == nullptr) param.text = "";
    if (param.lenText < 0) param.lenText = int(std::strlen(param.text));
    if (param.lenText > MAX_TEXT || param.lenText == 0) {  // empty data makes no symbol
        param.error = 1;
        return;
    }
    {
        _arrayList list;
        breakString(p, list);
        assemble(p, list);
    }
    if (param.error) return;
    param.lenCodewords = p.cwPtr;
    param.codewords[0] = param.lenCodewords;

    const int maxErr = maxPossibleErrorLevel(MAX_CODEWORDS - param.lenCodewords);
    if (!(param.options & PDF417_USE_ERROR_LEVEL)) {
        if (param.lenCodewords <= 40)
            param.errorLevel = 2;
        else if (param.lenCodewords <= 160)
            param.errorLevel = 3;
        else if (param.lenCodewords <= 320)
            param.errorLevel = 4;
        else
            param.errorLevel = 5;
    }
    if (param.errorLevel < 0) param.errorLevel = 0;
    if (param.errorLevel > maxErr) param.errorLevel = maxErr;
    if (param.codeColumns < 1) param.codeColumns = 1;
    if (param.codeColumns > 30) param.codeColumns = 30;
    if (param.codeRows < 3) param.codeRows = 3;
    if (param.codeRows > 90) param.codeRows = 90;

    int lenErr = 2 << param.errorLevel;
    int tot = param.lenCodewords + lenErr;
    param.codeColumns = (tot - 1) / param.codeRows + 1;
    if (param.codeColumns > 30) {
        param.codeColumns = 30;
        param.codeRows = (tot - 1) / 30 + 1;
    }
    tot = param.codeRows * param.codeColumns;
    if (tot > MAX_CODEWORDS) tot = getMaxSquare(param);

    param.errorLevel = maxPossibleErrorLevel(tot - param.lenCodewords);
    lenErr = 2 << param.errorLevel;
    const int pad = tot - lenErr - param.lenCodewords;
    for (int k = 0; k < pad; ++k) param.codewords[p.cwPtr++] = TEXT_MODE;
    param.lenCodewords = p.cwPtr;
    param.codewords[0] = param.lenCodewords;
    calculateErrorCorrection(p, param.lenCodewords);
    param.lenCodewords = tot;
    outPaintCode(p);
}

void TPDF417::setValue(const std::string& Value) { FValue = Value; }

std::string TPDF417::GetBinStr(int n)
{
    std::string s(8, '0');
    for (int b = 0; b < 8; ++b)
        if ((n >> (7 - b)) & 1) s[size_t(b)] = '1';
    return s;
}
