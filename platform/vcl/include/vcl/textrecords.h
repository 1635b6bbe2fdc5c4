// TextRecords: the records of a delimited text file, read as every part of
// the program reads its data files (the text data source, the CSV loading
// thread of the jobs, the splitter), so that they all see the same records.
//
// Encoding, from the first bytes: UTF-16LE or UTF-16BE after its byte-order
// mark, UTF-8 after its mark or when the first 64 KiB are valid UTF-8,
// otherwise GB18030 (which holds every character of the system code page,
// GBK, under the same bytes). Bytes that do not decode become "?".
//
// Quoting (RFC 4180, as spreadsheet programs write it): a field that starts
// with a double quote runs to the closing quote; delimiters and line breaks
// inside are data, and "" inside is one quote; text after the closing quote
// belongs to the field. A quote inside an unquoted field is an ordinary
// character. A record ends at LF, CR LF or a lone CR outside quotes; the line
// end is not part of the data. An open quote runs to the end of the file.
//
// Bounds: only a regular file is read (a FIFO, a device or a folder is
// refused at once, without waiting on it); a record longer than
// maxRecordBytes (its bytes as read, quotes included) or with more than
// maxFields fields ends the reading with ETextRecords naming its line, after
// at most that many bytes were held. Memory is one read buffer and one
// record.
//
// Errors are ETextRecords; its Message says what and where for the user.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vcl/sysutils.h"

namespace vcl {

enum class TextEncoding { utf8, gb18030, utf16le, utf16be };

struct TextRecordOptions {
    char delimiter = ',';
    long long maxRecordBytes = 16ll << 20;
    int maxFields = 16384;
    // Report an empty line as a record of one empty field (blank() true);
    // otherwise empty lines are no records.
    bool blanks = false;
    // Keep each record's text for text().
    bool keepText = false;
};

class ETextRecords : public Exception {
public:
    enum Cause { cannotopen, notregular, readfailed, toolong };
    ETextRecords(Cause c, const String& message) : Exception(message), cause(c) {}
    String ClassName() const override { return "ETextRecords"; }
    Cause cause;
};

class TextRecords {
public:
    // Opens `path` and finds its encoding; ETextRecords when it cannot be
    // opened, is no regular file or cannot be read.
    explicit TextRecords(const String& path, const TextRecordOptions& options = TextRecordOptions());
    // Records of UTF-8 text held in memory (no encoding is looked for).
    static std::unique_ptr<TextRecords> fromUtf8(std::string text, const TextRecordOptions& options = TextRecordOptions());
    ~TextRecords();
    TextRecords(const TextRecords&) = delete;
    TextRecords& operator=(const TextRecords&) = delete;

    TextEncoding encoding() const;
    // The byte-order mark the file starts with (empty without one).
    std::string_view bom() const;

    // Moves to the next record; false at the end of the file.
    bool next();
    // The record is an empty line (only with options.blanks).
    bool blank() const;
    int count() const { return count_; }
    // Field i (0 <= i < count()) as UTF-8; valid until the next call of next().
    std::string_view utf8(int i)
    {
        if (!utf8_)
            return converted(i);
        return std::string_view(data_ + bounds_[2 * i], bounds_[2 * i + 1] - bounds_[2 * i]);
    }
    QString field(int i);
    // The record as it stands in the file, quotes and line breaks inside
    // quotes included, without its line end (options.keepText): the file's
    // own bytes, or UTF-8 where textUtf8() says so. Valid until next().
    std::string_view text() const;
    bool textUtf8() const;
    // Bytes of text() as text.
    QString decode(std::string_view bytes) const;
    // The line of the file (from 1) on which the record starts.
    long long line() const;
    // The file's name without its folder, as messages give it.
    const String& name() const;

private:
    TextRecords();
    std::string_view converted(int i);
    struct Impl;
    std::unique_ptr<Impl> d_;
    // The current record's fields, read inline by the callers that take
    // every field of every record.
    const char* data_ = nullptr;
    const std::uint32_t* bounds_ = nullptr;
    int count_ = 0;
    bool utf8_ = true;
};

}  // namespace vcl
