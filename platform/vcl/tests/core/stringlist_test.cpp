// TStrings and TStringList: delimited text, names and values, sorting,
// loading and saving with the encodings of stored files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "vcl/vcl.h"

namespace {

// The brackets show where an item starts and ends, so empty items can be counted: two of them give
// "[][]", one gives "[]", and an empty list gives "".
String items(const TStrings& l) {
    String r;
    for (int i = 0; i < l.Count(); ++i) r += "[" + l.Get(i) + "]";
    return r;
}

// Expected values agree with the platform's run-time library (checked with
// another implementation of it).
TEST(DelimitedText, SplitRules) {
    // In the row "ab"cd,e the closing quote ends the item, so cd begins a new one without a
    // delimiter. The strict row a,"b" x,c does the same, and there the blank stays in the item "
    // x".
    struct Row {
        const char* text;
        bool strict;
        char16_t delim;
        const char* want;
    } rows[] = {
        {"a,b,c", false, u',', "[a][b][c]"},
        {"a b,c", false, u',', "[a][b][c]"},      // a blank separates too
        {" a , b ", false, u',', "[a][b]"},
        {"a\tb", false, u',', "[a][b]"},          // so does a control character
        {"a,,b", false, u',', "[a][][b]"},        // an empty item between delimiters
        {"a,", false, u',', "[a][]"},
        {",a", false, u',', "[][a]"},
        {",", false, u',', "[][]"},
        {"", false, u',', ""},
        {"  ", false, u',', ""},
        {"\"a b\",c", false, u',', "[a b][c]"},   // quotes group
        {"\"a\"\"b\",c", false, u',', "[a\"b][c]"},  // a doubled quote is a quote
        {"\"ab\"cd,e", false, u',', "[ab][cd][e]"},
        {"\"abc", false, u',', "[abc]"},          // an unclosed quote runs to the end
        {"a , \"b\" ,c", false, u',', "[a][b][c]"},
        {"x_y_z", false, u'_', "[x][y][z]"},
        {"1:2: 3", false, u':', "[1][2][3]"},
        {"a b,c", true, u',', "[a b][c]"},
        {" a , b ", true, u',', "[ a ][ b ]"},
        {"a,,b", true, u',', "[a][][b]"},
        {"a,", true, u',', "[a][]"},
        {",", true, u',', "[][]"},
        {"\"a,b\",c", true, u',', "[a,b][c]"},
        {"a,\"b\" x,c", true, u',', "[a][b][ x][c]"},
        {"a#b c#", true, u'#', "[a][b c][]"},
    };
    for (const Row& r : rows) {
        TStringList l;
        // Both settings come before the text because they decide how it is split: with
        // StrictDelimiter still false, "a b,c" would give three items instead of two.
        l.Delimiter = r.delim;
        l.StrictDelimiter = r.strict;
        l.DelimitedText = r.text;
        EXPECT_EQ(items(l), r.want) << "text <" << r.text << "> strict " << r.strict;
    }
}

// A NUL character is a control character like the others: not strict, it
// separates; strict, it is part of the item; inside quotes it stays. Nothing
// after it is lost.
TEST(DelimitedText, NulIsAControlCharacter) {
    // The lengths are given because a string built from the bare literal would stop at the first
    // NUL. Seven counts a , b NUL c , d; the strict result has 3 + 5 + 3 = 11 characters with its
    // brackets.
    struct Row {
        std::u16string text;
        bool strict;
        std::u16string want;
    } rows[] = {
        {std::u16string(u"a,b\0c,d", 7), false, u"[a][b][c][d]"},
        {std::u16string(u"a,b\0c,d", 7), true, std::u16string(u"[a][b\0c][d]", 11)},
        {std::u16string(u"a \0 b", 5), false, u"[a][b]"},
        {std::u16string(u"\"x\0y\",z", 7), false, std::u16string(u"[x\0y][z]", 8)},
        {std::u16string(u"\0a", 2), false, u"[a]"},
    };
    for (const Row& r : rows) {
        TStringList l;
        l.StrictDelimiter = r.strict;
        l.DelimitedText = String(r.text);
        EXPECT_EQ(items(l), String(r.want)) << "strict " << r.strict;
    }
}

TEST(DelimitedText, JoinQuotesWhatWouldSplit) {
    // A single empty item is written as a pair of quotes, since an empty text splits into no items
    // at all. Next to a delimiter it needs none: ",x" already splits into two. Strict lists leave
    // "b c" bare, as a blank does not separate there.
    struct Row {
        std::vector<const char*> in;
        bool strict;
        const char* want;
    } rows[] = {
        {{"a", "b c", "d"}, false, "a,\"b c\",d"},
        {{"a", "b c", "d"}, true, "a,b c,d"},
        {{"", "x"}, false, ",x"},
        {{""}, false, "\"\""},
        {{"a\"b", "c,d"}, false, "\"a\"\"b\",\"c,d\""},
        {{"a", "", "b"}, false, "a,,b"},
    };
    for (const Row& r : rows) {
        TStringList l;
        l.StrictDelimiter = r.strict;
        for (const char* s : r.in) l.Add(s);
        EXPECT_EQ(l.DelimitedText(), r.want);
        // And what was joined splits into the same items.
        TStringList back;
        // The reading list needs the same strictness: without it, "a,b c,d" from the second row
        // would come back as four items.
        back.StrictDelimiter = r.strict;
        back.DelimitedText = l.DelimitedText;
        EXPECT_EQ(items(back), items(l));
    }
    TStringList c;
    c.Delimiter = u'_';
    c.StrictDelimiter = true;
    c.CommaText = "a b,\"c,d\"";   // CommaText ignores the list's own settings
    EXPECT_EQ(items(c), "[a][b][c,d]");
    EXPECT_EQ(c.Delimiter, u'_');
    EXPECT_TRUE(c.StrictDelimiter);
    EXPECT_EQ(c.CommaText(), "a,b,\"c,d\"");
}

TEST(StringList, IndexErrorsAndEditing) {
    TStringList l;
    l.Add("one");
    l.Add("two");
    l.Insert(0, "zero");
    EXPECT_EQ(items(l), "[zero][one][two]");
    EXPECT_THROW(l.Get(3), EStringListError);
    EXPECT_THROW(l.Strings[-1](), EStringListError);
    EXPECT_THROW(l.Delete(3), EStringListError);
    EXPECT_THROW(l.Insert(5, "x"), EStringListError);
    try {
        l.Get(7);
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message, "List index out of bounds (7)");
    }
    l.Strings[1] = "ONE";
    EXPECT_EQ(l[1], "ONE");
    EXPECT_EQ(l.Strings[1].Length(), 3);
    l.Exchange(0, 2);
    EXPECT_EQ(items(l), "[two][ONE][zero]");
    l.Delete(1);
    EXPECT_EQ(l.Count(), 2);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, IndexOfIgnoresCaseUnlessTold) {
    TStringList l;
    l.Text = "Alpha\r\nbeta\r\n宽度";
    EXPECT_EQ(l.IndexOf("ALPHA"), 0);
    EXPECT_EQ(l.IndexOf("宽度"), 2);
    EXPECT_EQ(l.IndexOf("gamma"), -1);
    l.CaseSensitive = true;
    EXPECT_EQ(l.IndexOf("ALPHA"), -1);
    EXPECT_EQ(l.IndexOf("Alpha"), 0);
}

TEST(StringList, SortedAndDuplicates) {
    TStringList l;
    l.Add("pear");
    l.Add("Apple");
    l.Add("fig");
    // Turning Sorted on reorders the three items already there. From then on Add picks the
    // position itself, so "banana" lands between Apple and fig.
    l.Sorted = true;
    EXPECT_EQ(items(l), "[Apple][fig][pear]");
    l.Add("banana");
    EXPECT_EQ(items(l), "[Apple][banana][fig][pear]");
    EXPECT_EQ(l.Add("APPLE"), 0);   // dupIgnore: the one there
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.IndexOf("FIG"), 2);
    // In a sorted list the order decides the position, so inserting at an index or overwriting an
    // item raises.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    EXPECT_THROW(l.Strings[0] = "x", EStringListError);
    l.Duplicates = dupError;
    EXPECT_THROW(l.Add("pear"), EStringListError);
    l.Duplicates = dupAccept;
    l.Add("pear");
    EXPECT_EQ(l.Count(), 5);
}

TEST(StringList, UpdateEndsWhenAChangeFails) {
    // This list is not sorted and so takes "a" twice; Assign then fails on the second one in the
    // sorted list below.
    TStringList twice;
    twice.Add("a");
    twice.Add("a");
    TStringList l;
    l.Sorted = true;
    l.Duplicates = dupError;
    int changes = 0;
    l.OnChange = [&](TObject*) { ++changes; };
    EXPECT_THROW(l.Assign(&twice), EStringListError);
    EXPECT_THROW(l.CommaText = "b,b", EStringListError);
    // The failed calls may have reported changes of their own, so counting starts afresh. Were an
    // update still open, OnChange would be held back and the count would stay 0 after Add.
    changes = 0;
    l.Add("c");   // the failed changes left no update open
    EXPECT_EQ(changes, 1);
}

TEST(StringList, NamesAndValues) {
    TStringList l;
    l.Add("Width=12");
    l.Add("height=7=8");
    l.Add("novalue");
    EXPECT_EQ(l.Names[0], "Width");
    EXPECT_EQ(l.Names[2], "");
    EXPECT_EQ(l.Values["WIDTH"], "12");
    EXPECT_EQ(l.Values["height"], "7=8");
    EXPECT_EQ(l.Values["missing"], "");
    EXPECT_EQ(l.ValueFromIndex[1], "7=8");
    // The name is found ignoring case, but the whole line is rewritten, so it takes the spelling
    // used here: "Width=12" becomes "width=13".
    l.Values["width"] = "13";
    EXPECT_EQ(l.Get(0), "width=13");
    l.Values["depth"] = "2";
    EXPECT_EQ(l.Get(3), "depth=2");
    l.Values["height"] = "";   // an empty value deletes the line
    EXPECT_EQ(l.IndexOfName("height"), -1);
}

TEST(StringList, TextSplitsEveryLineBreak) {
    TStringList l;
    // CR LF is one break, not two. The first pair after d ends that line and the second ends an
    // empty one; nothing follows it, so there are five items and no sixth.
    l.Text = "a\r\nb\nc\rd\r\n\r\n";
    EXPECT_EQ(items(l), "[a][b][c][d][]");
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\n");
    l.Text = "x";
    // Reading Text puts CR LF after the last item too, so the text comes back longer than it went
    // in.
    EXPECT_EQ(l.Text(), "x\r\n");
}

TEST(StringList, ObjectsAndOwnership) {
    struct Probe : TObject {
        int* alive;
        explicit Probe(int* a) : alive(a) { ++*alive; }
        ~Probe() override { --*alive; }
    };
    int alive = 0;
    {
        // The argument true makes the list own its objects: Delete frees one, and the end of the
        // scope frees the other. Probe counts its live instances in alive, which shows both.
        TStringList l(true);
        l.AddObject("a", new Probe(&alive));
        l.AddObject("b", new Probe(&alive));
        EXPECT_EQ(alive, 2);
        EXPECT_NE(l.Objects[1](), nullptr);
        l.Delete(0);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(StringList, LoadFindsTheEncoding) {
    QTemporaryDir dir;
    struct Row {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"gbk.txt", QByteArray::fromHex("d6d0cec40d0a6c696e6532")},                 // 中文\r\nline2
        {"utf8bom.txt", QByteArray::fromHex("efbbbfe4b8ade696870a6c696e6532")},     // BOM 中文\nline2
        {"utf16.txt", QByteArray::fromHex("fffe2d4e87650d006c0069006e0065003200")},  // BOM 中文\rline2
    };
    for (const Row& r : rows) {
        String path = String(dir.path()) + "/" + r.name;
        QFile f(path.qt());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r.bytes);
        f.close();
        TStringList l;
        l.LoadFromFile(path);
        EXPECT_EQ(items(l), "[中文][line2]") << r.name;
        // Saving keeps the encoding that was found (its byte-order mark too).
        l.Add("镕");
        // 镕 has a code in GBK as well, so it can be stored in all three encodings and must survive
        // the round trip.
        l.SaveToFile(path);
        TStringList back;
        back.LoadFromFile(path);
        EXPECT_EQ(items(back), "[中文][line2][镕]") << r.name;
        QFile g(path.qt());
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        // Two bytes are enough to tell the encodings apart: d6d0 is 中 in GBK, efbb begins the
        // UTF-8 mark, and fffe is the UTF-16 mark.
        EXPECT_EQ(g.read(2), r.bytes.left(2)) << r.name;
    }
    TStringList l;
    EXPECT_THROW(l.LoadFromFile(String(dir.path()) + "/missing.txt"), EFOpenError);
    EXPECT_THROW(l.SaveToFile(String(dir.path()) + "/no/such/folder/x.txt"), EFCreateError);
}

TEST(StringList, StreamsAndExplicitEncoding) {
    TStringList l;
    l.Add("宽");
    TMemoryStream m;
    l.SaveToStream(&m, TEncoding::UTF8());
    // The bytes are the mark efbbbf, then e5aebd for 宽, then the CR LF that ends the line.
    EXPECT_EQ(m.Bytes(), QByteArray::fromHex("efbbbfe5aebd0d0a"));
    // Saving leaves the position at the end of the stream, and loading reads from the current
    // position.
    m.Position = 0;
    TStringList back;
    back.LoadFromStream(&m);
    EXPECT_EQ(items(back), "[宽]");
    EXPECT_EQ(back.Encoding, TEncoding::UTF8());
}

}  // namespace

namespace {

// A control's Items keep their own storage and get everything else from
// TStrings through the five storage functions.
class VectorStrings : public TStrings {
public:
    std::vector<String> v;
    String Get(int i) const override {
        // Error raises, so only a valid index reaches the vector; Get(2) on two items ends in
        // EStringListError in the test below.
        if (i < 0 || i >= int(v.size())) Error("List index out of bounds (%d)", i);
        return v[size_t(i)];
    }
    int GetCount() const override { return int(v.size()); }
    // An i equal to the size appends. Anything outside 0 to the size must not be passed, since the
    // iterator arithmetic does not check it.
    void Insert(int i, const String& s) override { v.insert(v.begin() + i, s); }
    void Delete(int i) override { v.erase(v.begin() + i); }
    void Clear() override { v.clear(); }
};

TEST(Strings, DerivedStorageGetsTheWholeInterface) {
    VectorStrings l;
    // The base class knows nothing of v, so the split lines can reach it only through the
    // overridden functions.
    l.Text = "b=2\r\nA=1";
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.IndexOf("a=1"), 1);
    EXPECT_EQ(l.Values["a"], "1");
    l.Values["b"] = "3";   // through the default Put
    EXPECT_EQ(l.v[0], "b=3");
    l.Move(1, 0);
    EXPECT_EQ(l.CommaText(), "A=1,b=3");
    l.Exchange(0, 1);
    EXPECT_EQ(l.CommaText(), "b=3,A=1");
    EXPECT_THROW(l.Get(2), EStringListError);
    TStringList copy;
    copy.Assign(&l);
    EXPECT_TRUE(copy.Equals(&l));
}

}  // namespace
