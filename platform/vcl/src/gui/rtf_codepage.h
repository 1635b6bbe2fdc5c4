// Encoding into Windows code pages for the RTF writer (glibc iconv: Qt's own
// converters know the Chinese code pages only when built with ICU). Decoding,
// and the code pages of \fcharset values, are in vcl/rtf.h.
#pragma once

#include <QByteArray>

#include <iconv.h>

namespace vcl::rtfcp {

// Encodes single characters into one code page; one instance per thread.
class Encoder {
public:
  explicit Encoder(int cp);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  // The bytes of ucs4 in the code page, or an empty array when it has none.
  QByteArray encode(char32_t ucs4);
  bool canEncode(char32_t ucs4) { return !encode(ucs4).isEmpty(); }

private:
  iconv_t cd_;
};

}  // namespace vcl::rtfcp
