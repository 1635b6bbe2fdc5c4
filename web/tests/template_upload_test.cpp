// Template upload against a loopback template service and pyftpdlib: the
// description objects, the files that reach the template's own server
// folder (and nothing else there), and the round trip of a two-page design
// with a background PDF through upload and download.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "base/credentials.h"
#include "app/smartform.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "testsupport/ftp_server.h"
#include "testsupport/tool_run.h"
#include "testsupport/web_server.h"
#include "vcl/comctrls.h"
#include "vcl/grids.h"
#include "web/template_download.h"
#include "web/template_manager.h"
#include "web/template_upload.h"
#include "web/tests/template_servers.h"
#include "web/web_forms.h"

using testsupport::WebServer;
namespace fs = std::filesystem;

extern TUploadfrm* Uploadfrm;

namespace {

// Creates the missing server folders on the way, so a test can fill a template's folder without
// preparing it. Binary mode matters for the PDF, which is later compared byte for byte.
void writefile(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives an empty string when the file cannot be opened.
std::string readfile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Collects relative names without contents. A folder that does not exist counts as empty instead
// of making the iterator throw.
std::set<std::string> files(const fs::path& dir)
{
    std::set<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
    return out;
}

// Accepts the three shapes of an upload list: nothing, a bare object for one element, and a
// bracketed array for several. A bare {"a":"1"} is wrapped to [{"a":"1"}] before parsing. A parse
// error is reported here and gives an empty array, so the caller's size check fails too.
QJsonArray asarray(const std::string& list)
{
    const QByteArray b = QByteArray::fromStdString(list);
    if (b.isEmpty()) return {};
    QJsonParseError err{};
    const QJsonDocument d = QJsonDocument::fromJson(b.startsWith('[') ? b : "[" + b + "]", &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << list;
    return d.array();
}

// The elements of a design page as the round trip must keep them.
struct Text {
    // Left, top, width and height are in millimetres, the unit the service's x, y, width and
    // height use.
    double l, t, w, h;
    std::string cmyk, text, font;
    int size;
};
// Holds place and size alone; the file name is left out because the upload gives pictures names of
// its own.
struct Picture {
    double l, t, w, h;
};
struct Page {
    std::vector<Text> texts;
    std::vector<Picture> pictures;
};

// Reads the design from the live controls, one Page for each tab in tab order, so that the state
// before the upload and after the second download can be compared.
std::vector<Page> designpages(TSmartForm& main)
{
    std::vector<Page> out;
    for (int i = 0; i < main.PageControl1->PageCount(); ++i) {
        Page p;
        // A std::function is needed because the lambda calls itself for nested containers.
        std::function<void(TWinControl*)> walk = [&](TWinControl* w) {
            for (int j = 0; j < w->ControlCount(); ++j) {
                TControl* c = w->GetControl(j);
                // Texts and pictures are tested before the general container case, so an element
                // is recorded and not walked into.
                if (auto* t = dynamic_cast<TMyTrans*>(c)) {
                    // Selecting everything first makes the font name and size below those of the
                    // whole text.
                    t->SelectAll();
                    p.texts.push_back({t->l, t->t, t->w, t->h, t->FColor.toStdString(),
                                       String(t->Text).Trim().toStdString(),
                                       String(t->SelAttributes()->Name).toStdString(), t->SelAttributes()->Size});
                } else if (auto* im = dynamic_cast<TMyImage*>(c)) {
                    p.pictures.push_back({im->l, im->t, im->w, im->h});
                } else if (auto* sub = dynamic_cast<TWinControl*>(c)) {
                    walk(sub);
                }
            }
        };
        walk(main.PageControl1->Pages[i]);
        out.push_back(p);
    }
    return out;
}

class TemplateUpload : public webtest::TemplateServers {
protected:
    void SetUp() override
    {
        // The base must run first: it starts the file server and writes the settings and password
        // that uploads and downloads read.
        TemplateServers::SetUp();
        fs::create_directories(root() / "uploads/template");
    }
    void roundtrip(int pages);
    // The server folder of a template id. Its "7/20261231" must stay equal to the "dir" in the
    // design replies and to the folder passed to the upload.
    fs::path folder(const char* id) const { return root() / "uploads/template/7/20261231" / id; }
    // Picks the recorded requests by their "a" parameter, in the order they were recorded; an
    // empty result means none was sent.
    std::vector<WebServer::Request> sent(const std::string& a) const
    {
        std::vector<WebServer::Request> out;
        for (const auto& r : service.requests())
            if (r.param("a") == a) out.push_back(r);
        return out;
    }

    // A two-page design made by the download of template 977: a background
    // PDF, a text bound to a field and a picture on each page.
    void makedesign(int pages)
    {
        // Both working files lie outside the uploads folder, so they never show up in the
        // comparisons of template folders.
        const std::string ps = (root() / "p.ps").string(), pdf = (root() / "made.pdf").string();
        // The page size is in points: 240 / 72 * 25.4 = 84.67 mm and 150 / 72 * 25.4 = 52.92 mm,
        // the width and height in the design reply. The PDF has two pages even when the design has
        // one.
        writefile(ps, "%!PS\n<< /PageSize [240 150] >> setpagedevice\n"
                      "0 0 1 setrgbcolor 10 10 100 50 rectfill showpage\n1 0 0 setrgbcolor 20 20 50 50 rectfill showpage\n");
        ASSERT_TRUE(testsupport::psToPdf(ps, pdf));
        // The file is stored as back.pdf, the name used on the server, although the design reply
        // calls the background Scan.pdf.
        writefile(folder("977") / "back.pdf", readfile(pdf));
        // The second character of the name is the page digit, so page 0 gets a green picture and
        // page 1 a magenta one.
        for (const char* name : {"p0_0.jpg", "p1_0.jpg"}) {
            QImage img(32, 16, QImage::Format_RGB32);
            img.fill(name[1] == '0' ? Qt::green : Qt::magenta);
            ASSERT_TRUE(img.save(QString::fromStdString((folder("977") / name).string()), "JPEG"));
        }
        // A reply's key is the "a" parameter followed by "type": "design" comes without a type,
        // and "text1" answers a=text with type=1, the second page. The page count is sent as a
        // string, like the other numbers.
        replies["design"] =
            R"({"dir":"7/20261231","width":"84.67","height":"52.92","pagecnt":")" + std::to_string(pages) +
            R"(","background":"Scan.pdf"})";
        // The text holds an ampersand, quotes, a percent and a plus sign, which JSON or form
        // encoding could damage on the way. The reply is a bare object without list brackets.
        replies["text0"] = R"({"cmyk":"0_100_100_0","text":"Zhang & \"San\" 50%+","fontcolor":"#ff0000",)"
                           R"("fontsize":"11","fontname":"DejaVu Sans","textstype":"0","x":"5.5","y":"6.25",)"
                           R"("type":"0","width":"40","height":"8","propertytext":"Name"})";
        replies["text1"] = R"({"cmyk":"0_0_0_100","text":"Berlin","fontcolor":"#000000","fontsize":"12",)"
                           R"("fontname":"DejaVu Sans","textstype":"0","x":"10","y":"20","type":"1","width":"30",)"
                           R"("height":"9","propertytext":"City"})";
        // Each path names a file written to folder 977 above, which the download fetches over FTP.
        replies["image0"] = R"({"x":"50","y":"10","type":"0","width":"20","height":"10","path":"p0_0.jpg"})";
        replies["image1"] = R"({"x":"40","y":"30","type":"1","width":"24","height":"12","path":"p1_0.jpg"})";
        // All replies and server files must be in place by now, since the download reads both.
        downloadtemplate(*SmartForm, "977");
        // The design comes connected to its data file; its record is what the
        // field grid shows once a record is shown.
        TStringGrid* g = SmartForm->StringGrid1;
        // One row comes before the fields, hence 1 + pages. A one-page design must not pick up the
        // reply for page 1, although that is set as well.
        ASSERT_EQ(g->RowCount, 1 + pages) << "one field for each page's text";
        EXPECT_EQ(String(g->Cells[0][1]).toStdString(), "Name");
        // Cells is indexed column first: column 0 holds the field name, column 1 its value. The
        // value equals the template's text, so the text expected in the upload stays the same.
        g->Cells[1][1] = "Zhang & \"San\" 50%+";
        if (pages > 1) {
            EXPECT_EQ(String(g->Cells[0][2]).toStdString(), "City");
            g->Cells[1][2] = "Berlin";
        }
        ASSERT_EQ(SmartForm->PageControl1->PageCount(), pages);
        ASSERT_FALSE(SmartForm->pdfname.IsEmpty());
    }
};

// The template service stores the described elements and serves them back
// as its rows, in the member order the download reads.
std::string servetexts(const QJsonArray& objs, int page)
{
    QString out;
    for (const QJsonValue& v : objs) {
        const QJsonObject o = v.toObject();
        // The upload writes the page number into "type" as a string, counted from 0, so it is
        // converted before the comparison.
        if (o["type"].toString().toInt() != page) continue;
        QString s = "{";
        // The object is assembled by hand because QJsonObject does not keep insertion order. Just
        // the listed members are served, so "tmptid" is dropped.
        for (const char* k : {"cmyk", "text", "fontcolor", "fontsize", "fontname", "textstype", "x", "y", "type",
                              "width", "height", "propertytext"}) {
            if (s.size() > 1) s += ',';
            // QJsonDocument takes no bare value, so the value is wrapped in an array and the
            // brackets are cut off: ["Berlin"] becomes "Berlin", still quoted. Quotes and
            // backslashes inside the text keep their escapes.
            s += "\"" + QString(k) + "\":" +
                 QString::fromUtf8(QJsonDocument(QJsonArray{o[k]}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        }
        out += (out.isEmpty() ? "" : ",") + s + "}";
    }
    return ("[" + out + "]").toStdString();
}

// Works like servetexts, but puts the values between quotes unescaped. That holds as long as they
// are numbers and file names without quotes or backslashes. A page without pictures gives "[]".
std::string serveimages(const QJsonArray& objs, int page)
{
    QString out;
    for (const QJsonValue& v : objs) {
        const QJsonObject o = v.toObject();
        if (o["type"].toString().toInt() != page) continue;
        QString s = "{";
        for (const char* k : {"x", "y", "type", "width", "height", "path"}) {
            if (s.size() > 1) s += ',';
            s += "\"" + QString(k) + "\":\"" + o[k].toString() + "\"";
        }
        out += (out.isEmpty() ? "" : ",") + s + "}";
    }
    return ("[" + out + "]").toStdString();
}

}  // namespace

TEST(TemplateUploadObjects, ParseAsJsonWithEveryCharacterAndTheirLists)
{
    // The text mixes a quote, a backslash, form separators, a non-ASCII character and a line
    // break. The 1e-3 checks that small numbers are written as 0.001 and not with an exponent.
    const String t = uploadtextobject("名", "978", "0_100_100_0", "a\"b\\c&d+e%中\n", "#ff0000", 11, "DejaVu Sans",
                                      3, 1, 5.5, 1e-3, 1, 40, 8.25);
    const String im = uploadimageobject("978", "01_2.jpg", 0.5, 2, 1, 20, 10);
    const QJsonArray a = asarray(uploadlist({t, im}).toStdString());
    ASSERT_EQ(a.size(), 2);
    const QJsonObject o = a[0].toObject();
    // The exact count catches a member that is added or lost, even one not compared below.
    EXPECT_EQ(o.keys().size(), 14);
    EXPECT_EQ(o["propertytext"].toString(), "名");
    EXPECT_EQ(o["text"].toString(), "a\"b\\c&d+e%中\n");
    EXPECT_EQ(o["x"].toString(), "5.5");
    EXPECT_EQ(o["y"].toString(), "0.001");
    EXPECT_EQ(o["height"].toString(), "8.25");
    EXPECT_EQ(o["type"].toString(), "1");
    EXPECT_EQ(a[1].toObject()["path"].toString(), "01_2.jpg");

    // No objects give an empty string and not "[]", one stays bare, and brackets appear from two
    // on.
    struct {
        std::vector<String> objs;
        const char* want;
    } lists[] = {{{}, ""}, {{"{\"a\":\"1\"}"}, "{\"a\":\"1\"}"}, {{"{}", "{}"}, "[{},{}]"}};
    for (const auto& c : lists) EXPECT_EQ(uploadlist(c.objs).toStdString(), c.want);

    // The parts are percentages of cyan, magenta, yellow and black. Full magenta and yellow leave
    // just red, #ff0000, and full black gives #000000. Three parts, letters or an empty string
    // give no colour.
    struct {
        const char* cmyk;
        const char* want;
    } colours[] = {{"0_100_100_0", "#ff0000"}, {"0_0_0_100", "#000000"}, {"0_0_0_0", "#ffffff"},
                   {"100_0_100_0", "#00ff00"}, {"0_0_0", ""},           {"a_b_c_d", ""}, {"", ""}};
    for (const auto& c : colours) EXPECT_EQ(uploadfontcolor(c.cmyk).toStdString(), c.want) << c.cmyk;
}

TEST_F(TemplateUpload, RefusesFoldersAndIdsThatAreNoServerNamesAndTouchesNothing)
{
    // This file is the witness: it lies where a script that climbed or deleted too much would
    // reach it.
    writefile(root() / "uploads/template/keep.jpg", "x");
    struct {
        const char* dir;
        const char* id;
    } cases[] = {{"../..", "978"}, {"7/20261231", "../9"}, {"7/20261231", "9\r\ndele *"}, {"", "978"}, {"7", ""}};
    // The cases cover climbing in the folder and in the id, a line break that would add a command,
    // and an empty folder or id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir + std::string(" ") + c.id);
        EXPECT_THROW(uploadtemplate(*SmartForm, c.dir, c.id), Exception);
    }
    // The names under uploads are unchanged and no "add" was sent, so the refusal comes before
    // both the file server and the service are used.
    EXPECT_EQ(files(root() / "uploads"), std::set<std::string>{"template/keep.jpg"});
    EXPECT_TRUE(sent("add").empty());
}

void TemplateUpload::roundtrip(int pages)
{
    makedesign(pages);
    // A failed ASSERT leaves makedesign alone, not its caller, so the round trip must stop here
    // itself.
    if (HasFatalFailure()) return;
    // Taken before the upload, because the second download replaces the design in the same window.
    const std::vector<Page> original = designpages(*SmartForm);
    ASSERT_EQ(original.size(), size_t(pages));
    for (const Page& p : original) {
        ASSERT_EQ(p.texts.size(), 1u);
        ASSERT_EQ(p.pictures.size(), 1u);
    }
    // An earlier upload's file in the template's folder goes; a file of the
    // folder above stays.
    writefile(folder("978") / "old.jpg", "old");
    writefile(folder("978").parent_path() / "keep.txt", "stays");
    // Without this entry the service would answer "add" with an empty body.
    replies["add"] = "ok";

    ASSERT_TRUE(uploadtemplate(*SmartForm, "7/20261231", "978"));
    // The front element is read just when the check fails, and then the list is not empty.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const auto adds = sent("add");
    // A single request carries both lists, texts and pictures of all pages together.
    ASSERT_EQ(adds.size(), 1u);
    const QJsonArray texts = asarray(adds[0].param("text"));
    const QJsonArray images = asarray(adds[0].param("image"));
    ASSERT_EQ(texts.size(), pages);
    ASSERT_EQ(images.size(), pages);
    struct {
        const char* field;
        const char* text;
        const char* cmyk;
        const char* colour;
        double x, y, w, h;
    } want[] = {{"Name", "Zhang & \"San\" 50%+", "0_100_100_0", "#ff0000", 5.5, 6.25, 40, 8},
                {"City", "Berlin", "0_0_0_100", "#000000", 10, 20, 30, 9}};
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject o = texts[i].toObject();
        EXPECT_EQ(o["type"].toString(), QString::number(i));
        EXPECT_EQ(o["tmptid"].toString(), "978");
        EXPECT_EQ(o["propertytext"].toString(), QString::fromUtf8(want[i].field));
        EXPECT_EQ(o["text"].toString(), QString::fromUtf8(want[i].text));
        EXPECT_EQ(o["cmyk"].toString(), want[i].cmyk);
        EXPECT_EQ(o["fontcolor"].toString(), want[i].colour);
        EXPECT_EQ(o["fontname"].toString(), "DejaVu Sans");
        EXPECT_EQ(o["textstype"].toString(), "0");
        // Compared with the design's own position, not with the service's 5.5: that is 20.8 pixels
        // at 96 dpi, and elements sit on whole pixels. What is sent must match the design itself,
        // hence the tiny tolerance.
        EXPECT_NEAR(o["x"].toString().toDouble(), original[i].texts[0].l, 1e-9);
        EXPECT_NEAR(o["width"].toString().toDouble(), original[i].texts[0].w, 1e-9);
        const QJsonObject p = images[i].toObject();
        EXPECT_EQ(p["type"].toString(), QString::number(i));
        // The new name starts with 0, the page number and an underscore, as in "01_2.jpg" for page
        // 1.
        EXPECT_TRUE(p["path"].toString().startsWith("0" + QString::number(i) + "_")) << p["path"].toString().toStdString();
        EXPECT_NEAR(p["x"].toString().toDouble(), original[i].pictures[0].l, 1e-9);
        EXPECT_NEAR(p["height"].toString().toDouble(), original[i].pictures[0].h, 1e-9);
    }

    // The template's folder holds exactly the page pictures, the background
    // and each picture's pair; the folder above keeps its file.
    std::set<std::string> expected = {"back.pdf"};
    // Page files count from 1 while "type" counts from 0. Two pages give four page images, two
    // picture pairs and the background, nine files in all.
    for (int n = 1; n <= pages; ++n) {
        expected.insert(std::to_string(n) + ".jpg");
        expected.insert(std::to_string(n) + "p.jpg");
    }
    for (const QJsonValue& v : images) {
        const std::string path = v.toObject()["path"].toString().toStdString();
        expected.insert(path);
        // Cuts the four characters of ".jpg", so "01_2.jpg" becomes "01_2_s.jpg".
        expected.insert(path.substr(0, path.size() - 4) + "_s.jpg");
    }
    // Equality also proves that old.jpg was removed.
    EXPECT_EQ(files(folder("978")), expected);
    EXPECT_EQ(readfile(folder("978").parent_path() / "keep.txt"), "stays");
    // The background must travel down and up again without a changed byte.
    EXPECT_EQ(readfile(folder("978") / "back.pdf"), readfile(folder("977") / "back.pdf"));
    for (const std::string& f : expected) {
        if (f == "back.pdf") continue;
        QImage img;
        EXPECT_TRUE(img.load(QString::fromStdString((folder("978") / f).string()), "JPEG")) << f;
        // 84.67 / 25.4 * 384 is about 1280 pixels; two either way are allowed for rounding.
        if (f == "1.jpg" || f == "1p.jpg") {
            // 84.67 mm at 384 dpi.
            EXPECT_NEAR(img.width(), 84.67 / 25.4 * 384, 2) << f;
        }
    }

    // The download of what the upload sent gives the same design.
    replies["design"] = R"({"dir":"7/20261231","width":"84.67","height":"52.92","pagecnt":")" + std::to_string(pages) + R"(","background":"back.pdf"})";
    // The first template's replies are overwritten with the lists just sent, so the second
    // download shows what the upload really described.
    for (int i = 0; i < pages; ++i) {
        replies["text" + std::to_string(i)] = servetexts(texts, i);
        replies["image" + std::to_string(i)] = serveimages(images, i);
    }
    downloadtemplate(*SmartForm, "978");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<Page> back = designpages(*SmartForm);
    ASSERT_EQ(back.size(), size_t(pages));
    // The template reader places elements on whole 96-dpi screen pixels.
    const double px = 25.4 / 96 + 0.001;
    // The tolerance is one pixel, 25.4 / 96 = 0.265 mm, plus a little for floating point, because
    // the second download places the elements anew.
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(back[i].texts.size(), 1u);
        ASSERT_EQ(back[i].pictures.size(), 1u);
        const Text &a = original[i].texts[0], &b = back[i].texts[0];
        EXPECT_NEAR(b.l, a.l, px);
        EXPECT_NEAR(b.t, a.t, px);
        EXPECT_NEAR(b.w, a.w, px);
        EXPECT_NEAR(b.h, a.h, px);
        // Colour, text, font and size have no rounding to excuse, so they must match exactly.
        EXPECT_EQ(b.cmyk, a.cmyk);
        EXPECT_EQ(b.text, a.text);
        EXPECT_EQ(b.font, a.font);
        EXPECT_EQ(b.size, a.size);
        const Picture &c = original[i].pictures[0], &d = back[i].pictures[0];
        EXPECT_NEAR(d.l, c.l, px);
        EXPECT_NEAR(d.t, c.t, px);
        EXPECT_NEAR(d.w, c.w, px);
        EXPECT_NEAR(d.h, c.h, px);
    }
    // The record: the data file holds the fields and the values uploaded.
    EXPECT_EQ(vcl::fromAnsi(QByteArray::fromStdString(readfile((ProgramDir() + "download/doskprint.csv").toStdString())))
                  .toStdString(),
              pages > 1 ? "\"Name\",\"City\"\r\n\"Zhang & \"\"San\"\" 50%+\",\"Berlin\"\r\n"
                        : "\"Name\"\r\n\"Zhang & \"\"San\"\" 50%+\"\r\n");
}

// With one element each, both lists travel as bare objects.
TEST_F(TemplateUpload, RoundTripOfAOnePageDesignWithABackground) { roundtrip(1); }

// With two elements each, both lists travel as bracketed arrays, and the page numbers decide where
// the elements return.
TEST_F(TemplateUpload, RoundTripOfATwoPageDesignWithABackground) { roundtrip(2); }
