// TList, TObjectList and the streams.
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

#include "vcl/classes.h"

// ---------------------------------------------------------------- TList

namespace {
// Holds lists of raw pointers and moves bytes through streams. TList itself frees nothing;
// TObjectList adds ownership through its own Delete and Clear. TStream builds ReadBuffer,
// WriteBuffer, CopyFrom and ReadAll on the Read, Write and Seek of a concrete stream, where Read
// and Write may report a short count and the Buffer forms turn that into an exception. The memory
// streams share the bytes in data_ and the cursor pos_, which may lie past the end, while
// TFileStream passes the work to a QFile.
[[noreturn]] void listError(int index) { throw EListError(Format("List index out of bounds (%d)", index)); }
}  // namespace

TList::TList()
    : Items([this](const int& i) { return Get(i); }, [this](const int& i, void* const& p) { Put(i, p); }) {}

TList::~TList() = default;

int TList::Add(void* item) {
    items_.push_back(item);
    Notify(item, true);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    if (index < 0 || index > Count()) listError(index);
    items_.insert(items_.begin() + index, item);
    Notify(item, true);
}

void TList::Delete(int index) {
    if (index < 0 || index >= Count()) listError(index);
    void* p = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    // Notify comes after the erase, so it sees a list that no longer holds the entry.
    Notify(p, false);
}

int TList::Remove(void* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

// Takes the entry out without Notify and without freeing it, so a TObjectList gives an owned
// object back to the caller this way.
void* TList::Extract(void* item) {
    int i = IndexOf(item);
    if (i < 0) return nullptr;
    items_.erase(items_.begin() + i);
    return item;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TList::Clear() {
    while (!items_.empty()) Delete(Count() - 1);
}

void TList::Exchange(int a, int b) {
    if (a < 0 || a >= Count()) listError(a);
    if (b < 0 || b >= Count()) listError(b);
    std::swap(items_[size_t(a)], items_[size_t(b)]);
}

void TList::Move(int from, int to) {
    if (from == to) return;
    if (from < 0 || from >= Count()) listError(from);
    if (to < 0 || to >= Count()) listError(to);
    void* p = items_[size_t(from)];
    items_.erase(items_.begin() + from);
    // `to` is the index after the removal: moving 0 to 2 in A B C D gives B C A D.
    items_.insert(items_.begin() + to, p);
}

void* TList::First() const { return Get(0); }
void* TList::Last() const { return Get(Count() - 1); }

// std::remove shifts the non-null pointers forward in their old order and the erase cuts off the
// rest; Notify is not called.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const std::function<int(void*, void*)>& compare) {
    // Stable, so entries that compare equal keep their order. Only a negative result counts as
    // "before".
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::SetCount(int n) {
    if (n < 0) listError(n);
    while (Count() > n) Delete(Count() - 1);
    // Shrinking has already gone through Delete, entry by entry, so the resize can only add null
    // entries.
    items_.resize(size_t(n), nullptr);
}

void* TList::Get(int index) const {
    if (index < 0 || index >= Count()) listError(index);
    return items_[size_t(index)];
}

void TList::Put(int index, void* item) {
    if (index < 0 || index >= Count()) listError(index);
    items_[size_t(index)] = item;
}

TObjectList::TObjectList(bool ownsObjects)
    : OwnsObjects(ownsObjects),
      Items([this](const int& i) { return Get(i); }, [this](const int& i, TObject* const& o) { Put(i, o); }) {}

// The objects must be freed here, while OwnsObjects and this class's Delete still exist; the base
// destructor only drops the pointers.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Delete(int index) {
    // Get checks the index and keeps the pointer, which is still needed after the entry is gone.
    TObject* o = Get(index);
    TList::Delete(index);
    // An object listed twice is freed once, when its last entry goes.
    if (OwnsObjects && o && IndexOf(o) < 0) delete o;
}

// Goes through this class's Delete, so that owned objects are freed, and from the end, so that no
// entries have to shift.
void TObjectList::Clear() {
    while (Count() > 0) Delete(Count() - 1);
}

// ---------------------------------------------------------------- TStream

TStream::TStream()
    : Position([this] { return GetPosition(); }, [this](const long long& p) { SetPosition(p); }),
      Size([this] { return GetSize(); }, [this](const long long& s) { SetSize(s); }) {}

// Finds the size by seeking to the end and then puts the cursor back, so the caller's position
// survives.
long long TStream::GetSize() {
    long long pos = Seek(0, soCurrent);
    long long size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// The default for streams of fixed size; those that can be resized override it.
void TStream::SetSize(long long) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

long long TStream::CopyFrom(TStream* source, long long count) {
    // A count of 0 means the whole source from its start, whatever its position was. Any other
    // count copies from the current position, and a source that runs out early makes ReadBuffer
    // throw.
    if (count == 0) {
        source->Position = 0;
        count = source->GetSize();
    }
    long long done = 0;
    char buf[65536];
    while (done < count) {
        // 150000 bytes go over in blocks of 65536, 65536 and 18928.
        int n = int(std::min<long long>(sizeof buf, count - done));
        source->ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        done += n;
    }
    return done;
}

// Reads from the current position, not from the start, until Read returns 0.
QByteArray TStream::ReadAll() {
    QByteArray b;
    char buf[65536];
    int n;
    while ((n = Read(buf, sizeof buf)) > 0) b.append(buf, n);
    return b;
}

int TCustomMemoryStream::Read(void* buffer, int count) {
    // Seek may leave the cursor past the end, where there is nothing to read and the subtraction
    // below would turn negative.
    if (count <= 0 || pos_ >= data_.size()) return 0;
    int n = int(std::min<long long>(count, data_.size() - pos_));
    std::memcpy(buffer, data_.constData() + pos_, size_t(n));
    pos_ += n;
    return n;
}

long long TCustomMemoryStream::Seek(long long offset, TSeekOrigin origin) {
    long long base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : data_.size();
    long long p = base + offset;
    // Clamped at the start only. A position past the end is kept, and a later Write fills the gap.
    if (p < 0) p = 0;
    pos_ = p;
    return pos_;
}

void TCustomMemoryStream::SaveToStream(TStream* s) { s->WriteBuffer(data_.constData(), int(data_.size())); }

void TCustomMemoryStream::SaveToFile(const String& fileName) {
    TFileStream f(fileName, fmCreate);
    SaveToStream(&f);
}

int TMemoryStream::Write(const void* buffer, int count) {
    if (count <= 0) return 0;
    // With 3 bytes held and the cursor at 5, writing 2 bytes grows the data to 7, and bytes 3 and
    // 4 become zero.
    if (pos_ + count > data_.size()) data_.resize(qsizetype(pos_ + count), '\0');
    std::memcpy(data_.data() + pos_, buffer, size_t(count));
    pos_ += count;
    return count;
}

void TMemoryStream::SetSize(long long size) {
    data_.resize(qsizetype(size < 0 ? 0 : size), '\0');
    // Shrinking pulls the cursor back to the new end.
    if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* s) {
    // Loads the whole source, wherever its cursor stood.
    s->Position = 0;
    data_ = s->ReadAll();
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

TStringStream::TStringStream(const String& s, TEncoding* encoding) : enc_(encoding ? encoding : TEncoding::Default()) {
    data_ = enc_->GetBytes(s);
}

TStringStream::TStringStream(const QByteArray& bytes) : enc_(TEncoding::Default()) { data_ = bytes; }

String TStringStream::DataString() const { return enc_->GetString(data_); }

String TStringStream::ReadString(int count) {
    QByteArray b(std::max(0, count), '\0');
    // Cut to the bytes really read, so a short read does not add NULs to the text.
    b.resize(Read(b.data(), count));
    return enc_->GetString(b);
}

void TStringStream::WriteString(const String& s) {
    QByteArray b = enc_->GetBytes(s);
    WriteBuffer(b.constData(), int(b.size()));
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const String& fileName, unsigned mode) : name_(fileName), file_(new QFile) {
    file_->setFileName(UnixPath(fileName).qt());
    // Creation is tested before the access bits, because it opens for reading and writing whatever
    // they say.
    if ((mode & 0xFF00) == fmCreate) {
        if (!file_->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + String(file_->errorString()));
        return;
    }
    QIODevice::OpenMode m;
    switch (mode & 3) {
    case fmOpenWrite: m = QIODevice::WriteOnly; break;
    case fmOpenReadWrite: m = QIODevice::ReadWrite; break;
    default: m = QIODevice::ReadOnly; break;
    }
    // Opening for writing never creates the file, as on the platform.
    if (!file_->exists() || !file_->open(m | (m & QIODevice::WriteOnly ? QIODevice::ExistingOnly : QIODevice::NotOpen)))
        throw EFOpenError("Cannot open file \"" + fileName + "\". " +
                          String(file_->exists() ? file_->errorString() : QString("No such file or directory")));
}

TFileStream::~TFileStream() = default;

int TFileStream::Read(void* buffer, int count) {
    if (count <= 0) return 0;
    qint64 n = file_->read(static_cast<char*>(buffer), count);
    // An error counts as 0 bytes, which ReadBuffer then reports as an exception.
    return n < 0 ? 0 : int(n);
}

int TFileStream::Write(const void* buffer, int count) {
    if (count <= 0) return 0;
    qint64 n = file_->write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : int(n);
}

long long TFileStream::Seek(long long offset, TSeekOrigin origin) {
    long long base = origin == soBeginning ? 0 : origin == soCurrent ? file_->pos() : file_->size();
    long long p = base + offset;
    if (p < 0) p = 0;
    file_->seek(p);
    // Asks the file again instead of returning p, so a refused seek shows the real position.
    return file_->pos();
}

long long TFileStream::GetSize() { return file_->size(); }

void TFileStream::SetSize(long long size) {
    if (!file_->resize(size)) throw EStreamError("Cannot set the size of \"" + name_ + "\"");
}
