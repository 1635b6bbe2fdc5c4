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
    std::stable_sort(rows.begin(), rows.end(), [&](const LocalRow& a, const LocalRow& b) {
        for (size_t c : columns) {
            const int r = compareKeys(keyOf(a[c]), keyOf(b[c]));
            if (r != 0)
                return desc ? r > 0 : r < 0;
        }
        return false;
    });
}

}  // namespace ado::impl
