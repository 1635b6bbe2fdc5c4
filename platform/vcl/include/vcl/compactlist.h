// A list of strings for many short values (the records of a data source held
// in memory): the values lie back to back in one buffer as UTF-8 with a 4-byte
// end offset each, instead of a heap block and an object slot per value. A
// value reads back as the very string that was stored.
//
// It stands wherever a TStringList of values is expected, with two limits: it
// keeps no objects (a non-null one raises EStringListError before anything
// changes), and it is never sorted (Sort and Sorted = true raise; CustomSort
// and Find see no strings). Inserting, replacing or deleting anywhere but at
// the end moves the values behind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/classes.h"

class TCompactStringList : public TStringList {
public:
    TCompactStringList() = default;
    ~TCompactStringList() override;
    String ClassName() const override { return "TCompactStringList"; }

    String Get(int index) const override;
    int GetCount() const override { return int(v_->ends.size()); }
    int Add(const String& s) override;
    int AddObject(const String& s, TObject* o) override;
    void Insert(int index, const String& s) override;
    void InsertObject(int index, const String& s, TObject* o) override;
    void Delete(int index) override;
    void Clear() override;
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* o) override;
    void Exchange(int a, int b) override;
    int IndexOf(const String& s) const override;
    void Sort() override;

    // Room for `values` more values of `bytes` more bytes in all.
    void Reserve(size_t values, size_t bytes);
    // Gives back the room kept for more values (after the last Add of a
    // list that is only read from then on).
    void Pack();
    // Bytes the list holds for its values and offsets (its capacity).
    size_t MemorySize() const { return v_->bytes.capacity() + v_->ends.capacity() * sizeof(uint32_t); }
    // This list reads the values of `from` without a copy of them; the first
    // change to either list gives that list its own copy.
    void Share(const TCompactStringList& from);

private:
    // An offset's top bit marks a value kept as UTF-16 code units: one that
    // UTF-8 cannot carry unchanged (a lone surrogate).
    static constexpr uint32_t kWide = 0x80000000u;
    static constexpr uint32_t kOffset = 0x7FFFFFFFu;
    uint32_t begin(size_t i) const { return i == 0 ? 0 : (v_->ends[i - 1] & kOffset); }
    void Check(int index) const;
    // Replaces the bytes [b, e) by those of s; the mark (kWide or 0) of s.
    uint32_t Splice(uint32_t b, uint32_t e, const String& s);
    // Moves the offsets from `from` on by `delta` bytes.
    void Shift(size_t from, int64_t delta);

    // Gives this list its own copy of shared values, before a change.
    void Own();

    struct Values {
        std::vector<char> bytes;
        std::vector<uint32_t> ends;
    };
    std::shared_ptr<Values> v_ = std::make_shared<Values>();
};
