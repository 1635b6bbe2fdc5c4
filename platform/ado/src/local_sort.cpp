// The order of the local providers' rows.
#include <algorithm>

#include "provider.h"

namespace ado::impl {

namespace {
struct Key {
    int kind;   // 0 empty, 1 number, 2 text
    double number;
    const QString* text;
};
Key keyOf(const std::optional<String>& v)
{
    if (!v || v->IsEmpty())
        return {0, 0, nullptr};
    bool ok = false;
    const double d = v->qt().trimmed().toDouble(&ok);
    if (ok)
        return {1, d, nullptr};
    return {2, 0, &v->qt()};
}
int compareKeys(const Key& a, const Key& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    if (a.kind == 2)
        return a.text->compare(*b.text);
    return 0;
}
}  // namespace

void sortLocalRows(std::vector<LocalRow>& rows, const std::vector<size_t>& columns, bool desc)
{
    // Each row's keys are made once, then the row numbers sorted by them.
    const size_t k = columns.size();
    std::vector<Key> keys(rows.size() * k);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < k; ++c)
            keys[r * k + c] = keyOf(rows[r][columns[c]]);
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t c = 0; c < k; ++c) {
            const int r = compareKeys(keys[a * k + c], keys[b * k + c]);
            if (r != 0)
                return desc ? r > 0 : r < 0;
        }
        return false;
    });
    std::vector<LocalRow> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
}

}  // namespace ado::impl
