// Counts and joins over the tables of a text or workbook source, in memory:
// the joined tables are read once each.
#include <cmath>
#include <optional>
#include <unordered_map>

#include <QHash>

#include "provider.h"

namespace ado::impl {

namespace {

struct Table {
    String name;
    std::vector<Column> columns;
    std::vector<std::vector<std::optional<String>>> rows;
};

Table readTable(const String& name, const std::function<std::unique_ptr<Cursor>(const String&)>& openTable)
{
    Table t;
    t.name = unquoteName(name);
    auto c = openTable(name);
    t.columns = c->columns;
    while (c->next()) {
        std::vector<std::optional<String>> row(t.columns.size());
        for (size_t i = 0; i < row.size(); ++i) {
            String v;
            if (c->value(int(i), v))
                row[i] = v;
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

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

std::optional<long long> intValue(const std::optional<String>& v)
{
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->qt().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return static_cast<long long>(std::floor(d));
}

class RowsCursor final : public Cursor {
public:
    std::vector<std::vector<std::optional<String>>> rows;
    bool next() override { return ++at_ < rows.size(); }
    bool value(int i, String& out) const override
    {
        if (at_ >= rows.size() || i < 0 || size_t(i) >= rows[at_].size() || !rows[at_][size_t(i)]) {
            out = String();
            return false;
        }
        out = *rows[at_][size_t(i)];
        return true;
    }

private:
    size_t at_ = size_t(-1);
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
                                       const std::function<std::unique_ptr<Cursor>(const String& table)>& openTable)
{
    if (sel.count && sel.tables.size() == 1 && sel.where.empty() && sel.order.empty()) {
        // One table: counted as it streams, nothing held.
        long long n = 0;
        if (!sel.noRows) {
            auto c = openTable(sel.tables[0]);
            while (c->next())
                ++n;
        }
        auto out = std::make_unique<RowsCursor>();
        out->columns.push_back({"Expr1000", ftInteger});
        out->rows.push_back({String(QString::number(n))});
        return out;
    }
    std::vector<Table> tables;
    for (const String& t : sel.tables)
        tables.push_back(readTable(t, openTable));

    auto resolve = [&](const Term& term) {
        for (size_t ti = 0; ti < tables.size(); ++ti) {
            if (!term.table.IsEmpty() && !namesTable(term.table, tables[ti].name))
                continue;
            for (size_t ci = 0; ci < tables[ti].columns.size(); ++ci)
                if (tables[ti].columns[ci].name.qt().compare(term.field.qt(), Qt::CaseInsensitive) == 0)
                    return Ref{ti, ci, term.asInt};
        }
        throw EADOError("the statement names a field the tables do not have: " +
                        (term.table.IsEmpty() ? term.field : term.table + "." + term.field));
    };
    std::vector<std::pair<Ref, Ref>> conds;
    for (const Condition& c : sel.where)
        conds.emplace_back(resolve(c.left), resolve(c.right));

    auto equal = [&](const std::vector<const std::vector<std::optional<String>>*>& pick, const Ref& a, const Ref& b) {
        const auto& va = (*pick[a.table])[a.col];
        const auto& vb = (*pick[b.table])[b.col];
        if (a.asInt || b.asInt) {
            const auto ia = intValue(va), ib = intValue(vb);
            return ia && ib && *ia == *ib;
        }
        return va && vb && *va == *vb;
    };

    // For each table after the first, an index of the rows by the value of
    // one condition that ties it to an earlier table: the walk then visits
    // only the rows that can match instead of every row.
    auto joinKey = [](const std::optional<String>& v, bool asInt) -> std::optional<QString> {
        if (!asInt)
            return v ? std::optional<QString>(v->qt()) : std::nullopt;
        const auto i = intValue(v);
        return i ? std::optional<QString>(QString::number(*i)) : std::nullopt;
    };
    struct Index {
        bool used = false;
        Ref mine, other;
        QHash<QString, std::vector<size_t>> rows;
    };
    std::vector<Index> indexes(tables.size());
    for (size_t t = 1; t < tables.size(); ++t)
        for (const auto& [a, b] : conds) {
            const Ref* mine = a.table == t && b.table < t ? &a : b.table == t && a.table < t ? &b : nullptr;
            if (!mine)
                continue;
            Index& ix = indexes[t];
            ix.used = true;
            ix.mine = *mine;
            ix.other = mine == &a ? b : a;
            const bool asInt = a.asInt || b.asInt;
            ix.mine.asInt = ix.other.asInt = asInt;
            for (size_t r = 0; r < tables[t].rows.size(); ++r)
                if (auto k = joinKey(tables[t].rows[r][mine->col], asInt))
                    ix.rows[*k].push_back(r);
            break;
        }

    auto out = std::make_unique<RowsCursor>();
    long long count = 0;
    // Depth-first over the tables, each condition checked as soon as both of
    // its tables have a row.
    std::vector<const std::vector<std::optional<String>>*> pick(tables.size(), nullptr);
    std::function<void(size_t)> walk = [&](size_t t) {
        if (t == tables.size()) {
            ++count;
            if (!sel.count) {
                std::vector<std::optional<String>> row;
                for (size_t i = 0; i < tables.size(); ++i)
                    row.insert(row.end(), pick[i]->begin(), pick[i]->end());
                out->rows.push_back(std::move(row));
            }
            return;
        }
        const std::vector<size_t>* candidates = nullptr;
        if (indexes[t].used) {
            const Index& ix = indexes[t];
            const auto k = joinKey((*pick[ix.other.table])[ix.other.col], ix.other.asInt);
            if (!k)
                return;
            const auto it = ix.rows.constFind(*k);
            if (it == ix.rows.constEnd())
                return;
            candidates = &it.value();
        }
        const size_t n = candidates ? candidates->size() : tables[t].rows.size();
        for (size_t i = 0; i < n; ++i) {
            const auto& row = tables[t].rows[candidates ? (*candidates)[i] : i];
            pick[t] = &row;
            bool ok = true;
            for (const auto& [a, b] : conds) {
                const size_t last = std::max(a.table, b.table);
                if (last == t && !equal(pick, a, b)) {
                    ok = false;
                    break;
                }
            }
            if (ok)
                walk(t + 1);
        }
    };
    if (!sel.noRows)
        walk(0);

    if (!sel.order.empty() && !sel.count) {
        std::vector<size_t> keys;
        for (const Term& t : sel.order) {
            const Ref r = resolve(t);
            size_t offset = 0;
            for (size_t i = 0; i < r.table; ++i)
                offset += tables[i].columns.size();
            keys.push_back(offset + r.col);
        }
        sortLocalRows(out->rows, keys, sel.desc);
    }
    if (sel.count) {
        out->columns.push_back({"Expr1000", ftInteger});
        out->rows.push_back({String(QString::number(count))});
        return out;
    }
    // Field names as the tables give them; one that several tables have is
    // named "table.field".
    for (size_t ti = 0; ti < tables.size(); ++ti)
        for (const Column& c : tables[ti].columns) {
            int seen = 0;
            for (const Table& other : tables)
                for (const Column& oc : other.columns)
                    seen += oc.name.qt().compare(c.name.qt(), Qt::CaseInsensitive) == 0;
            Column col = c;
            if (seen > 1)
                col.name = tables[ti].name + "." + c.name;
            out->columns.push_back(col);
        }
    return out;
}

}  // namespace ado::impl
