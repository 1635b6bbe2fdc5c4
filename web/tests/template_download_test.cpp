// Template download against a loopback template service and pyftpdlib: the
// files written into download/ (and only there), the data file's record,
// the design opened from them, and replies that must not name anything
// outside the download folder.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "base/credentials.h"
#include "app/smartform.h"
#include "model/mytrans.h"
#include "testsupport/ftp_server.h"
#include "testsupport/tool_run.h"
#include "testsupport/web_server.h"
#include "web/template_download.h"
#include "web/tests/template_servers.h"
#include "web/web_forms.h"

using testsupport::WebServer;
namespace fs = std::filesystem;

namespace {

void writefile(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::set<std::string> files(const QString& dir)
{
    std::set<std::string> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out.insert(QDir(dir).relativeFilePath(it.next()).toStdString());
    return out;
}

QByteArray readfile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class TemplateDownload : public webtest::TemplateServers {
protected:
    fs::path tdir() const { return fs::path(ftproot.path().toStdString()) / "uploads/template/7/20261231/977"; }
};

}  // namespace

TEST_F(TemplateDownload, WritesTheDesignAndItsRecordAndOpensIt)
{
    const std::string pdf = (fs::path(ftproot.path().toStdString()) / "made.pdf").string();
    const std::string ps = (fs::path(ftproot.path().toStdString()) / "p.ps").string();
    writefile(ps, "%!PS\n<< /PageSize [240 150] >> setpagedevice\nshowpage\nshowpage\n");
    ASSERT_TRUE(testsupport::psToPdf(ps, pdf));
    std::ifstream in(pdf, std::ios::binary);
    writefile(tdir() / "back.pdf", std::string((std::istreambuf_iterator<char>(in)), {}));
    fs::create_directories(tdir());
    {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(QString::fromStdString((tdir() / "p0_0.jpg").string()), "JPEG"));
    }
    writefile(tdir() / "x", "must stay on the server");

    replies["design"] = R"({"dir":"7/20261231","width":"84.67","height":"52.92","pagecnt":"2","background":"Scan.pdf"})";
    replies["text0"] = R"([{"cmyk":"0_100_100_0","text":"Zhang \"San\"","fontcolor":"#ff0000","fontsize":"10.9",)"
                       R"("fontname":"DejaVu Sans","textstype":"1","x":"5.5","y":"6.25","type":"0","width":"40","height":"8",)"
                       R"("propertytext":"Name"}])";
    replies["text1"] = R"({"cmyk":"0_0_0_100","text":"中文","fontcolor":"#000000","fontsize":"12","fontname":"DejaVu Sans",)"
                       R"("textstype":"0","x":"1","y":"2","type":"1","width":"30","height":"9","propertytext":"城市"})";
    replies["image0"] = R"([{"x":"50","y":"10","type":"0","width":"20","height":"20","path":"p0_0.jpg"},)"
                        R"({"x":"1","y":"1","type":"0","width":"2","height":"2","path":"../x"},)"
                        R"({"x":"1","y":"1","type":"0","width":"2","height":"2","path":"/etc/passwd"}])";
    TSmartForm& main = *SmartForm;
    downloadtemplate(main, "977");

    const QString down = (ProgramDir() + "download/").qt();
    EXPECT_EQ(files(down), (std::set<std::string>{"doskprint.vdp", "doskprint.csv", "Scan.pdf", "p0_0.jpg"}));
    EXPECT_FALSE(QFile::exists((ProgramDir() + "x").qt()));
    EXPECT_FALSE(QFile::exists(down + "../x"));
    // The data file: the fields and their one record, quotes doubled, GBK.
    EXPECT_EQ(vcl::fromAnsi(readfile(down + "doskprint.csv")).toStdString(),
              "\"Name\",\"城市\"\r\n\"Zhang \"\"San\"\"\",\"中文\"\r\n");
    const QByteArray vdp = readfile(down + "doskprint.vdp");
    EXPECT_TRUE(vdp.contains("file=\"Scan.pdf\"")) << vdp.left(400).toStdString();
    EXPECT_FALSE(vdp.contains(QByteArray::fromStdString(ProgramDir().toStdString()))) << "paths are relative";
    EXPECT_EQ(vdp.count("rtf vdp begin"), 2);

    // The design opened from download/: two pages, a text on each.
    EXPECT_EQ(main.vdpfilename.qt(), down + "doskprint.vdp");
    ASSERT_EQ(main.PageControl1->PageCount(), 2);
    EXPECT_FLOAT_EQ(main.PageWidth, 84.67f);
    // Its data source is the data file with its record.
    ASSERT_GE(main.StringGrid1->RowCount, 3);
    EXPECT_EQ(String(main.StringGrid1->Cells[0][1]).toStdString(), "Name");
    EXPECT_EQ(String(main.StringGrid1->Cells[0][2]).toStdString(), "城市");
    EXPECT_EQ(main.recordcnt, 1);
    // Each page's text, where the service placed it, in its colour, showing
    // its field's placeholder.
    struct Want {
        double l, t, w, h;
        const char* cmyk;
        const char* text;
    } want[] = {{5.5, 6.25, 40, 8, "0_100_100_0", "[Name]"}, {1, 2, 30, 9, "0_0_0_100", "【城市】"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::vector<TMyTrans*> texts;
        std::function<void(TWinControl*)> walk = [&](TWinControl* w) {
            for (int j = 0; j < w->ControlCount(); ++j) {
                TControl* c = w->GetControl(j);
                if (auto* t = dynamic_cast<TMyTrans*>(c)) texts.push_back(t);
                else if (auto* sub = dynamic_cast<TWinControl*>(c)) walk(sub);
            }
        };
        walk(main.PageControl1->Pages[i]);
        ASSERT_EQ(texts.size(), 1u);
        const TMyTrans* t = texts[0];
        // The template reader places a text on whole screen pixels (96 dpi)
        // and reads its box back from them: one pixel is 0.2646 mm.
        const double px = 25.4 / 96 + 0.001;
        EXPECT_NEAR(t->l, want[i].l, px);
        EXPECT_NEAR(t->t, want[i].t, px);
        EXPECT_NEAR(t->w, want[i].w, px);
        EXPECT_NEAR(t->h, want[i].h, px);
        EXPECT_EQ(t->FColor.toStdString(), want[i].cmyk);
        EXPECT_EQ(String(const_cast<TMyTrans*>(t)->Text).Trim().toStdString(), want[i].text);
    }
    const auto requests = service.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].param("id"), "977");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(TemplateDownload, RepliesThatLeaveTheTreeChangeNothing)
{
    QDir((ProgramDir() + "download").qt()).removeRecursively();
    fs::create_directories(fs::path((ProgramDir() + "download").toStdString()));
    writefile(fs::path((ProgramDir() + "download/keep.txt").toStdString()), "an earlier download");
    struct Case {
        const char* name;
        std::string design;
    } cases[] = {
        {"a folder that climbs", R"({"dir":"../..","width":"10","height":"10","pagecnt":"1","background":""})"},
        {"a folder with a line break", "{\"dir\":\"20261231\\r\\ndele x\",\"width\":\"10\",\"height\":\"10\",\"pagecnt\":\"1\"}"},
        {"no number", R"({"dir":"20261231","width":"wide","height":"10","pagecnt":"1","background":""})"},
        {"too many pages", R"({"dir":"20261231","width":"10","height":"10","pagecnt":"100000","background":""})"},
        {"an error page", "<html>500</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replies["design"] = c.design;
        EXPECT_THROW(downloadtemplate(*SmartForm, "977"), Exception);
        EXPECT_EQ(files((ProgramDir() + "download/").qt()), std::set<std::string>{"keep.txt"});
    }
    EXPECT_THROW(downloadtemplate(*SmartForm, "../977"), Exception);
}
