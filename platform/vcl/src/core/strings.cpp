// TStrings and TStringList.
#include <QSaveFile>

#include <algorithm>

#include "vcl/classes.h"

// Keeps lists of strings with attached objects and converts them to and from plain text, delimited
// text, name and value pairs, streams and files. TStrings writes these conversions on top of a few
// primitives such as Get, Insert, Delete and Clear, and its constructor wires them to the
// properties. TStringList stores the items in a vector and adds sorting, duplicate rules,
// ownership and events. Both share updateCount_: while it is above zero Changing and Changed stay
// silent, and a batch ends with one OnChange when the outermost EndUpdate brings it back to zero.
const String sLineBreak = "\r\n";

namespace {

// BeginUpdate and EndUpdate around a change, also when the change throws.
class Updating {
public:
    explicit Updating(TStrings& list) : list_(list) { list_.BeginUpdate(); }
    // Destructors are noexcept by default, so an exception from an OnChange handler run by
    // EndUpdate would end the program without noexcept(false).
    ~Updating() noexcept(false) { list_.EndUpdate(); }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    TStrings& list_;
};

}  // namespace

TStrings::TStrings()
    : Strings([this](const int& i) { return Get(i); }, [this](const int& i, const String& s) { Put(i, s); }),
      Objects([this](const int& i) { return GetObject(i); }, [this](const int& i, TObject* const& o) { PutObject(i, o); }),
      Names([this](const int& i) { return GetName(i); }),
      ValueFromIndex([this](const int& i) { return GetValueFromIndex(i); },
                     [this](const int& i, const String& v) { SetValueFromIndex(i, v); }),
      Values([this](const String& n) { return GetValue(n); }, [this](const String& n, const String& v) { SetValue(n, v); }),
      Text([this] { return GetText(); }, [this](const String& t) { SetText(t); }),
      CommaText([this] { return GetCommaText(); }, [this](const String& t) { SetCommaText(t); }),
      DelimitedText([this] { return GetDelimitedText(); }, [this](const String& t) { SetDelimitedText(t); }) {}

void TStrings::Error(const String& msg, int index) const { throw EStringListError(Format(msg, index)); }

// The object is read before Delete removes the line, so it can be attached again to the new text.
void TStrings::Put(int index, const String& s) {
    TObject* o = GetObject(index);
    Delete(index);
    InsertObject(index, s, o);
}

// A list without object storage reports null and ignores PutObject; TStringList overrides both.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const String& s) {
    int n = GetCount();
    Insert(n, s);
    return n;
}

int TStrings::AddObject(const String& s, TObject* o) {
    // The index comes from Add, since a derived list may place the line somewhere other than the
    // end.
    int i = Add(s);
    PutObject(i, o);
    return i;
}

void TStrings::InsertObject(int index, const String& s, TObject* o) {
    Insert(index, s);
    PutObject(index, o);
}

void TStrings::AddStrings(const TStrings* other) {
    Updating updating(*this);
    for (int i = 0; i < other->Count(); ++i) AddObject(other->Get(i), other->GetObject(i));
}

void TStrings::Assign(const TStrings* other) {
    // Without this test, assigning a list to itself would clear it before copying.
    if (other == this) return;
    Updating updating(*this);
    Clear();
    Delimiter = other->Delimiter;
    QuoteChar = other->QuoteChar;
    NameValueSeparator = other->NameValueSeparator;
    StrictDelimiter = other->StrictDelimiter;
    LineBreak = other->LineBreak;
    // AddStrings opens its own update inside this one; the counter nests, so there is still a
    // single OnChange.
    AddStrings(other);
}

void TStrings::Exchange(int a, int b) {
    // Both lines and both objects are read before the first write, because each Put overwrites one
    // of them.
    String sa = Get(a), sb = Get(b);
    TObject* oa = GetObject(a);
    TObject* ob = GetObject(b);
    Put(a, sb);
    PutObject(a, ob);
    Put(b, sa);
    PutObject(b, oa);
}

void TStrings::Move(int from, int to) {
    if (from == to) return;
    String s = Get(from);
    TObject* o = GetObject(from);
    Delete(from);
    InsertObject(to, s, o);
}

int TStrings::CompareStrings(const String& a, const String& b) const { return AnsiCompareText(a, b); }

// Linear search for the first match. CompareStrings decides what counts as equal, so the base list
// ignores case.
int TStrings::IndexOf(const String& s) const {
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const String& name) const {
    for (int i = 0; i < GetCount(); ++i) {
        String s = Get(i);
        int p = s.Pos(String(NameValueSeparator));
        // Pos is 1-based and 0 means no separator, so a line without one never matches. In "key=1"
        // p is 4 and the name is the first 3 characters.
        if (p > 0 && CompareStrings(s.SubString(1, p - 1), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* o) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == o) return i;
    return -1;
}

bool TStrings::Equals(const TStrings* other) const {
    if (other->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

void TStrings::BeginUpdate() {
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // The counter drops before SetUpdateState runs, so Changed finds it at zero and fires. A call
    // without a matching BeginUpdate does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

String TStrings::GetText() const {
    QString r;
    for (int i = 0; i < GetCount(); ++i) {
        r += Get(i).qt();
        // The last line gets a line break too, and SetText takes that final break without adding
        // an empty line.
        r += LineBreak.qt();
    }
    return String(r);
}

void TStrings::SetText(const String& text) {
    Updating updating(*this);
    Clear();
    const QString& t = text.qt();
    qsizetype start = 0, i = 0, n = t.size();
    while (i < n) {
        QChar c = t[i];
        if (c == u'\r' || c == u'\n') {
            Add(String(t.mid(start, i - start)));
            // CR, LF and CR LF each end one line, so the LF of a pair must be skipped: "a\r\n\nb"
            // gives "a", "" and "b".
            if (c == u'\r' && i + 1 < n && t[i + 1] == u'\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Only text after the last break makes another line: "a\r\n" is one line and "a\r\nb" is two.
    if (start < n) Add(String(t.mid(start)));
}

namespace {

// DelimitedText with the given settings (CommaText has its own, whatever the
// list's are).
String joinDelimited(const TStrings& list, WideChar delimiter, WideChar quoteChar, bool strict) {
    int n = list.GetCount();
    // A lone empty item is written as two quote characters; plain empty text would read back as a
    // list with no items.
    if (n == 1 && list.Get(0).IsEmpty()) return String(QString(2, QChar(quoteChar)));
    QString r;
    for (int i = 0; i < n; ++i) {
        String s = list.Get(i);
        bool quote = false;
        for (QChar c : s.qt()) {
            if (c.unicode() == 0) break;
            // Quoted when the text would otherwise be split or misread. The items a and b c become
            // a,"b c" unless strict is on, where blanks do not separate.
            if (c == QChar(quoteChar) || c == QChar(delimiter) || (!strict && c.unicode() <= ' ')) {
                quote = true;
                break;
            }
        }
        r += quote ? AnsiQuotedStr(s, quoteChar).qt() : s.qt();
        if (i + 1 < n) r += QChar(delimiter);
    }
    return String(r);
}

void splitDelimited(TStrings& list, const String& text, WideChar delimiter, WideChar quoteChar, bool strict) {
    // The whole split is one update, so handlers do not see the half-filled list through OnChange.
    Updating updating(list);
    list.Clear();
    const QString& t = text.qt();
    const qsizetype n = t.size();
    // A NUL counts as a control character like the others: it ends an
    // unquoted item, so it must be skipped as a separator too.
    auto blank = [&](qsizetype i) { return i < n && t[i].unicode() <= ' '; };
    qsizetype i = 0;
    if (!strict)
        while (blank(i)) ++i;
    while (i < n) {
        String item;
        if (t[i] == QChar(quoteChar)) {
            // AnsiExtractQuotedStr counts from 1 and leaves pos just after the closing quote,
            // hence the conversion both ways.
            int pos = int(i) + 1;
            item = AnsiExtractQuotedStr(text, pos, quoteChar);
            i = pos - 1;
        } else {
            qsizetype s = i;
            while (i < n && t[i] != QChar(delimiter) && (strict || t[i].unicode() > ' ')) ++i;
            item = String(t.mid(s, i - s));
        }
        list.Add(item);
        // Unless strict, blanks separate on their own as well: "a b" gives two items, and blanks
        // around a delimiter are dropped.
        if (!strict)
            while (blank(i)) ++i;
        if (i < n && t[i] == QChar(delimiter)) {
            // A delimiter at the very end leaves one more, empty, item.
            if (i + 1 == n) list.Add(String());
            ++i;
            if (!strict)
                while (blank(i)) ++i;
        }
    }
}

}  // namespace

String TStrings::GetDelimitedText() const { return joinDelimited(*this, Delimiter, QuoteChar, StrictDelimiter); }

void TStrings::SetDelimitedText(const String& text) { splitDelimited(*this, text, Delimiter, QuoteChar, StrictDelimiter); }

// Fixed comma, double quote and non-strict rules, so the result does not depend on the list's own
// settings.
String TStrings::GetCommaText() const { return joinDelimited(*this, u',', u'"', false); }

void TStrings::SetCommaText(const String& text) { splitDelimited(*this, text, u',', u'"', false); }

String TStrings::GetName(int index) const {
    String s = Get(index);
    int p = s.Pos(String(NameValueSeparator));
    // A line without a separator has an empty name, and GetValueFromIndex gives it an empty value.
    return p > 0 ? s.SubString(1, p - 1) : String();
}

String TStrings::GetValue(const String& name) const {
    int i = IndexOfName(name);
    return i < 0 ? String() : GetValueFromIndex(i);
}

// An empty value removes the line, or does nothing when the name is absent, so a name without a
// value cannot be stored this way.
void TStrings::SetValue(const String& name, const String& value) {
    int i = IndexOfName(name);
    if (!value.IsEmpty()) {
        String line = name + NameValueSeparator + value;
        if (i < 0) Add(line);
        else Put(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

String TStrings::GetValueFromIndex(int index) const {
    String s = Get(index);
    int p = s.Pos(String(NameValueSeparator));
    // The count is larger than what remains, so it covers the whole rest. Later separators belong
    // to the value: "a=b=c" has the value "b=c".
    return p > 0 ? s.SubString(p + 1, s.Length()) : String();
}

void TStrings::SetValueFromIndex(int index, const String& value) {
    if (value.IsEmpty()) {
        Delete(index);
        return;
    }
    Put(index, GetName(index) + NameValueSeparator + value);
}

void TStrings::LoadFromFile(const String& fileName, TEncoding* encoding) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f, encoding);
}

void TStrings::LoadFromStream(TStream* stream, TEncoding* encoding) {
    QByteArray bytes = stream->ReadAll();
    int pre = 0;
    TEncoding* found = TEncoding::DetectBOM(bytes, pre);
    // A byte order mark wins over the caller's encoding, then come the list's default and the
    // global one.
    TEncoding* enc = found ? found : encoding ? encoding : DefaultEncoding ? DefaultEncoding : TEncoding::Default();
    // Remembered so that a later save without an explicit encoding writes the file back in the one
    // it was read with.
    Encoding = enc;
    // The mark is cut off first; otherwise it would become the first character of the first line.
    SetText(enc->GetString(bytes.mid(pre)));
}

void TStrings::SaveToStream(TStream* stream, TEncoding* encoding) const {
    TEncoding* enc = encoding ? encoding : Encoding ? Encoding : DefaultEncoding ? DefaultEncoding : TEncoding::Default();
    QByteArray bytes = WriteBOM ? enc->GetPreamble() : QByteArray();
    bytes += enc->GetBytes(GetText());
    stream->WriteBuffer(bytes.constData(), int(bytes.size()));
}

void TStrings::SaveToFile(const String& fileName, TEncoding* encoding) const {
    // Written beside the old file and renamed over it when complete.
    TMemoryStream m;
    // Converted in memory first, so an error in the conversion happens before any file is opened.
    SaveToStream(&m, encoding);
    QSaveFile f(UnixPath(fileName).qt());
    if (!f.open(QIODevice::WriteOnly) || f.write(m.Bytes()) != m.Bytes().size() || !f.commit())
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + String(f.errorString()));
}

// ---------------------------------------------------------------- TStringList

TStringList::TStringList() : Sorted([this] { return GetSorted(); }, [this](const bool& b) { SetSorted(b); }) {}

TStringList::TStringList(bool ownsObjects) : TStringList() { OwnsObjects = ownsObjects; }

TStringList::~TStringList() {
    // The handlers are detached before Clear, which would otherwise call them with a list that is
    // being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    Clear();
}

void TStringList::CheckIndex(int index) const {
    // Error throws, so code after CheckIndex may index the vector directly.
    if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
}

String TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[size_t(index)].s;
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[size_t(index)].o;
}

void TStringList::PutObject(int index, TObject* o) {
    CheckIndex(index);
    Changing();
    // Replaces the pointer only; the previous object is not freed, even when the list owns its
    // objects.
    items_[size_t(index)].o = o;
    Changed();
}

void TStringList::Put(int index, const String& s) {
    // A sorted list refuses text at a chosen place, because Find relies on the order.
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    CheckIndex(index);
    Changing();
    items_[size_t(index)].s = s;
    Changed();
}

// Does the insertion for Add and InsertObject without checks of its own: the callers have settled
// the index and the sort rule.
void TStringList::InsertItem(int index, const String& s, TObject* o) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, o});
    Changed();
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, TObject* o) {
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    if (index < 0 || index > GetCount()) Error("List index out of bounds (%d)", index);
    InsertItem(index, s, o);
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* o) {
    int index;
    if (!sorted_) {
        index = GetCount();
    } else if (Find(s, index)) {
        // The existing entry stays as it is and o is not stored, so it remains the caller's.
        if (Duplicates == dupIgnore) return index;
        if (Duplicates == dupError) Error("String list does not allow duplicates", 0);
    }
    InsertItem(index, s, o);
    return index;
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    TObject* o = items_[size_t(index)].o;
    items_.erase(items_.begin() + index);
    // Freed after the erase, so the object's destructor and the OnChange handler meet a list
    // without the entry.
    if (OwnsObjects) delete o;
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    // The list is already empty when the destructors of owned objects run, so they cannot reach a
    // freed neighbour through it.
    old.swap(items_);
    if (OwnsObjects)
        for (Item& it : old) delete it.o;
    Changed();
}

void TStringList::Exchange(int a, int b) {
    CheckIndex(a);
    CheckIndex(b);
    Changing();
    std::swap(items_[size_t(a)], items_[size_t(b)]);
    Changed();
}

int TStringList::CompareStrings(const String& a, const String& b) const {
    return CaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Binary search that needs the items in CompareStrings order. Without a match, index is where s
// has to be inserted.
bool TStringList::Find(const String& s, int& index) const {
    int lo = 0, hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[size_t(mid)].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // When duplicates are not accepted, one match is enough: lo = mid with hi = mid -
                // 1 ends the loop. Otherwise the search goes on to the left: for "b" in a b b c it
                // tries 1, then 0, and ends with index 1, the first "b".
                if (Duplicates != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(const String& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int i;
    return Find(s, i) ? i : -1;
}

void TStringList::Sort() {
    CustomSort([](TStringList* l, int a, int b) { return l->CompareStrings(l->items_[size_t(a)].s, l->items_[size_t(b)].s); });
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare) {
    if (items_.size() < 2) return;
    Changing();
    // Sort a permutation with the caller's index-based comparison, then apply it.
    std::vector<int> order(items_.size());
    // order holds old positions, and items_ stays untouched while comparing, so the indexes given
    // to compare remain valid: c a b gives the order 1 2 0.
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(items_[size_t(i)]);
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool on) {
    if (on == sorted_) return;
    // Sorted before the flag goes up, so that Find never works on unsorted items. Switching off
    // keeps the present order.
    if (on) Sort();
    sorted_ = on;
}

void TStringList::SetUpdateState(bool updating) {
    if (updating) Changing();
    else Changed();
}

void TStringList::Changed() {
    if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (updateCount_ == 0 && OnChanging) OnChanging(this);
}
