#include "grid_cells.h"

#include <limits>
#include <stdexcept>

#include "../core/grow.h"

namespace vcl {

namespace {

// The length at text[off], and where the bytes start.
size_t lengthAt(const std::string& text, size_t& off)
{
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = uint8_t(text[off++]);
        n |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80)) return n;
    }
}

size_t prefixSize(size_t n)
{
    size_t k = 1;
    for (; n >= 0x80; n >>= 7) ++k;
    return k;
}

void writeLength(char* at, size_t n)
{
    for (; n >= 0x80; n >>= 7) *at++ = char(0x80 | (n & 0x7f));
    *at = char(n);
}

}  // namespace

QString GridCells::get(int c, int r) const
{
    if (c < 0 || r < 0) return QString();
    if (size_t(c) < cols_.size() && size_t(r) < cols_[size_t(c)].rows.size()) {
        const Column& col = cols_[size_t(c)];
        size_t off = col.rows[size_t(r)];
        const size_t len = lengthAt(col.text, off);
        return len ? QString::fromUtf8(col.text.data() + off, qsizetype(len)) : QString();
    }
    auto w = waiting_.find({c, r});
    return w == waiting_.end() ? QString() : w->second;
}

void GridCells::set(int c, int r, const QString& s, bool inside)
{
    if (c < 0 || r < 0) return;
    const bool stored = size_t(c) < cols_.size() && size_t(r) < cols_[size_t(c)].rows.size();
    if (!stored && !inside) {
        if (s.isEmpty()) waiting_.erase({c, r});
        else waiting_[{c, r}] = s;
        return;
    }
    // An empty text beyond the column's rows changes nothing.
    if (!stored && s.isEmpty()) return;
    if (size_t(c) >= cols_.size()) cols_.resize(size_t(c) + 1);
    put(cols_[size_t(c)], r, s.toUtf8());
}

// A text that fits where the old one was is written over it; a longer one
// goes at the end. The buffer is rebuilt when more than half of it is dead,
// so rewriting cells keeps it within twice the live bytes.
void GridCells::put(Column& col, int r, const QByteArray& u)
{
    if (size_t(r) >= col.rows.size()) {
        makeRoom(col.rows, size_t(r) + 1 - col.rows.size());
        col.rows.resize(size_t(r) + 1, 0);
    }
    uint32_t& at = col.rows[size_t(r)];
    const size_t len = size_t(u.size());
    size_t off = at;
    const size_t oldLen = lengthAt(col.text, off);
    const size_t oldSize = at == 0 ? 0 : off - at + oldLen;   // the shared empty text is never dead
    const size_t newSize = len == 0 ? 0 : prefixSize(len) + len;
    if (newSize == 0) {
        at = 0;
    } else if (newSize <= oldSize) {
        writeLength(col.text.data() + at, len);
        std::copy(u.begin(), u.end(), col.text.begin() + std::ptrdiff_t(at + prefixSize(len)));
    } else {
        constexpr size_t limit = std::numeric_limits<uint32_t>::max();
        col.dead += oldSize;
        at = 0;
        if (col.text.size() + newSize > limit) compact(col);
        if (col.text.size() + newSize > limit) throw std::length_error("a grid column holds more than 4 GiB of text");
        makeRoom(col.text, newSize);
        const size_t end = col.text.size();
        col.text.resize(end + newSize);
        writeLength(col.text.data() + end, len);
        std::copy(u.begin(), u.end(), col.text.begin() + std::ptrdiff_t(end + prefixSize(len)));
        col.rows[size_t(r)] = uint32_t(end);
    }
    if (newSize <= oldSize) col.dead += oldSize - newSize;
    if (col.dead > 4096 && col.dead > col.text.size() / 2) compact(col);
}

void GridCells::compact(Column& col)
{
    std::string text(1, '\0');
    text.reserve(col.text.size() - col.dead);
    for (uint32_t& at : col.rows) {
        if (at == 0) continue;
        size_t off = at;
        const size_t len = lengthAt(col.text, off);
        const size_t from = at;
        at = uint32_t(text.size());
        text.append(col.text, from, off - from + len);
    }
    col.text = std::move(text);
    col.dead = 0;
}

void GridCells::cover(int cols, int rows)
{
    for (auto w = waiting_.begin(); w != waiting_.end();) {
        const auto [c, r] = w->first;
        if (c >= cols) break;   // keyed by column first: the rest lie to the right
        if (r >= rows) {
            w = waiting_.lower_bound({c + 1, 0});
            continue;
        }
        if (size_t(c) >= cols_.size()) cols_.resize(size_t(c) + 1);
        put(cols_[size_t(c)], r, w->second.toUtf8());
        w = waiting_.erase(w);
    }
}

size_t GridCells::bytes() const
{
    size_t n = 0;
    for (const Column& col : cols_) n += col.text.capacity() + col.rows.capacity() * sizeof(uint32_t);
    return n;
}

}  // namespace vcl
