#pragma once
// QR Code (ISO/IEC 18004, Model 2, versions 1 to 40) encoder.
//
// An object serves one encoding at a time: optionally set gs1, call
// EncodeData, read m_nSymbleSize and m_byModuleData; the next EncodeData
// makes the next symbol as a new object would. All working storage lives in
// the object (no allocation while encoding); the tables are compile-time
// constants, so objects on several threads never interfere.
//
// The data is segmented into numeric, alphanumeric and 8-bit byte segments
// only. Kanji mode is never used: the system's texts are UTF-8 or GBK, never
// Shift JIS, and a reader would decode a Kanji segment as Shift JIS.
#include <cstdint>

struct RS_BLOCKINFO {
    int ncRSBlock;       // number of blocks in the group
    int ncAllCodeWord;   // codewords per block
    int ncDataCodeWord;  // data codewords per block
};

struct QR_VERSIONINFO {
    int nVersionNo;
    int ncAllCodeWord;
    int ncDataCodeWord[4];  // L, M, Q, H
    int ncAlignPoint;       // alignment centre coordinates listed (6 itself is not listed)
    int nAlignPoint[6];
    RS_BLOCKINFO RS_BlockInfo1[4];
    RS_BLOCKINFO RS_BlockInfo2[4];
};

class CQR_Encode {
public:
    CQR_Encode();
    ~CQR_Encode() = default;

    // nLevel 0..3 = L, M, Q, H; nVersion 0 = smallest fitting, else 1..40;
    // bAutoExtent: a larger version than nVersion may be taken; nMaskingNo -1 =
    // choose by penalty score, else 0..7. Returns true when a symbol was built.
    // Returns false (and builds nothing) for empty data, data that fits no
    // version, a too small nVersion without bAutoExtent, and arguments outside
    // these ranges.
    bool EncodeData(int nLevel, int nVersion, bool bAutoExtent, int nMaskingNo, const char* sSource, int ncSource);

    static constexpr int MAX_MODULESIZE = 177;
    static constexpr int MAX_DATACODEWORD = 2956;
    static constexpr int MAX_ALLCODEWORD = 3706;
    static constexpr int MAX_CODEBLOCK = 153;

    int m_nLevel = 0;
    int m_nVersion = 0;
    bool m_bAutoExtent = false;  // declared for callers; the encoding does not use it
    int m_nMaskingNo = 0;
    int m_nSymbleSize = 0;  // modules per side; 0 until a symbol has been built
    // 1: GS1 data. The stream starts with FNC1 in first position, the GS byte
    // separates fields, and a "%" of the data is carried in an 8-bit segment
    // (in an alphanumeric one a reader would take it for a separator).
    int gs1 = 0;

    // [x][y], x the column from the left, y the row from the top; 1 = dark
    // once a symbol is finished.
    uint8_t m_byModuleData[MAX_MODULESIZE][MAX_MODULESIZE];

    int m_ncDataCodeWordBit = 0;
    uint8_t m_byDataCodeWord[MAX_DATACODEWORD];
    int m_ncDataBlock = 0;
    uint8_t m_byBlockMode[MAX_DATACODEWORD];  // 0 numeric, 1 alphanumeric, 2 8-bit byte
    int m_nBlockLength[MAX_DATACODEWORD];
    int m_ncAllCodeWord = 0;
    uint8_t m_byAllCodeWord[MAX_ALLCODEWORD];
    uint8_t m_byRSWork[MAX_CODEBLOCK];

    // Modes of a segment.
    static constexpr uint8_t QR_MODE_NUMERAL = 0;
    static constexpr uint8_t QR_MODE_ALPHABET = 1;
    static constexpr uint8_t QR_MODE_8BIT = 2;

    static const QR_VERSIONINFO& versionInfo(int version);

    // The mask penalty score of the matrix as it stands (dark = 0x10 or 0x01,
    // so also of a finished symbol).
    int CountPenalty();

private:
    int GetEncodeVersion(int nVersion, const char* sSource, int ncLength);
    bool EncodeSourceData(const char* sSource, int ncLength, int nVerGroup);
    int GetBitLength(uint8_t nMode, int ncData, int nVerGroup) const;
    int SetBitStream(int nIndex, uint16_t wData, int ncData);
    static bool IsNumeralData(unsigned char c);
    static bool IsAlphabetData(unsigned char c);
    static uint8_t AlphabetToBinaly(unsigned char c);
    void GetRSCodeWord(uint8_t* lpbyRSWork, int ncDataCodeWord, int ncRSCodeWord);
    void FormatModule();
    void SetFunctionModule();
    void SetFinderPattern(int x, int y);
    void SetAlignmentPattern(int x, int y);
    void SetVersionPattern();
    void SetCodeWordPattern();
    void SetMaskingPattern(int nPatternNo);
    void SetFormatInfoPattern(int nPatternNo);
    int ChooseMask();
    void removeBlock(int i);

    bool m_bStreamOverflow = false;
};
