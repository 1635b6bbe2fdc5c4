// Writing ZIP archives (PKWARE's application note, no ZIP64): a new archive
// to a file, to an open file descriptor (a file after other data, a pipe) or
// to memory; entries from a file, a descriptor, memory, or empty folders. It
// never reads or updates an existing archive.
//
// Calling order: one create call, any number of add calls, optionally
// ZipGetMemory, and always CloseZipZ, which alone releases the archive. A file
// archive is a valid ZIP file only once ended.
//
// Names (of the archive, the source files and the entries) are the file
// system's bytes (UTF-8). An entry name is stored in GBK when GBK can carry it;
// otherwise in UTF-8 with general-purpose bit 11. Backslashes become '/'.
// Names longer than 259 bytes as stored (258 for a folder that gets its '/'),
// more than 65535 entries and archives that would pass 4 GiB are refused with
// ZipResultArgs / ZipResultWrite. A failed add leaves the archive valid with
// the entries before it: on a seekable output the writer returns to where the
// entry began; otherwise the failure is sticky and later adds give
// ZipResultPrevious.
//
// Entries are deflated at level 8 by the writer's own compressor, or stored
// for folders and names ending in .Z .zip .zoo .arc .lzh .arj .gz .tgz (any
// letter case). An optional password encrypts every entry but a folder with
// the traditional PKWARE encryption (weak; kept for compatibility only).
//
// Every call's result is also kept as the module's last result, which
// FormatZipMessageZ explains for code ZipResultRecent. One archive is used by
// one thread at a time.
#pragma once

#include <cstdint>

using ZRESULT = std::uint32_t;

inline constexpr ZRESULT ZipResultOk = 0x00000000;
inline constexpr ZRESULT ZipResultRecent = 0x00000001;
inline constexpr ZRESULT ZipResultNoDuplicate = 0x00000100;
inline constexpr ZRESULT ZipResultNoFile = 0x00000200;
inline constexpr ZRESULT ZipResultNoAlloc = 0x00000300;
inline constexpr ZRESULT ZipResultWrite = 0x00000400;
inline constexpr ZRESULT ZipResultNotFound = 0x00000500;
inline constexpr ZRESULT ZipResultMore = 0x00000600;
inline constexpr ZRESULT ZipResultCorrupt = 0x00000700;
inline constexpr ZRESULT ZipResultRead = 0x00000800;
inline constexpr ZRESULT ZipResultArgs = 0x00010000;
inline constexpr ZRESULT ZipResultNotMemory = 0x00020000;
inline constexpr ZRESULT ZipResultMemSize = 0x00030000;
inline constexpr ZRESULT ZipResultPrevious = 0x00040000;
inline constexpr ZRESULT ZipResultEnded = 0x00050000;
inline constexpr ZRESULT ZipResultMisSize = 0x00060000;
inline constexpr ZRESULT ZipResultPartial = 0x00070000;
inline constexpr ZRESULT ZipResultWrongMode = 0x00080000;
inline constexpr ZRESULT ZipResultNotInited = 0x01000000;
inline constexpr ZRESULT ZipResultSeek = 0x02000000;
inline constexpr ZRESULT ZipResultNoChange = 0x04000000;
inline constexpr ZRESULT ZipResultFlate = 0x05000000;

class TZip;

// The handle callers hold. IsZipHandleZ is true exactly when it is not null
// and flag is 2 (an archive being created).
struct TZipHandleData {
    int flag = 0;
    TZip* zip = nullptr;
};
using HZIP = TZipHandleData*;

// A new file of that name (an existing one is replaced; a FIFO is written as
// a stream). Null on failure, with the reason in the last result.
HZIP CreateZip(const char* fn, const char* password);
// An archive in memory of len bytes: in the caller's block z, or in a block of
// the writer's own when z is null (gone after CloseZipZ: copy it out after
// ZipGetMemory). At most len - 1 bytes are used.
HZIP CreateZip(void* z, unsigned len, const char* password);
// The open descriptor h from its current position on; the writer never
// closes it. A descriptor that cannot seek (a pipe) gets data descriptors.
HZIP CreateZipHandle(int h, const char* password);

// The file fn as the entry dstzn.
ZRESULT ZipAdd(HZIP hz, const char* dstzn, const char* fn);
// len bytes at src as the entry dstzn.
ZRESULT ZipAdd(HZIP hz, const char* dstzn, const void* src, unsigned len);
// What the open descriptor h holds (from its start when it can seek, else
// from where it stands to its end; len 0: size unknown). Not closed.
ZRESULT ZipAddHandle(HZIP hz, const char* dstzn, int h);
ZRESULT ZipAddHandle(HZIP hz, const char* dstzn, int h, unsigned len);
// An empty folder entry (a '/' is appended when missing).
ZRESULT ZipAddFolder(HZIP hz, const char* dstzn);

// Ends the archive and hands out a memory archive's start and length.
ZRESULT ZipGetMemory(HZIP hz, void** pbuf, unsigned long* plen);
// Ends the archive if not yet ended and releases it and its handle.
ZRESULT CloseZipZ(HZIP hz);
bool IsZipHandleZ(HZIP hz);

// The message of code (ZipResultRecent: of the last result), copied into buf
// (cut to len - 1 characters, NUL-terminated) when buf is not null and len is
// not 0. Returns the message's full length.
unsigned FormatZipMessageZ(ZRESULT code, char* buf, unsigned len);
