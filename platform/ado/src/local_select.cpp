// Counts, joins and orders over the tables of a text or workbook source. The
// first table streams; each later one is held as packed rows with an index by
// the condition that ties it to an earlier table, so a join visits only the
// rows that can match; an order goes through the spilling sorter.
#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>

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
    void packed(std::string& out) const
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
        if (a.asInt || b.asInt) {
            const auto ia = intValue(va, na), ib = intValue(vb, nb);
            return ia && ib && *ia == *ib;
        }
        return !na && !nb && va == vb;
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
    SortedCursor(JoinCursor& source, std::vector<size_t> keys, bool desc, long long runBytes)
        : sorter_(std::move(keys), desc, runBytes)
    {
        std::string row;
        while (source.next()) {
            source.packed(row);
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
                                       long long runBytes)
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
    // that ties them to an earlier table.
    if (!sel.noRows) {
        std::string row;
        for (size_t t = 1; t < sel.tables.size(); ++t) {
            Held& h = held[t - 1];
            Cursor& c = *later[t - 1];
            h.starts.push_back(0);
            while (c.next()) {
                c.pack(row);
                h.bytes.append(row);
                h.starts.push_back(h.bytes.size());
            }
            later[t - 1].reset();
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
                break;
            }
        }
    }
    later.clear();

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

    auto join = std::make_unique<JoinCursor>(std::move(first), names[0], std::move(held), std::move(conds), sel.noRows);
    if (sel.count) {
        long long n = 0;
        while (join->next())
            ++n;
        return std::make_unique<CountCursor>(n);
    }
    if (!keys.empty()) {
        auto sorted = std::make_unique<SortedCursor>(*join, keys, sel.desc, runBytes);
        sorted->columns = std::move(columns);
        return sorted;
    }
    join->columns = std::move(columns);
    return join;
}

}  // namespace ado::impl
