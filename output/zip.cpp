/*
 * Builds a ZIP archive in a file, an open descriptor or a block of memory, from files,
 * descriptors, memory blocks and bare folder names. The free functions at the end wrap a TZip in a
 * handle, forward to it and record the result in one shared last-error value. Add runs one entry
 * from start to finish: it writes a provisional local header, passes the data through read, the
 * optional deflater and write, and then makes the sizes and checksum known. The finished entry
 * waits in a list until GetMemory or Close writes the central directory from it. After that no
 * entry can be added, and an archive whose directory was not written is incomplete.
 */
#include "output/zip.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "output/zip_deflate.h"
#include "vcl/vcl.h"

namespace {

using zipdeflate::ulg;
using zipdeflate::ush;

// The same flags name the kind of output in Create and the kind of input in Add; ZIP_FOLDER is
// accepted by Add alone.
constexpr int ZIP_HANDLE = 1;
constexpr int ZIP_FILENAME = 2;
constexpr int ZIP_MEMORY = 3;
constexpr int ZIP_FOLDER = 4;

constexpr unsigned MAX_NAME = 259;     // names are held in buffers of 260 characters
constexpr size_t MAX_ENTRIES = 65535;  // the end record counts entries in 16 bits
// Offsets and sizes are stored in 32-bit fields, so nothing in the archive may lie beyond this.
constexpr std::uint64_t MAX_ARCHIVE = 0xFFFFFFFFu;

// 17 = 2 for the tag, 2 for the size, 1 for the flags and three times of 4 bytes; the size field
// counts only what follows it, 1 + 12 = 13.
constexpr unsigned LOCAL_EXTRA = 17;    // "UT", size 13, flags 7, mtime, atime, ctime
constexpr unsigned CENTRAL_EXTRA = 9;   // "UT", size 5, flags 7, mtime

// Shared by all handles and threads, so it holds the latest result of whichever call came last,
// not the state of one archive.
std::atomic<ZRESULT> lasterrorZ{ZipResultOk};

// CRC-32 of the application note, eight bytes per step.
struct CrcTables {
    // t[k][b] is the checksum step for byte b followed by k zero bytes, which lets eight bytes be
    // looked up separately and joined with XOR.
    ulg t[8][256];
    constexpr CrcTables() : t{} {
        for (ulg n = 0; n < 256; n++) {
            ulg c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        // Row k is derived from row k - 1 and from row 0, so row 0 has to be complete before this
        // loop starts.
        for (ulg n = 0; n < 256; n++)
            for (int k = 1; k < 8; k++) t[k][n] = t[0][t[k - 1][n] & 0xff] ^ (t[k - 1][n] >> 8);
    }
};
constexpr CrcTables crc_tables;

// One raw step without the inversions that crc32 puts around a run; update_keys needs it in this
// bare form.
inline ulg crc32byte(ulg crc, unsigned char b) { return crc_tables.t[0][(crc ^ b) & 0xff] ^ (crc >> 8); }

// Takes and returns finished values, so blocks can be chained: crc32(crc32(0, a), b) equals the
// checksum of a followed by b. The inversion on entry undoes the one made at the end of the
// previous call. A null buffer gives 0, the value to start from.
ulg crc32(ulg crc, const unsigned char* buf, size_t len) {
    if (buf == nullptr) return 0;
    crc = ~crc;
    while (len >= 8) {
        // The words are put together byte by byte, so neither the machine's byte order nor the
        // alignment of buf matters.
        ulg lo = crc ^ (ulg(buf[0]) | ulg(buf[1]) << 8 | ulg(buf[2]) << 16 | ulg(buf[3]) << 24);
        ulg hi = ulg(buf[4]) | ulg(buf[5]) << 8 | ulg(buf[6]) << 16 | ulg(buf[7]) << 24;
        // The first byte of the eight still has seven to pass through, hence row 7 for it and row
        // 0 for the last. The shifts by 24 index rows of 256, which needs ulg to be 32 bits wide.
        crc = crc_tables.t[7][lo & 0xff] ^ crc_tables.t[6][(lo >> 8) & 0xff] ^ crc_tables.t[5][(lo >> 16) & 0xff] ^
              crc_tables.t[4][lo >> 24] ^ crc_tables.t[3][hi & 0xff] ^ crc_tables.t[2][(hi >> 8) & 0xff] ^
              crc_tables.t[1][(hi >> 16) & 0xff] ^ crc_tables.t[0][hi >> 24];
        buf += 8;
        len -= 8;
    }
    while (len-- > 0) crc = crc32byte(crc, *buf++);
    return ~crc;
}

// DOS date and time of a moment in the local time zone, as the format
// expects; moments outside 1980..2107 are held at the nearest end.
ulg dosdatetime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
    // Only the year is replaced; month, day and time stay those of the moment.
    if (year > 2107) year = 2107;
    // For 2024-03-15 10:30:20 the date is 44 << 9 | 3 << 5 | 15 = 0x586F and the time 10 << 11 |
    // 30 << 5 | 10 = 0x53CA, together 0x586F53CA. Seconds are kept in steps of two, so an odd
    // second is rounded down.
    ulg date = ulg((year - 1980) << 9) | ulg(((tm.tm_mon + 1) & 0x0F) << 5) | ulg(tm.tm_mday & 0x1F);
    ulg time = ulg(tm.tm_hour << 11) | ulg((tm.tm_min & 0x3F) << 5) | ulg(tm.tm_sec / 2);
    return time | (date << 16);
}

// Seconds since 1970; Add stores just the low 32 bits of each.
struct iztimes {
    std::int64_t atime = 0, mtime = 0, ctime = 0;
};

// What is known of one entry. It outlives Add because the central directory repeats it at the very
// end. siz includes the 12 encryption bytes, len is the plain size, and off counts from the start
// of the output file. lflg holds the flags of the local header, flg those of the central one.
struct TZipFileInfo {
    ush vem = 0, ver = 0, flg = 0, how = 0;
    ulg tim = 0, crc = 0, siz = 0, len = 0;
    unsigned nam = 0, ext = 0, cext = 0, com = 0;
    ush dsk = 0, att = 0, lflg = 0;
    ulg atx = 0, off = 0;
    std::string iname;
    unsigned char extra[LOCAL_EXTRA] = {};
    unsigned char cextra[CENTRAL_EXTRA] = {};
};

// Little-endian record builder.
struct Rec {
    // A record is gathered here in full and handed to write in one piece, so a caller sees a
    // single success or failure for it.
    std::vector<unsigned char> b;
    void u16(unsigned v) {
        b.push_back(v & 0xff);
        b.push_back((v >> 8) & 0xff);
    }
    void u32(ulg v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void bytes(const void* p, size_t n) {
        auto* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
    }
};

// Names with these endings are stored instead of deflated, since such data is already packed. The
// last dot decides: "a.tar.GZ" gives ".gz" and matches, while "v1.zip/readme" gives ".zip/readme"
// and does not.
bool HasZipSuffix(const std::string& fn) {
    size_t dot = fn.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = fn.substr(dot);
    // The cast keeps bytes above 127, as in GBK names, from reaching tolower as negative values,
    // which would be undefined.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const char* const suffixes[] = {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    for (const char* s : suffixes)
        if (ext == s) return true;
    return false;
}

}  // namespace

// One archive being written. Create must succeed before the first Add, and Close or GetMemory ends
// the additions. Two positions run side by side: opos is where the next byte really goes, writ is
// the length accounted for by completed steps. Both count from the archive's start, while offsets
// stored in headers also include ooffset.
class TZip {
public:
    explicit TZip(const char* pwd) {
        if (pwd != nullptr && *pwd != 0) password = pwd;
    }
    // Releases what Close has not, for instance after a Create that failed halfway. It writes no
    // central directory, so dropping the object without Close leaves the archive unfinished.
    ~TZip() {
        if (ownmap && obuf != nullptr) munmap(obuf, mapsize);
        if (mustclosehfout && hfout >= 0) ::close(hfout);
    }
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    ZRESULT Create(void* z, unsigned len, int flags);
    ZRESULT Add(const char* odstzn, const void* src, unsigned len, int flags);
    ZRESULT GetMemory(void** pbuf, unsigned long* plen);
    ZRESULT Close();

private:
    friend unsigned sreadThunk(zipdeflate::TState&, char*, unsigned);
    friend unsigned sflushThunk(void*, const char*, unsigned*);

    // output
    std::string password;
    int hfout = -1;
    bool mustclosehfout = false;
    bool ownmap = false;
    // Where the output handle stood when Create was called. If 100 bytes precede the archive, the
    // first local header is recorded at offset 100.
    std::uint64_t ooffset = 0;
    // Sticky: while it is set, Add refuses with ZipResultPrevious.
    ZRESULT oerr = ZipResultOk;
    ulg writ = 0;
    bool ocanseek = false;
    char* obuf = nullptr;
    std::uint64_t opos = 0;  // write position from the archive's start
    unsigned mapsize = 0;
    bool hasputcen = false;
    bool created = false;
    // The highest opos that write may reach. Add lowers it for the length of an entry and fail or
    // a completed Add raises it again.
    std::uint64_t olimit = MAX_ARCHIVE;
    std::uint64_t censize = 0;  // central directory of the entries so far
    // On only while entry data is written; headers and descriptors have to stay readable.
    bool encwriting = false;
    ulg keys[3] = {};
    std::vector<char> encbuf;
    std::vector<TZipFileInfo> zfis;
    // Created for the first deflated entry and reused for the later ones.
    std::unique_ptr<zipdeflate::TState> state;

    // current input
    ulg attr = 0;
    iztimes times;
    ulg timestamp = 0;
    bool iseekable = false;
    // isize is the expected size, -1 when unknown; ired counts the bytes really read.
    long long isize = 0, ired = 0;
    ulg crc = 0;
    int hfin = -1;
    bool selfclosehf = false;
    const char* bufin = nullptr;
    unsigned lenin = 0, posin = 0;
    ulg csize = 0;
    // Either the copy buffer of istore or the deflater's output buffer; an entry uses just one of
    // the two, so they can share it.
    char buf[16384];

    unsigned write(const char* data, unsigned size);
    bool oseek(std::uint64_t pos);
    unsigned read(char* data, unsigned size);
    ZRESULT open_file(const char* fn);
    ZRESULT open_handle(int hf, unsigned len);
    ZRESULT open_mem(const void* src, unsigned len);
    ZRESULT open_dir();
    void set_now();
    ZRESULT GetFileInfo(int hf);
    ZRESULT iclose();
    ZRESULT istore();
    ZRESULT ideflate(TZipFileInfo& zfi);
    ZRESULT fail(ZRESULT code, std::uint64_t start);
    ZRESULT AddCentral();
    bool putlocal(const TZipFileInfo& z);
    bool putextended(const TZipFileInfo& z);
    bool putcentral(const TZipFileInfo& z);
    bool putend(unsigned n, ulg size, ulg offset);
    bool swrite(const Rec& r) { return write(reinterpret_cast<const char*>(r.b.data()), unsigned(r.b.size())) == r.b.size(); }

    // The three keys are stepped with the plain byte, never the encrypted one. Each key feeds the
    // next, so the order of the lines matters.
    void update_keys(unsigned char c) {
        keys[0] = crc32byte(keys[0], c);
        keys[1] = keys[1] + (keys[0] & 0xff);
        keys[1] = keys[1] * 134775813u + 1;
        keys[2] = crc32byte(keys[2], (unsigned char)(keys[1] >> 24));
    }
    unsigned char decrypt_byte() const {
        unsigned temp = (keys[2] & 0xffff) | 2;
        return (unsigned char)(((temp * (temp ^ 1)) >> 8) & 0xff);
    }
    // The mask byte is taken before the keys move on. A reader can only step its keys once it has
    // recovered the plain byte, so both sides must keep this order.
    unsigned char zencode(unsigned char c) {
        unsigned char t = decrypt_byte();
        update_keys(c);
        return c ^ t;
    }
};

// Feeds the deflater from the current input; 0 stands for the end of the data as well as for a
// failed read.
unsigned sreadThunk(zipdeflate::TState& s, char* buf, unsigned size) { return static_cast<TZip*>(s.param)->read(buf, size); }

// The count is cleared only after a full write, so on failure the caller still sees how much was
// pending.
unsigned sflushThunk(void* param, const char* buf, unsigned* size) {
    if (*size == 0) return 0;
    unsigned n = static_cast<TZip*>(param)->write(buf, *size);
    if (n != 0) *size = 0;
    return n;
}

// Works once per object; any trace of earlier use gives ZipResultNotInited. A handle stays the
// caller's, a named file is emptied and owned, and memory is either the caller's block or, for a
// null pointer, a mapping of len bytes made here.
ZRESULT TZip::Create(void* z, unsigned len, int flags) {
    if (created || hfout >= 0 || obuf != nullptr || writ != 0 || oerr != ZipResultOk || hasputcen)
        return ZipResultNotInited;
    if (flags == ZIP_HANDLE) {
        int h = int(reinterpret_cast<std::intptr_t>(z));
        if (h < 0) return ZipResultArgs;
        hfout = h;
        mustclosehfout = false;
        // A pipe or socket cannot report a position, which is how a stream is recognised. On a
        // stream local headers cannot be corrected later, and offsets count from 0.
        off_t pos = lseek(h, 0, SEEK_CUR);
        if (pos >= 0) {
            ocanseek = true;
            ooffset = std::uint64_t(pos);
            if (ooffset >= MAX_ARCHIVE) return ZipResultArgs;
        } else {
            ocanseek = false;
            ooffset = 0;
        }
    } else if (flags == ZIP_FILENAME) {
        const char* fn = static_cast<const char*>(z);
        if (fn == nullptr || *fn == 0) return ZipResultArgs;
        int h = ::open(fn, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (h < 0) return ZipResultNoFile;
        hfout = h;
        mustclosehfout = true;
        ooffset = 0;
        // A FIFO is written as a stream.
        ocanseek = lseek(h, 0, SEEK_CUR) >= 0;
    } else if (flags == ZIP_MEMORY) {
        if (len == 0) return ZipResultMemSize;
        if (z != nullptr) {
            obuf = static_cast<char*>(z);
        } else {
            // The mapping never grows: len has to cover the whole archive with its directory, or
            // write fails with ZipResultMemSize.
            void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return ZipResultNoAlloc;
            obuf = static_cast<char*>(p);
            ownmap = true;
        }
        ocanseek = true;
        opos = 0;
        mapsize = len;
    } else {
        return ZipResultArgs;
    }
    created = true;
    return ZipResultOk;
}

// Writes all of data or, as far as the caller can tell, nothing: the return
// is size or 0.
unsigned TZip::write(const char* data, unsigned size) {
    if (size == 0) return 0;
    if (opos + size > olimit) return 0;  // the archive would pass 4 GiB
    const char* src = data;
    if (encwriting) {
        // Encryption goes into a copy because data is const. Doubling the size saves repeated
        // growth when pieces get slightly larger.
        if (encbuf.size() < size) encbuf.resize(size_t(size) * 2);
        for (unsigned i = 0; i < size; i++) encbuf[i] = char(zencode((unsigned char)data[i]));
        src = encbuf.data();
    }
    if (obuf != nullptr) {
        // The end must stay below mapsize, so a block of 100 bytes takes an archive of at most 99.
        // oseek applies the same bound, which lets it return to the end of anything written here.
        if (opos + size >= mapsize) {
            oerr = ZipResultMemSize;
            return 0;
        }
        std::memcpy(obuf + opos, src, size);
        opos += size;
        return size;
    }
    if (hfout >= 0) {
        unsigned done = 0;
        // A descriptor may take only part of the data or be interrupted by a signal, so the rest
        // is offered again until all is out or an error comes.
        while (done < size) {
            ssize_t n = ::write(hfout, src + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += unsigned(n);
        }
        // Bytes of a partial write count too: on a stream they cannot be taken back, and fail sets
        // writ from this position. oerr is left alone here, so callers supply ZipResultWrite
        // themselves.
        opos += done;
        return done == size ? size : 0;
    }
    oerr = ZipResultNotInited;
    return 0;
}

// pos counts from the archive's start; ooffset is added only for the descriptor. opos moves only
// when the seek worked, so it keeps matching the real position.
bool TZip::oseek(std::uint64_t pos) {
    if (!ocanseek) {
        oerr = ZipResultSeek;
        return false;
    }
    if (obuf != nullptr) {
        if (pos >= mapsize) {
            oerr = ZipResultMemSize;
            return false;
        }
        opos = pos;
        return true;
    }
    if (hfout >= 0) {
        if (lseek(hfout, off_t(pos + ooffset), SEEK_SET) < 0) return false;
        opos = pos;
        return true;
    }
    oerr = ZipResultNotInited;
    return false;
}

// May return less than asked for, as pipes do; callers go on until 0.
unsigned TZip::read(char* data, unsigned size) {
    unsigned n = 0;
    if (bufin != nullptr) {
        if (posin >= lenin) return 0;
        n = std::min(size, lenin - posin);
        std::memcpy(data, bufin + posin, n);
        posin += n;
    } else if (hfin >= 0) {
        ssize_t r;
        do r = ::read(hfin, data, size);
        while (r < 0 && errno == EINTR);
        if (r <= 0) return 0;
        n = unsigned(r);
    } else {
        oerr = ZipResultNotInited;
        return 0;
    }
    // Size and checksum are taken from the plain bytes, before compression and encryption, which
    // is what the headers record.
    ired += n;
    crc = crc32(crc, reinterpret_cast<unsigned char*>(data), n);
    return n;
}

void TZip::set_now() {
    std::time_t now = std::time(nullptr);
    timestamp = dosdatetime(now);
    times.atime = times.mtime = times.ctime = now;
}

// Packs DOS attributes in the low half of attr and Unix mode bits in the high half. A writable
// regular file gives 0x81800000, a read-only one 0x81000001. Only the owner's write permission is
// looked at.
ZRESULT TZip::GetFileInfo(int hf) {
    struct stat st {};
    if (fstat(hf, &st) != 0) return ZipResultNoFile;
    bool readonly = (st.st_mode & S_IWUSR) == 0;
    bool dir = S_ISDIR(st.st_mode);
    ulg dos = (readonly ? 0x01u : 0u) | (dir ? 0x10u : 0u);
    ulg unx = (dir ? 0x4000u : 0x8000u) | 0x0100u | (readonly ? 0u : 0x0080u);
    attr = dos | (unx << 16);
    // For anything but a regular file st_size does not tell how much can be read, so the size
    // counts as unknown.
    isize = S_ISREG(st.st_mode) ? (long long)st.st_size : -1;
    times.atime = st.st_atime;
    times.mtime = st.st_mtime;
    times.ctime = st.st_ctime;
    timestamp = dosdatetime(st.st_mtime);
    return ZipResultOk;
}

ZRESULT TZip::open_file(const char* fn) {
    hfin = -1;
    bufin = nullptr;
    selfclosehf = false;
    crc = 0;
    isize = 0;
    csize = 0;
    ired = 0;
    if (fn == nullptr) return ZipResultArgs;
    // Not blocking on a FIFO; only regular files are read.
    int h = ::open(fn, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (h < 0) return ZipResultNoFile;
    struct stat st {};
    // The descriptor is examined, not the name, so the answer holds for the very file that will be
    // read.
    if (fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(h);
        return ZipResultNoFile;
    }
    fcntl(h, F_SETFL, fcntl(h, F_GETFL) & ~O_NONBLOCK);
    ZRESULT r = open_handle(h, 0);
    if (r != ZipResultOk) {
        ::close(h);
        return r;
    }
    // Set last because open_handle resets it; set earlier, the descriptor would never be closed by
    // iclose.
    selfclosehf = true;
    return ZipResultOk;
}

// The handle stays open for the caller. A seekable one is rewound, so the whole file is added
// wherever it stood; a pipe is read from its current point to its end. len matters only where the
// size cannot be found out, and 0 then means unknown.
ZRESULT TZip::open_handle(int hf, unsigned len) {
    hfin = -1;
    bufin = nullptr;
    selfclosehf = false;
    crc = 0;
    isize = 0;
    csize = 0;
    ired = 0;
    if (hf < 0) return ZipResultArgs;
    if (lseek(hf, 0, SEEK_CUR) >= 0) {
        ZRESULT r = GetFileInfo(hf);
        if (r != ZipResultOk) return r;
        if (isize < 0) isize = len == 0 ? -1 : (long long)len;  // a device: its size is not known
        lseek(hf, 0, SEEK_SET);
        iseekable = true;
    } else {
        attr = 0x80000000u;
        isize = len == 0 ? -1 : (long long)len;
        iseekable = false;
        set_now();
    }
    hfin = hf;
    return ZipResultOk;
}

// Only the pointer is kept, so the block must stay valid until Add returns. An empty block is
// refused; an empty file is not.
ZRESULT TZip::open_mem(const void* src, unsigned len) {
    hfin = -1;
    bufin = static_cast<const char*>(src);
    selfclosehf = false;
    crc = 0;
    isize = 0;
    csize = 0;
    ired = 0;
    lenin = len;
    posin = 0;
    if (src == nullptr || len == 0) {
        bufin = nullptr;
        return ZipResultArgs;
    }
    attr = 0x80000000u;
    isize = len;
    iseekable = true;
    set_now();
    return ZipResultOk;
}

ZRESULT TZip::open_dir() {
    hfin = -1;
    bufin = nullptr;
    selfclosehf = false;
    crc = 0;
    isize = 0;
    csize = 0;
    ired = 0;
    // Carries the directory bits that GetFileInfo also sets: 0x4000 in the high half and 0x10 in
    // the low one.
    attr = 0x41C00010u;
    iseekable = false;
    set_now();
    return ZipResultOk;
}

// Closes only a descriptor that open_file opened. It also replaces the expected size with the
// count really read, which Add then records: a pipe with isize -1 that delivered 500 bytes leaves
// 500. Add must therefore call it before filling in len.
ZRESULT TZip::iclose() {
    if (selfclosehf && hfin >= 0) ::close(hfin);
    hfin = -1;
    bufin = nullptr;
    bool mismatch = isize != -1 && isize != ired;
    isize = ired;
    return mismatch ? ZipResultMisSize : ZipResultOk;
}

// Copies the input unchanged. Encryption inside write keeps the length, so csize equals the bytes
// read, without the 12 bytes of the encryption header.
ZRESULT TZip::istore() {
    ulg size = 0;
    for (;;) {
        unsigned cin = read(buf, sizeof buf);
        if (cin == 0 || cin == unsigned(-1)) break;
        unsigned cout = write(buf, cin);
        if (cout != cin) return ZipResultMisSize;
        size += cin;
    }
    csize = size;
    return ZipResultOk;
}

ZRESULT TZip::ideflate(TZipFileInfo& zfi) {
    if (!state) state = std::make_unique<zipdeflate::TState>();
    zipdeflate::TState& s = *state;
    s.err = nullptr;
    s.readfunc = sreadThunk;
    s.flush_outbuf = sflushThunk;
    s.param = this;
    s.level = 8;
    s.seekable = iseekable;
    // The state is reused, so these still hold what the previous entry left and are cleared ahead
    // of the init calls.
    s.ts.static_dtree[0].dl = 0;
    s.ds.window_size = 0;
    zipdeflate::bi_init(s, buf, sizeof buf, 1);
    // This call and lm_init receive the addresses of att and flg in the entry's own record, so zfi
    // must stay in place until deflate has returned.
    zipdeflate::ct_init(s, &zfi.att);
    zipdeflate::lm_init(s, s.level, &zfi.flg);
    csize = zipdeflate::deflate(s);
    if (s.err != nullptr) return ZipResultFlate;
    if (s.bs.flush_failed) return ZipResultWrite;
    return ZipResultOk;
}

// A failed add: a seekable output goes back to where the entry began (and a
// file is cut there), so the archive stays valid with the entries before it;
// on a stream the bytes stay and the failure is sticky, so that no later entry
// gets an offset that is not where its header is.
ZRESULT TZip::fail(ZRESULT code, std::uint64_t start) {
    encwriting = false;
    if (ocanseek) {
        // oseek may set an error of its own; the earlier one is put back at the end, since it
        // tells the real cause. When a memory block overflows, the entry is rolled back but
        // ZipResultMemSize stays, and later adds are refused.
        ZRESULT keep = oerr;
        if (oseek(start)) {
            if (obuf == nullptr && hfout >= 0) {
                struct stat st {};
                // Only regular files can be cut; a device keeps the bytes, and the next write goes
                // over them.
                if (fstat(hfout, &st) == 0 && S_ISREG(st.st_mode)) (void)ftruncate(hfout, off_t(start + ooffset));
            }
            writ = ulg(start);
        } else if (oerr == ZipResultOk) {
            oerr = ZipResultSeek;
        }
        if (keep != ZipResultOk) oerr = keep;
    } else {
        writ = ulg(opos);
        if (oerr == ZipResultOk) oerr = code;
    }
    olimit = MAX_ARCHIVE;
    return code;
}

// Adds one entry. Argument errors found before the local header is written return directly and
// leave the output untouched; from the header on, each failure goes through fail, which restores
// the limit and the position.
ZRESULT TZip::Add(const char* odstzn, const void* src, unsigned len, int flags) {
    if (oerr != ZipResultOk) return ZipResultPrevious;
    if (hasputcen) return ZipResultEnded;
    if (odstzn == nullptr || *odstzn == 0) return ZipResultArgs;
    bool folder = flags == ZIP_FOLDER;
    // Length of the encryption header that precedes the data. Folders have no data and stay
    // unencrypted even with a password.
    unsigned passex = (!password.empty() && !folder) ? 12 : 0;

    std::string dstzn(odstzn);
    for (char& c : dstzn)
        if (c == '\\') c = '/';
    if (folder && dstzn.back() != '/') dstzn += '/';
    // GBK when it carries the name, else UTF-8 flagged as such.
    QString uname = QString::fromUtf8(dstzn.data(), qsizetype(dstzn.size()));
    QByteArray gbk = vcl::encode(uname, "GBK");
    // A character GBK lacks does not survive the round trip, and the name then differs from the
    // original.
    bool utf8 = vcl::decode(gbk, "GBK") != uname;
    std::string iname = utf8 ? dstzn : std::string(gbk.constData(), size_t(gbk.size()));
    // Counts encoded bytes: 129 Chinese characters take 258 in GBK and pass, 130 take 260 and do
    // not. This check and the next come before the input is opened, so there is nothing to close.
    if (iname.size() > MAX_NAME) return ZipResultArgs;
    if (zfis.size() >= MAX_ENTRIES) return ZipResultArgs;

    int method = (folder || HasZipSuffix(iname)) ? 0 : 8;

    ZRESULT openres;
    if (flags == ZIP_FILENAME) openres = open_file(static_cast<const char*>(src));
    else if (flags == ZIP_HANDLE) openres = open_handle(int(reinterpret_cast<std::intptr_t>(src)), len);
    else if (flags == ZIP_MEMORY) openres = open_mem(src, len);
    else if (flags == ZIP_FOLDER) openres = open_dir();
    else return ZipResultArgs;
    if (openres != ZipResultOk) return openres;
    if (isize > (long long)MAX_ARCHIVE) {
        iclose();
        return ZipResultArgs;
    }

    ush gpflag = utf8 ? 0x0800 : 0;
    TZipFileInfo zfi;
    zfi.iname = iname;
    zfi.nam = unsigned(iname.size());
    zfi.vem = 0x0B17;
    zfi.ver = 20;
    zfi.flg = ush(gpflag | (passex ? 0x0009 : 0x0008));
    zfi.lflg = zfi.flg;
    zfi.how = ush(method);
    zfi.tim = timestamp;
    zfi.crc = 0;
    // The packed size is known in advance only for stored data: 100 bytes with a password give
    // 112. For deflated data 0 stands in until the result is there.
    zfi.siz = (method == 0 && isize >= 0) ? ulg(isize + passex) : 0;
    zfi.len = ulg(isize);
    zfi.dsk = 0;
    zfi.att = 0;
    zfi.atx = attr;
    zfi.off = ulg(writ + ooffset);
    zfi.ext = LOCAL_EXTRA;
    zfi.cext = CENTRAL_EXTRA;
    zfi.com = 0;
    unsigned char* e = zfi.extra;
    e[0] = 'U', e[1] = 'T', e[2] = 13, e[3] = 0, e[4] = 7;
    auto put32 = [](unsigned char* p, std::int64_t v) {
        auto u = ulg(std::uint64_t(v) & 0xFFFFFFFFu);
        p[0] = u & 0xff, p[1] = (u >> 8) & 0xff, p[2] = (u >> 16) & 0xff, p[3] = (u >> 24) & 0xff;
    };
    put32(e + 5, times.mtime);
    put32(e + 9, times.atime);
    put32(e + 13, times.ctime);
    // The central field is the first 9 bytes of the local one, tag to mtime, so only its size byte
    // has to change, from 13 to 5.
    std::memcpy(zfi.cextra, e, CENTRAL_EXTRA);
    zfi.cextra[2] = 5;

    // Room for this entry's central header, those before it and the end record.
    std::uint64_t start = writ;
    // For a first entry named "a.txt" at offset 0 this is 46 + 5 + 9 + 22 = 82, leaving a limit of
    // 4294967213. The min below keeps the subtraction from wrapping.
    std::uint64_t reserve = censize + 46 + zfi.nam + CENTRAL_EXTRA + 22 + ooffset;
    olimit = MAX_ARCHIVE - std::min<std::uint64_t>(reserve, MAX_ARCHIVE);

    if (!putlocal(zfi)) {
        iclose();
        ZRESULT r = oerr != ZipResultOk ? oerr : ZipResultWrite;
        return fail(r, start);
    }
    writ += 30 + zfi.nam + zfi.ext;
    if (oerr != ZipResultOk) {
        iclose();
        return fail(oerr, start);
    }

    if (passex) {
        // The keys start afresh for each entry, so one can be decrypted without reading those
        // before it.
        keys[0] = 305419896u;
        keys[1] = 591751049u;
        keys[2] = 878082192u;
        for (unsigned char c : password) update_keys(c);
        std::random_device rd;
        char encbuf12[12];
        // Random bytes step the keys too, so the same data under the same password comes out
        // differently each time.
        for (int i = 0; i < 10; i++) encbuf12[i] = char(zencode((unsigned char)(rd() & 0xff)));
        // With a data descriptor the check byte is the high byte of the DOS time.
        encbuf12[10] = char(zencode((unsigned char)(zfi.tim & 0xff)));
        encbuf12[11] = char(zencode((unsigned char)((zfi.tim >> 8) & 0xff)));
        // encwriting is still off because these bytes already went through zencode; encrypting
        // them again would make the entry unreadable.
        if (write(encbuf12, 12) != 12) {
            iclose();
            return fail(oerr != ZipResultOk ? oerr : ZipResultWrite, start);
        }
        writ += 12;
    }

    ZRESULT dataRes = ZipResultOk;
    encwriting = passex != 0;
    if (method == 8) dataRes = ideflate(zfi);
    else if (!folder) dataRes = istore();
    else csize = 0;
    encwriting = false;
    iclose();
    // oerr is looked at first because it names the cause more exactly than the general
    // ZipResultWrite.
    if (oerr != ZipResultOk) return fail(oerr, start);
    if (dataRes != ZipResultOk) return fail(ZipResultWrite, start);
    if (std::uint64_t(writ) + csize > olimit) return fail(ZipResultWrite, start);
    writ += csize;

    // Has to be compared before siz is overwritten with the final value two lines down.
    bool first_header_has_size_right = zfi.siz == csize + passex;
    zfi.crc = crc;
    zfi.siz = csize + passex;
    zfi.len = ulg(isize);

    // Encrypted entries keep the descriptor even on a seekable output: their check byte was taken
    // from the time, since the checksum was not known yet, and that choice goes with the 0x0008
    // flag.
    if (ocanseek && passex == 0) {
        zfi.flg = ush(zfi.flg & ~0x0008);
        zfi.lflg = zfi.flg;
        // The corrected header has the same name and extra field, hence the same length, and fits
        // exactly over the first one without touching the data. off includes ooffset, which oseek
        // adds itself.
        if (!oseek(zfi.off - ooffset)) return fail(ZipResultSeek, start);
        if (!putlocal(zfi)) return fail(ZipResultWrite, start);
        if (!oseek(writ)) return fail(ZipResultSeek, start);
    } else {
        // Stored data has no end mark of its own, so the size already sent must be right. A pipe
        // of 500 bytes added with len 0 announced 0 and is refused; with len 500 it passes.
        if (zfi.how == 0 && !first_header_has_size_right) return fail(ZipResultNoChange, start);
        if (!putextended(zfi)) return fail(ZipResultWrite, start);
        writ += 16;
        // The local header went out with lflg and cannot change now, so the central one has to
        // repeat it, even if flg was altered through the pointer given to lm_init.
        zfi.flg = zfi.lflg;
    }
    if (oerr != ZipResultOk) return fail(oerr, start);
    olimit = MAX_ARCHIVE;
    censize += 46 + zfi.nam + zfi.cext + zfi.com;
    // Reached only when the whole entry is written, so the directory never lists a failed one.
    zfis.push_back(std::move(zfi));
    return ZipResultOk;
}

// The fixed fields come to 30 bytes, the number Add advances writ by; a change here must be made
// there too.
bool TZip::putlocal(const TZipFileInfo& z) {
    Rec r;
    r.u32(0x04034B50);
    r.u16(z.ver);
    r.u16(z.lflg);
    r.u16(z.how);
    r.u32(z.tim);
    r.u32(z.crc);
    r.u32(z.siz);
    r.u32(z.len);
    r.u16(z.nam);
    r.u16(z.ext);
    r.bytes(z.iname.data(), z.nam);
    r.bytes(z.extra, z.ext);
    return swrite(r);
}

// Four 32-bit fields, the 16 bytes that Add counts.
bool TZip::putextended(const TZipFileInfo& z) {
    Rec r;
    r.u32(0x08074B50);
    r.u32(z.crc);
    r.u32(z.siz);
    r.u32(z.len);
    return swrite(r);
}

// The fixed part is 46 bytes, used in AddCentral and in the reserve that Add works out. No comment
// bytes are written, so com has to stay 0.
bool TZip::putcentral(const TZipFileInfo& z) {
    Rec r;
    r.u32(0x02014B50);
    r.u16(z.vem);
    r.u16(z.ver);
    r.u16(z.flg);
    r.u16(z.how);
    r.u32(z.tim);
    r.u32(z.crc);
    r.u32(z.siz);
    r.u32(z.len);
    r.u16(z.nam);
    r.u16(z.cext);
    r.u16(z.com);
    r.u16(z.dsk);
    r.u16(z.att);
    r.u32(z.atx);
    r.u32(z.off);
    r.bytes(z.iname.data(), z.nam);
    r.bytes(z.cextra, z.cext);
    return swrite(r);
}

// Closes the archive with 22 bytes. The entry count appears twice, for this disk and for the whole
// archive, which are the same in a single-part archive.
bool TZip::putend(unsigned n, ulg size, ulg offset) {
    Rec r;
    r.u32(0x06054B50);
    r.u16(0);
    r.u16(0);
    r.u16(n);
    r.u16(n);
    r.u32(size);
    r.u32(offset);
    r.u16(0);
    return swrite(r);
}

// Writes the directory and the end record. Its callers use hasputcen to run it just once, as the
// list is emptied here. After a failed record nothing more is written, though writ still advances.
ZRESULT TZip::AddCentral() {
    olimit = MAX_ARCHIVE;
    ulg pos_at_start = writ;
    bool okay = true;
    unsigned numentries = 0;
    for (const TZipFileInfo& z : zfis) {
        if (okay && !putcentral(z)) okay = false;
        writ += 46 + z.nam + z.cext + z.com;
        numentries++;
    }
    zfis.clear();
    if (okay) {
        // The size is what writ gained in the loop; the offset counts from the file's start and so
        // includes ooffset.
        if (!putend(numentries, writ - pos_at_start, ulg(pos_at_start + ooffset))) okay = false;
        writ += 22;
    }
    return okay ? ZipResultOk : ZipResultWrite;
}

// Finishes the archive as a side effect, even when the output is not memory and the call fails; a
// later Add gets ZipResultEnded. The pointer is not a copy: a mapping made by Create disappears
// with Close, so the bytes must be used or copied before that.
ZRESULT TZip::GetMemory(void** pbuf, unsigned long* plen) {
    ZRESULT res = ZipResultOk;
    if (!hasputcen) res = AddCentral();
    hasputcen = true;
    if (pbuf != nullptr) *pbuf = obuf;
    if (plen != nullptr) *plen = writ;
    if (obuf == nullptr) return ZipResultNotMemory;
    return res;
}

ZRESULT TZip::Close() {
    ZRESULT res = ZipResultOk;
    if (!hasputcen) res = AddCentral();
    hasputcen = true;
    if (ownmap && obuf != nullptr) munmap(obuf, mapsize);
    obuf = nullptr;
    ownmap = false;
    // Closing can report a write that failed late, so its result counts, but an earlier error
    // takes precedence. The fields are reset so that the destructor does not release anything
    // twice.
    if (mustclosehfout && hfout >= 0 && ::close(hfout) != 0 && res == ZipResultOk) res = ZipResultWrite;
    hfout = -1;
    mustclosehfout = false;
    return res;
}

namespace {

// On failure the unique_ptr destroys the TZip, which closes what Create had opened, and the caller
// gets null with the reason in lasterrorZ. On success the handle owns the TZip until CloseZipZ.
HZIP CreateZipInternal(void* z, unsigned len, int flags, const char* password) {
    auto zip = std::make_unique<TZip>(password);
    ZRESULT r = zip->Create(z, len, flags);
    lasterrorZ = r;
    if (r != ZipResultOk) return nullptr;
    auto* han = new TZipHandleData;
    // Marks a handle made for writing; the functions below check for this value before they touch
    // zip.
    han->flag = 2;
    han->zip = zip.release();
    return han;
}

ZRESULT ZipAddInternal(HZIP hz, const char* dstzn, const void* src, unsigned len, int flags) {
    if (hz == nullptr) return lasterrorZ = ZipResultArgs;
    if (hz->flag != 2) return lasterrorZ = ZipResultWrongMode;
    return lasterrorZ = hz->zip->Add(dstzn, src, len, flags);
}

// Carries a descriptor through the void* parameter; Create and Add turn it back the same way.
void* fdAsPointer(int h) { return reinterpret_cast<void*>(std::intptr_t(h)); }

}  // namespace

HZIP CreateZip(const char* fn, const char* password) {
    return CreateZipInternal(const_cast<char*>(fn), 0, ZIP_FILENAME, password);
}

// With z null the archive gets its own block of len bytes, to be fetched with ZipGetMemory.
HZIP CreateZip(void* z, unsigned len, const char* password) { return CreateZipInternal(z, len, ZIP_MEMORY, password); }

HZIP CreateZipHandle(int h, const char* password) {
    if (h < 0) {
        lasterrorZ = ZipResultArgs;
        return nullptr;
    }
    return CreateZipInternal(fdAsPointer(h), 0, ZIP_HANDLE, password);
}

ZRESULT ZipAdd(HZIP hz, const char* dstzn, const char* fn) { return ZipAddInternal(hz, dstzn, fn, 0, ZIP_FILENAME); }

ZRESULT ZipAdd(HZIP hz, const char* dstzn, const void* src, unsigned len) {
    return ZipAddInternal(hz, dstzn, src, len, ZIP_MEMORY);
}

// Passes 0 as the length, meaning unknown for a pipe; a stored entry from a pipe needs the
// overload with len.
ZRESULT ZipAddHandle(HZIP hz, const char* dstzn, int h) { return ZipAddHandle(hz, dstzn, h, 0); }

ZRESULT ZipAddHandle(HZIP hz, const char* dstzn, int h, unsigned len) {
    return ZipAddInternal(hz, dstzn, fdAsPointer(h), len, ZIP_HANDLE);
}

ZRESULT ZipAddFolder(HZIP hz, const char* dstzn) { return ZipAddInternal(hz, dstzn, nullptr, 0, ZIP_FOLDER); }

// A null handle clears both results, while a handle of the wrong mode leaves them as they were.
ZRESULT ZipGetMemory(HZIP hz, void** pbuf, unsigned long* plen) {
    if (hz == nullptr) {
        if (pbuf != nullptr) *pbuf = nullptr;
        if (plen != nullptr) *plen = 0;
        return lasterrorZ = ZipResultArgs;
    }
    if (hz->flag != 2) return lasterrorZ = ZipResultWrongMode;
    return lasterrorZ = hz->zip->GetMemory(pbuf, plen);
}

// Frees the handle even if finishing the archive failed, so it must not be used again after either
// outcome. Only a null or wrong-mode handle is left alone.
ZRESULT CloseZipZ(HZIP hz) {
    if (hz == nullptr) return lasterrorZ = ZipResultArgs;
    if (hz->flag != 2) return lasterrorZ = ZipResultWrongMode;
    ZRESULT r = hz->zip->Close();
    delete hz->zip;
    delete hz;
    return lasterrorZ = r;
}

// Reads the handle's memory, so it cannot be used to test one that was already closed.
bool IsZipHandleZ(HZIP hz) { return hz != nullptr && hz->flag == 2; }

// Returns the full length of the message without the terminator, whatever fits. With len 5,
// "Success" is cut to "Succ" and the result is still 7; a null buf just asks for the length.
unsigned FormatZipMessageZ(ZRESULT code, char* buf, unsigned len) {
    if (code == ZipResultRecent) code = lasterrorZ;
    const char* msg = "unknown zip result code";
    switch (code) {
    case ZipResultOk: msg = "Success"; break;
    case ZipResultNoDuplicate: msg = "Culdn't duplicate handle"; break;
    case ZipResultNoFile: msg = "Couldn't create/open file"; break;
    case ZipResultNoAlloc: msg = "Failed to allocate memory"; break;
    case ZipResultWrite: msg = "Error writing to file"; break;
    case ZipResultNotFound: msg = "File not found in the zipfile"; break;
    case ZipResultMore: msg = "Still more data to unzip"; break;
    case ZipResultCorrupt: msg = "Zipfile is corrupt or not a zipfile"; break;
    case ZipResultRead: msg = "Error reading file"; break;
    case ZipResultArgs: msg = "Caller: faulty arguments"; break;
    case ZipResultPartial: msg = "Caller: the file had already been partially unzipped"; break;
    case ZipResultEnded: msg = "Caller: additions to the zip have already been ended"; break;
    case ZipResultMemSize: msg = "Caller: not enough space allocated for memory zipfile"; break;
    case ZipResultMisSize: msg = "Zip-bug: the anticipated size turned out wrong"; break;
    case ZipResultPrevious: msg = "Caller: there was a previous error"; break;
    case ZipResultNotMemory: msg = "Caller: can only get memory of a memory zipfile"; break;
    case ZipResultWrongMode: msg = "Caller: mixing creation and opening of zip"; break;
    case ZipResultNotInited: msg = "Zip-bug: internal initialisation not completed"; break;
    case ZipResultSeek: msg = "Zip-bug: trying to seek the unseekable"; break;
    case ZipResultNoChange: msg = "Zip-bug: tried to change mind, but not allowed"; break;
    case ZipResultFlate: msg = "Zip-bug: an internal error during flation"; break;
    default: break;
    }
    unsigned mlen = unsigned(std::strlen(msg));
    if (buf != nullptr && len != 0) {
        unsigned n = std::min(mlen, len - 1);
        std::memcpy(buf, msg, n);
        buf[n] = 0;
    }
    return mlen;
}
