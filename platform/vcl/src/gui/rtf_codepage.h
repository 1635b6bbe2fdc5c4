// Code-page conversions for the RTF reader and writer (glibc iconv: Qt's own
// converters know the Chinese code pages only when built with ICU).
#pragma once

#include <QByteArray>
#include <QString>

#include <iconv.h>

namespace vcl::rtfcp {

// The Windows code page of an RTF \fcharset value; -1 for "the document's
// \ansicpg" (DEFAULT_CHARSET and unknown values).
int codePageOfCharset(int charset);

// Bytes in Windows code page cp as text. Invalid bytes become U+FFFD.
QString decode(const QByteArray& bytes, int cp);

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
