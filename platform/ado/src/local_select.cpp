// Counts, joins and orders over the tables of a text or workbook source. The
// first table streams; each later one is held as packed rows with an index by
// the condition that ties it to an earlier table, so a join visits only the
// rows that can match; a later table too large to hold is split by key with
// the rows it joins into a temporary file and joined part by part; an order
// goes through the spilling sorter.
#include <algorithm>
#include <cmath>
#include <optional>
#include <charconv>
#include <cstring>
#include <unistd.h>

#include "provider.h"

namespace ado::impl {

bool Cursor::utf8(int i, std::string& scratch, std::string_view& out) const
{
    String v;
    const bool ok = value(i, v);
    scratch = v.qt().toStdString();
    out = scratch;
    return ok;
}

void Cursor::pack(std::string& row) const
{
    row.clear();
    std::string scratch;
    std::string_view v;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (utf8(int(i), scratch, v))
            appendField(row, v);
        else
            appendNull(row);
    }
}

namespace {

// "a" names the table "a", "a$" or "a#csv".
bool namesTable(const String& term, const String& table)
{
    const QString t = term.qt(), n = table.qt();
    if (t.compare(n, Qt::CaseInsensitive) == 0)
        return true;
    if (n.size() > t.size() && n.startsWith(t, Qt::CaseInsensitive)) {
        const QChar c = n[t.size()];
        return (c == u'$' && n.size() == t.size() + 1) || c == u'#';
    }
    return false;
}

struct Ref {
    size_t table, col;
    bool asInt;
};

std::optional<long long> intValue(std::string_view v, bool null)
{
    double d;
    if (null || !numberOf(v, d) || !std::isfinite(d))
        return std::nullopt;
    return static_cast<long long>(std::floor(d));
}

// A packed field as the String a cursor hands out, decoded into the cursor's
// own string for the column so that walking the rows does not allocate.
bool handOut(bool present, std::string_view v, int i, std::vector<QString>& cache, String& out)
{
    if (!present) {
        out = String();
        return false;
    }
    if (cache.size() <= size_t(i))
        cache.resize(size_t(i) + 1);
    decodeInto(v, cache[size_t(i)]);
    out = String(cache[size_t(i)]);
    return true;
}

std::uint64_t hashOf(std::string_view v)
{
    std::uint64_t h = 0xcbf29ce484222325ull ^ v.size();
    size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, v.data() + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (i < v.size())
        std::memcpy(&tail, v.data() + i, v.size() - i);
    h = (h ^ tail) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

std::uint64_t hashOf(long long v)
{
    std::uint64_t h = std::uint64_t(v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
}

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Whether two values meet a condition: equal texts, or equal whole numbers
// for int(); NULL meets nothing.
bool sameValue(std::string_view va, bool na, std::string_view vb, bool nb, bool asInt)
{
    if (asInt) {
        const auto ia = intValue(va, na), ib = intValue(vb, nb);
        return ia && ib && *ia == *ib;
    }
    return !na && !nb && va == vb;
}

// The field `col` of a packed row, found by its lengths alone; false for NULL
// or a row too short.
bool fieldOf(std::string_view row, size_t col, std::string_view& out)
{
    size_t at = 0;
    for (size_t c = 0;; ++c) {
        if (at + sizeof(std::uint32_t) > row.size())
            return false;
        std::uint32_t n;
        std::memcpy(&n, row.data() + at, sizeof n);
        at += sizeof n;
        if (c == col) {
            if (n == kNullField)
                return false;
            out = row.substr(at, n);
            return true;
        }
        if (n != kNullField)
            at += n;
    }
}

// The first row of each key of a held table, in one flat table of small
// slots probed in place (a join looks a key up for every row of the table
// before it, so the table must stay small enough for the caches); a slot's
// key is checked against the row it names.
class KeyIndex {
public:
    void setup(const std::string* bytes, const std::vector<size_t>* starts, size_t col, bool asInt, size_t keys)
    {
        bytes_ = bytes;
        starts_ = starts;
        col_ = col;
        asInt_ = asInt;
        size_t n = 16;
        while (n < keys * 2)
            n *= 2;
        slots_.assign(n, Slot{});
        mask_ = n - 1;
    }
    // Makes `row` the first row of its key; *previous the one before it, or kNone.
    void insert(std::uint64_t h, std::string_view text, long long number, std::uint32_t row, std::uint32_t* previous)
    {
        Slot* s = find(h, text, number);
        *previous = s->row == kEmpty ? kNone : s->row;
        *s = {std::uint32_t(h >> 32), row};
    }
    // Asks the caches for what a lookup of h will read: its slot (stage 0),
    // the place of the row the slot names (1), that row (2).
    void prefetch(std::uint64_t h, int stage) const
    {
        if (slots_.empty())
            return;
        const Slot& s = slots_[h & mask_];
        if (stage == 0) {
            __builtin_prefetch(&s);
        } else if (s.row != kEmpty && s.tag == std::uint32_t(h >> 32)) {
            if (stage == 1)
                __builtin_prefetch(&(*starts_)[s.row]);
            else
                __builtin_prefetch(bytes_->data() + (*starts_)[s.row]);
        }
    }
    std::uint32_t lookup(std::uint64_t h, std::string_view text, long long number) const
    {
        if (slots_.empty())
            return kNone;
        const Slot* s = const_cast<KeyIndex*>(this)->find(h, text, number);
        return s->row == kEmpty ? kNone : s->row;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t tag = 0, row = kEmpty;
    };
    bool matches(std::uint32_t row, std::string_view text, long long number) const
    {
        std::string_view f;
        if (!fieldOf(std::string_view(*bytes_).substr((*starts_)[row], (*starts_)[row + 1] - (*starts_)[row]), col_, f))
            return false;
        if (!asInt_)
            return f == text;
        const auto k = intValue(f, false);
        return k && *k == number;
    }
    Slot* find(std::uint64_t h, std::string_view text, long long number)
    {
        const auto tag = std::uint32_t(h >> 32);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.row == kEmpty || (s.tag == tag && matches(s.row, text, number)))
                return &s;
        }
    }
    const std::string* bytes_ = nullptr;
    const std::vector<size_t>* starts_ = nullptr;
    size_t col_ = 0;
    bool asInt_ = false;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// A table after the first: its rows packed one after another, and an index
// of them by the value of one join condition.
struct Held {
    String name;
    std::vector<Column> columns;
    std::string bytes;
    std::vector<size_t> starts;  // row r is bytes[starts[r], starts[r+1])
    bool indexed = false;
    size_t cond = 0;  // the condition the index answers
    Ref mine{}, other{};
    KeyIndex index;
    std::vector<std::uint32_t> nextSame;  // the next row with the same key, or none
    std::string_view row(size_t r) const { return std::string_view(bytes).substr(starts[r], starts[r + 1] - starts[r]); }
};

// The rows of a select, one at a time, without an order.
class JoinCursor final : public Cursor {
public:
    JoinCursor(std::unique_ptr<Cursor> first, String firstName, std::vector<Held> held,
               std::vector<std::pair<Ref, Ref>> conds, bool noRows)
        : first_(std::move(first)), held_(std::move(held)), conds_(std::move(conds)), done_(noRows)
    {
        names_.push_back(std::move(firstName));
        for (const Held& h : held_)
            names_.push_back(h.name);
        const size_t n = held_.size() + 1;
        spans_.resize(n);
        rows_.resize(n);
        pos_.assign(n, kNone);
        scan_.assign(n, false);
        first_pick_.assign(n, true);
        ahead_ = !held_.empty() && held_[0].indexed && held_[0].other.table == 0;
        if (ahead_) {
            batch_.resize(kBatch);
            hashes_.resize(kBatch);
            found_.resize(kBatch);
        }
        widths_.push_back(first_->columns.size());
        for (const Held& h : held_)
            widths_.push_back(h.columns.size());
        for (size_t t = 0; t < n; ++t)
            for (size_t c = 0; c < widths_[t]; ++c)
                where_.push_back({t, c});
    }

    size_t tables() const { return held_.size() + 1; }
    const std::vector<Column>& columnsOf(size_t t) const { return t == 0 ? first_->columns : held_[t - 1].columns; }
    const String& nameOf(size_t t) const { return names_[t]; }

    bool next() override
    {
        if (done_)
            return false;
        const size_t n = tables();
        size_t t = started_ ? n - 1 : 0;
        started_ = true;
        for (;;) {
            if (advance(t)) {
                if (t + 1 == n)
                    return true;
                begin(++t);
            } else {
                if (t == 0) {
                    done_ = true;
                    return false;
                }
                --t;
            }
        }
    }
    bool value(int i, String& out) const override
    {
        std::string_view v;
        return handOut(field(i, v), v, i, cache_, out);
    }
    bool utf8(int i, std::string&, std::string_view& out) const override { return field(i, out); }
    // The current row, packed: the rows of each table one after another.
    void pack(std::string& out) const override
    {
        out.assign(rows_[0]);
        for (size_t t = 1; t < tables(); ++t)
            out.append(rows_[t]);
    }

private:
    bool field(int i, std::string_view& out) const
    {
        if (i < 0 || size_t(i) >= where_.size()) {
            out = {};
            return false;
        }
        const auto [t, c] = where_[size_t(i)];
        if (c >= spans_[t].size() || spans_[t][c].len == kNullField) {
            out = {};
            return false;
        }
        out = rows_[t].substr(spans_[t][c].off, spans_[t][c].len);
        return true;
    }
    std::string_view valueOf(const Ref& r, bool* null) const
    {
        const auto& s = spans_[r.table];
        if (r.col >= s.size() || s[r.col].len == kNullField) {
            *null = true;
            return {};
        }
        *null = false;
        return rows_[r.table].substr(s[r.col].off, s[r.col].len);
    }
    bool equal(const Ref& a, const Ref& b) const
    {
        bool na, nb;
        const std::string_view va = valueOf(a, &na), vb = valueOf(b, &nb);
        return sameValue(va, na, vb, nb, a.asInt || b.asInt);
    }
    // The candidates of table t for the rows picked before it.
    void begin(size_t t)
    {
        const Held& h = held_[t - 1];
        scan_[t] = !h.indexed;
        if (scan_[t]) {
            pos_[t] = h.starts.size() > 1 ? 0 : kNone;
            first_pick_[t] = true;
            return;
        }
        first_pick_[t] = true;
        if (t == 1 && ahead_) {
            pos_[t] = found_[bpos_ - 1];  // looked up as the rows were read ahead
            return;
        }
        bool null;
        const std::string_view v = valueOf(h.other, &null);
        pos_[t] = kNone;
        if (h.mine.asInt) {
            if (const auto k = intValue(v, null))
                pos_[t] = h.index.lookup(hashOf(*k), {}, *k);
        } else if (!null) {
            pos_[t] = h.index.lookup(hashOf(v), v, 0);
        }
    }
    // The next row of table t that meets every condition whose tables are
    // picked by now; false when there is none.
    bool advance(size_t t)
    {
        for (;;) {
            if (t == 0) {
                if (ahead_) {
                    // Rows of the first table are read a batch ahead, so that
                    // the caches fetch what their lookups will read while
                    // the rows before them are joined.
                    if (bpos_ == bcount_ && !refill())
                        return false;
                    rows_[0] = batch_[bpos_++];
                } else {
                    if (!first_->next())
                        return false;
                    first_->pack(firstRow_);
                    rows_[0] = firstRow_;
                }
            } else {
                const Held& h = held_[t - 1];
                if (!first_pick_[t])
                    pos_[t] = scan_[t] ? (pos_[t] + 1 < h.starts.size() - 1 ? pos_[t] + 1 : kNone) : h.nextSame[pos_[t]];
                first_pick_[t] = false;
                if (pos_[t] == kNone)
                    return false;
                rows_[t] = h.row(pos_[t]);
            }
            fieldSpans(rows_[t], spans_[t]);
            bool ok = true;
            // The index found only rows equal on its own condition.
            const size_t answered = t > 0 && held_[t - 1].indexed ? held_[t - 1].cond : conds_.size();
            for (size_t c = 0; c < conds_.size(); ++c) {
                const auto& [a, b] = conds_[c];
                if (c != answered && std::max(a.table, b.table) == t && !equal(a, b)) {
                    ok = false;
                    break;
                }
            }
            if (ok)
                return true;
        }
    }

    std::unique_ptr<Cursor> first_;
    std::vector<Held> held_;
    std::vector<std::pair<Ref, Ref>> conds_;
    std::vector<String> names_;
    std::vector<size_t> widths_;
    std::vector<std::pair<size_t, size_t>> where_;  // output column → table, column
    std::vector<std::vector<FieldSpan>> spans_;
    std::vector<std::string_view> rows_;
    std::vector<std::uint32_t> pos_;
    std::vector<unsigned char> scan_;
    std::vector<unsigned char> first_pick_;
    // Reads a batch of the first table's rows and looks up their keys in the
    // second table's index: a pass per step of the lookup, so that the
    // caches fetch the slots, then the rows they name, for the whole batch
    // at once instead of waiting for each in turn.
    bool refill()
    {
        const Held& h = held_[0];
        bpos_ = bcount_ = 0;
        while (bcount_ < kBatch && first_->next()) {
            first_->pack(batch_[bcount_]);
            std::string_view f;
            std::uint64_t hash = 0;
            bool keyed = false;
            if (fieldOf(batch_[bcount_], h.other.col, f)) {
                if (!h.mine.asInt) {
                    hash = hashOf(f);
                    keyed = true;
                } else if (const auto k = intValue(f, false)) {
                    hash = hashOf(*k);
                    keyed = true;
                }
            }
            hashes_[bcount_] = hash;
            found_[bcount_++] = keyed ? 0 : kNone;
            h.index.prefetch(hash, 0);
        }
        for (int stage = 1; stage <= 2; ++stage)
            for (size_t k = 0; k < bcount_; ++k)
                if (found_[k] != kNone)
                    h.index.prefetch(hashes_[k], stage);
        for (size_t k = 0; k < bcount_; ++k) {
            if (found_[k] == kNone)
                continue;
            std::string_view f;
            fieldOf(batch_[k], h.other.col, f);
            if (!h.mine.asInt) {
                found_[k] = h.index.lookup(hashes_[k], f, 0);
            } else {
                const long long n = *intValue(f, false);
                found_[k] = h.index.lookup(hashes_[k], {}, n);
            }
        }
        return bcount_ > 0;
    }

    static constexpr size_t kBatch = 32;
    bool ahead_ = false;
    std::vector<std::string> batch_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> found_;  // each row's first match in the second table, or none
    size_t bpos_ = 0, bcount_ = 0;
    std::string firstRow_;
    mutable std::vector<QString> cache_;
    bool done_;
    bool started_ = false;
};

// The rows of a select in the order it asks for.
class SortedCursor final : public Cursor {
public:
    SortedCursor(Cursor& source, std::vector<size_t> keys, bool desc, long long runBytes)
        : sorter_(std::move(keys), desc, runBytes)
    {
        std::string row;
        while (source.next()) {
            source.pack(row);
            sorter_.add(row);
        }
        sorter_.finish();
    }
    bool next() override
    {
        if (!sorter_.next(row_))
            return false;
        fieldSpans(row_, spans_);
        return true;
    }
    bool value(int i, String& out) const override
    {
        std::string_view v;
        return handOut(field(i, v), v, i, cache_, out);
    }
    bool utf8(int i, std::string&, std::string_view& out) const override { return field(i, out); }

private:
    bool field(int i, std::string_view& out) const
    {
        if (i < 0 || size_t(i) >= spans_.size() || spans_[size_t(i)].len == kNullField) {
            out = {};
            return false;
        }
        out = row_.substr(spans_[size_t(i)].off, spans_[size_t(i)].len);
        return true;
    }
    RowSorter sorter_;
    std::string_view row_;
    std::vector<FieldSpan> spans_;
    mutable std::vector<QString> cache_;
};

// The index of a held table by its own side of the condition that ties it to
// an earlier table.
void buildIndex(Held& h)
{
    const size_t rows = h.starts.size() - 1;
    h.nextSame.assign(rows, kNone);
    h.index.setup(&h.bytes, &h.starts, h.mine.col, h.mine.asInt, rows);
    // Backwards, so that each key's chain runs in the table's order.
    for (size_t r = rows; r-- > 0;) {
        std::string_view f;
        if (!fieldOf(h.row(r), h.mine.col, f))
            continue;
        if (h.mine.asInt) {
            if (const auto k = intValue(f, false))
                h.index.insert(hashOf(*k), {}, *k, std::uint32_t(r), &h.nextSame[r]);
        } else {
            h.index.insert(hashOf(f), f, 0, std::uint32_t(r), &h.nextSame[r]);
        }
    }
}

// The key of a packed row in column col; false when it can meet no condition
// (NULL, or not a number for int()).
bool keyOf(std::string_view row, size_t col, bool asInt, std::uint64_t& hash, std::string_view& text, long long& number)
{
    if (!fieldOf(row, col, text))
        return false;
    if (!asInt) {
        hash = hashOf(text);
        return true;
    }
    const auto k = intValue(text, false);
    if (!k)
        return false;
    number = *k;
    hash = hashOf(number);
    return true;
}

// One side of a condition at a join step: a column of the rows joined so far
// (the stream) or of the table joined to them.
struct Side {
    bool joined;
    size_t col;
};
struct StepCondition {
    Side a, b;
    bool asInt;
};

// The join of the rows so far with a table too large to hold: both are split
// by the hash of their key into parts in one unnamed file of temp/, each part
// of the table is held in pieces of at most the bound and met by the stream's
// rows of the same part; the joined rows, tagged with the row numbers of both
// sides, go through the sorter, which gives them back in the order the
// in-memory join has (the stream's order, then the table's).
class SpillJoinCursor final : public Cursor {
public:
    // table: the joined table's first rows as read (held past the bound),
    // its index condition set; rest: the cursor of its other rows.
    SpillJoinCursor(std::unique_ptr<Cursor> stream, Held table, std::unique_ptr<Cursor> rest,
                    std::vector<StepCondition> filters, const TTextLimits& limits)
        : key_(table.other.col), tableKey_(table.mine.col), asInt_(table.mine.asInt), filters_(std::move(filters)),
          bound_(size_t(std::clamp<long long>(limits.joinTableBytes, 0, 1ll << 31))),
          partBuffer_(std::clamp<size_t>(bound_ / 8, 512, 64 << 10)), sorter_({0, 1}, false, limits.sortRunBytes)
    {
        fd_.fd = openSpillFile("joining");
        parts_.resize(kParts);
        std::uint64_t n = 0;
        for (size_t r = 0; r + 1 < table.starts.size(); ++r)
            put(1, table.row(r), n++);
        table = Held();
        std::string row;
        while (rest->next()) {
            rest->pack(row);
            put(1, row, n++);
        }
        rest.reset();
        flushAll(1);
        n = 0;
        while (stream->next()) {
            stream->pack(row);
            if (passes(row, {}, true))
                put(0, row, n);
            ++n;
        }
        stream.reset();  // what the steps before held
        flushAll(0);
        for (size_t p = 0; p < kParts; ++p)
            joinPart(p);
        parts_ = {};
        fd_.close();  // the parts are joined; only the sorter's file (if any) stays
        sorter_.finish();
    }
    bool next() override
    {
        if (!sorter_.next(row_))
            return false;
        fieldSpans(row_, spans_);
        skip_ = spans_[1].off + spans_[1].len;
        return true;
    }
    bool value(int i, String& out) const override
    {
        std::string_view v;
        return handOut(field(i, v), v, i, cache_, out);
    }
    bool utf8(int i, std::string&, std::string_view& out) const override { return field(i, out); }
    void pack(std::string& row) const override { row.assign(row_.substr(skip_)); }

private:
    static constexpr size_t kParts = 64;
    // Closed however the cursor ends, a failing constructor included.
    struct File {
        int fd = -1;
        ~File() { close(); }
        void close()
        {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    };
    struct Extent {
        off_t at;
        size_t len;
    };
    struct Part {
        std::string buf[2];
        std::vector<Extent> extents[2];  // 0 the stream's rows, 1 the table's
    };

    bool field(int i, std::string_view& out) const
    {
        const size_t k = size_t(i) + 2;
        if (i < 0 || k >= spans_.size() || spans_[k].len == kNullField) {
            out = {};
            return false;
        }
        out = row_.substr(spans_[k].off, spans_[k].len);
        return true;
    }
    // Whether a stream row (and the table's row, when given) meets the
    // conditions beside the one the parts answer; streamOnly: only those
    // that name the stream alone.
    bool passes(std::string_view srow, std::string_view trow, bool streamOnly) const
    {
        for (const StepCondition& c : filters_) {
            if (streamOnly != (!c.a.joined && !c.b.joined))
                continue;
            std::string_view va, vb;
            const bool na = !fieldOf(c.a.joined ? trow : srow, c.a.col, va);
            const bool nb = !fieldOf(c.b.joined ? trow : srow, c.b.col, vb);
            if (!sameValue(va, na, vb, nb, c.asInt))
                return false;
        }
        return true;
    }
    // A row of one side into the part of its key (a row without one joins nothing).
    void put(int side, std::string_view row, std::uint64_t number)
    {
        std::uint64_t h;
        std::string_view text;
        long long k;
        if (!keyOf(row, side ? tableKey_ : key_, asInt_, h, text, k))
            return;
        Part& p = parts_[h >> 58];
        std::string& b = p.buf[side];
        const auto len = std::uint32_t(row.size());
        b.append(reinterpret_cast<const char*>(&len), sizeof len);
        b.append(reinterpret_cast<const char*>(&number), sizeof number);
        b.append(row);
        if (b.size() >= partBuffer_)
            flush(p, side);
    }
    void flush(Part& p, int side)
    {
        std::string& b = p.buf[side];
        if (b.empty())
            return;
        writeSpill(fd_.fd, b.data(), b.size(), fileEnd_);
        p.extents[side].push_back({fileEnd_, b.size()});
        fileEnd_ += off_t(b.size());
        b.clear();
    }
    void flushAll(int side)
    {
        for (Part& p : parts_) {
            flush(p, side);
            p.buf[side] = std::string();
        }
    }
    // Calls f(number, row) for each row of one extent.
    template <typename F>
    void readExtent(const Extent& e, F&& f)
    {
        extent_.resize(e.len);
        if (readSpill(fd_.fd, extent_.data(), e.len, e.at) != e.len)
            throw EADOError("a temporary file of the join in temp/ ends early");
        for (size_t at = 0; at + 12 <= e.len;) {
            std::uint32_t len;
            std::uint64_t number;
            std::memcpy(&len, extent_.data() + at, sizeof len);
            std::memcpy(&number, extent_.data() + at + 4, sizeof number);
            at += 12;
            f(number, std::string_view(extent_).substr(at, len));
            at += len;
        }
    }
    void joinPart(size_t p)
    {
        const auto& tables = parts_[p].extents[1];
        const auto& streams = parts_[p].extents[0];
        if (tables.empty() || streams.empty())
            return;
        std::vector<std::uint64_t> numbers;  // the table's row number of each held row
        for (size_t next = 0; next < tables.size();) {
            // A piece of the part's table rows, at most the bound (one extent at least).
            Held piece;
            piece.mine = {1, tableKey_, asInt_};
            piece.starts.push_back(0);
            numbers.clear();
            do {
                readExtent(tables[next++], [&](std::uint64_t number, std::string_view row) {
                    piece.bytes.append(row);
                    piece.starts.push_back(piece.bytes.size());
                    numbers.push_back(number);
                });
            } while (next < tables.size() && piece.bytes.size() + tables[next].len <= bound_);
            buildIndex(piece);
            std::string out;
            char digits[2][24];
            for (const Extent& e : streams)
                readExtent(e, [&](std::uint64_t number, std::string_view srow) {
                    std::uint64_t h;
                    std::string_view text;
                    long long k = 0;
                    keyOf(srow, key_, asInt_, h, text, k);
                    for (std::uint32_t m = piece.index.lookup(h, text, k); m != kNone; m = piece.nextSame[m]) {
                        const std::string_view trow = piece.row(m);
                        if (!passes(srow, trow, false))
                            continue;
                        out.clear();
                        const auto a = std::to_chars(digits[0], digits[0] + 24, number);
                        const auto b = std::to_chars(digits[1], digits[1] + 24, numbers[m]);
                        appendField(out, std::string_view(digits[0], size_t(a.ptr - digits[0])));
                        appendField(out, std::string_view(digits[1], size_t(b.ptr - digits[1])));
                        out.append(srow);
                        out.append(trow);
                        sorter_.add(out);
                    }
                });
        }
    }

    size_t key_, tableKey_;
    bool asInt_;
    std::vector<StepCondition> filters_;
    size_t bound_, partBuffer_;
    File fd_;
    off_t fileEnd_ = 0;
    std::vector<Part> parts_;
    std::string extent_;
    RowSorter sorter_;
    std::string_view row_;
    std::vector<FieldSpan> spans_;
    size_t skip_ = 0;
    mutable std::vector<QString> cache_;
};

class CountCursor final : public Cursor {
public:
    explicit CountCursor(long long n) : n_(n) { columns.push_back({"Expr1000", ftInteger}); }
    bool next() override { return !read_ && (read_ = true); }
    bool value(int i, String& out) const override
    {
        out = i == 0 && read_ ? String(QString::number(n_)) : String();
        return i == 0 && read_;
    }

private:
    long long n_;
    bool read_ = false;
};

}  // namespace

std::vector<String> columnNames(const Cursor& c)
{
    std::vector<String> names;
    for (const Column& col : c.columns)
        names.push_back(col.name);
    return names;
}

String bracketIdent(const String& name)
{
    QString n = name.qt();
    n.replace(QStringLiteral("]"), QStringLiteral("]]"));
    return String(u'[' + n + u']');
}

std::unique_ptr<Cursor> runLocalSelect(const LocalSelect& sel,
                                       const std::function<std::unique_ptr<Cursor>(const String& table)>& openTable,
                                       const TTextLimits& limits)
{
    if (sel.count && sel.tables.size() == 1 && sel.where.empty() && sel.order.empty()) {
        // One table: counted as it streams, nothing held.
        long long n = 0;
        if (!sel.noRows) {
            auto c = openTable(sel.tables[0]);
            while (c->next())
                ++n;
        }
        return std::make_unique<CountCursor>(n);
    }
    std::unique_ptr<Cursor> first = openTable(sel.tables[0]);
    std::vector<String> names{unquoteName(sel.tables[0])};
    std::vector<const std::vector<Column>*> cols{&first->columns};
    std::vector<Held> held(sel.tables.size() - 1);
    std::vector<std::unique_ptr<Cursor>> later;
    for (size_t t = 1; t < sel.tables.size(); ++t) {
        later.push_back(openTable(sel.tables[t]));
        held[t - 1].name = unquoteName(sel.tables[t]);
        held[t - 1].columns = later.back()->columns;
        names.push_back(held[t - 1].name);
        cols.push_back(&held[t - 1].columns);
    }

    auto resolve = [&](const Term& term) {
        for (size_t ti = 0; ti < names.size(); ++ti) {
            if (!term.table.IsEmpty() && !namesTable(term.table, names[ti]))
                continue;
            for (size_t ci = 0; ci < cols[ti]->size(); ++ci)
                if ((*cols[ti])[ci].name.qt().compare(term.field.qt(), Qt::CaseInsensitive) == 0)
                    return Ref{ti, ci, term.asInt};
        }
        throw EADOError("the statement names a field the tables do not have: " +
                        (term.table.IsEmpty() ? term.field : term.table + "." + term.field));
    };
    std::vector<std::pair<Ref, Ref>> conds;
    for (const Condition& c : sel.where)
        conds.emplace_back(resolve(c.left), resolve(c.right));
    std::vector<size_t> keys;
    for (const Term& t : sel.order) {
        const Ref r = resolve(t);
        size_t offset = 0;
        for (size_t i = 0; i < r.table; ++i)
            offset += cols[i]->size();
        keys.push_back(offset + r.col);
    }

    // The later tables, read once each and indexed by the first condition
    // that ties them to an earlier table; one so tied that outgrows the bound
    // stops being held and is joined through the temporary file.
    std::vector<char> spilled(sel.tables.size(), 0);
    bool anySpilled = false;
    if (!sel.noRows) {
        std::string row;
        const auto bound = size_t(std::clamp<long long>(limits.joinTableBytes, 0, 1ll << 31));
        for (size_t t = 1; t < sel.tables.size(); ++t) {
            Held& h = held[t - 1];
            for (size_t ci = 0; ci < conds.size(); ++ci) {
                const auto& [a, b] = conds[ci];
                const Ref* mine = a.table == t && b.table < t ? &a : b.table == t && a.table < t ? &b : nullptr;
                if (!mine)
                    continue;
                h.indexed = true;
                h.cond = ci;
                h.mine = *mine;
                h.other = mine == &a ? b : a;
                h.mine.asInt = h.other.asInt = a.asInt || b.asInt;
                break;
            }
            Cursor& c = *later[t - 1];
            h.starts.push_back(0);
            while (c.next()) {
                c.pack(row);
                h.bytes.append(row);
                h.starts.push_back(h.bytes.size());
                if (h.indexed && h.bytes.size() > bound) {
                    spilled[t] = 1;
                    anySpilled = true;
                    break;
                }
            }
            if (!spilled[t])
                later[t - 1].reset();
        }
    }

    // Field names as the tables give them; one that several tables have is
    // named "table.field".
    std::vector<Column> columns;
    for (size_t ti = 0; ti < names.size(); ++ti)
        for (const Column& c : *cols[ti]) {
            int seen = 0;
            for (const auto* other : cols)
                for (const Column& oc : *other)
                    seen += oc.name.qt().compare(c.name.qt(), Qt::CaseInsensitive) == 0;
            Column col = c;
            if (seen > 1)
                col.name = names[ti] + "." + c.name;
            columns.push_back(col);
        }

    std::unique_ptr<Cursor> rows;
    if (!anySpilled) {
        for (Held& h : held)
            if (h.indexed)
                buildIndex(h);
        later.clear();
        rows = std::make_unique<JoinCursor>(std::move(first), names[0], std::move(held), std::move(conds), sel.noRows);
    } else {
        // A step per later table, each joining the rows so far (the stream,
        // its columns those of the tables before, side by side) with one
        // table: the conditions whose last table it is are met there.
        rows = std::move(first);
        std::vector<size_t> offset{0};
        size_t width = rows->columns.size();
        for (size_t t = 1; t < sel.tables.size(); ++t) {
            Held& h = held[t - 1];
            auto remap = [&](const Ref& r) { return r.table == t ? Ref{1, r.col, r.asInt} : Ref{0, offset[r.table] + r.col, r.asInt}; };
            std::vector<std::pair<Ref, Ref>> step;
            size_t answered = conds.size();
            for (size_t ci = 0; ci < conds.size(); ++ci) {
                const auto& [a, b] = conds[ci];
                const size_t last = std::max(a.table, b.table);
                if (last != t && !(t == 1 && last == 0))
                    continue;
                if (h.indexed && ci == h.cond)
                    answered = step.size();
                step.emplace_back(remap(a), remap(b));
            }
            std::vector<Column> stepColumns = rows->columns;
            stepColumns.insert(stepColumns.end(), h.columns.begin(), h.columns.end());
            offset.push_back(width);
            width += h.columns.size();
            if (h.indexed) {
                h.mine = remap(h.mine);
                h.other = remap(h.other);
                h.cond = answered;
            }
            if (!spilled[t]) {
                std::vector<Held> one;
                one.push_back(std::move(h));
                if (one[0].indexed)
                    buildIndex(one[0]);
                rows = std::make_unique<JoinCursor>(std::move(rows), names[t - 1], std::move(one), std::move(step), false);
            } else {
                std::vector<StepCondition> filters;
                for (size_t c = 0; c < step.size(); ++c)
                    if (c != answered)
                        filters.push_back({{step[c].first.table == 1, step[c].first.col},
                                           {step[c].second.table == 1, step[c].second.col},
                                           step[c].first.asInt || step[c].second.asInt});
                rows = std::make_unique<SpillJoinCursor>(std::move(rows), std::move(h), std::move(later[t - 1]),
                                                         std::move(filters), limits);
            }
            rows->columns = std::move(stepColumns);
        }
        later.clear();
    }

    if (sel.count) {
        long long n = 0;
        while (rows->next())
            ++n;
        return std::make_unique<CountCursor>(n);
    }
    if (!keys.empty()) {
        auto sorted = std::make_unique<SortedCursor>(*rows, keys, sel.desc, limits.sortRunBytes);
        sorted->columns = std::move(columns);
        return sorted;
    }
    rows->columns = std::move(columns);
    return rows;
}

}  // namespace ado::impl
