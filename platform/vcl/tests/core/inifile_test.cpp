// Settings files with the profile-file rules.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "vcl/vcl.h"

namespace {

class IniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    String path(const char* name) { return String(dir.path()) + "/" + name; }
    String write(const char* name, const QByteArray& bytes) {
        QFile f(path(name).qt());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QByteArray read(const String& p) {
        QFile f(p.qt());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

// [Lang]  language = en ; [EN] 1= 新建 ; 2="  quoted  " ; 3='x' ; 4="half ;
// 5= ; a second [en] and a second key 1 that must not be seen.
const QByteArray sample = QByteArray("[Lang]\r\n  language = en  \r\n\r\n[EN]\r\n1= ") +
                          QByteArray::fromHex("d0c2bda8") +
                          " \r\n2=\"  quoted  \"\r\n3='x'\r\n4=\"half\r\n5=\r\n1=second\r\n; 6=comment\r\n"
                          "[en]\r\n7=later section\r\n";

TEST_F(IniFile, ReadRulesInBothEncodings) {
    struct Row {
        const char* section;
        const char* key;
        const char* want;
    } rows[] = {
        {"lang", "LANGUAGE", "en"},       // case ignored, value trimmed
        {"en", "1", "新建"},               // first match wins
        {"En", "2", "  quoted  "},        // one pair of quotes removed
        {"en", "3", "x"},
        {"en", "4", "\"half"},            // an unpaired quote stays
        {"en", "5", ""},                  // present but empty: not the default
        {"en", "6", "DEF"},               // a comment is no key
        {"en", "7", "DEF"},               // the second section is never seen
        {"fr", "1", "DEF"},
        {"en", "99", "DEF"},
    };
    String gbk = write("gbk.ini", sample);
    QByteArray utf16("\xFF\xFE", 2);
    utf16 += TEncoding::Unicode()->GetBytes(vcl::fromAnsi(sample));
    String u16 = write("utf16.ini", utf16);
    for (const String& file : {gbk, u16}) {
        TIniFile ini(file);
        TMemIniFile mem(file);
        for (const Row& r : rows) {
            EXPECT_EQ(ini.ReadString(r.section, r.key, "DEF"), r.want) << file << " " << r.section << "/" << r.key;
            EXPECT_EQ(mem.ReadString(r.section, r.key, "DEF"), r.want) << file << " " << r.section << "/" << r.key;
        }
        // Each key once, with the value ReadString gives.
        for (TCustomIniFile* f : {static_cast<TCustomIniFile*>(&ini), static_cast<TCustomIniFile*>(&mem)}) {
            TStringList values;
            f->ReadSectionValues("EN", &values);
            EXPECT_EQ(values.Text(), "1=新建\r\n2=  quoted  \r\n3=x\r\n4=\"half\r\n5=\r\n") << file;
        }
    }
}

TEST_F(IniFile, MissingFileGivesDefaults) {
    TIniFile ini(path("none.ini"));
    EXPECT_EQ(ini.ReadString("lang", "language", "zh"), "zh");
    EXPECT_EQ(ini.ReadInteger("a", "b", 7), 7);
    EXPECT_FALSE(ini.SectionExists("lang"));
    EXPECT_FALSE(QFile::exists(path("none.ini").qt()));   // reading creates nothing
}

TEST_F(IniFile, LongValuesAreCut) {
    String file = write("long.ini", "[s]\r\nk=" + QByteArray(3000, 'x') + "\r\n");
    EXPECT_EQ(TIniFile(file).ReadString("s", "k", "").Length(), 2047);
}

TEST_F(IniFile, TypedValues) {
    String file = write("t.ini", "[s]\r\ni=$10\r\nb=0\r\nc=1\r\nf=2.5\r\nbad=x\r\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("s", "i", 0), 16);
    EXPECT_EQ(ini.ReadInteger("s", "bad", -1), -1);
    EXPECT_FALSE(ini.ReadBool("s", "b", true));
    EXPECT_TRUE(ini.ReadBool("s", "c", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "f", 0), 2.5);
    TStringList keys;
    ini.ReadSection("S", &keys);
    EXPECT_EQ(keys.CommaText(), "i,b,c,f,bad");
}

TEST_F(IniFile, WriteKeepsOtherLinesAndTheEncoding) {
    QByteArray before = "; settings\r\n[a]\r\nx = 1\r\n\r\n[b]\r\ny=2\r\n";
    String file = write("w.ini", before);
    TIniFile ini(file);
    ini.WriteString("A", "X", "10");      // replaced where it stood
    ini.WriteString("a", "z", "中");      // added at the end of its section
    ini.WriteString("c", "k", "v");       // a new section at the end
    EXPECT_EQ(read(file), QByteArray("; settings\r\n[a]\r\nX=10\r\nz=") + QByteArray::fromHex("d6d0") +
                              "\r\n\r\n[b]\r\ny=2\r\n[c]\r\nk=v\r\n");
    EXPECT_EQ(ini.ReadString("a", "z", ""), "中");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    QByteArray u16("\xFF\xFE", 2);
    u16 += TEncoding::Unicode()->GetBytes("[s]\r\nk=1\r\n");
    String f16 = write("w16.ini", u16);
    TIniFile(f16).WriteString("s", "k", "😀");   // UTF-16 keeps every character
    QByteArray after = read(f16);
    EXPECT_TRUE(after.startsWith("\xFF\xFE"));
    EXPECT_EQ(TIniFile(f16).ReadString("s", "k", ""), "😀");
}

// Lines the write does not touch keep their bytes, even bytes that the code
// page does not decode: a user-defined character (AA A1), UTF-8 text that an
// editor saved into the file (E4 B8 AD is "中" in UTF-8 and no GBK pair), a
// lone lead byte at the end of a line.
TEST_F(IniFile, WriteKeepsTheBytesOfOtherLines) {
    const QByteArray before = QByteArray("[a]\r\nuser=") + QByteArray::fromHex("aaa1") + "\r\nnote=" +
                              QByteArray::fromHex("e4b8ad") + "\r\nk=1\r\n\r\n[b]\r\nlead=x" +
                              QByteArray::fromHex("81") + "\r\n";
    struct Row {
        const char* section;
        const char* key;
        const char* value;
        QByteArray want;
    } rows[] = {
        {"a", "k", "2", QByteArray(before).replace("k=1", "k=2")},
        {"b", "new", "v", QByteArray(before).append("new=v\r\n")},
        {"c", "k", "v", QByteArray(before).append("[c]\r\nk=v\r\n")},
    };
    for (const Row& r : rows) {
        String file = write("bytes.ini", before);
        TIniFile(file).WriteString(r.section, r.key, r.value);
        EXPECT_EQ(read(file).toHex().toStdString(), r.want.toHex().toStdString()) << r.section << "/" << r.key;
    }
    String file = write("bytes.ini", before);
    TMemIniFile mem(file);
    mem.DeleteKey("a", "k");
    mem.UpdateFile();
    EXPECT_EQ(read(file).toHex().toStdString(), QByteArray(before).replace("k=1\r\n", "").toHex().toStdString());
}

TEST_F(IniFile, WriteKeepsLineFeedFiles) {
    String file = write("lf.ini", "[a]\nx=1\n");
    TIniFile(file).WriteString("a", "y", "2");
    EXPECT_EQ(read(file), "[a]\nx=1\ny=2\n");
}

TEST_F(IniFile, WriteCreatesTheFileButNotItsFolder) {
    String file = path("new.ini");
    TIniFile(file).WriteString("lang", "language", "en");
    EXPECT_EQ(read(file), "[lang]\r\nlanguage=en\r\n");
    EXPECT_THROW(TIniFile(path("no/such/x.ini")).WriteString("a", "b", "c"), EIniFileException);
}

// The file at every call: whatever another program does to it between two
// reads is seen, even a change of one byte that keeps its size.
TEST_F(IniFile, EveryReadSeesTheFileAsItIsNow) {
    String file = write("t.ini", "[s]\r\nk=1\r\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "1");
    write("t.ini", "[s]\r\nk=2\r\n");  // same size, same inode, within the same tick
    EXPECT_EQ(ini.ReadString("s", "k", ""), "2");
    // Left alone for two seconds, the file is kept parsed; rewritten in place
    // with the same size and its old modification time put back, its change
    // time still tells.
    const QDateTime written = QFileInfo(file.qt()).lastModified();
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(ini.ReadString("s", "k", ""), "2");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "2");
    write("t.ini", "[s]\r\nk=4\r\n");
    {
        QFile f(file.qt());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(ini.ReadString("s", "k", ""), "4");
    write("other.ini", "[s]\r\nk=3\r\n");
    ASSERT_TRUE(QFile::remove(file.qt()));
    ASSERT_TRUE(QFile::rename(path("other.ini").qt(), file.qt()));
    EXPECT_EQ(ini.ReadString("s", "k", ""), "3");
    ini.FileName = path("none.ini");
    EXPECT_EQ(ini.ReadString("s", "k", "missing"), "missing");
    ini.FileName = file;
    ASSERT_TRUE(QFile::remove(file.qt()));
    EXPECT_EQ(ini.ReadString("s", "k", "gone"), "gone");
    // A value the code page cannot hold reads back as the file holds it.
    ini.WriteString("s", "k", "😀");
    EXPECT_EQ(ini.ReadString("s", "k", ""), String(TIniFile(file).ReadString("s", "k", "")));
    EXPECT_NE(ini.ReadString("s", "k", ""), "😀");
}

TEST_F(IniFile, MemIniWritesOnUpdate) {
    String file = write("m.ini", "[s]\r\nk=1\r\n");
    TMemIniFile mem(file);
    mem.WriteString("s", "k", "2");
    mem.DeleteKey("s", "missing");
    EXPECT_EQ(read(file), "[s]\r\nk=1\r\n");
    mem.UpdateFile();
    EXPECT_EQ(read(file), "[s]\r\nk=2\r\n");
    mem.EraseSection("s");
    mem.UpdateFile();
    EXPECT_EQ(read(file), "");
}

}  // namespace
