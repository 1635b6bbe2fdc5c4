// TCompactStringList against TStringList: the same values after the same
// edits, including values UTF-8 cannot carry unchanged, and the memory a
// record costs.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "vcl/compactlist.h"
#include "vcl/vcl.h"

namespace {

void expectsame(const TStrings& want, const TStrings& got)
{
    ASSERT_EQ(got.Count(), want.Count());
    for (int i = 0; i < want.Count(); ++i) {
        // QString's == compares code unit by code unit.
        ASSERT_TRUE(got.Get(i).qt() == want.Get(i).qt()) << i << ": " << got.Get(i).toStdString();
    }
}

TEST(CompactStringList, ValuesReadBackUnchanged)
{
    const QChar lone[] = {QChar(u'a'), QChar(char16_t(0xD800)), QChar(u'b')};
    const QChar low[] = {QChar(char16_t(0xDC01))};
    const QChar pair[] = {QChar(char16_t(0xD83D)), QChar(char16_t(0xDE00))};
    const QChar nul[] = {QChar(u'x'), QChar(u'\0'), QChar(u'y')};
    const String values[] = {
        String(), "id", "产品123", String(QString(lone, 3)), String(QString(low, 1)),
        String(QString(pair, 2)), String(QString(nul, 3)), "https://trace.example.org/q?id=1",
        String(QString(200000, QChar(u'字'))),   // a long value
    };
    TCompactStringList l;
    TStringList want;
    for (const String& v : values) {
        l.Add(v);
        want.Add(v);
    }
    expectsame(want, l);
}

// Random edits in the middle, at the ends, and replacements of other
// lengths keep the list equal to a TStringList given the same edits.
TEST(CompactStringList, EditsAnywhereAsAStringList)
{
    std::mt19937 rng(22);
    const QChar lone[] = {QChar(char16_t(0xDBFF))};
    const String pool[] = {"", "a", "批次 B000001", "6900000000017", String(QString(lone, 1)), "long value, long value"};
    TCompactStringList compact;
    TStringList* l = &compact;   // as the readers hold it
    TStringList want;
    for (int step = 0; step < 3000; ++step) {
        const String& s = pool[rng() % 6];
        const int n = want.Count();
        switch (rng() % 5) {
        case 0: case 1: l->Add(s); want.Add(s); break;
        case 2: { int at = int(rng() % unsigned(n + 1)); l->Insert(at, s); want.Insert(at, s); break; }
        case 3: if (n) { int at = int(rng() % unsigned(n)); l->Put(at, s); want.Put(at, s); } break;
        case 4: if (n) { int at = int(rng() % unsigned(n)); l->Delete(at); want.Delete(at); } break;
        }
    }
    expectsame(want, *l);
    // What readers call through the list's operations works over it.
    l->Strings[0] = "first";
    want.Strings[0] = "first";
    l->Exchange(0, l->Count() - 1);
    want.Exchange(0, want.Count() - 1);
    l->Move(1, 3);
    want.Move(1, 3);
    expectsame(want, *l);
    EXPECT_EQ(l->IndexOf("FIRST"), want.IndexOf("FIRST"));
    EXPECT_EQ(String(l->Text), String(want.Text));
    EXPECT_EQ(String(l->CommaText), String(want.CommaText));
    TCompactStringList copy;
    copy.Assign(&want);
    expectsame(want, copy);
    int changes = 0;
    l->OnChange = [&](TObject*) { ++changes; };
    l->Add("x");
    l->Delete(0);
    EXPECT_EQ(changes, 2);
    l->OnChange = nullptr;
    l->Clear();
    EXPECT_EQ(l->Count(), 0);
    EXPECT_EQ(compact.MemorySize(), 0u) << "a cleared list gives its memory back";
}

// Two lists share their values until either changes: the change stays its
// own, whichever changes and however.
TEST(CompactStringList, SharedValuesCopiedOnChange)
{
    TCompactStringList a;
    for (const char* v : {"1", "产品1", "B000001", "", "url"}) a.Add(v);
    TStringList want;
    want.Assign(&a);
    const std::function<void(TStringList&)> changes[] = {
        [](TStringList& l) { l.Add("x"); },          [](TStringList& l) { l.Insert(1, "x"); },
        [](TStringList& l) { l.Put(2, "changed"); }, [](TStringList& l) { l.Delete(0); },
        [](TStringList& l) { l.Clear(); },           [](TStringList& l) { l.Exchange(0, 4); },
    };
    for (const auto& change : changes) {
        for (bool changeshared : {true, false}) {
            TCompactStringList b;
            b.Share(a);
            expectsame(want, b);
            TStringList& changed = changeshared ? static_cast<TStringList&>(b) : a;
            TStringList& kept = changeshared ? static_cast<TStringList&>(a) : b;
            TStringList before;
            before.Assign(&changed);
            change(before);
            change(changed);
            expectsame(want, kept);
            expectsame(before, changed);
            if (!changeshared) {
                a.Clear();
                a.Assign(&want);
            }
        }
    }
}

TEST(CompactStringList, Errors)
{
    TCompactStringList l;
    l.Add("a");
    EXPECT_THROW(l.Get(1), EStringListError);
    EXPECT_THROW(l.Get(-1), EStringListError);
    EXPECT_THROW(l.Insert(2, "x"), EStringListError);
    EXPECT_THROW(l.Delete(1), EStringListError);
    EXPECT_THROW(l.Put(5, "x"), EStringListError);
    TObject o;
    EXPECT_THROW(l.AddObject("b", &o), EStringListError) << "an object would be lost";
    EXPECT_EQ(l.Count(), 1) << "refused before anything changed";
    EXPECT_NO_THROW(l.PutObject(0, nullptr));
    EXPECT_EQ(l.GetObject(0), nullptr);
    EXPECT_THROW(l.Sort(), EStringListError);
    EXPECT_THROW(l.Sorted = true, EStringListError);
    EXPECT_FALSE(l.Sorted);
}

// A record of the standard data costs its bytes and 4 bytes a value, where a
// TStringList spends a heap block and a slot per value.
TEST(CompactStringList, RecordCostsItsBytes)
{
    TCompactStringList l;
    size_t bytes = 0;
    const int records = 20000;
    for (int i = 1; i <= records; ++i) {
        const String v[] = {IntToStr(i), "产品" + IntToStr(i), "B" + IntToStr(i), "690" + IntToStr(100000 + i) + "7",
                            "https://trace.example.org/q?id=" + IntToStr(i)};
        for (const String& s : v) {
            l.Add(s);
            bytes += size_t(s.qt().toUtf8().size());
        }
    }
    const size_t perrecord = l.MemorySize() / records;
    EXPECT_LE(perrecord, 2 * (bytes / records + 5 * sizeof(uint32_t))) << "at most a doubling's spare room";
    EXPECT_EQ(l.Get(5 * 19999 + 1), String("产品20000"));
}

}  // namespace
