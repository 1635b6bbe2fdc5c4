// TObject, lists, streams, TStrings/TStringList, threads.
#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vcl/property.h"
#include "vcl/sysutils.h"
#include "vcl/types.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    // The class's name as the platform spells it ("TStringList"); every class
    // that callers compare by name overrides it.
    virtual String ClassName() const { return "TObject"; }
    bool ClassNameIs(const String& name) const { return SameText(ClassName(), name); }
    void Free() { delete this; }
};

typedef std::function<void(TObject* sender)> TNotifyEvent;

// Deletes p and sets it to nullptr.
template <class T>
void FreeAndNil(T*& p) {
    delete p;
    p = nullptr;
}

// ---------------------------------------------------------------- TList

// A list of untyped pointers. An index out of range raises EListError
// "List index out of bounds (<n>)".
class TList : public TObject {
public:
    TList();
    ~TList() override;
    String ClassName() const override { return "TList"; }

    int Count() const { return int(items_.size()); }
    int Add(void* item);
    void Insert(int index, void* item);
    virtual void Delete(int index);
    int Remove(void* item);           // the index it had, or -1
    void* Extract(void* item);        // removed without being freed
    int IndexOf(void* item) const;
    virtual void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void* First() const;
    void* Last() const;
    void Pack();                      // drops the nullptr entries
    void Sort(const std::function<int(void*, void*)>& compare);   // stable
    void SetCount(int n);
    int Capacity = 0;                 // a hint, not used

    void* Get(int index) const;
    void Put(int index, void* item);
    IndexedProperty<void*> Items;     // list->Items[i]
    void* operator[](int index) const { return Get(index); }

protected:
    virtual void Notify(void* item, bool added) { (void)item; (void)added; }
    std::vector<void*> items_;
};

// A list of objects that frees what it removes while OwnsObjects is true.
class TObjectList : public TList {
public:
    explicit TObjectList(bool ownsObjects = true);
    ~TObjectList() override;
    String ClassName() const override { return "TObjectList"; }
    bool OwnsObjects;
    int Add(TObject* o) { return TList::Add(o); }
    void Insert(int index, TObject* o) { TList::Insert(index, o); }
    int Remove(TObject* o) { return TList::Remove(o); }
    int IndexOf(TObject* o) const { return TList::IndexOf(o); }
    TObject* Get(int index) const { return static_cast<TObject*>(TList::Get(index)); }
    void Delete(int index) override;
    void Clear() override;
    IndexedProperty<TObject*> Items;
    TObject* operator[](int index) const { return Get(index); }
};

// ---------------------------------------------------------------- streams

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
constexpr int soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2;

class TStream : public TObject {
public:
    TStream();
    String ClassName() const override { return "TStream"; }
    // Up to count bytes; the number read or written.
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    // The new position.
    virtual long long Seek(long long offset, TSeekOrigin origin) = 0;
    long long Seek(long long offset, int origin) { return Seek(offset, TSeekOrigin(origin)); }
    virtual long long GetSize();
    virtual void SetSize(long long size);
    long long GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(long long p) { Seek(p, soBeginning); }
    // All or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);
    // count 0 copies all of source from its start. The number of bytes copied.
    long long CopyFrom(TStream* source, long long count);
    // What is left from the position on.
    QByteArray ReadAll();

    Property<long long> Position;   // stream->Position = 0
    Property<long long> Size;
};

class TCustomMemoryStream : public TStream {
public:
    String ClassName() const override { return "TCustomMemoryStream"; }
    int Read(void* buffer, int count) override;
    long long Seek(long long offset, TSeekOrigin origin) override;
    void* Memory() { return data_.data(); }
    const QByteArray& Bytes() const { return data_; }
    void SaveToStream(TStream* s);
    void SaveToFile(const String& fileName);   // EFCreateError on failure

protected:
    QByteArray data_;
    long long pos_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    String ClassName() const override { return "TMemoryStream"; }
    int Write(const void* buffer, int count) override;
    void SetSize(long long size) override;
    void Clear();
    void LoadFromStream(TStream* s);
    void LoadFromFile(const String& fileName);   // EFOpenError on failure
};

// Bytes in an encoding (the system code page unless told otherwise).
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const String& s = String(), TEncoding* encoding = nullptr);
    explicit TStringStream(const char* utf8Text, TEncoding* encoding = nullptr)
        : TStringStream(String(utf8Text), encoding) {}
    explicit TStringStream(const QByteArray& bytes);
    String ClassName() const override { return "TStringStream"; }
    String DataString() const;
    String ReadString(int count);
    void WriteString(const String& s);
    TEncoding* Encoding() const { return enc_; }

private:
    TEncoding* enc_;
};

enum : unsigned {
    fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000, fmShareExclusive = 0x0010, fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030, fmShareDenyNone = 0x0040, fmCreate = 0xFF00
};

// A file opened with fmCreate (made or emptied) or fmOpenRead/Write/ReadWrite
// (combined with share flags, which are not enforced here). Failing raises
// EFCreateError "Cannot create file "<name>". <reason>" or EFOpenError
// "Cannot open file "<name>". <reason>".
class TFileStream : public TStream {
public:
    TFileStream(const String& fileName, unsigned mode);
    ~TFileStream() override;
    String ClassName() const override { return "TFileStream"; }
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    long long Seek(long long offset, TSeekOrigin origin) override;
    long long GetSize() override;
    void SetSize(long long size) override;
    String FileName() const { return name_; }

private:
    String name_;
    std::unique_ptr<class QFile> file_;
};

// ---------------------------------------------------------------- TStrings

enum TDuplicates { dupIgnore, dupAccept, dupError };
extern const String sLineBreak;   // "\r\n", as the stored files have it

// The abstract list of strings. A derived class (TStringList, a control's
// Items) provides the storage through Get, GetCount, Insert, Delete, Clear and
// optionally Put, GetObject, PutObject; everything else is built on those.
//
//   list->Strings[i] / (*list)[i]   read and write (also list->Get(i))
//   list->Objects[i]                the object beside a string
//   list->Names[i], list->ValueFromIndex[i], list->Values["key"]
//   list->Text, list->CommaText, list->DelimitedText   (properties)
//   list->Count()
class TStrings : public TObject {
public:
    TStrings();
    ~TStrings() override = default;
    String ClassName() const override { return "TStrings"; }

    // Storage.
    virtual String Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void Insert(int index, const String& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Put(int index, const String& s);   // Delete + Insert, object kept
    virtual TObject* GetObject(int index) const;    // nullptr
    virtual void PutObject(int index, TObject* o);  // ignored

    int Count() const { return GetCount(); }
    virtual int Add(const String& s);
    virtual int AddObject(const String& s, TObject* o);
    virtual void InsertObject(int index, const String& s, TObject* o);
    void AddStrings(const TStrings* other);
    virtual void Assign(const TStrings* other);   // strings, objects and the delimiter settings
    virtual void Exchange(int a, int b);
    virtual void Move(int from, int to);
    virtual int IndexOf(const String& s) const;
    int IndexOfName(const String& name) const;
    int IndexOfObject(const TObject* o) const;
    bool Equals(const TStrings* other) const;
    void BeginUpdate();
    void EndUpdate();
    // Text comparison of the list: case-insensitive unless overridden.
    virtual int CompareStrings(const String& a, const String& b) const;

    String GetText() const;           // every string followed by LineBreak
    virtual void SetText(const String& text);   // split at CR LF, LF or CR
    String GetCommaText() const;
    void SetCommaText(const String& text);
    String GetDelimitedText() const;
    void SetDelimitedText(const String& text);
    String GetName(int index) const;
    String GetValue(const String& name) const;
    void SetValue(const String& name, const String& value);   // "" deletes
    String GetValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const String& value);

    // Reading: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE) chooses the
    // encoding; else `encoding`, else DefaultEncoding (the system code page).
    // Writing: `encoding`, else the one the last load found, else
    // DefaultEncoding; its byte-order mark first when WriteBOM.
    virtual void LoadFromFile(const String& fileName, TEncoding* encoding = nullptr);
    virtual void LoadFromStream(TStream* stream, TEncoding* encoding = nullptr);
    virtual void SaveToFile(const String& fileName, TEncoding* encoding = nullptr) const;
    virtual void SaveToStream(TStream* stream, TEncoding* encoding = nullptr) const;

    IndexedProperty<String> Strings;
    IndexedProperty<TObject*> Objects;
    IndexedProperty<String> Names;
    IndexedProperty<String> ValueFromIndex;
    IndexedProperty<String, String> Values;
    Property<String> Text;
    Property<String> CommaText;
    Property<String> DelimitedText;
    IndexedProperty<String>::Ref operator[](int index) { return Strings[index]; }
    String operator[](int index) const { return Get(index); }

    WideChar Delimiter = u',';
    WideChar QuoteChar = u'"';
    WideChar NameValueSeparator = u'=';
    // Not strict: blanks and control characters separate items too, and
    // leading/trailing ones are dropped. Strict: only the delimiter separates.
    bool StrictDelimiter = false;
    String LineBreak = "\r\n";
    TEncoding* DefaultEncoding = nullptr;   // nullptr: the system code page
    TEncoding* Encoding = nullptr;          // found by the last load
    bool WriteBOM = true;

protected:
    virtual void SetUpdateState(bool updating) { (void)updating; }
    [[noreturn]] void Error(const String& msg, int index) const;   // EStringListError
    int updateCount_ = 0;
};

class TStringList;
typedef int (*TStringListSortCompare)(TStringList* list, int a, int b);

class TStringList : public TStrings {
public:
    TStringList();
    explicit TStringList(bool ownsObjects);
    ~TStringList() override;
    String ClassName() const override { return "TStringList"; }

    String Get(int index) const override;
    int GetCount() const override { return int(items_.size()); }
    void Insert(int index, const String& s) override;   // EStringListError when Sorted
    void InsertObject(int index, const String& s, TObject* o) override;
    void Delete(int index) override;
    void Clear() override;
    void Put(int index, const String& s) override;      // EStringListError when Sorted
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* o) override;

    int Add(const String& s) override;
    int AddObject(const String& s, TObject* o) override;
    void Exchange(int a, int b) override;
    int IndexOf(const String& s) const override;
    int CompareStrings(const String& a, const String& b) const override;
    // On a sorted list: true and the index when found, else false and the
    // index where s would go.
    bool Find(const String& s, int& index) const;
    virtual void Sort();
    void CustomSort(const std::function<int(TStringList*, int, int)>& compare);

    bool GetSorted() const { return sorted_; }
    void SetSorted(bool on);
    Property<bool> Sorted;      // setting true sorts
    TDuplicates Duplicates = dupIgnore;   // applies to a sorted list only
    bool CaseSensitive = false;
    bool OwnsObjects = false;
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changed();
    void Changing();

private:
    struct Item {
        String s;
        TObject* o = nullptr;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const String& s, TObject* o);
    std::vector<Item> items_;
    bool sorted_ = false;
};

// ---------------------------------------------------------------- threads

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

namespace vcl {
// True on the thread of the Qt application (the user-interface thread), and
// when there is no application yet.
bool InMainThread();
}  // namespace vcl

// A worker over std::thread. Execute runs on the thread; Start/Resume start it.
// A C++ base constructor cannot start a thread that runs the derived class's
// Execute, so every thread, created suspended or not, starts at its first
// Start() or Resume():   MyThread* t = new MyThread(false); t->Start();
//
// Suspend is a handshake, not a forced stop: it asks the thread to pause, and
// the thread pauses when its Execute reaches a call of CheckSuspended() (a
// safe point; Terminated() is one too), until Resume. A thread may call
// Suspend() on itself: it then pauses at once.
//
// FreeOnTerminate: the object deletes itself after Execute and OnTerminate.
// Synchronize(f) runs f on the Qt main thread and waits, when a
// QCoreApplication exists and the caller is another thread; else it runs f
// directly. Queue(f) posts f without waiting (or runs it directly).
class TThread : public TObject {
public:
    explicit TThread(bool createSuspended = false);
    // Terminates and waits for a thread that still runs.
    ~TThread() override;
    String ClassName() const override { return "TThread"; }

    void Start();
    void Resume();
    void Suspend();
    void Terminate();
    bool Terminated() const;
    bool Suspended() const;
    // A Suspend is asked for and no Resume has followed yet.
    bool SuspendPending() const;
    bool Finished() const { return finished_.load(); }
    // Waits for Execute to end; the ReturnValue.
    int WaitFor();
    // Waits at most `ms`; true when the thread has ended.
    bool WaitFor(unsigned ms);

    void Synchronize(const std::function<void()>& f);
    static void Synchronize(TThread* thread, const std::function<void()>& f);
    void Queue(const std::function<void()>& f);
    static void Queue(TThread* thread, const std::function<void()>& f);
    static std::thread::id CurrentThreadId() { return std::this_thread::get_id(); }

    bool FreeOnTerminate = false;
    TNotifyEvent OnTerminate;
    TThreadPriority Priority = tpNormal;   // kept, not applied
    int ReturnValue = 0;
    // An exception Execute let escape (its message), empty when none.
    String FatalException;

protected:
    virtual void Execute() = 0;
    // The safe point where a pending Suspend takes effect.
    void CheckSuspended();
    virtual void DoTerminate();

private:
    void Run();
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
    std::atomic<std::thread::id> worker_{};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    bool started_ = false;
    bool suspendRequested_ = false;
    bool paused_ = false;
};

// Runs the work that workers handed to the main thread with Synchronize or
// Queue; true when there was some. The main event loop runs it by itself;
// TThread::WaitFor on the main thread runs it while it waits.
bool CheckSynchronize();

// A mutex with the platform's names.
class TCriticalSection : public TObject {
public:
    void Enter() { m_.lock(); }
    void Leave() { m_.unlock(); }
    void Acquire() { m_.lock(); }
    void Release() { m_.unlock(); }
    bool TryEnter() { return m_.try_lock(); }

private:
    std::recursive_mutex m_;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };
constexpr unsigned INFINITE = 0xFFFFFFFFu;

// An event that threads wait for; manual reset unless told otherwise.
class TEvent : public TObject {
public:
    explicit TEvent(bool manualReset = true, bool initialState = false);
    void SetEvent();
    void ResetEvent();
    TWaitResult WaitFor(unsigned timeoutMs = INFINITE);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool manual_;
    bool state_;
};
