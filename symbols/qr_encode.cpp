#include "symbols/qr_encode.h"

#include "symbols/reedsolomon.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Error correction codewords per block and number of blocks, by level (L, M, Q,
// H) and version: the error correction characteristics of ISO/IEC 18004.
constexpr int kEccPerBlock[4][41] = {
    {0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr int kBlocks[4][41] = {
    {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// Modules left for codewords (and remainder bits) once the function patterns
// are placed.
constexpr int rawDataModules(int v)
{
    int r = (16 * v + 128) * v + 64;
    if (v >= 2) {
        const int n = v / 7 + 2;
        r -= (25 * n - 10) * n - 55;
        if (v >= 7) r -= 36;
    }
    return r;
}

constexpr std::array<QR_VERSIONINFO, 41> makeVersionTable()
{
    std::array<QR_VERSIONINFO, 41> t{};
    for (int v = 1; v <= 40; ++v) {
        QR_VERSIONINFO& e = t[size_t(v)];
        e.nVersionNo = v;
        e.ncAllCodeWord = rawDataModules(v) / 8;
        for (int l = 0; l < 4; ++l) {
            const int blocks = kBlocks[l][v];
            const int ecc = kEccPerBlock[l][v];
            const int shortBlocks = blocks - e.ncAllCodeWord % blocks;
            const int shortLen = e.ncAllCodeWord / blocks;
            e.ncDataCodeWord[l] = e.ncAllCodeWord - ecc * blocks;
            e.RS_BlockInfo1[l] = {shortBlocks, shortLen, shortLen - ecc};
            if (blocks > shortBlocks)
                e.RS_BlockInfo2[l] = {blocks - shortBlocks, shortLen + 1, shortLen + 1 - ecc};
            else
                e.RS_BlockInfo2[l] = {0, 0, 0};
        }
        if (v == 1) {
            e.ncAlignPoint = 0;
        } else {
            const int n = v / 7 + 2;  // coordinates including 6
            const int size = 4 * v + 17;
            const int step = (v == 32) ? 26 : (v * 4 + n * 2 + 1) / (n * 2 - 2) * 2;
            e.ncAlignPoint = n - 1;
            for (int i = 0; i < n - 1; ++i) e.nAlignPoint[n - 2 - i] = size - 7 - i * step;
        }
    }
    return t;
}

constexpr std::array<QR_VERSIONINFO, 41> QR_VersonInfo = makeVersionTable();

// Generator polynomials of ISO/IEC 18004 Annex A, prod (x - alpha^i), i = 0..n-1.
constexpr auto byRSExp = Reedsolomon::makeGenerators<68>(Reedsolomon::qrField, 0);

// Count-indicator widths by version group (1-9, 10-26, 27-40).
constexpr int nIndicatorLenNumeral[] = {10, 12, 14};
constexpr int nIndicatorLenAlphabet[] = {9, 11, 13};
constexpr int nIndicatorLen8Bit[] = {8, 16, 16};

constexpr int kMaxBits = CQR_Encode::MAX_DATACODEWORD * 8;  // 23,648

constexpr uint8_t kFunction = 0x20;
constexpr uint8_t kFunctionDark = 0x10;
constexpr uint8_t kDataBit = 0x02;
constexpr uint8_t kMasked = 0x01;

}  // namespace

const QR_VERSIONINFO& CQR_Encode::versionInfo(int version) { return QR_VersonInfo[size_t(version)]; }

// Out of line, so that a value-initialised object (make_unique) does not clear
// its working arrays first: EncodeData clears what it uses.
CQR_Encode::CQR_Encode() = default;

bool CQR_Encode::EncodeData(int nLevel, int nVersion, bool bAutoExtent, int nMaskingNo, const char* sSource,
                            int ncSource)
{
    m_nLevel = nLevel;
    m_nMaskingNo = nMaskingNo;
    m_nSymbleSize = 0;
    if (nLevel < 0 || nLevel > 3 || nVersion < 0 || nVersion > 40 || nMaskingNo < -1 || nMaskingNo > 7)
        return false;
    if (ncSource <= 0 || sSource == nullptr) return false;
    // Longer input fits no symbol (and would overrun the segment tables).
    if (ncSource > MAX_DATACODEWORD) return false;

    const int v = GetEncodeVersion(nVersion, sSource, ncSource);
    if (v == 0) return false;
    int version;
    if (nVersion == 0)
        version = v;
    else if (v <= nVersion)
        version = nVersion;
    else if (bAutoExtent)
        version = v;
    else
        return false;
    m_nVersion = version;

    const QR_VERSIONINFO& info = QR_VersonInfo[size_t(version)];
    const int D = info.ncDataCodeWord[nLevel];
    const int term = std::min(4, 8 * D - m_ncDataCodeWordBit);
    if (term > 0) m_ncDataCodeWordBit += term;  // the bits are already zero
    // Pad codewords after the last used byte.
    const int used = (m_ncDataCodeWordBit + 7) / 8;
    for (int i = used, k = 0; i < D; ++i, ++k) m_byDataCodeWord[i] = (k & 1) ? 0x11 : 0xEC;

    m_ncAllCodeWord = info.ncAllCodeWord;
    std::memset(m_byAllCodeWord, 0, size_t(m_ncAllCodeWord));

    const RS_BLOCKINFO& g1 = info.RS_BlockInfo1[nLevel];
    const RS_BLOCKINFO& g2 = info.RS_BlockInfo2[nLevel];
    const int B = g1.ncRSBlock + g2.ncRSBlock;
    const int d1 = g1.ncDataCodeWord;

    // Data interleaving.
    int src = 0;
    for (int b = 0; b < B; ++b) {
        const bool second = b >= g1.ncRSBlock;
        const int d = second ? g2.ncDataCodeWord : d1;
        for (int j = 0; j < d; ++j) {
            const uint8_t cw = m_byDataCodeWord[src++];
            if (j < d1)
                m_byAllCodeWord[B * j + b] = cw;
            else
                m_byAllCodeWord[B * d1 + (b - g1.ncRSBlock)] = cw;
        }
    }
    // Error correction, per block.
    src = 0;
    for (int b = 0; b < B; ++b) {
        const bool second = b >= g1.ncRSBlock;
        const RS_BLOCKINFO& g = second ? g2 : g1;
        const int d = g.ncDataCodeWord;
        const int e = g.ncAllCodeWord - g.ncDataCodeWord;
        std::memset(m_byRSWork, 0, sizeof m_byRSWork);
        std::memcpy(m_byRSWork, m_byDataCodeWord + src, size_t(d));
        GetRSCodeWord(m_byRSWork, d, e);
        for (int r = 0; r < e; ++r) m_byAllCodeWord[D + B * r + b] = m_byRSWork[r];
        src += d;
    }

    m_nSymbleSize = 4 * version + 17;
    FormatModule();
    return true;
}

int CQR_Encode::GetEncodeVersion(int nVersion, const char* sSource, int ncLength)
{
    static constexpr int first[3] = {1, 10, 27};
    static constexpr int last[3] = {9, 26, 40};
    const int startGroup = nVersion <= 9 ? 0 : (nVersion <= 26 ? 1 : 2);
    for (int group = startGroup; group <= 2; ++group) {
        if (!EncodeSourceData(sSource, ncLength, group)) continue;
        const int need = (m_ncDataCodeWordBit + 7) / 8;
        for (int v = first[group]; v <= last[group]; ++v)
            if (QR_VersonInfo[size_t(v)].ncDataCodeWord[m_nLevel] >= need) return v;
    }
    return 0;
}

bool CQR_Encode::IsNumeralData(unsigned char c) { return c >= '0' && c <= '9'; }

bool CQR_Encode::IsAlphabetData(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' || c == '*' ||
           c == '+' || c == '-' || c == '.' || c == '/' || c == ':';
}

uint8_t CQR_Encode::AlphabetToBinaly(unsigned char c)
{
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A' + 10);
    switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    default: return 44;  // ':'
    }
}

int CQR_Encode::GetBitLength(uint8_t nMode, int ncData, int nVerGroup) const
{
    switch (nMode) {
    case QR_MODE_NUMERAL: {
        int bits = 4 + nIndicatorLenNumeral[nVerGroup] + 10 * (ncData / 3);
        if (ncData % 3 == 1) bits += 4;
        if (ncData % 3 == 2) bits += 7;
        return bits;
    }
    case QR_MODE_ALPHABET:
        return 4 + nIndicatorLenAlphabet[nVerGroup] + 11 * (ncData / 2) + 6 * (ncData % 2);
    case QR_MODE_8BIT:
        return 4 + nIndicatorLen8Bit[nVerGroup] + 8 * ncData;
    default:
        return 0;
    }
}

int CQR_Encode::SetBitStream(int nIndex, uint16_t wData, int ncData)
{
    if (m_bStreamOverflow || nIndex < 0 || nIndex + ncData > kMaxBits) {
        m_bStreamOverflow = true;
        return -1;
    }
    for (int i = ncData - 1; i >= 0; --i, ++nIndex)
        if (wData & (1u << i)) m_byDataCodeWord[nIndex >> 3] |= uint8_t(0x80 >> (nIndex & 7));
    return nIndex;
}

void CQR_Encode::removeBlock(int i)
{
    for (int k = i; k + 1 < m_ncDataBlock; ++k) {
        m_byBlockMode[k] = m_byBlockMode[k + 1];
        m_nBlockLength[k] = m_nBlockLength[k + 1];
    }
    --m_ncDataBlock;
}

bool CQR_Encode::EncodeSourceData(const char* sSource, int ncLength, int nVerGroup)
{
    std::memset(m_byDataCodeWord, 0, sizeof m_byDataCodeWord);
    m_ncDataBlock = 0;
    m_ncDataCodeWordBit = 0;
    m_bStreamOverflow = false;
    const auto* s = reinterpret_cast<const unsigned char*>(sSource);

    // 1. Classification into runs of one mode. In GS1 data a reader takes "%"
    // in an alphanumeric segment for the field separator, so a "%" that is
    // data goes into an 8-bit segment, where it stays "%". (The merges only
    // ever widen a segment to 8-bit, never narrow one to alphanumeric.)
    for (int i = 0; i < ncLength; ++i) {
        const bool alphabet = IsAlphabetData(s[i]) && !(gs1 == 1 && s[i] == '%');
        const uint8_t mode = IsNumeralData(s[i]) ? QR_MODE_NUMERAL : (alphabet ? QR_MODE_ALPHABET : QR_MODE_8BIT);
        if (m_ncDataBlock > 0 && m_byBlockMode[m_ncDataBlock - 1] == mode) {
            ++m_nBlockLength[m_ncDataBlock - 1];
        } else {
            m_byBlockMode[m_ncDataBlock] = mode;
            m_nBlockLength[m_ncDataBlock] = 1;
            ++m_ncDataBlock;
        }
    }

    auto cost = [&](int i) { return GetBitLength(m_byBlockMode[i], m_nBlockLength[i], nVerGroup); };

    // 2. Merge pass 1: numeric and alphanumeric neighbours.
    for (int i = 0; i < m_ncDataBlock - 1;) {
        const uint8_t a = m_byBlockMode[i], b = m_byBlockMode[i + 1];
        const bool pair = (a == QR_MODE_NUMERAL && b == QR_MODE_ALPHABET) ||
                          (a == QR_MODE_ALPHABET && b == QR_MODE_NUMERAL);
        if (!pair) {
            ++i;
            continue;
        }
        const int sep = cost(i) + cost(i + 1);
        const int joint = GetBitLength(QR_MODE_ALPHABET, m_nBlockLength[i] + m_nBlockLength[i + 1], nVerGroup);
        if (joint >= sep) {
            ++i;
            continue;
        }
        int front = 0, behind = 0;
        if (i > 0 && m_byBlockMode[i - 1] == QR_MODE_8BIT) {
            front = GetBitLength(QR_MODE_8BIT, m_nBlockLength[i - 1] + m_nBlockLength[i], nVerGroup) + cost(i + 1);
            if (front > joint + GetBitLength(QR_MODE_8BIT, m_nBlockLength[i - 1], nVerGroup)) front = 0;
        }
        if (i + 2 < m_ncDataBlock && m_byBlockMode[i + 2] == QR_MODE_8BIT) {
            behind = cost(i) + GetBitLength(QR_MODE_8BIT, m_nBlockLength[i + 1] + m_nBlockLength[i + 2], nVerGroup);
            if (behind > joint + GetBitLength(QR_MODE_8BIT, m_nBlockLength[i + 2], nVerGroup)) behind = 0;
        }
        // Both possible: the cheaper one, a tie joins behind.
        const bool joinFront = front && (!behind || front < behind);
        const bool joinBehind = behind && !joinFront;

        if (joinFront) {
            m_nBlockLength[i - 1] += m_nBlockLength[i];
            removeBlock(i);
        } else if (joinBehind) {
            m_byBlockMode[i + 1] = QR_MODE_8BIT;
            m_nBlockLength[i + 1] += m_nBlockLength[i + 2];
            removeBlock(i + 2);
        } else {
            if (i + 2 < m_ncDataBlock && m_byBlockMode[i + 2] == QR_MODE_ALPHABET) {
                m_nBlockLength[i + 1] += m_nBlockLength[i + 2];
                removeBlock(i + 2);
            }
            m_byBlockMode[i] = QR_MODE_ALPHABET;
            m_nBlockLength[i] += m_nBlockLength[i + 1];
            removeBlock(i + 1);
            if (i > 0 && m_byBlockMode[i - 1] == QR_MODE_ALPHABET) {
                m_nBlockLength[i - 1] += m_nBlockLength[i];
                removeBlock(i);
            }
        }
    }

    // 3. Merge pass 2: absorption into 8-bit segments.
    const int byteHeader = 4 + nIndicatorLen8Bit[nVerGroup];
    for (int p = 0; p < m_ncDataBlock - 1;) {
        const int sep = cost(p) + cost(p + 1);
        int joint = GetBitLength(QR_MODE_8BIT, m_nBlockLength[p] + m_nBlockLength[p + 1], nVerGroup);
        if (p > 0 && m_byBlockMode[p - 1] == QR_MODE_8BIT) joint -= byteHeader;
        if (p + 2 < m_ncDataBlock && m_byBlockMode[p + 2] == QR_MODE_8BIT) joint -= byteHeader;
        if (joint >= sep) {
            ++p;
            continue;
        }
        if (p > 0 && m_byBlockMode[p - 1] == QR_MODE_8BIT) {
            m_nBlockLength[p - 1] += m_nBlockLength[p];
            removeBlock(p);
            --p;
        }
        if (p + 2 < m_ncDataBlock && m_byBlockMode[p + 2] == QR_MODE_8BIT) {
            m_nBlockLength[p + 1] += m_nBlockLength[p + 2];
            removeBlock(p + 2);
        }
        m_byBlockMode[p] = QR_MODE_8BIT;
        m_nBlockLength[p] += m_nBlockLength[p + 1];
        removeBlock(p + 1);
        if (p > 0) --p;
    }

    // 4. The bit stream.
    int bit = 0;
    if (gs1 == 1) bit = SetBitStream(bit, 0x5, 4);  // FNC1 in first position
    int pos = 0;
    for (int b = 0; b < m_ncDataBlock && bit >= 0; ++b) {
        const int n = m_nBlockLength[b];
        const unsigned char* d = s + pos;
        switch (m_byBlockMode[b]) {
        case QR_MODE_NUMERAL:
            bit = SetBitStream(bit, 0x1, 4);
            bit = SetBitStream(bit, uint16_t(n), nIndicatorLenNumeral[nVerGroup]);
            for (int i = 0; i < n && bit >= 0; i += 3) {
                const int k = std::min(3, n - i);
                unsigned v = 0;
                for (int j = 0; j < k; ++j) v = v * 10 + unsigned(d[i + j] - '0');
                bit = SetBitStream(bit, uint16_t(v), k == 3 ? 10 : (k == 2 ? 7 : 4));
            }
            break;
        case QR_MODE_ALPHABET:
            bit = SetBitStream(bit, 0x2, 4);
            bit = SetBitStream(bit, uint16_t(n), nIndicatorLenAlphabet[nVerGroup]);
            for (int i = 0; i < n && bit >= 0; i += 2) {
                if (i + 1 < n)
                    bit = SetBitStream(bit, uint16_t(AlphabetToBinaly(d[i]) * 45 + AlphabetToBinaly(d[i + 1])), 11);
                else
                    bit = SetBitStream(bit, AlphabetToBinaly(d[i]), 6);
            }
            break;
        default:
            bit = SetBitStream(bit, 0x4, 4);
            bit = SetBitStream(bit, uint16_t(n), nIndicatorLen8Bit[nVerGroup]);
            for (int i = 0; i < n && bit >= 0; ++i) bit = SetBitStream(bit, d[i], 8);
            break;
        }
        pos += n;
    }
    if (bit < 0) return false;
    m_ncDataCodeWordBit = bit;
    return true;
}

void CQR_Encode::GetRSCodeWord(uint8_t* lpbyRSWork, int ncDataCodeWord, int ncRSCodeWord)
{
    uint8_t ecc[68];
    Reedsolomon::remainder(Reedsolomon::qrField, byRSExp[size_t(ncRSCodeWord)], lpbyRSWork, ncDataCodeWord, ecc);
    std::memcpy(lpbyRSWork, ecc, size_t(ncRSCodeWord));
}

void CQR_Encode::FormatModule()
{
    for (int x = 0; x < m_nSymbleSize; ++x) std::memset(m_byModuleData[x], 0, size_t(m_nSymbleSize));
    SetFunctionModule();
    SetCodeWordPattern();
    // On equal scores the lowest-numbered mask wins.
    if (m_nMaskingNo == -1) m_nMaskingNo = ChooseMask();
    SetMaskingPattern(m_nMaskingNo);
    SetFormatInfoPattern(m_nMaskingNo);
    for (int x = 0; x < m_nSymbleSize; ++x)
        for (int y = 0; y < m_nSymbleSize; ++y)
            m_byModuleData[x][y] = (m_byModuleData[x][y] & (kFunctionDark | kMasked)) ? 1 : 0;
}

void CQR_Encode::SetFinderPattern(int x, int y)
{
    static constexpr uint8_t rows[7] = {127, 65, 93, 93, 93, 65, 127};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            m_byModuleData[x + j][y + i] = (rows[i] & (1 << (6 - j))) ? 0x30 : 0x20;
}

void CQR_Encode::SetAlignmentPattern(int x, int y)
{
    static constexpr uint8_t rows[5] = {31, 17, 21, 17, 31};
    if (m_byModuleData[x][y] & kFunction) return;
    x -= 2;
    y -= 2;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            m_byModuleData[x + j][y + i] = (rows[i] & (1 << (4 - j))) ? 0x30 : 0x20;
}

void CQR_Encode::SetFunctionModule()
{
    const int size = m_nSymbleSize;
    SetFinderPattern(0, 0);
    SetFinderPattern(size - 7, 0);
    SetFinderPattern(0, size - 7);
    for (int i = 0; i < 8; ++i) {
        m_byModuleData[i][7] = m_byModuleData[7][i] = 0x20;
        m_byModuleData[size - 8][i] = m_byModuleData[size - 8 + i][7] = 0x20;
        m_byModuleData[i][size - 8] = m_byModuleData[7][size - 8 + i] = 0x20;
    }
    for (int i = 0; i < 9; ++i) m_byModuleData[i][8] = m_byModuleData[8][i] = 0x20;
    for (int i = 0; i < 8; ++i) m_byModuleData[size - 8 + i][8] = m_byModuleData[8][size - 8 + i] = 0x20;
    SetVersionPattern();
    const QR_VERSIONINFO& info = QR_VersonInfo[size_t(m_nVersion)];
    for (int i = 0; i < info.ncAlignPoint; ++i) {
        const int p = info.nAlignPoint[i];
        SetAlignmentPattern(p, 6);
        SetAlignmentPattern(6, p);
        for (int j = 0; j < info.ncAlignPoint; ++j) SetAlignmentPattern(p, info.nAlignPoint[j]);
    }
    for (int i = 8; i <= size - 9; ++i) {
        m_byModuleData[i][6] = (i % 2 == 0) ? 0x30 : 0x20;
        m_byModuleData[6][i] = (i % 2 == 0) ? 0x30 : 0x20;
    }
}

void CQR_Encode::SetVersionPattern()
{
    if (m_nVersion < 7) return;
    int rem = m_nVersion;
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    const int word = (m_nVersion << 12) | rem;
    const int size = m_nSymbleSize;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            const uint8_t v = ((word >> (i * 3 + j)) & 1) ? 0x30 : 0x20;
            m_byModuleData[i][size - 11 + j] = v;
            m_byModuleData[size - 11 + j][i] = v;
        }
}

void CQR_Encode::SetCodeWordPattern()
{
    const int size = m_nSymbleSize;
    const int total = m_ncAllCodeWord * 8;
    int bitIndex = 0;
    bool upward = true;
    // Two-module columns from the right edge; the vertical timing column is skipped.
    for (int right = size - 1; right >= 1; right -= 2, upward = !upward) {
        if (right == 6) right = 5;
        for (int k = 0; k < size; ++k) {
            const int y = upward ? size - 1 - k : k;
            for (int j = 0; j < 2; ++j) {
                uint8_t& m = m_byModuleData[right - j][y];
                if (m & kFunction) continue;
                if (bitIndex < total) {
                    if (m_byAllCodeWord[bitIndex >> 3] & (0x80 >> (bitIndex & 7))) m = kDataBit;
                    ++bitIndex;
                }
            }
        }
    }
}


namespace {

// A line of up to 64 * W modules as bits, module i in bit i. Nothing beyond
// the line is set, which the penalty rules count as light. Symbols of up to
// 64 modules a side (versions 1 to 11, the usual sizes on labels) are
// scored on one word a line, larger ones on three.
template <int W>
struct Bits {
    uint64_t w[W] = {};

    constexpr void set(int i) { w[i >> 6] |= uint64_t(1) << (i & 63); }
    constexpr Bits operator&(const Bits& o) const
    {
        Bits r;
        for (int q = 0; q < W; ++q) r.w[q] = w[q] & o.w[q];
        return r;
    }
    constexpr Bits operator|(const Bits& o) const
    {
        Bits r;
        for (int q = 0; q < W; ++q) r.w[q] = w[q] | o.w[q];
        return r;
    }
    constexpr Bits operator^(const Bits& o) const
    {
        Bits r;
        for (int q = 0; q < W; ++q) r.w[q] = w[q] ^ o.w[q];
        return r;
    }
    constexpr Bits andNot(const Bits& o) const
    {
        Bits r;
        for (int q = 0; q < W; ++q) r.w[q] = w[q] & ~o.w[q];
        return r;
    }
    bool any() const
    {
        uint64_t v = 0;
        for (int q = 0; q < W; ++q) v |= w[q];
        return v != 0;
    }
    // bit i of the result = bit i + k of this (0 < k < 64)
    Bits down(int k) const
    {
        Bits r;
        for (int q = 0; q < W; ++q) r.w[q] = (w[q] >> k) | (q + 1 < W ? w[q + 1] << (64 - k) : 0);
        return r;
    }
    // bit i of the result = bit i - k of this (0 < k < 64)
    Bits up(int k) const
    {
        Bits r;
        for (int q = 0; q < W; ++q) r.w[q] = (w[q] << k) | (q > 0 ? w[q - 1] >> (64 - k) : 0);
        return r;
    }
    // Hw: with the processor's popcount instruction (in code compiled for
    // it); without it the builtin is a library call.
    template <bool Hw>
    int count() const
    {
        int c = 0;
        for (int q = 0; q < W; ++q) c += Hw ? __builtin_popcountll(w[q]) : popcount64(w[q]);
        return c;
    }
    static int popcount64(uint64_t x)
    {
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return int((x * 0x0101010101010101ULL) >> 56);
    }
    // The first W words of a wider line.
    template <int V>
    static Bits of(const Bits<V>& wide)
    {
        Bits r;
        for (int q = 0; q < W; ++q) r.w[q] = wide.w[q];
        return r;
    }
    static Bits firstBits(int n)
    {
        Bits l;
        for (int q = 0; q < W; ++q) {
            const int bits = std::min(64, std::max(0, n - 64 * q));
            l.w[q] = bits == 64 ? ~uint64_t(0) : ((uint64_t(1) << bits) - 1);
        }
        return l;
    }
};

using Line = Bits<3>;

// Data mask conditions; i the row, j the column.
constexpr bool maskCondition(int n, int i, int j)
{
    switch (n) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
    }
}

// Every condition repeats after 12 rows and 12 columns, so row i of a mask is
// kMaskRows[n][i % 12] and column j is kMaskCols[n][j % 12] (as lines).
struct MaskLines {
    Line rows[8][12];
    Line cols[8][12];
};

constexpr MaskLines makeMaskLines()
{
    MaskLines m{};
    for (int n = 0; n < 8; ++n)
        for (int r = 0; r < 12; ++r)
            for (int k = 0; k < 192; ++k) {
                if (maskCondition(n, r, k)) m.rows[n][r].set(k);
                if (maskCondition(n, k, r)) m.cols[n][r].set(k);
            }
    return m;
}

constexpr MaskLines kMaskLines = makeMaskLines();

// Inlined into their callers, which may be compiled for the popcount
// instruction.
#define QR_INLINE [[gnu::always_inline]] inline

template <int W, bool Hw>
QR_INLINE int linePenalty(const Bits<W>& dark, const Bits<W>& ends)
{
    // Rule 1: every run of k >= 5 modules of one colour adds k - 2. Such a
    // run holds k - 4 windows of five equal modules, so the penalty is the
    // count of those windows plus 2 for each run's first window. `same` has
    // bit i set when modules i and i + 1 are alike, `window` when modules i
    // to i + 4 are.
    const Bits<W> same = ends.andNot(dark ^ dark.down(1));
    const Bits<W> window = same & same.down(1) & same.down(2) & same.down(3);
    int penalty = window.template count<Hw>() + 2 * window.andNot(window.up(1)).template count<Hw>();
    // Rule 3: dark-light-dark-dark-dark-light-dark starting at i, light at
    // i - 1 and i + 7, and four light modules on at least one side. D(k) has
    // bit i set when module i + k is dark.
    auto D = [&](int k) { return k > 0 ? dark.down(k) : (k < 0 ? dark.up(-k) : dark); };
    const Bits<W> core = (D(0) & D(2) & D(3) & D(4) & D(6)).andNot(D(1) | D(5) | D(-1) | D(7));
    if (core.any()) {
        const Bits<W> darkBefore = D(-2) | D(-3) | D(-4);
        const Bits<W> darkAfter = D(8) | D(9) | D(10);
        penalty += 40 * core.andNot(darkBefore & darkAfter).template count<Hw>();
    }
    return penalty;
}

// The score of a symbol given by its dark modules, row lines and column lines.
template <int W, bool Hw>
QR_INLINE int symbolPenalty(const Bits<W>* rows, const Bits<W>* cols, int size)
{
    const Bits<W> ends = Bits<W>::firstBits(size - 1);
    int penalty = 0;
    int darkCount = 0;
    for (int a = 0; a < size; ++a) {
        penalty += linePenalty<W, Hw>(rows[a], ends) + linePenalty<W, Hw>(cols[a], ends);
        darkCount += rows[a].template count<Hw>();
    }
    // Rule 2: 2x2 blocks of one colour.
    for (int y = 0; y + 1 < size; ++y) {
        const Bits<W>& r0 = rows[y];
        const Bits<W>& r1 = rows[y + 1];
        const Bits<W> differ = (r0 ^ r0.down(1)) | (r1 ^ r1.down(1)) | (r0 ^ r1);
        penalty += 3 * ends.andNot(differ).template count<Hw>();
    }
    // Rule 4: balance of dark modules.
    const int P = darkCount * 100 / (size * size);
    penalty += std::abs(50 - P) / 5 * 10;
    return penalty;
}

// The 15-bit format word of a level and mask.
int formatWord(int level, int mask)
{
    static constexpr int levelBits[4] = {1, 0, 3, 2};  // L, M, Q, H
    const int data = levelBits[level] * 8 + mask;
    int rem = data;
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return ((data << 10) | rem) ^ 0x5412;
}

// Where bit k of the format word goes: two places, [x][y].
struct FormatPlace {
    int x1, y1, x2, y2;
};

FormatPlace formatPlace(int k, int size)
{
    FormatPlace p{};
    if (k <= 5) {
        p.x1 = 8, p.y1 = k;
    } else if (k == 6) {
        p.x1 = 8, p.y1 = 7;
    } else if (k == 7) {
        p.x1 = 8, p.y1 = 8;
    } else if (k == 8) {
        p.x1 = 7, p.y1 = 8;
    } else {
        p.x1 = 14 - k, p.y1 = 8;
    }
    if (k <= 7) {
        p.x2 = size - 1 - k, p.y2 = 8;
    } else {
        p.x2 = 8, p.y2 = size - 15 + k;
    }
    return p;
}

// Eight modules of a column from `at` (the column's storage reaches past
// the largest symbol these are read for, so the bytes past its end are
// there; the caller masks them off).
uint64_t eightModules(const uint8_t* at)
{
    uint64_t e;
    std::memcpy(&e, at, 8);
    return e;
}

// Bit 0 of each of the eight bytes of e, in the byte's order: the
// multiplication gathers them into the top byte.
uint64_t gatherLowBits(uint64_t e) { return ((e & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56; }

// Bit y of a[x] becomes bit x of a[y].
void transpose64(uint64_t a[64])
{
    uint64_t m = 0x00000000FFFFFFFFULL;
    for (int j = 32; j; j >>= 1, m ^= m << j)
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k | j] ^= t;
            a[k] ^= t << j;
        }
}

template <int W>
int countPenalty(const uint8_t (*modules)[CQR_Encode::MAX_MODULESIZE], int size)
{
    Bits<W> rows[CQR_Encode::MAX_MODULESIZE];
    Bits<W> cols[CQR_Encode::MAX_MODULESIZE];
    for (int x = 0; x < size; ++x) {
        const uint8_t* col = modules[x];
        for (int y = 0; y < size; ++y) {
            if (col[y] & (kFunctionDark | kMasked)) {
                rows[y].set(x);
                cols[x].set(y);
            }
        }
    }
    return symbolPenalty<W, false>(rows, cols, size);
}

// Scores the eight masks on bit lines without touching the matrix: the same
// as applying each mask and its format information and counting.
template <int W, bool Hw>
QR_INLINE int chooseMask(const uint8_t (*modules)[CQR_Encode::MAX_MODULESIZE], int size, int level)
{
    using L = Bits<W>;
    L funcRows[CQR_Encode::MAX_MODULESIZE], darkRows[CQR_Encode::MAX_MODULESIZE],
        dataRows[CQR_Encode::MAX_MODULESIZE];
    L funcCols[CQR_Encode::MAX_MODULESIZE], darkCols[CQR_Encode::MAX_MODULESIZE],
        dataCols[CQR_Encode::MAX_MODULESIZE];
    if constexpr (W == 1) {
        // Columns of up to 64 modules, eight modules at a time, and the rows
        // by transposing them.
        uint64_t func[64] = {}, dark[64] = {}, data[64] = {};
        const uint64_t keep = size == 64 ? ~uint64_t(0) : (uint64_t(1) << size) - 1;
        for (int x = 0; x < size; ++x) {
            uint64_t f = 0, d = 0, a = 0;
            for (int y = 0; y < size; y += 8) {
                const uint64_t e = eightModules(modules[x] + y);
                f |= gatherLowBits(e >> 5) << y;  // kFunction
                d |= gatherLowBits(e >> 4) << y;  // kFunctionDark
                a |= gatherLowBits(e >> 1) << y;  // kDataBit
            }
            func[x] = f & keep;
            dark[x] = d & keep & func[x];
            data[x] = a & keep & ~func[x];
            funcCols[x].w[0] = func[x];
            darkCols[x].w[0] = dark[x];
            dataCols[x].w[0] = data[x];
        }
        if (size <= 32) {
            // All three in one transpose: column x's function and dark
            // modules in word x (low and high half), its data modules in
            // word 32 + x; row y's function and data modules come out in
            // word y, its dark modules in word 32 + y.
            for (int x = 0; x < 32; ++x) {
                func[x] |= dark[x] << 32;
                func[32 + x] = data[x];
            }
            transpose64(func);
            const uint64_t low = 0xFFFFFFFFULL;
            for (int y = 0; y < size; ++y) {
                funcRows[y].w[0] = func[y] & low;
                dataRows[y].w[0] = func[y] >> 32;
                darkRows[y].w[0] = func[32 + y] & low;
            }
        } else {
            transpose64(func);
            transpose64(dark);
            transpose64(data);
            for (int y = 0; y < size; ++y) {
                funcRows[y].w[0] = func[y];
                darkRows[y].w[0] = dark[y];
                dataRows[y].w[0] = data[y];
            }
        }
    } else {
        for (int x = 0; x < size; ++x) {
            const uint8_t* col = modules[x];
            for (int y = 0; y < size; ++y) {
                const uint8_t m = col[y];
                if (m & kFunction) {
                    funcRows[y].set(x);
                    funcCols[x].set(y);
                    if (m & kFunctionDark) {
                        darkRows[y].set(x);
                        darkCols[x].set(y);
                    }
                } else if (m & kDataBit) {
                    dataRows[y].set(x);
                    dataCols[x].set(y);
                }
            }
        }
    }
    // The format areas hold light function modules until a mask is chosen;
    // the dark module beside the lower-left finder is always dark. Positions
    // past the edge count as function modules, so masking never sets them.
    L rows[CQR_Encode::MAX_MODULESIZE], cols[CQR_Encode::MAX_MODULESIZE];
    L all;
    for (uint64_t& w : all.w) w = ~uint64_t(0);
    const L outside = all.andNot(L::firstBits(size));
    for (int a = 0; a < size; ++a) {
        funcRows[a] = funcRows[a] | outside;
        funcCols[a] = funcCols[a] | outside;
    }
    int best = 0, bestScore = 0;
    for (int n = 0; n < 8; ++n) {
        L maskRows[12], maskCols[12];
        for (int r = 0; r < 12; ++r) {
            maskRows[r] = L::of(kMaskLines.rows[n][r]);
            maskCols[r] = L::of(kMaskLines.cols[n][r]);
        }
        for (int a = 0, r = 0; a < size; ++a, r = r == 11 ? 0 : r + 1) {
            rows[a] = darkRows[a] | (dataRows[a] ^ maskRows[r]).andNot(funcRows[a]);
            cols[a] = darkCols[a] | (dataCols[a] ^ maskCols[r]).andNot(funcCols[a]);
        }
        const int word = formatWord(level, n);
        for (int k = 0; k < 15; ++k) {
            if (!((word >> k) & 1)) continue;
            const FormatPlace p = formatPlace(k, size);
            rows[p.y1].set(p.x1);
            cols[p.x1].set(p.y1);
            rows[p.y2].set(p.x2);
            cols[p.x2].set(p.y2);
        }
        rows[size - 8].set(8);
        cols[8].set(size - 8);
        const int score = symbolPenalty<W, Hw>(rows, cols, size);
        if (n == 0 || score < bestScore) {
            best = n;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

int CQR_Encode::CountPenalty()
{
    const int size = m_nSymbleSize;
    if (size == 0) return 0;  // no symbol yet
    return size <= 64 ? countPenalty<1>(m_byModuleData, size) : countPenalty<3>(m_byModuleData, size);
}

namespace {

// The mask choice compiled for the popcount instruction, and without it.
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("popcnt")]] int chooseMaskPopcount(const uint8_t (*modules)[CQR_Encode::MAX_MODULESIZE], int size,
                                                   int level)
{
    return size <= 64 ? chooseMask<1, true>(modules, size, level) : chooseMask<3, true>(modules, size, level);
}
bool hasPopcount()
{
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}
#else
int chooseMaskPopcount(const uint8_t (*modules)[CQR_Encode::MAX_MODULESIZE], int size, int level)
{
    return size <= 64 ? chooseMask<1, false>(modules, size, level) : chooseMask<3, false>(modules, size, level);
}
bool hasPopcount() { return false; }
#endif

int chooseMaskPlain(const uint8_t (*modules)[CQR_Encode::MAX_MODULESIZE], int size, int level)
{
    return size <= 64 ? chooseMask<1, false>(modules, size, level) : chooseMask<3, false>(modules, size, level);
}

}  // namespace

int CQR_Encode::ChooseMask()
{
    return hasPopcount() ? chooseMaskPopcount(m_byModuleData, m_nSymbleSize, m_nLevel)
                         : chooseMaskPlain(m_byModuleData, m_nSymbleSize, m_nLevel);
}

void CQR_Encode::SetFormatInfoPattern(int nPatternNo)
{
    const int word = formatWord(m_nLevel, nPatternNo);
    const int size = m_nSymbleSize;
    for (int k = 0; k < 15; ++k) {
        const uint8_t v = ((word >> k) & 1) ? 0x30 : 0x20;
        const FormatPlace p = formatPlace(k, size);
        m_byModuleData[p.x1][p.y1] = v;
        m_byModuleData[p.x2][p.y2] = v;
    }
    m_byModuleData[8][size - 8] = 0x30;
}

void CQR_Encode::SetMaskingPattern(int nPatternNo)
{
    // Eight modules of a column at a time: a data module's kMasked bit
    // becomes its data bit xor the mask's condition, function modules and
    // the storage past the symbol's end stay as they are.
    constexpr uint64_t ones = 0x0101010101010101ULL;
    const int size = m_nSymbleSize;
    for (int j = 0; j < size; ++j) {  // column
        uint8_t* col = m_byModuleData[j];
        const Line& cond = kMaskLines.cols[nPatternNo][j % 12];  // bit i: the condition at row i
        int i = 0;
        for (; i < size && i + 8 <= MAX_MODULESIZE; i += 8) {
            uint64_t e;
            std::memcpy(&e, col + i, 8);
            // The condition's eight bits i .. i + 7, one to a byte.
            const uint64_t bits = (cond.w[i >> 6] >> (i & 63)) & 0xFF;
            const uint64_t spread = (((bits * ones) & 0x8040201008040201ULL) + 0x7F7F7F7F7F7F7F7FULL) >> 7 & ones;
            const int here = std::min(8, size - i);
            const uint64_t within = here == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * here)) - 1;
            const uint64_t data = ((e >> 5) & ones) ^ ones;  // 1 in the bytes of data modules
            const uint64_t change = (data * 0xFF) & within;
            const uint64_t masked = (e & ~ones) | (((e >> 1) & ones) ^ spread);
            e = (e & ~change) | (masked & change);
            std::memcpy(col + i, &e, 8);
        }
        for (; i < size; ++i) {  // the last few modules of the largest symbols
            const uint8_t m = col[i];
            if (m & kFunction) continue;
            const unsigned bit = ((m & kDataBit) >> 1) ^ unsigned((cond.w[i >> 6] >> (i & 63)) & 1);
            col[i] = uint8_t((m & ~kMasked) | bit);
        }
    }
}
