// TCompactStringList: values back to back in UTF-8.
#include "vcl/compactlist.h"

#include <QStringEncoder>

#include <cstring>

#include "grow.h"

namespace {

// The UTF-8 bytes of s appended to out; false (out unchanged) when s holds a
// lone surrogate, which UTF-8 would turn into another character.
bool appendutf8(std::vector<char>& out, const QString& s)
{
    // The old length is kept because it marks both where s starts and where to cut back if
    // encoding fails.
    const size_t old = out.size();
    QStringEncoder enc(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // requiredSpace is an upper bound, so the buffer first grows to the worst case and is trimmed
    // to the bytes really written at the end.
    const size_t room = size_t(enc.requiredSpace(s.size()));
    vcl::makeRoom(out, room);
    out.resize(old + room);
    char* end = enc.appendToBuffer(out.data() + old, s);
    // The encoder reports a lone surrogate only after it has written, so what it wrote is cut off
    // again.
    if (enc.hasError()) {
        out.resize(old);
        return false;
    }
    out.resize(size_t(end - out.data()));
    return true;
}

// The fallback for text that UTF-8 cannot carry: the UTF-16 units are copied raw, two bytes each,
// so a lone surrogate survives. The caller must record kWide for such a value, or Get would read
// it as UTF-8.
void appendwide(std::vector<char>& out, const QString& s)
{
    const size_t old = out.size();
    vcl::makeRoom(out, size_t(s.size()) * 2);
    out.resize(old + size_t(s.size()) * 2);
    std::memcpy(out.data() + old, s.utf16(), size_t(s.size()) * 2);
}

}  // namespace

TCompactStringList::~TCompactStringList()
{
    // The base's destructor clears the base's own (empty) storage.
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TCompactStringList::Check(int index) const
{
    if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
}

String TCompactStringList::Get(int index) const
{
    Check(index);
    // An entry of ends holds the end offset in its kOffset bits and the encoding in kWide. After
    // adding "ab" and "c" the ends are 2 and 3, so "c" is the bytes from 2 up to 3.
    const uint32_t b = begin(size_t(index)), e = v_->ends[size_t(index)];
    const char* p = v_->bytes.data() + b;
    const uint32_t n = (e & kOffset) - b;
    if (!(e & kWide)) return String(QString::fromUtf8(p, qsizetype(n)));
    QString s(qsizetype(n / 2), Qt::Uninitialized);
    // Copied rather than read in place, since a wide value may start at an odd byte, for instance
    // right after a one-byte "a".
    std::memcpy(s.data(), p, n);
    return String(std::move(s));
}

// Replaces the bytes from b up to e by the encoded s and returns the flag for its end. The ends
// are left stale: the caller must set the value's own end and then Shift the later ones.
uint32_t TCompactStringList::Splice(uint32_t b, uint32_t e, const String& s)
{
    Own();
    std::vector<char> v;
    uint32_t mark = 0;
    if (!appendutf8(v, s.qt())) {
        appendwide(v, s.qt());
        mark = kWide;
    }
    // Checked before the buffer is touched, so a refused value leaves the bytes as they were.
    if (v_->bytes.size() - (e - b) + v.size() > kOffset) Error("List capacity exceeded (%d)", GetCount());
    v_->bytes.erase(v_->bytes.begin() + b, v_->bytes.begin() + e);
    v_->bytes.insert(v_->bytes.begin() + b, v.begin(), v.end());
    return mark;
}

void TCompactStringList::Shift(size_t from, int64_t delta)
{
    // The flag is masked off for the sum and put back after it, so each value keeps its own
    // encoding.
    for (size_t i = from; i < v_->ends.size(); ++i) v_->ends[i] = uint32_t(int64_t(v_->ends[i] & kOffset) + delta) | (v_->ends[i] & kWide);
}

int TCompactStringList::Add(const String& s)
{
    Own();
    if (v_->ends.size() >= size_t(INT32_MAX)) Error("List capacity exceeded (%d)", GetCount());
    Changing();
    const size_t old = v_->bytes.size();
    uint32_t mark = 0;
    // Most values are added at the end: encoded straight into the buffer.
    if (!appendutf8(v_->bytes, s.qt())) {
        appendwide(v_->bytes, s.qt());
        mark = kWide;
    }
    // The size is known only after encoding; nothing is in ends yet, so cutting the bytes back
    // restores the list.
    if (v_->bytes.size() > kOffset) {
        v_->bytes.resize(old);
        Error("List capacity exceeded (%d)", GetCount());
    }
    vcl::makeRoom(v_->ends, 1);
    v_->ends.push_back(uint32_t(v_->bytes.size()) | mark);
    Changed();
    return GetCount() - 1;
}

void TCompactStringList::Insert(int index, const String& s)
{
    if (index < 0 || index > GetCount()) Error("List index out of bounds (%d)", index);
    if (index == GetCount()) {
        Add(s);
        return;
    }
    if (v_->ends.size() >= size_t(INT32_MAX)) Error("List capacity exceeded (%d)", GetCount());
    Changing();
    const uint32_t b = begin(size_t(index));
    const size_t old = v_->bytes.size();
    const uint32_t mark = Splice(b, b, s);
    const int64_t delta = int64_t(v_->bytes.size()) - int64_t(old);
    // The replaced range was empty, so delta is the new value's length. "xyz" inserted at 1 into
    // "ab", "c" turns the ends 2, 3 into 2, 5, 6.
    v_->ends.insert(v_->ends.begin() + index, uint32_t(b + delta) | mark);
    Shift(size_t(index) + 1, delta);
    Changed();
}

void TCompactStringList::Put(int index, const String& s)
{
    Check(index);
    Changing();
    // Offsets, not pointers: they stay valid when Splice copies shared values through Own.
    const uint32_t b = begin(size_t(index)), e = v_->ends[size_t(index)] & kOffset;
    const size_t old = v_->bytes.size();
    const uint32_t mark = Splice(b, e, s);
    const int64_t delta = int64_t(v_->bytes.size()) - int64_t(old);
    v_->ends[size_t(index)] = uint32_t(int64_t(e) + delta) | mark;
    Shift(size_t(index) + 1, delta);
    Changed();
}

void TCompactStringList::Delete(int index)
{
    Check(index);
    Own();
    Changing();
    const uint32_t b = begin(size_t(index)), e = v_->ends[size_t(index)] & kOffset;
    v_->bytes.erase(v_->bytes.begin() + b, v_->bytes.begin() + e);
    v_->ends.erase(v_->ends.begin() + index);
    // The entry itself is gone, so its successor now sits at index and the shift begins there.
    Shift(size_t(index), -int64_t(e - b));
    Changed();
}

void TCompactStringList::Clear()
{
    if (v_->ends.empty() && v_->bytes.capacity() == 0) return;
    Changing();
    // The memory goes back too (unless another list shares it): a list of
    // 50,000 records is rebuilt per job.
    v_ = std::make_shared<Values>();
    Changed();
}

void TCompactStringList::PutObject(int index, TObject* o)
{
    Check(index);
    if (o) Error("List keeps no objects (%d)", index);
}

int TCompactStringList::AddObject(const String& s, TObject* o)
{
    if (o) Error("List keeps no objects (%d)", GetCount());
    return Add(s);
}

void TCompactStringList::InsertObject(int index, const String& s, TObject* o)
{
    if (o) Error("List keeps no objects (%d)", index);
    Insert(index, s);
}

TObject* TCompactStringList::GetObject(int index) const
{
    Check(index);
    return nullptr;
}

void TCompactStringList::Exchange(int a, int b)
{
    Check(a);
    Check(b);
    if (a == b) return;
    // Both texts are read first, since the first Put overwrites one of them. Each Put notifies
    // separately.
    const String sa = Get(a), sb = Get(b);
    Put(a, sb);
    Put(b, sa);
}

int TCompactStringList::IndexOf(const String& s) const { return TStrings::IndexOf(s); }

void TCompactStringList::Sort() { Error("A compact list is not sorted (%d)", GetCount()); }

// Copy on write: values held by another list too are copied before a change. Every method that
// alters bytes or ends in place must come through here first.
void TCompactStringList::Own()
{
    if (v_.use_count() > 1) v_ = std::make_shared<Values>(*v_);
}

void TCompactStringList::Share(const TCompactStringList& from)
{
    if (&from == this) return;
    Changing();
    // Only the pointer is copied; both lists read the same values until one of them writes.
    v_ = from.v_;
    Changed();
}

void TCompactStringList::Pack()
{
    // Shared values may be read meanwhile: they stay where they are.
    if (v_.use_count() > 1) return;
    v_->bytes.shrink_to_fit();
    v_->ends.shrink_to_fit();
}

void TCompactStringList::Reserve(size_t values, size_t bytes)
{
    Own();
    // Both figures are room beyond the present contents, not totals.
    v_->ends.reserve(v_->ends.size() + values);
    v_->bytes.reserve(v_->bytes.size() + bytes);
}
