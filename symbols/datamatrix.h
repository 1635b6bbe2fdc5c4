#pragma once
// DataMatrix ECC 200 (ISO/IEC 16022) encoder: ASCII encodation (digit pairs,
// upper shift) and Base 256 encodation, the 24 square and 6 rectangular sizes.
//
// Byte 232 stands for FNC1 only in GS1 data (the caller says so): then the
// symbol starts with FNC1 and every later 232 is a field separator. In other
// data 232 is an ordinary byte (a common byte of Chinese text in GBK).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ecc200 {

// Raised for data that does not fit (the fixed size, the largest size of the
// shape, or the working stream) and for a Base 256 run over 1555 bytes.
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// TEncodeMode
enum TEncodeMode : int { ASCII = 0, C40 = 1, Text = 2, X12 = 3, EDIFACT = 4, Base256 = 5 };
// TECC200Shape
enum TECC200Shape : int { Square = 0, Rectangular = 1 };

// One row of the symbol attribute table (ECC200SymbolParams).
struct SymbolParams {
    int size;            // size number 1..30
    int rows, cols;      // symbol
    int regionRows, regionCols;
    int regionsDown, regionsAcross;
    int mapRows, mapCols;
    int dataCodewords, eccCodewords;
    int dataPerBlock, eccPerBlock, blocks;
};

// Row `size` (0..30; row 0 is all zero).
const SymbolParams& symbolParams(int size);

// The finished symbol: `rows` x `cols` modules, row by row from the top,
// 1 = dark, module (r, c) at r * cols + c.
struct Symbol {
    int cols = 0;
    int rows = 0;
    int size = 0;  // size number in use
    std::vector<uint8_t> modules;
    std::vector<uint8_t> codewords;  // data then interleaved error correction
};

// Encodes `input`. ver 0 picks the smallest size of the shape that follows
// from width / height (rectangular when the quotient is above 2.0); ver 1..30
// fixes the size. Throws EncodeError when the data does not fit or ver is
// outside 0..30.
Symbol encode(const std::vector<uint8_t>& input, int width, int height, int ver, bool gs1 = false);

// The unit's entry point, over encode: fills matrix, cols and rows only when
// the whole symbol has been built. Throws EncodeError as encode does (the
// data does not fit, ver outside 0..30), and then leaves matrix, cols and
// rows as they were.
void CalcECC200(const std::vector<uint8_t>& input, std::vector<uint8_t>& matrix, int width, int height, int& cols,
                int& rows, int ver, bool gs1 = false);

// Steps, exposed for tests.
std::vector<uint8_t> MakeCodeword(const std::vector<uint8_t>& input, int size, TECC200Shape shape, bool gs1,
                                  int& sizeInUse);
std::vector<uint8_t> Encode(const std::vector<uint8_t>& codewords, int size);
TEncodeMode LookAhead(const std::vector<uint8_t>& input, size_t start, TEncodeMode current);
uint8_t Random253(uint8_t value, int position);
uint8_t Random255(uint8_t value, int position);

}  // namespace Ecc200

// The encoder as the element controls hold it: the result of the last
// encoding. It draws nothing; a designer control owns one and sets Width and
// Height from the element's proportions before each call.
//
// The result fields are overwritten by each call. An object shared by the
// designer and an output job must not encode on both at once; a job can call
// Ecc200::encode and keep its own result instead.
class TDataMatrix {
public:
    TDataMatrix() = default;
    virtual ~TDataMatrix() = default;

    // Encodes `data` (8-bit characters of the caller's code page) at size
    // number `ver`; gs1 marks GS1 data (byte 232 = FNC1). On failure throws
    // Ecc200::EncodeError and fw, fh and m keep their previous values.
    void GenerateCode(const std::string& data, int ver, bool gs1 = false);

    int Width = 100;
    int Height = 100;
    int fw = 0;  // module columns
    int fh = 0;  // module rows
    std::vector<uint8_t> m;
    std::u16string data;  // kept for the caller; the encoder does not touch it
};
