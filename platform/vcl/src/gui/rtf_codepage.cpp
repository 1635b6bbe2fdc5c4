/*
 * Converts between code page bytes and Unicode for RTF text through iconv. rtfCharsetCodePage
 * turns an RTF charset number into a code page, and iconvName turns that into a name for
 * iconv_open; code pages without a case of their own become CP1252. rtfDecode opens and closes a
 * converter per call, while Encoder keeps one open for its lifetime, since it is called once per
 * character. Both take an iconv_t of -1 as no converter: decoding then falls back to Latin-1, and
 * encoding gives an empty array.
 */
#include "rtf_codepage.h"
#include "vcl/rtf.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace vcl {

int rtfCharsetCodePage(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // symbol faces: bytes kept as Latin-1-like
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    // Charsets not listed, such as 1, yield -1, which the reader's codePageOf replaces with the
    // document's code page.
    default: return -1;
  }
}

namespace {

// iconv names of the Windows code pages.
const char* iconvName(int cp) {
  switch (cp) {
    case 936: return "CP936";  // GBK with 0x80 as the euro sign, both ways
    case 950: return "BIG5";
    case 932: return "CP932";
    case 949: return "CP949";
    case 1361: return "JOHAB";
    case 874: return "CP874";
    case 10000: return "MACINTOSH";
    case 437: return "CP437";
    case 65001: return "UTF-8";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return "CP1252";
  }
}

iconv_t openConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open(to, "CP1252");
  return cd;
}

}  // namespace

QString rtfDecode(const QByteArray& bytes, int cp) {
  if (bytes.isEmpty()) return {};
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
  if (ascii) return QString::fromLatin1(bytes);

  iconv_t cd = openConverter("UTF-16LE", iconvName(cp));
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
  QString out;
  std::vector<char> buf(bytes.size() * 4 + 16);
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  while (inLeft > 0) {
    char* o = buf.data();
    size_t oLeft = buf.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out += QString::fromUtf16(reinterpret_cast<const char16_t*>(buf.data()),
                              static_cast<qsizetype>((buf.size() - oLeft) / 2));
    if (r == static_cast<size_t>(-1)) {
      // A full buffer is no error: iconv has moved in and inLeft past what it converted, so the
      // next pass goes on from there.
      if (errno == E2BIG) continue;
      // An invalid or truncated sequence: one replacement character per byte.
      out += QChar(0xFFFD);
      // With the CP936 bytes 41 B0, the lead byte B0 has no trail byte: the A is already in out,
      // U+FFFD follows it, and the loop ends with inLeft at 0.
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

namespace rtfcp {

Encoder::Encoder(int cp) : cd_(openConverter(iconvName(cp), "UTF-32LE")) {}

Encoder::~Encoder() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

QByteArray Encoder::encode(char32_t ucs4) {
  if (cd_ == reinterpret_cast<iconv_t>(-1)) return {};
  char inBuf[4];
  // UTF-32LE wants the low byte first: U+4E2D becomes 2D 4E 00 00.
  for (int i = 0; i < 4; ++i) inBuf[i] = static_cast<char>((ucs4 >> (8 * i)) & 0xFF);
  char outBuf[16];
  char* in = inBuf;
  size_t inLeft = 4;
  char* o = outBuf;
  size_t oLeft = sizeof outBuf;
  size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
  // Flush any shift state so the next character starts clean.
  iconv(cd_, nullptr, nullptr, &o, &oLeft);
  if (r == static_cast<size_t>(-1) || r > 0) {  // r > 0: irreversible (approximated) conversion
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return {};
  }
  return QByteArray(outBuf, static_cast<qsizetype>(sizeof outBuf - oLeft));
}

}  // namespace rtfcp
}  // namespace vcl
