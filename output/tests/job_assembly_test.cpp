// From an opened template and its data to the output file: the job records
// the assembly builds from the design, the font checks, the choice of the
// output file, and the whole road through the job start, the engine and the
// merge, checked with qpdf, pdftotext, MuPDF and ZXing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "app/about.h"
#include "base/fontstudio.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "app/startup.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "layout/layout_forms.h"
#include "model/datamatrix_code.h"
#include "model/element_kinds.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/shape_image.h"
#include "model/pages.h"
#include "output/output_forms.h"
#include "output/printer_form.h"
#include "output/progress_form.h"
#include "pdf/pdf_thread.h"
#include "testsupport/cups_server.h"
#include "testsupport/gray_image.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/modal_guard.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "testsupport/zxing_decode.h"
#include "vcl/inifiles.h"
#include "web/web_forms.h"
#include "win/fontfiles.h"
#include "pdflib.h"
#include "win/spooler.h"

namespace {

const QString kFixtures = QString(TAVIK_SOURCE_DIR) + "/output/tests/fixtures/";

// What a job held when the save dialog asked for its file: the records are
// complete then and the worker not yet started.
struct SeenPage {
    std::multiset<std::string> kinds;
    std::vector<std::string> fields;
    int lines = 0, recordcnt = 0, count = 0;
    int rowcnt9999 = 0, rowcnt10000 = 0;
    bool shared = false;  // the values are the window's own list
    std::vector<std::pair<std::string, std::string>> images;  // colname, pathname
    // Texts tied to a random QR code: how many point at that code's record
    // on the same page, and how many at something else.
    int qrtexts = 0, qrtextsastray = 0;
};

class Assembly : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("output_tests");
        vcl::EnsureGlobals();
        folder = std::make_unique<testsupport::ProgramFolder>();
        // A designer that another test process started on a program folder
        // they share.
        if (const char* shared = std::getenv("TAVIK_SHARED_PROGRAM")) SetProgramDir(String(shared));
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([this](TCommonDialog* d) {
            auto* save = dynamic_cast<TSaveDialog*>(d);
            if (!save) return false;
            ++savedialogs;
            proposed = save->FileName.toStdString();
            seen.clear();
            if (SmartForm->pages)
                for (int i = 0; i < SmartForm->pages->count; ++i) seen.push_back(look(SmartForm->pages->page[i]));
            if (output.empty()) return false;
            save->FileName = String(output);
            return true;
        });
        before = vcl::AllForms();
        oldmain = Application->MainForm();
        Application->SetMainForm(nullptr);
        createforms(Application);
        SmartForm->pdfopener = [this](const String& path) { opened.push_back(path.toStdString()); };
    }
    void TearDown() override
    {
        std::vector<TForm*> all = vcl::AllForms();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (std::find(before.begin(), before.end(), *it) == before.end()) delete *it;
        releaseglobals();
        Application->SetMainForm(oldmain);
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        folder.reset();
    }
    // The windows are gone: nothing may reach them through their globals.
    static void releaseglobals()
    {
        BardataBind = nullptr, Spliter = nullptr, Progress = nullptr, PrinterFrm = nullptr, RecordFrm = nullptr, RandLinePro = nullptr;
        randgridfrm = nullptr, FParity = nullptr, PageSetForm = nullptr, o2nfrm = nullptr, PatternForm = nullptr;
        PreviewForm = nullptr, Picfrm = nullptr, Uploadfrm = nullptr, CutForm = nullptr, SelfFitForm = nullptr;
        SelectDataForm = nullptr, MarginForm = nullptr, SortForm = nullptr, Sheetfrm = nullptr, Mix = nullptr;
        ColorForm = nullptr, Advfrm = nullptr, CostForm = nullptr, SeldatasrcForm = nullptr;
        CustomizedColor = nullptr, Curve = nullptr, AboutForm = nullptr, OrderForm = nullptr, ImagePro = nullptr;
        Imposition = nullptr, Mergefrm = nullptr, loginfrm = nullptr, expressionform = nullptr, dbsel = nullptr;
        Dbmain = nullptr, Foot = nullptr, GradientCurve = nullptr, gencodefrm = nullptr, Varfrm = nullptr;
        Msgfrm = nullptr;
    }
    static SeenPage look(hpage* pg)
    {
        SeenPage s;
        s.count = pg->count;
        s.recordcnt = pg->recordcnt;
        s.lines = pg->m_pDataTable ? pg->m_pDataTable->Count() : -1;
        s.shared = pg->m_pDataTable == SmartForm->m_pDataTable.get();
        for (int i = 0; pg->colnamelist && i < pg->colnamelist->Count(); ++i)
            s.fields.push_back(pg->colnamelist->Get(i).toStdString());
        for (int i = 0; i < pg->count; ++i) {
            hobject* e = pg->object[i];
            if (!e) continue;
            s.kinds.insert(e->classname.toStdString());
            if (auto* im = dynamic_cast<himage*>(e)) s.images.push_back({im->colname.toStdString(), im->pathname.toStdString()});
            if (auto* t = dynamic_cast<htext*>(e); t && t->randqr) {
                bool record = false;
                for (int q = 0; q < pg->count; ++q)
                    record = record || (t->randqr == static_cast<void*>(pg->object[q]) && dynamic_cast<hrandqr*>(pg->object[q]));
                ++(record ? s.qrtexts : s.qrtextsastray);
            }
        }
        s.rowcnt9999 = pg->rowcnt[9999];
        s.rowcnt10000 = pg->rowcnt[10000];
        return s;
    }
    // Serves the window until `until` holds or `ms` have passed; whether it holds.
    static bool pump(const std::function<bool()>& until, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!until() && std::chrono::steady_clock::now() < end) {
            CheckSynchronize();
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return until();
    }
    // Waits (serving the window) until the job MPDFPrint started has ended.
    bool finish()
    {
        pump([] { return !SmartForm->jobrunning(); }, 60000);
        CheckSynchronize();
        Application->ProcessMessages();
        return !SmartForm->jobrunning() && threadalivecnt == 0 && hThreads[0] == nullptr && !SmartForm->pages;
    }
    // Sets a key of the program folder's design.ini, as the program writes it.
    void setting(const char* section, const char* key, const String& value)
    {
        TIniFile(String(folder->path("design.ini"))).WriteString(section, key, value);
    }
    String setting(const char* section, const char* key)
    {
        return TIniFile(String(folder->path("design.ini"))).ReadString(section, key, "");
    }
    void open(const QString& vdp)
    {
        SmartForm->openxml(String(vdp));
        ASSERT_TRUE(boxes.empty()) << boxes.front();
    }

    std::unique_ptr<testsupport::ProgramFolder> folder;
    std::vector<std::string> boxes;
    std::vector<TForm*> before;
    TForm* oldmain = nullptr;
    std::string output, proposed;
    int savedialogs = 0;
    // The previews the job's end opened (no reader is started in the tests).
    std::vector<std::string> opened;
    std::vector<SeenPage> seen;
};

// The fonts pdffonts lists, joined by blanks.
std::string fontnames(const std::string& pdf)
{
    std::string all;
    for (const auto& f : testsupport::pdfFonts(pdf)) all += f.name + " ";
    return all;
}

// True when the PDF embeds a subset of a font whose name holds `face`.
bool embeds(const std::string& pdf, const std::string& face)
{
    for (const auto& f : testsupport::pdfFonts(pdf))
        if (f.name.find(face) != std::string::npos && f.embedded && f.subset) return true;
    return false;
}

std::string pagetext(const std::vector<testsupport::PdfWord>& words)
{
    std::string all;
    for (const auto& w : words) all += w.text + " ";
    return all;
}

TEST_F(Assembly, TheSampleBecomesAJobOfEveryKindAndPrintsEachRecordOnBothSides)
{
    open(QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    ASSERT_EQ(SmartForm->recordcnt, 2);
    SmartForm->rowcnt[9999] = 5;
    SmartForm->rowcnt[10000] = 7;
    output = folder->path("out/sample.pdf").toStdString();
    QDir().mkpath(folder->path("out"));
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(finish());
    EXPECT_EQ(savedialogs, 1);
    EXPECT_EQ(proposed, ChangeFileExt(SmartForm->datafilename, ".pdf").toStdString()) << "the data file's name, as a PDF";

    // The records: one per element control, with the field names of the
    // source and every data line.
    ASSERT_EQ(seen.size(), 2u);
    const std::multiset<std::string> front = {"shape", "shape", "shape", "shape", "text", "text",
                                              "image", "image", "code",  "qrcode"};
    EXPECT_EQ(seen[0].kinds, front);
    for (const char* kind : {"shape", "datamatrx", "randqr", "randline", "curvetext", "randgrid", "moncode", "text"})
        EXPECT_EQ(seen[1].kinds.count(kind), 1u + (std::string(kind) == "text")) << kind;  // randqr's caption is a text
    // The caption is drawn from its code's job record, not from the control.
    EXPECT_EQ(seen[1].qrtexts, 1);
    EXPECT_EQ(seen[1].qrtextsastray, 0);
    for (const SeenPage& p : seen) {
        EXPECT_EQ(p.fields, (std::vector<std::string>{"名称", "编号", "数量"}));
        EXPECT_EQ(p.lines, 6);
        EXPECT_TRUE(p.shared) << "the values are not copied";
        EXPECT_EQ(p.recordcnt, 2);
        EXPECT_EQ(p.count, int(p.kinds.size()));
        EXPECT_EQ(p.rowcnt9999, 5);
        EXPECT_EQ(p.rowcnt10000, 0) << "only the first 10,000 page counts are carried";
    }
    // The fixed picture is no field; the variable one is bound to its field.
    ASSERT_EQ(seen[0].images.size(), 2u);
    EXPECT_EQ(seen[0].images[0].first, "");
    EXPECT_NE(seen[0].images[0].second.find("logo.png"), std::string::npos);
    EXPECT_EQ(seen[0].images[1].first, "名称");

    // The output: front and back of each record, the record's values on its
    // front, the static QR readable.
    ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    ASSERT_EQ(testsupport::pdfPageCount(output), 4);
    auto words = testsupport::pdfWords(output);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_NE(pagetext(words[0]).find("镕钢制品"), std::string::npos) << pagetext(words[0]);
    EXPECT_NE(pagetext(words[2]).find("测试标签"), std::string::npos) << pagetext(words[2]);
    EXPECT_EQ(pagetext(words[0]).find("测试标签"), std::string::npos);
    // The shipped [QRCODE] utf8=0: the system code page, as on the design page.
    for (int page : {0, 2}) {
        auto d = testsupport::decode(testsupport::renderPdfPageGray(output, page, 200), "QRCode");
        EXPECT_EQ(d.bytes, "https://tavik.example/\xD6\xD0\xCE\xC4") << "page " << page << " " << d.error;
    }
    EXPECT_EQ(SmartForm->print, 2) << "the job's end marks a finished file job";
    EXPECT_EQ(SmartForm->previewchk, 0);
    // Its rich text's 宋体 is the shipped stand-in, its Chinese drawn with real glyphs.
    EXPECT_EQ(SmartForm->errorstr.Pos("字体"), 0) << SmartForm->errorstr.toStdString();
    EXPECT_TRUE(embeds(output, "NotoSerifCJKsc")) << fontnames(output);
    EXPECT_EQ(testsupport::notdefGlyphs(output), 0);
    // A new user's first export: the variable picture finds the file named
    // by the record's 名称 beside the sample, blue for the first record and
    // green for the second, over most of its box. The curve text, which the
    // job cannot draw yet, is the only thing it reports.
    EXPECT_EQ(SmartForm->errorstr.Pos("图片"), 0) << SmartForm->errorstr.toStdString();
    EXPECT_EQ(SmartForm->errorstr.Pos("曲线文字未输出"), 1) << SmartForm->errorstr.toStdString();
    const int dpi = 50;
    for (int page : {0, 2}) {
        const testsupport::RgbImage g = testsupport::renderPdfPageRgb(output, page, dpi);
        int blue = 0, green = 0, all = 0;
        for (int y = int(54 / 25.4 * dpi); y < int(84 / 25.4 * dpi) && y < g.height; ++y)
            for (int x = int(150 / 25.4 * dpi); x < int(190 / 25.4 * dpi) && x < g.width; ++x, ++all) {
                const uint8_t* c = g.at(x, y);
                blue += c[2] > c[0] + 80 && c[2] > c[1] + 40;
                green += c[1] > c[0] + 80 && c[1] > c[2] + 30;
            }
        SCOPED_TRACE(page);
        EXPECT_GT(all, 0);
        EXPECT_GT(page == 0 ? blue : green, all / 3);
        EXPECT_EQ(page == 0 ? green : blue, 0);
    }
}

// The sample as a new user exports it, through File → 导出PDF and the output
// dialog: every code on every page reads, with ZXing, as the design page's
// picture of that element reads for the same record, bytes and all; the
// drug-supervision code prints its bars.
TEST_F(Assembly, EveryCodeOfTheSamplePrintsWhatTheDesignPageShows)
{
    open(QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    ASSERT_EQ(SmartForm->recordcnt, 2);
    struct Code {
        TImage* control;
        const char* format;
        int side;  // 0 front, 1 back
        double l, t, w, h;
    };
    std::vector<Code> codes;
    size_t drug = 0;
    for (int i = 0; i < SmartForm->ComponentCount(); ++i) {
        TComponent* c = SmartForm->GetComponent(i);
        if (auto* b = dynamic_cast<TMyCode*>(c)) codes.push_back({b, "Code128", 0, b->l, b->t, b->w, b->h});
        else if (auto* q = dynamic_cast<TQrCode*>(c)) codes.push_back({q, "QRCode", 0, q->l, q->t, q->w, q->h});
        else if (auto* d = dynamic_cast<TMatrxCode*>(c)) codes.push_back({d, "DataMatrix", 1, d->l, d->t, d->w, d->h});
        else if (auto* r = dynamic_cast<TRandQr*>(c)) codes.push_back({r, "QRCode", 1, r->l, r->t, r->w, r->h});
        else if (auto* m = dynamic_cast<TMonCode*>(c)) {
            drug = codes.size();
            codes.push_back({m, "Code128", 1, m->l, m->t, m->w, m->h});
        }
    }
    ASSERT_EQ(codes.size(), 5u) << "a barcode, a QR code, a DataMatrix, a random QR code and a drug code";

    // What the design page shows for each record: the record's values, then
    // every element drawn again on the shown window at 400 %, so that every
    // module is whole pixels wide.
    std::vector<std::vector<testsupport::Decoded>> shown(2);
    for (int record = 1; record <= 2; ++record) {
        ASSERT_EQ(SmartForm->showdata(record), 0);
        SmartForm->Show();
        for (int zoom : {1, 0}) {  // 200 % first: the change to 400 % draws every element
            SmartForm->ComboBox3->ItemIndex = zoom;
            SmartForm->ComboBox3Change(SmartForm->ComboBox3);
        }
        for (const Code& c : codes) {
            ASSERT_TRUE(c.control->Picture()->Bitmap) << String(c.control->Name).toStdString();
            shown[size_t(record - 1)].push_back(
                testsupport::decode(testsupport::grayOf(c.control->Picture()->Bitmap->image()), c.format));
            if (std::string(c.format) != "QRCode") continue;
            // Its copy on the clipboard (复制到剪贴板) is the same symbol.
            SmartForm->StretchHandle1->Detach();
            SmartForm->StretchHandle1->Attach(c.control);
            SmartForm->NClipBoard->Click();
            const auto copied =
                testsupport::decode(testsupport::grayOf(QGuiApplication::clipboard()->image()), "QRCode");
            EXPECT_EQ(copied.bytes, shown[size_t(record - 1)].back().bytes) << String(c.control->Name).toStdString();
            SmartForm->StretchHandle1->Detach();
        }
        SmartForm->Hide();
    }

    output = folder->path("sample.pdf").toStdString();
    testsupport::ModalExpected modal;
    QTimer::singleShot(0, [&] { PrinterFrm->ExportPDFBtn->Click(); });
    SmartForm->Noutprint->Click();
    ASSERT_TRUE(finish());
    ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    ASSERT_EQ(testsupport::pdfPageCount(output), 4);
    // The curve text is the one thing of the sample the job does not draw.
    EXPECT_EQ(SmartForm->errorstr.Pos("码"), 0) << SmartForm->errorstr.toStdString();
    EXPECT_EQ(SmartForm->errorstr.Pos("code"), 0) << SmartForm->errorstr.toStdString();

    const int dpi = 400;
    for (int record = 1; record <= 2; ++record)
        for (int side = 0; side < 2; ++side) {
            const int page = 2 * (record - 1) + side;
            const testsupport::GrayImage sheet = testsupport::renderPdfPageGray(output, page, dpi);
            ASSERT_GT(sheet.width, 0);
            for (size_t k = 0; k < codes.size(); ++k) {
                const Code& c = codes[k];
                if (c.side != side) continue;
                SCOPED_TRACE(testing::Message() << String(c.control->Name).toStdString() << ", record " << record);
                const testsupport::Decoded& design = shown[size_t(record - 1)][k];
                ASSERT_TRUE(design.ok) << "the design page's picture: " << design.error;
                // The element's box on the page, inside a white quiet zone.
                auto dots = [&](double mm) { return int(mm / 25.4 * dpi); };
                const int x0 = dots(c.l), y0 = dots(c.t), bw = dots(c.w), bh = dots(c.h), quiet = 40;
                testsupport::GrayImage box(bw + 2 * quiet, bh + 2 * quiet);
                for (int y = 0; y < bh && y0 + y < sheet.height; ++y)
                    for (int x = 0; x < bw && x0 + x < sheet.width; ++x)
                        box.at(x + quiet, y + quiet) = sheet.at(x0 + x, y0 + y);
                const testsupport::Decoded printed = testsupport::decode(box, c.format);
                ASSERT_TRUE(printed.ok) << printed.error;
                EXPECT_EQ(printed.bytes, design.bytes) << "printed " << printed.text << ", shown " << design.text;
                EXPECT_EQ(printed.text, design.text);
                EXPECT_EQ(printed.symbologyIdentifier, design.symbologyIdentifier);
            }
        }
    // The drug code: FNC1, the AI 21 and the element's 20 digits.
    EXPECT_EQ(shown[0][drug].text, "2181234567890123456789");
    EXPECT_EQ(shown[0][drug].symbologyIdentifier, "]C1");
}

// The standard label of bench/job as a user prints it, with the shipped
// settings only: the data's Chinese names in the stand-in of the rich
// text's 宋体 (the font box's glyphs, never empty boxes), the Latin batch
// line and the barcode digits too.
class StandardLabel : public Assembly {
protected:
    static constexpr const char* kEans[] = {"6900000000014", "6900000000021", "6900000000038"};
    void print(const std::vector<std::string>& names, const QByteArray& vdp = {})
    {
        if (vdp.isEmpty()) QFile::copy(QString(TAVIK_SOURCE_DIR) + "/bench/job/standard.vdp", folder->path("standard.vdp"));
        else ASSERT_TRUE(folder->writeBytes("standard.vdp", vdp));
        std::string csv = "id,name,batch,ean13,url\n";
        for (size_t i = 0; i < names.size(); ++i)
            csv += std::to_string(i + 1) + "," + names[i] + ",B00000" + std::to_string(i + 1) + "," + kEans[i % 3] +
                   ",https://trace.example.org/q?id=" + std::to_string(i + 1) + "\n";
        ASSERT_TRUE(folder->writeBytes("standard.csv", QByteArray::fromStdString(csv)));
        open(folder->path("standard.vdp"));
        output = folder->path("standard.pdf").toStdString();
        ASSERT_TRUE(SmartForm->MPDFPrint());
        ASSERT_TRUE(finish());
        ASSERT_TRUE(testsupport::qpdfCheck(output));
    }
};

TEST_F(StandardLabel, ChineseNamesPrintInTheShippedFonts)
{
    const std::vector<std::string> names = {"产品甲", "鲜榨橙汁", "苹果醋"};
    print(names);
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    for (const auto& f : testsupport::pdfFonts(output))
        EXPECT_TRUE(f.embedded && f.subset && f.unicode) << f.name;
    EXPECT_TRUE(embeds(output, "NotoSerifCJKsc")) << fontnames(output);     // 宋体
    EXPECT_TRUE(embeds(output, "LiberationSans")) << fontnames(output);     // the barcode's Arial
    EXPECT_EQ(testsupport::notdefGlyphs(output), 0);
    auto words = testsupport::pdfWords(output);
    ASSERT_EQ(words.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NE(pagetext(words[i]).find(names[i]), std::string::npos) << pagetext(words[i]);
        // Ink in the name's box (2, 2, 38 x 5 mm): a stroke of each character.
        const int dpi = 300;
        auto page = testsupport::renderPdfPageGray(output, int(i), dpi);
        ASSERT_GT(page.width, 0);
        const double px = dpi / 25.4;
        int dark = 0;
        for (int y = int(2 * px); y < int(7 * px); ++y)
            for (int x = int(2 * px); x < int(40 * px); ++x) dark += page.at(x, y) < 128;
        EXPECT_GT(dark, 150 * int(std::u32string(QString::fromStdString(names[i]).toStdU32String()).size()));
        EXPECT_EQ(testsupport::decode(page, "EAN13").text, kEans[i]) << "the barcode is still read";
    }
}

// A template made on Windows: a rich text in 宋体 and a text of its own font
// Arial print in their stand-ins, each font by its own name.
TEST_F(StandardLabel, WindowsFontNamesPrintInTheirStandIns)
{
    QFile in(QString(TAVIK_SOURCE_DIR) + "/bench/job/standard.vdp");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray vdp = in.readAll();
    // The batch line in Arial by itself; the barcode without digits.
    vdp.replace("expstr=\"%C5%FA%B4%CE+%5Bbatch%5D\"", "expstr=\"%5Bbatch%5D\" fontname=\"Arial\" fontsize=\"8\"");
    vdp.replace("hastext=\"true\"", "hastext=\"false\"");
    ASSERT_NE(vdp.indexOf("fontname=\"Arial\" fontsize"), -1);
    print({"中文名称"}, vdp);
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_TRUE(embeds(output, "NotoSerifCJKsc")) << fontnames(output);
    EXPECT_TRUE(embeds(output, "LiberationSans")) << fontnames(output);
    EXPECT_EQ(testsupport::pdfFonts(output).size(), 2u) << fontnames(output);
    const std::string text = pagetext(testsupport::pdfWords(output)[0]);
    EXPECT_NE(text.find("中文名称"), std::string::npos) << text;
    EXPECT_NE(text.find("B000001"), std::string::npos) << text;
}

// A character that no installed font has: the job says which record it is
// in, and the other records print as they are.
TEST_F(StandardLabel, ACharacterNoFontHasIsAnErrorOfItsRecord)
{
    print({"产品甲", "产品\xF4\x8F\xBF\xBD", "苹果醋"});  // U+10FFFD in the second
    const std::string error = SmartForm->errorstr.toStdString();
    EXPECT_NE(error.find("记录2"), std::string::npos) << error;
    EXPECT_NE(error.find("U+10FFFD"), std::string::npos) << error;
    EXPECT_EQ(error.find("另有"), std::string::npos) << "one error, of one record: " << error;
    EXPECT_EQ(testsupport::notdefGlyphs(output), 1) << "the one character, nothing else";
}

TEST_F(Assembly, BoundFieldsReachEveryRecordsPage)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 3);
    output = folder->path("bound.pdf").toStdString();
    // A record preview on show is closed before the job is built; the
    // progress window stands in for the main window until Timer3 sees the
    // job's end.
    SmartForm->Show();
    SmartForm->N26->Enabled = true;
    ASSERT_TRUE(SmartForm->MPDFPrint());
    EXPECT_FALSE(SmartForm->N26->Enabled);
    EXPECT_FALSE(SmartForm->Visible);
    EXPECT_TRUE(Progress->Visible);
    EXPECT_TRUE(SmartForm->Timer3->Enabled);
    ASSERT_TRUE(finish());
    SmartForm->Timer3->Fire();
    EXPECT_TRUE(SmartForm->Visible);
    EXPECT_FALSE(Progress->Visible);
    EXPECT_FALSE(SmartForm->Timer3->Enabled);
    EXPECT_EQ(SmartForm->printflag, 1);
    EXPECT_EQ(Progress->ProgressBar1->Position, 200);
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(SmartForm->recordcnt, 3) << "the source's record count is put back";
    EXPECT_EQ(SmartForm->recno, 1);
    ASSERT_TRUE(testsupport::qpdfCheck(output));
    ASSERT_EQ(testsupport::pdfPageCount(output), 3);
    auto words = testsupport::pdfWords(output);
    const char* names[] = {"Apple-1", "Pear-2", "Plum-3"};
    const char* eans[] = {"6901234567892", "6900000000021", "6900000000038"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NE(pagetext(words[size_t(i)]).find(names[i]), std::string::npos) << pagetext(words[size_t(i)]);
        auto page = testsupport::renderPdfPageGray(output, i, 300);
        EXPECT_EQ(testsupport::decode(page, "EAN13").text, eans[i]);
        EXPECT_EQ(testsupport::decode(page, "QRCode").text, "https://trace.example.org/q?id=" + std::to_string(i + 1));
    }
}

TEST_F(Assembly, StopsWithoutAJobWhenAFontIsMissingOrTheFileIsNotChosen)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    // The save dialog cancelled: no job, no file, the main window up.
    output.clear();
    SmartForm->Timer3->Enabled = true;
    EXPECT_FALSE(SmartForm->MPDFPrint());
    EXPECT_EQ(savedialogs, 1);
    EXPECT_TRUE(SmartForm->Visible);
    EXPECT_FALSE(SmartForm->Timer3->Enabled);
    EXPECT_FALSE(SmartForm->jobrunning());
    EXPECT_TRUE(boxes.empty());

    // A text whose font is neither installed nor in the substitution table, as
    // in a template made elsewhere: the message names it, the output file is
    // never asked for.
    output = folder->path("never.pdf").toStdString();
    {
        QFile f(kFixtures + "bound.vdp");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(folder->writeBytes("bound.vdp", f.readAll().replace("DejaVu Sans", "Not Installed Sans")));
    }
    open(folder->path("bound.vdp"));
    EXPECT_FALSE(SmartForm->MPDFPrint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "字体Not Installed Sans不存在！");
    {
        QFile log(logpath().qt());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("字体Not Installed Sans不存在！")) << "the log says it too";
    }
    EXPECT_EQ(savedialogs, 1);
    EXPECT_FALSE(SmartForm->jobrunning());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
    QFile::remove(folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    boxes.clear();
    open(folder->path("bound.vdp"));

    // A barcode whose font is missing stops the job the same way.
    TMyCode* code = nullptr;
    for (int k = 0; k < SmartForm->Scroll0->ControlCount(); ++k)
        if (auto* c = dynamic_cast<TMyCode*>(SmartForm->Scroll0->GetControl(k))) code = c;
    ASSERT_NE(code, nullptr);
    code->FFont->Name = String("Missing Barcode Font");
    boxes.clear();
    EXPECT_FALSE(SmartForm->MPDFPrint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "字体Missing Barcode Font不存在！");
    EXPECT_EQ(savedialogs, 1);
    code->FFont->Name = String("Arial");

    // A print job whose printer dialog is cancelled ends before the file.
    boxes.clear();
    SmartForm->print = 11;
    EXPECT_FALSE(SmartForm->MPDFPrint());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(savedialogs, 1);
    EXPECT_FALSE(SmartForm->jobrunning());
}

// Every element kind of the kinds' table becomes one job record of the class
// its entry names; the previews (rich text, shape image) become none.
TEST_F(Assembly, EveryElementKindBecomesTheRecordItsEntryNames)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    // The template brings a text, a barcode and a QR code with fonts that
    // are installed; one control of each other kind joins them (the outside
    // library's code with the settings it reads).
    setting("WECODE", "d", "4");
    setting("WECODE", "c", "30");
    TComponent* owner = SmartForm;
    using K = ElementKind;
    const std::pair<K, std::function<TControl*()>> added[] = {
        {K::richtext, [owner] { return new TRichImage(owner); }},
        {K::picture, [owner] { return new TMyImage(owner); }},
        {K::curvetext, [owner] { return new TCurveImage(owner); }},
        {K::shape, [owner] { return new TMyShape(owner); }},
        {K::shapeimage, [owner] { return new TShapeImage(owner); }},
        {K::moncode, [owner] { return new TMonCode(owner); }},
        {K::randqr, [owner] { return new TRandQr(owner); }},
        {K::datamatrix, [owner] { return new TMatrxCode(owner); }},
        {K::randline, [owner] { return new TRandLine(owner); }},
        {K::randgrid, [owner] { return new TRandGrid(owner); }},
        {K::wecode, [owner] { return new TWeCode(owner); }},
    };
    for (const auto& [kind, make] : added) {
        TControl* c = make();
        ASSERT_TRUE(iskind(c, kind)) << elementkinds()[size_t(kind)].classname;
        c->Parent = SmartForm->Scroll0;
    }
    std::set<K> present;
    int elements = 0;
    for (int k = 0; k < SmartForm->Scroll0->ControlCount(); ++k)
        if (const ElementKindEntry* e = elementkind(SmartForm->Scroll0->GetControl(k))) {
            present.insert(e->kind);
            elements += e->element;
        }
    ASSERT_EQ(present.size(), elementkindcount) << "a control of every kind is on the page";

    // The records are complete when the file is asked for; the job is
    // cancelled there.
    output.clear();
    EXPECT_FALSE(SmartForm->MPDFPrint());
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(int(seen[0].kinds.size()), elements) << "one record per element, none per preview";
    for (const ElementKindEntry& e : elementkinds()) {
        SCOPED_TRACE(e.classname);
        EXPECT_EQ(e.jobclass != nullptr, e.element);
        if (e.jobclass) {
            EXPECT_GE(seen[0].kinds.count(e.jobclass), 1u);
        }
    }
}

// A design bound to data does not start without it: a source that cannot be
// read or has no records, and a bound field the source lacks, stop the job
// before its file is asked for, with the cause named; nothing is written.
TEST_F(Assembly, ABoundDesignWithoutItsDataWritesNothing)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    struct Row {
        const char* what;
        QByteArray csv;   // null: a folder stands under the file's name
        const char* said;
    } rows[] = {
        {"a header without records", "id,name,ean13,url\r\n", "没有记录"},
        {"a folder", QByteArray(), "没有记录"},
        {"a source without the field ean13", "id,name,url\r\n1,Apple-1,https://x/1\r\n", "ean13"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QFile::remove(folder->path("bound.csv"));
        QDir(folder->path("bound.csv")).removeRecursively();
        if (r.csv.isNull()) ASSERT_TRUE(QDir().mkpath(folder->path("bound.csv")));
        else ASSERT_TRUE(folder->writeBytes("bound.csv", r.csv));
        {
            // A data file that cannot be read brings up the wizard, which the
            // user cancels.
            testsupport::ModalExpected modal;
            QTimer::singleShot(0, [] {
                if (SeldatasrcForm && SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
            });
            SmartForm->openxml(String(folder->path("bound.vdp")));
        }
        boxes.clear();
        output = folder->path("never.pdf").toStdString();
        const int asked = savedialogs;
        EXPECT_FALSE(SmartForm->MPDFPrint());
        EXPECT_EQ(savedialogs, asked) << "no output file is asked for";
        EXPECT_FALSE(SmartForm->jobrunning());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(r.said), std::string::npos) << boxes[0];
        EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
    }
    // The field's message names the element too.
    EXPECT_NE(boxes[0].find("BARCODE"), std::string::npos) << boxes[0];
}

TEST_F(Assembly, PreviewsGoToTheWorkFolderWithoutAsking)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    SmartForm->previewchk = 2;
    SmartForm->print = 0;
    ASSERT_TRUE(SmartForm->MPDFPrint());
    // A second output while the first runs is refused, the first goes on
    // (it cannot have ended: its start waits for this thread).
    EXPECT_FALSE(SmartForm->MPDFPrint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("尚未结束"), std::string::npos) << boxes[0];
    // Nor can the values it shares be replaced by a new connect.
    TStringList* values = SmartForm->m_pDataTable.get();
    SmartForm->NnewconnectClick(nullptr);
    EXPECT_EQ(SmartForm->m_pDataTable.get(), values);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("输出任务正在进行"), std::string::npos) << boxes[1];
    EXPECT_TRUE(finish());
    EXPECT_EQ(savedialogs, 0);
    EXPECT_EQ(SmartForm->outfile, ProgramDir() + "temp/print.pdf");
    // The job's end shows the preview as temp/preview.pdf.
    ASSERT_EQ(opened.size(), 1u);
    const std::string preview = (ProgramDir() + "temp/preview.pdf").toStdString();
    EXPECT_EQ(opened[0], preview);
    EXPECT_TRUE(testsupport::qpdfCheck(preview));
    EXPECT_EQ(testsupport::pdfPageCount(preview), 3);
    EXPECT_EQ(SmartForm->print, 2);
    EXPECT_EQ(SmartForm->previewchk, 0);
}

}  // namespace

namespace {

TEST_F(Assembly, EverySheetComesAsOftenAsTheOutputDialogAsks)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    // The output dialog's copies box.
    TEdit* copies = PrinterFrm->CopyEdt;
    ASSERT_NE(copies, nullptr);
    const std::pair<const char*, int> rows[] = {{"2", 6}, {"", 3}, {"x", 3}};
    for (const auto& [text, pages] : rows) {
        SCOPED_TRACE(text);
        copies->Text = String(text);
        output = folder->path(QString("copies%1.pdf").arg(pages)).toStdString();
        ASSERT_TRUE(SmartForm->MPDFPrint());
        ASSERT_TRUE(finish());
        EXPECT_TRUE(testsupport::qpdfCheck(output));
        EXPECT_EQ(testsupport::pdfPageCount(output), pages);
    }
}

// File → 导出PDF as a user reaches it: the output dialog comes first, and
// the records chosen there are the pages of the file.
TEST_F(Assembly, TheFileMenusExportOpensTheOutputDialogForTheChosenRecords)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QString csv = "id,name,ean13,url\n";
    for (int i = 1; i <= 12; ++i)
        csv += QString("%1,Item-%1,6901234567892,https://trace.example.org/q?id=%1\n").arg(i);
    folder->write("bound.csv", csv);
    open(folder->path("bound.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 12);

    // One visible 导出PDF in the File menu, with its shortcut; the plain job
    // it ends in is hidden.
    TMenuItem* exportitem = nullptr;
    int visible = 0;
    for (int i = 0; i < SmartForm->Nfile->Count(); ++i) {
        TMenuItem* it = SmartForm->Nfile->GetItem(i);
        if (it->Visible && it->Caption == String("导出PDF")) ++visible, exportitem = it;
    }
    ASSERT_EQ(visible, 1);
    EXPECT_EQ(exportitem, SmartForm->Noutprint);
    EXPECT_EQ(exportitem->ShortCut, TextToShortCut("Ctrl+E"));
    EXPECT_FALSE(SmartForm->Nexppdf->Visible);
    EXPECT_FALSE(SmartForm->Nprint->Visible);
    EXPECT_TRUE(SmartForm->Nmakeprint->Visible);
    EXPECT_EQ(SmartForm->Nmakeprint->Parent(), SmartForm->Nfile);

    output = folder->path("chosen.pdf").toStdString();
    bool dialogshown = false;
    testsupport::ModalExpected modal;
    QTimer::singleShot(0, [&] {
        dialogshown = PrinterFrm->Visible && PrinterFrm->Modal();
        PrinterFrm->Edit1->Text = "5-9";
        PrinterFrm->Edit1->OnExit(PrinterFrm->Edit1);
        PrinterFrm->ExportPDFBtn->Click();
    });
    exportitem->Click();
    EXPECT_TRUE(dialogshown);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    ASSERT_EQ(testsupport::pdfPageCount(output), 5);
    auto words = testsupport::pdfWords(output);
    ASSERT_EQ(words.size(), 5u);
    EXPECT_NE(pagetext(words[0]).find("Item-5"), std::string::npos) << pagetext(words[0]);
    EXPECT_NE(pagetext(words[4]).find("Item-9"), std::string::npos) << pagetext(words[4]);
}

// The tool bar's Open answered with `vdp`; no dialog is answered after it.
void toolbaropen(const QString& vdp)
{
    vcl::SetDialogHook([&](TCommonDialog* d) {
        if (dynamic_cast<TSaveDialog*>(d) || !dynamic_cast<TOpenDialog*>(d)) return false;
        static_cast<TOpenDialog*>(d)->FileName = String(vdp);
        return true;
    });
    SmartForm->SButtonopen->Click();
    vcl::SetDialogHook(nullptr);
}

// The window as a user drives it through a session: the tool bar's Open,
// the output dialog of File → 导出PDF, the record preview and its
// navigator, the save. Every page is read back with pdftotext.
class WindowRoads : public Assembly {
protected:
    // Two templates of one label, its text showing the bound field alone
    // (no expression), and `n` records named Rec1 ... Recn.
    void labels(int n)
    {
        QFile f(kFixtures + "bound.vdp");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray vdp = f.readAll();
        const QByteArray expression = "expstr=\"%5Bname%5D\" ";
        ASSERT_EQ(vdp.count(expression), 1);
        vdp.replace(expression, "expstr=\"\" ");
        ASSERT_TRUE(folder->writeBytes("label.vdp", vdp));
        ASSERT_TRUE(folder->writeBytes("other.vdp", vdp));
        QString csv = "id,name,ean13,url\n";
        for (int i = 1; i <= n; ++i) csv += QString("%1,Rec%1,6901234567892,https://trace.example.org/q?id=%1\n").arg(i);
        folder->write("bound.csv", csv);
    }
    // The tool bar's Open, answered with `vdp`; the save dialogs after it
    // are answered with `output`.
    void openfromtoolbar(const QString& vdp)
    {
        toolbaropen(vdp);
        vcl::SetDialogHook([this](TCommonDialog* d) {
            auto* save = dynamic_cast<TSaveDialog*>(d);
            if (!save) return false;
            save->FileName = String(output);
            return true;
        });
        ASSERT_EQ(SmartForm->vdpfilename, String(vdp));
        ASSERT_TRUE(boxes.empty()) << boxes.front();
    }
    // File → 导出PDF into `file`: the output dialog is answered with `range`
    // typed into 所选记录 (none: as it stands); `shown` gets what the field
    // showed when its button was pressed.
    void exportrecords(const char* file, const char* range, std::string* shown = nullptr)
    {
        output = folder->path(file).toStdString();
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [=] {
            if (range) {
                PrinterFrm->Edit1->Text = range;
                PrinterFrm->Edit1->OnExit(PrinterFrm->Edit1);
            }
            if (shown) *shown = PrinterFrm->Edit1->Text->toStdString();
            PrinterFrm->ExportPDFBtn->Click();
        });
        SmartForm->Noutprint->Click();
        ASSERT_TRUE(finish());
        ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    }
    // The record names ("Rec" and a number) each page of the output holds.
    std::vector<std::string> pagenames() const
    {
        std::vector<std::string> names;
        for (const auto& page : testsupport::pdfWords(output)) {
            std::string here;
            for (const auto& w : page)
                if (w.text.rfind("Rec", 0) == 0) here += (here.empty() ? "" : " ") + w.text;
            names.push_back(here);
        }
        return names;
    }
    static std::vector<std::string> recs(int from, int to)
    {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back("Rec" + std::to_string(i));
        return out;
    }
    TMyTrans* text() const { return dynamic_cast<TMyTrans*>(SmartForm->FindComponent("vedit1")); }
};

// The range the output dialog shows when its button is pressed is the one
// that prints, also after another template was opened: the dialog keeps
// its choices while the new template's records come all marked.
TEST_F(WindowRoads, TheRangeTheDialogShowsIsTheRangeThatPrints)
{
    labels(200);
    openfromtoolbar(folder->path("label.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 200);
    exportrecords("first.pdf", "1-3");
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(pagenames(), recs(1, 3));

    openfromtoolbar(folder->path("other.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 200);
    std::string shown;
    exportrecords("second.pdf", nullptr, &shown);
    EXPECT_EQ(shown, "1-3") << "the dialog keeps its range";
    EXPECT_EQ(pagenames(), recs(1, 3));

    // The record box's 首页 writes its range into the field; that range
    // prints, without the field being left first.
    output = folder->path("first-only.pdf").toStdString();
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [] {
            PrinterFrm->ComboBox2->ItemIndex = 1;
            PrinterFrm->ComboBox2->OnChange(PrinterFrm->ComboBox2);
            PrinterFrm->ExportPDFBtn->Click();
        });
        SmartForm->Noutprint->Click();
    }
    ASSERT_TRUE(finish());
    EXPECT_EQ(pagenames(), recs(1, 1));

    // A range that does not read keeps the dialog open: nothing is printed.
    boxes.clear();
    output = folder->path("never.pdf").toStdString();
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [] {
            PrinterFrm->Edit1->Text = "2-x";
            PrinterFrm->ExportPDFBtn->Click();
            EXPECT_TRUE(PrinterFrm->Visible);
            PrinterFrm->Cancel->Click();
        });
        SmartForm->Noutprint->Click();
    }
    ASSERT_TRUE(finish());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "页码范围不正确！");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
}

// A record preview shows the records and leaves the design as it was: a
// text showing the bound field follows the navigator while the preview is
// on, shows its placeholder again when it is closed, and every page of the
// export and the saved template hold what the design holds.
TEST_F(WindowRoads, APreviewLeavesTheDesignAsItWas)
{
    labels(200);
    openfromtoolbar(folder->path("label.vdp"));
    ASSERT_NE(text(), nullptr);
    EXPECT_EQ(text()->Text->Trim().toStdString(), "[name]");

    SmartForm->OpenPreview->Click();
    ASSERT_TRUE(finish()) << "the preflight check of the preview ends";
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(SmartForm->ClosePreview->Enabled);
    EXPECT_EQ(text()->Text->Trim().toStdString(), "Rec1");
    SmartForm->SButtonendrec->Click();
    EXPECT_EQ(SmartForm->recno, 200);
    EXPECT_EQ(String(SmartForm->StringGrid1->Cells[1][2]), String("Rec200")) << "the field grid";
    EXPECT_EQ(text()->Text->Trim().toStdString(), "Rec200");
    SmartForm->SButtonprerecClick(nullptr);
    EXPECT_EQ(text()->Text->Trim().toStdString(), "Rec199");
    SmartForm->ClosePreview->Click();
    EXPECT_FALSE(SmartForm->ClosePreview->Enabled);
    EXPECT_EQ(text()->Text->Trim().toStdString(), "[name]");

    exportrecords("all.pdf", "1...");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(pagenames(), recs(1, 200));

    // A preview left on when the template is saved is closed first; the
    // file holds the placeholder, no record's value.
    SmartForm->OpenPreview->Click();
    ASSERT_TRUE(finish());
    SmartForm->SButtonnextrecClick(nullptr);
    SmartForm->SButtonsave->Click();
    ASSERT_TRUE(SmartForm->lastsaveok);
    boxes.clear();
    QFile saved(folder->path("label.vdp"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray file = saved.readAll();
    EXPECT_TRUE(file.contains("[name]"));
    EXPECT_FALSE(file.contains("Rec")) << file.toStdString();
    EXPECT_EQ(text()->Text->Trim().toStdString(), "[name]");

    // Opened again, it prints every record's own name.
    openfromtoolbar(folder->path("label.vdp"));
    EXPECT_EQ(text()->Text->Trim().toStdString(), "[name]");
    exportrecords("again.pdf", "198...");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(pagenames(), recs(198, 200));
}

// The bundled sample, previewed and moved to its last record, closed,
// exported and saved. Its variable picture shows each record's own picture
// (a file named by the record alone, read by its content as the job reads
// it); its text keeps "[名称]", which the print fills through its
// expression (the preview fills only the bracket form of the field,
// "【名称】"); the file saved holds the design.
TEST_F(WindowRoads, TheSamplesPreviewShowsItsRecordsAndLeavesItsDesign)
{
    openfromtoolbar(folder->path("sample/sample.vdp"));
    auto* name = dynamic_cast<TMyTrans*>(SmartForm->FindComponent("vedit2"));
    auto* picture = dynamic_cast<TMyImage*>(SmartForm->FindComponent("VPICTURE2"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(name->Text->Trim().toStdString(), "[名称]");
    // Blue for the first record, green for the second, off the white stripe.
    auto colour = [&] {
        const QImage shown = picture->Picture()->Bitmap->ToImage();
        return shown.isNull() ? QColor() : QColor(shown.pixel(shown.width() / 2, shown.height() / 6));
    };
    SmartForm->OpenPreview->Click();
    ASSERT_TRUE(finish());
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(SmartForm->ClosePreview->Enabled);
    EXPECT_GT(colour().blue(), colour().red() + 80);
    SmartForm->SButtonendrec->Click();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(SmartForm->recno, 2);
    EXPECT_GT(colour().green(), colour().red() + 80);
    EXPECT_EQ(name->Text->Trim().toStdString(), "[名称]");
    SmartForm->ClosePreview->Click();
    EXPECT_TRUE(SmartForm->OpenPreview->Enabled) << "the tool bar can open the preview again";
    EXPECT_FALSE(SmartForm->ClosePreview->Enabled);
    EXPECT_EQ(name->Text->Trim().toStdString(), "[名称]");

    exportrecords("sample.pdf", "1...");
    auto words = testsupport::pdfWords(output);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_NE(pagetext(words[0]).find("镕钢制品"), std::string::npos) << pagetext(words[0]);
    EXPECT_NE(pagetext(words[2]).find("测试标签"), std::string::npos) << pagetext(words[2]);
    EXPECT_EQ(pagetext(words[0]).find("测试标签"), std::string::npos) << pagetext(words[0]);

    boxes.clear();
    SmartForm->N10->Click();
    ASSERT_TRUE(finish());
    SmartForm->SButtonendrec->Click();
    SmartForm->SButtonsave->Click();
    ASSERT_TRUE(SmartForm->lastsaveok);
    boxes.clear();
    openfromtoolbar(folder->path("sample/sample.vdp"));
    name = dynamic_cast<TMyTrans*>(SmartForm->FindComponent("vedit2"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text->Trim().toStdString(), "[名称]") << "the saved template holds the placeholder";
}

}  // namespace

namespace {

// The print road with a CUPS scheduler of the test's own: two queues, the
// default one ("office") and the label printer the dialog chooses.
class Printing : public Assembly {
protected:
    void SetUp() override
    {
        Assembly::SetUp();
        cups = std::make_unique<testsupport::CupsServer>();
        if (!cups->ok()) GTEST_SKIP() << cups->why();
        std::string error;
        ASSERT_TRUE(cups->addQueue("office", &error)) << error;
        ASSERT_TRUE(cups->addQueue("labels", &error)) << error;
        ASSERT_TRUE(cups->setDefault("office"));
        QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
        QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    }
    void TearDown() override
    {
        cups.reset();
        Assembly::TearDown();
    }
    // The print command as the user gives it (the File menu's "打印"): the
    // output dialog answered with `queue` chosen (none: the default it
    // shows) and `copies`.
    void printcommand(const char* queue, const char* copies)
    {
        bool asked = false;
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [=, &asked] {
            asked = PrinterFrm->Visible && PrinterFrm->flag == 1;
            if (queue) PrinterFrm->ComboBox1->ItemIndex = PrinterFrm->ComboBox1->Items()->IndexOf(queue);
            PrinterFrm->CopyEdt->Text = copies;
            PrinterFrm->PrintBtnClick(nullptr);
        });
        SmartForm->Nmakeprint->Click();
        EXPECT_TRUE(asked) << "the output dialog asks for the printer";
        ASSERT_TRUE(finish());
    }
    std::unique_ptr<testsupport::CupsServer> cups;
};

TEST_F(Printing, ALabelArrivesOnTheChosenQueueAtItsOwnSizeWithItsCopies)
{
    open(folder->path("bound.vdp"));
    // A 60 x 40 mm label.
    SmartForm->PageWidth = 60;
    SmartForm->PageHeight = 40;
    printcommand("labels", "2");
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(savedialogs, 0) << "a print job asks for no file name";
    EXPECT_EQ(SmartForm->printname, "labels");
    EXPECT_EQ(SmartForm->lastprintjob.printer, "labels");
    EXPECT_EQ(SmartForm->lastprintjob.media, "Custom.60x40mm");
    EXPECT_EQ(SmartForm->lastprintjob.name, "labels-" + IntToStr(SmartForm->lastprintjob.id));
    EXPECT_NE(String(PrinterFrm->PrintLabel->Caption).Pos(SmartForm->lastprintjob.name), 0) << "the job's id and state are shown";
    ASSERT_TRUE(cups->waitIdle()) << cups->log();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cups->output("office")))) << "not the default queue";
    const auto pages = testsupport::arrivedPages(cups->output("labels"));
    const char* names[] = {"Apple-1", "Apple-1", "Pear-2", "Pear-2", "Plum-3", "Plum-3"};
    ASSERT_EQ(pages.size(), 6u) << cups->log();
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pages[i].width, 60 * 72 / 25.4, 0.5);
        EXPECT_NEAR(pages[i].height, 40 * 72 / 25.4, 0.5);
        EXPECT_EQ(pages[i].rotation, 0);
        EXPECT_NE(pages[i].text.find(names[i]), std::string::npos) << pages[i].text;
    }
    // Unscaled and unturned: the name stays at its place on the label, 2 mm
    // from the left edge and from the top.
    const auto words = testsupport::pdfWords(cups->output("labels"));
    ASSERT_FALSE(words.empty());
    auto name = std::find_if(words[0].begin(), words[0].end(), [](const auto& w) { return w.text == "Apple-1"; });
    ASSERT_NE(name, words[0].end());
    EXPECT_NEAR(name->xMin, 2 * 72 / 25.4, 3);
    EXPECT_LT(name->yMin, 8 * 72 / 25.4);
}

// The printer gets the records the dialog's range shows, also when another
// template was opened since the range was chosen.
TEST_F(Printing, TheRangeTheDialogShowsIsWhatArrivesAfterAnotherTemplate)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("other.vdp"));
    toolbaropen(folder->path("bound.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 3);
    auto names = [this] {
        std::string all;
        for (const auto& p : testsupport::arrivedPages(cups->output("labels")))
            for (const char* n : {"Apple-1", "Pear-2", "Plum-3"})
                if (p.text.find(n) != std::string::npos) all += std::string(all.empty() ? "" : " ") + n;
        return all;
    };
    PrinterFrm->Edit1->Text = "2-3";
    PrinterFrm->Edit1->OnExit(PrinterFrm->Edit1);
    printcommand("labels", "1");
    ASSERT_TRUE(cups->waitIdle()) << cups->log();
    EXPECT_EQ(names(), "Pear-2 Plum-3");
    QFile::remove(QString::fromStdString(cups->output("labels")));

    toolbaropen(folder->path("other.vdp"));
    ASSERT_EQ(SmartForm->vdpfilename, String(folder->path("other.vdp")));
    EXPECT_EQ(String(PrinterFrm->Edit1->Text), String("2-3"));
    printcommand("labels", "1");
    ASSERT_TRUE(cups->waitIdle()) << cups->log();
    EXPECT_EQ(names(), "Pear-2 Plum-3");
}

TEST_F(Printing, AnImposedSheetArrivesOnTheDefaultQueueAsItsA4)
{
    open(folder->path("bound.vdp"));
    // Three 80 x 50 mm labels, two across and three down on an A4 sheet.
    PageSetForm->ImpositeChk->Checked = true;
    SmartForm->ImpositeChk = true;
    Imposition->WidthEdt->Text = "210";
    Imposition->HeightEdt->Text = "297";
    Imposition->ColNum->Text = "2";
    Imposition->RowNum->Text = "3";
    Imposition->colnum = 2;
    Imposition->rownum = 3;
    CutForm->RadioButton1->Checked = true;
    printcommand(nullptr, "1");
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(SmartForm->lastprintjob.printer, "office");
    EXPECT_EQ(SmartForm->lastprintjob.media, "iso_a4_210x297mm") << "the queue's own A4";
    ASSERT_TRUE(cups->waitIdle()) << cups->log();
    const auto pages = testsupport::arrivedPages(cups->output("office"));
    ASSERT_EQ(pages.size(), 1u) << cups->log();
    EXPECT_NEAR(pages[0].width, 595.3, 1);
    EXPECT_NEAR(pages[0].height, 841.9, 1);
    EXPECT_EQ(pages[0].rotation, 0);
    for (const char* name : {"Apple-1", "Pear-2", "Plum-3"}) EXPECT_NE(pages[0].text.find(name), std::string::npos);
    SmartForm->ImpositeChk = false;
    PageSetForm->ImpositeChk->Checked = false;
}

TEST_F(Printing, AFailedPrintSaysWhyAndKeepsThePdf)
{
    open(folder->path("bound.vdp"));
    struct Case {
        const char* what;
        const char* queue;
        bool stopped;
        const char* says;
    };
    const Case cases[] = {
        {"a queue that is gone", "gone", false, "打印失败：打印机“gone”不存在"},
        {"a stopped scheduler", "labels", true, "打印失败：无法连接打印服务 CUPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stopped) cups->stop();
        boxes.clear();
        SmartForm->print = 1;
        SmartForm->printname = c.queue;
        ASSERT_TRUE(SmartForm->MPDFPrint());
        ASSERT_TRUE(finish());
        const std::string error = SmartForm->errorstr.toStdString();
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
        const std::string kept = (ProgramDir() + "temp/print.pdf").toStdString();
        EXPECT_NE(error.find("PDF文件保留在：" + kept), std::string::npos) << error;
        EXPECT_EQ(testsupport::pdfPageCount(kept), 3);
        EXPECT_FALSE(QFile::exists(folder->path("temp/print0.pdf")));
        ASSERT_EQ(boxes.size(), 1u) << "said once";
        EXPECT_EQ(boxes[0], error);
    }
    SmartForm->print = 0;
}

TEST_F(Printing, AJobWithErrorsIsNotSentToThePrinter)
{
    // A text whose expression cannot be evaluated: an error of every record.
    QFile vdp(folder->path("bound.vdp"));
    ASSERT_TRUE(vdp.open(QIODevice::ReadOnly));
    QByteArray text = vdp.readAll();
    vdp.close();
    ASSERT_TRUE(text.contains("expstr=\"%5Bname%5D\""));
    text.replace("expstr=\"%5Bname%5D\"", "expstr=\"nosuchfunction(%5Bname%5D)\"");
    folder->write("broken.vdp", text);
    open(folder->path("broken.vdp"));
    SmartForm->print = 1;
    SmartForm->printname = "labels";
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(finish());
    const std::string error = SmartForm->errorstr.toStdString();
    EXPECT_EQ(error.rfind("作业有错误，没有发送到打印机：", 0), 0u) << error;
    EXPECT_NE(error.find("nosuchfunction"), std::string::npos) << error;
    ASSERT_TRUE(cups->waitIdle());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cups->output("labels"))));
    EXPECT_EQ(testsupport::runTool({"lpstat", "-W", "completed", "-o"}).output, "") << "no job reached CUPS";
    EXPECT_FALSE(QFile::exists(folder->path("temp/print0.pdf")));
    SmartForm->print = 0;
}

// A queue changed as its administrator changes it (cupsdisable, cupsreject ...).
void queueadmin(const std::vector<std::string>& argv)
{
    const testsupport::ToolResult r = testsupport::runTool(argv);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The dialog of File → 打印 as the user opens it: `look` runs while it is
// shown, then 退出 closes it.
void opendialog(const std::function<void()>& look, std::chrono::seconds within = std::chrono::seconds(10))
{
    bool shown = false;
    testsupport::ModalExpected modal(within);
    QTimer::singleShot(0, [&] {
        shown = PrinterFrm->Visible && PrinterFrm->flag == 1;
        look();
        PrinterFrm->Cancel->Click();
    });
    SmartForm->Nmakeprint->Click();
    EXPECT_TRUE(shown);
}

// A queue chosen from the printer box, as the user's click chooses it.
void pick(const char* queue)
{
    QComboBox* box = PrinterFrm->ComboBox1->Combo();
    const int i = box->findText(queue);
    ASSERT_GE(i, 0) << queue;
    box->setCurrentIndex(i);
    box->activated(i);
}

TEST_F(Printing, TheStateLineTellsTheChosenQueueAsCupsKeepsIt)
{
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> admin;
        int tiff;  // 2: a jet device is configured as well
        const char* state;
    };
    const Case cases[] = {
        {"idle and enabled", {}, 1, "就绪"},
        {"stopped", {{"cupsdisable", "labels"}}, 1, "脱机"},
        {"rejecting jobs", {{"cupsreject", "labels"}}, 1, "脱机"},
        {"stopped and rejecting jobs", {{"cupsdisable", "labels"}, {"cupsreject", "labels"}}, 1, "脱机"},
        {"idle and enabled beside a jet device", {}, 2, "就绪"},
        {"stopped beside a jet device", {{"cupsdisable", "labels"}}, 2, "脱机"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queueadmin({"cupsenable", "labels"});
        queueadmin({"cupsaccept", "labels"});
        for (const auto& a : c.admin) queueadmin(a);
        SmartForm->tiff = c.tiff;
        opendialog([&] {
            pick("office");
            EXPECT_EQ(PrinterFrm->Label5->Caption, "就绪") << "the default queue, idle and enabled";
            pick("labels");
            EXPECT_EQ(PrinterFrm->Label5->Caption, c.state) << "when chosen";
            // The jet link's timer tells only the jet device's link.
            SmartForm->TimerPrintTimer(nullptr);
            EXPECT_EQ(PrinterFrm->Label5->Caption, c.state) << "after the link timer";
        });
        opendialog([&] {
            EXPECT_EQ(PrinterFrm->ComboBox1->Text, "labels");
            EXPECT_EQ(PrinterFrm->Label5->Caption, c.state) << "at the next opening";
        });
    }
    // A name being typed that CUPS does not offer is no printer to print on.
    SmartForm->tiff = 1;
    opendialog([&] {
        PrinterFrm->ComboBox1->Text = "lab";
        PrinterFrm->ComboBox1->OnChange(PrinterFrm->ComboBox1);
        EXPECT_EQ(PrinterFrm->Label5->Caption, "脱机");
    });
}

TEST_F(Printing, ThePrintLineFollowsTheJobUntilCupsHasCompletedIt)
{
    open(folder->path("bound.vdp"));
    SmartForm->PageWidth = 60;
    SmartForm->PageHeight = 40;
    // A stopped queue keeps the job waiting until it is started again.
    struct Case {
        const char* what;
        bool startedwhileshown;  // else before the dialog opens again
    };
    for (const Case& c : {Case{"started while the dialog is shown", true}, Case{"started while it is closed", false}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(cups->output("labels")));
        queueadmin({"cupsdisable", "labels"});
        printcommand("labels", "1");
        ASSERT_GT(SmartForm->lastprintjob.id, 0);
        // The state, then the reasons CUPS gives in brackets.
        const std::string job = ("打印作业 " + SmartForm->lastprintjob.name + "：").toStdString();
        auto says = [&](const String& line, const char* state) {
            return line.toStdString().rfind(job + state, 0) == 0;
        };
        EXPECT_PRED2(says, PrinterFrm->PrintLabel->Caption, "等待打印");
        if (!c.startedwhileshown) {
            queueadmin({"cupsenable", "labels"});
            ASSERT_TRUE(cups->waitIdle()) << cups->log();
        }
        String first, last;
        opendialog(
            [&] {
                first = PrinterFrm->PrintLabel->Caption;
                if (c.startedwhileshown) {
                    queueadmin({"cupsenable", "labels"});
                    pump([] { return String(PrinterFrm->PrintLabel->Caption).Pos("已完成") > 0; }, 50000);
                }
                last = PrinterFrm->PrintLabel->Caption;
            },
            std::chrono::seconds(60));
        EXPECT_PRED2(says, first, c.startedwhileshown ? "等待打印" : "已完成");
        EXPECT_PRED2(says, last, "已完成");
        EXPECT_EQ(SmartForm->lastprintjob.state, 9) << "the window's job record follows too";
        ASSERT_TRUE(cups->waitIdle()) << cups->log();
        EXPECT_EQ(testsupport::arrivedPages(cups->output("labels")).size(), 3u) << "the three labels arrived";
        QFile::remove(QString::fromStdString(cups->output("labels")));
    }
}

TEST_F(Printing, TheChosenQueueIsKeptAtTheNextOpeningAsTheCopiesAre)
{
    open(folder->path("bound.vdp"));
    SmartForm->PageWidth = 60;
    SmartForm->PageHeight = 40;
    auto shown = [] {
        std::pair<std::string, std::string> s;
        opendialog([&] { s = {String(PrinterFrm->ComboBox1->Text).toStdString(), String(PrinterFrm->CopyEdt->Text).toStdString()}; });
        return s;
    };
    using Shown = std::pair<std::string, std::string>;
    EXPECT_EQ(shown(), Shown("office", "1")) << "the default queue at the first opening";
    struct Row {
        const char* what;
        std::function<void()> choose;
        Shown next;
    };
    const Row rows[] = {
        {"chosen and left with 退出",
         [] {
             opendialog([] {
                 pick("labels");
                 PrinterFrm->CopyEdt->Text = "3";
             });
         },
         {"labels", "3"}},
        {"the default chosen back", [] { opendialog([] { pick("office"); }); }, {"office", "3"}},
        {"printed on", [this] { printcommand("labels", "2"); }, {"labels", "2"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.choose();
        EXPECT_EQ(shown(), r.next);
        EXPECT_EQ(shown(), r.next) << "and at the opening after";
    }
    ASSERT_TRUE(cups->waitIdle()) << cups->log();
    // A queue that CUPS no longer offers gives way to the default.
    queueadmin({"lpadmin", "-x", "labels"});
    EXPECT_EQ(shown(), Shown("office", "2"));
}

}  // namespace

TEST_F(Assembly, TheOlderPpmlCommandWritesTheWholeJobBesideItsFile)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    output = folder->path("job.ppml").toStdString();
    SmartForm->NPPMLClick(nullptr);
    ASSERT_TRUE(finish());
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(savedialogs, 1) << "the job start does not ask again";
    for (const char* f : {"job.pdf", "job_tmp.pdf", "job.ppml", "job.zip"})
        EXPECT_TRUE(QFile::exists(folder->path(f))) << f;
    EXPECT_EQ(testsupport::pdfPageCount(folder->path("job.pdf").toStdString()), 3);
    auto r = testsupport::runTool({"xmllint", "--noout", folder->path("job.ppml").toStdString()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(SmartForm->ppml, 1);
    SmartForm->ppml = 0;
}

TEST_F(Assembly, TheWindowMergesAFinishedPartWhenAsked)
{
    auto onepage = [&](const QString& rel, double w, double h) {
        PDF* p = PDF_new();
        const std::string name = folder->path(rel).toStdString();
        EXPECT_NE(PDF_begin_document(p, name.c_str(), 0, ""), -1);
        PDF_begin_page_ext(p, w, h, "");
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        PDF_delete(p);
    };
    QDir().mkpath(folder->path("temp"));
    onepage("temp/print0_0.pdf", 200, 100);
    onepage("temp/print0_1.pdf", 100, 300);
    SmartForm->outfile = folder->path("merged.pdf");
    SmartForm->copies = 1;
    TMessage none{WM_PDFPROGRESS, 0, 0, 0};
    SmartForm->PDFProgressEvent(none);
    EXPECT_FALSE(QFile::exists(folder->path("merged.pdf")));
    SendMessage(SmartForm, WM_PDFPROGRESS, 0, 1);
    const std::string merged = folder->path("merged.pdf").toStdString();
    ASSERT_TRUE(testsupport::qpdfCheck(merged));
    EXPECT_EQ(testsupport::pdfPageCount(merged), 2);
    EXPECT_FALSE(QFile::exists(folder->path("temp/print0_0.pdf")));
    // The second output file, from the second temporary file on.
    onepage("temp/print0_1.pdf", 100, 300);
    SendMessage(SmartForm, WM_PDFPROGRESS, 1, 2);
    EXPECT_EQ(testsupport::pdfPageCount(folder->path("merged1.pdf").toStdString()), 1);
    // The job draws a sheet once: its copies are placed by the merge.
    onepage("temp/print0_1.pdf", 100, 300);
    SmartForm->copies = 2;
    SendMessage(SmartForm, WM_PDFPROGRESS, 1, 2);
    EXPECT_EQ(testsupport::pdfPageCount(folder->path("merged1.pdf").toStdString()), 2);
    SmartForm->copies = 1;
    SmartForm->outfile = "";
}

namespace {

std::string ean13(long n)
{
    char d[13];
    std::snprintf(d, sizeof d, "690%09ld", n);
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (d[i] - '0') * (i % 2 ? 3 : 1);
    return std::string(d, 12) + char('0' + (10 - sum % 10) % 10);
}

// The bound design with its text alone, as bound.vdp beside a source of
// `records` records (bound.csv).
bool textjob(const testsupport::ProgramFolder& folder, int records)
{
    QFile in(kFixtures + "bound.vdp");
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray kept;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (!line.contains("<object") || line.contains("type=\"vtxt\"")) kept += line + "\n";
    std::string csv = "id,name,ean13,url\n";
    for (int i = 1; i <= records; ++i)
        csv += std::to_string(i) + ",Item-" + std::to_string(i) + "," + ean13(i) + ",https://trace.example.org/q?id=" +
               std::to_string(i) + "\n";
    return folder.writeBytes("bound.vdp", kept) && folder.writeBytes("bound.csv", QByteArray::fromStdString(csv));
}

// The window's heartbeat once started: a beat every 20 ms that calls `each`,
// and the longest gap between two beats, in ms.
class Heartbeat {
public:
    explicit Heartbeat(std::function<void()> each)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, each = std::move(each)] {
            const auto now = std::chrono::steady_clock::now();
            longest = std::max<long long>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count());
            last_ = now;
            each();
        });
    }
    void start()
    {
        last_ = std::chrono::steady_clock::now();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    long long longest = 0;

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

TEST_F(Assembly, ALongJobShowsProgressPausesAndStopsWithoutBlockingTheWindow)
{
    // The bound design with its text alone: the job's own pace, not the
    // codes', is what is watched here.
    ASSERT_TRUE(textjob(*folder, 3000));
    open(folder->path("bound.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 3000);
    SmartForm->percnt = 500;

    // The window's heartbeat, and the progress the job-watching timer shows.
    std::vector<int> bar;
    Heartbeat beat([&] {
        SmartForm->Timer3Timer(nullptr);
        bar.push_back(Progress->ProgressBar1->Position);
    });
    auto written = [] { return SmartForm->pdfthread ? SmartForm->pdfthread->sheetswritten.load() : -1; };

    output = folder->path("long.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    beat.start();
    ASSERT_TRUE(pump([&] { return written() >= 200; }, 30000));
    PrinterFrm->SuspendBtnClick(nullptr);
    ASSERT_TRUE(pump([&] { return hThreads[0] && hThreads[0]->Suspended(); }, 5000));
    pump([] { return false; }, 200);  // further workers end the sheet they are on, then hold
    const int held = written();
    pump([] { return false; }, 2000);
    EXPECT_EQ(written(), held) << "no sheet while paused";
    PrinterFrm->PrintBtnClick(nullptr);  // Print resumes a paused job
    ASSERT_TRUE(pump([&] { return !SmartForm->jobrunning(); }, 60000));
    ASSERT_TRUE(finish());
    SmartForm->Timer3Timer(nullptr);
    beat.stop();
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(PrinterFrm->PrintLabel->Caption, "3000/3000");
    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_TRUE(std::any_of(bar.begin(), bar.end(), [](int v) { return v > 0 && v < 200; }));
    EXPECT_EQ(Progress->ProgressBar1->Position, 200);
    // A window the job held would stop for whole seconds; a loaded machine
    // or a sanitizer build stretches a beat to a few hundred milliseconds.
    EXPECT_LE(beat.longest, 1000) << "the window never blocked";
    // Parts of 1000 pages, each whole.
    int total = 0;
    for (const char* part : {"long.pdf", "long1.pdf", "long2.pdf"}) {
        SCOPED_TRACE(part);
        const std::string f = folder->path(part).toStdString();
        EXPECT_TRUE(testsupport::qpdfCheck(f));
        total += testsupport::pdfPageCount(f);
    }
    EXPECT_EQ(total, 3000);
    EXPECT_TRUE(QDir(folder->path("temp")).entryList(QDir::Files).isEmpty());

    // Stopped mid-job: it ends within a sheet and leaves a whole file of
    // the sheets from the first on, in record order, or none. One worker
    // keeps every sheet it drew; with several (the shipped setting: one per
    // core, here up to one for each of the 6 documents), sheets a worker
    // drew past one still unfinished before them are left out, and a stop
    // before the first document's worker drew its first sheet leaves no file.
    output = folder->path("stopped.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(pump([&] { return written() >= 50; }, 30000));
    const int workers = SmartForm->pdfthread ? SmartForm->pdfthread->workercount(3000) : 1;
    PrinterFrm->StopBtnClick(nullptr);
    const int atstop = written();
    ASSERT_TRUE(finish());
    const int pages = QFile::exists(QString::fromStdString(output)) ? testsupport::pdfPageCount(output) : 0;
    if (workers == 1) {
        EXPECT_GE(pages, atstop);
    }
    EXPECT_LE(pages, atstop + workers) << "each worker ends the sheet it is drawing";
    EXPECT_TRUE(QDir(folder->path("")).entryList({"stopped.pdf.part*"}, QDir::Files).isEmpty())
        << "no part left under the file's working name";
    if (pages > 0) {
        EXPECT_TRUE(testsupport::qpdfCheck(output));
        const auto words = testsupport::pdfWords(output);
        ASSERT_EQ(int(words.size()), pages);
        auto shows = [](const std::vector<testsupport::PdfWord>& page, const std::string& item) {
            return std::any_of(page.begin(), page.end(), [&](const auto& w) { return w.text == item; });
        };
        EXPECT_TRUE(shows(words.front(), "Item-1")) << pagetext(words.front());
        EXPECT_TRUE(shows(words.back(), "Item-" + std::to_string(pages))) << pagetext(words.back());
    }
    EXPECT_TRUE(QDir(folder->path("temp")).entryList(QDir::Files).isEmpty());
    printover = 0;
}

namespace {

// The further workers of a job draw their sheets slowly: the first text of
// a sheet waits `sheetms` first; the first worker's sheets take no longer
// than they do. The sheets each worker has drawn are counted.
struct SlowSheets {
    int sheetms;
    std::mutex m;
    std::map<const PDFThread*, int> drawn;

    void install(PDFThread& w, int ms)
    {
        const DrawOperation text = w.operations["text"];
        auto last = std::make_shared<int>(0);
        w.operations["text"] = [this, &w, text, last, ms](PDF* p, double x, double y, hobject* e) {
            if (*last != w.pageno) {
                *last = w.pageno;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                std::lock_guard<std::mutex> l(m);
                ++drawn[&w];
            }
            return text(p, x, y, e);
        };
    }
    std::map<const PDFThread*, int> counts()
    {
        std::lock_guard<std::mutex> l(m);
        return drawn;
    }
};

}  // namespace

// Four workers drawing slow sheets from the output dialog's OK: the window's
// count climbs through the job to its total, the pause holds every worker,
// and the window's own loop is never held.
TEST_F(Assembly, FourSlowWorkersKeepTheWindowLiveAndPauseTogether)
{
    const int sheets = 32;  // one label a sheet, 2 sheets a temporary document: 4 documents a worker
    ASSERT_EQ(setting("PRINT", "workers"), "0");
    setting("PRINT", "workers", "4");
    ASSERT_TRUE(textjob(*folder, sheets));
    open(folder->path("bound.vdp"));
    SmartForm->percnt = 2;
    // A window that waited for a worker's sheet would stop for 300 ms; one
    // that waited for the others once the first worker is through, for
    // seconds.
    SlowSheets slow{300, {}, {}};
    int workers = 0;
    SmartForm->jobprepare = [&](PDFThread& t) {
        workers = t.workercount(sheets);
        slow.install(t, 0);
        t.prepareworker = [&](PDFThread& w) { slow.install(w, slow.sheetms); };
    };

    std::vector<int> counts;     // the counts the window showed, in order
    int midway = 0;              // counts shown between a quarter and three quarters, the job running
    Heartbeat beat([&] {
        const QString shown = String(PrinterFrm->PrintLabel->Caption).qt();
        if (!shown.endsWith("/" + QString::number(sheets))) return;
        const int n = shown.section('/', 0, 0).toInt();
        if (counts.empty() || counts.back() != n) counts.push_back(n);
        if (n >= sheets / 4 && n <= 3 * sheets / 4 && SmartForm->jobrunning()) ++midway;
    });
    auto total = [&] {
        int n = 0;
        for (const auto& [w, c] : slow.counts()) n += c;
        return n;
    };

    output = folder->path("slow.pdf").toStdString();
    PrinterFrm->PrintLabel->Caption = "";
    ASSERT_TRUE(SmartForm->MPDFPrint());
    beat.start();
    ASSERT_TRUE(pump([&] { return slow.counts().size() == 4 && total() >= 12; }, 60000));
    EXPECT_EQ(workers, 4);
    PrinterFrm->SuspendBtnClick(nullptr);
    const bool paused = pump([&] { return hThreads[0] && hThreads[0]->Suspended(); }, 10000);
    EXPECT_TRUE(paused) << "the first worker never held";
    if (paused) {
        // Every worker ends the sheet it is on, then holds.
        pump([] { return false; }, 3 * slow.sheetms);
        const auto held = slow.counts();
        pump([] { return false; }, 1500);
        EXPECT_EQ(slow.counts(), held) << "a worker drew on while the job was paused";
    }
    PrinterFrm->PrintBtnClick(nullptr);  // Print resumes a paused job
    ASSERT_TRUE(pump([&] { return !SmartForm->jobrunning(); }, 60000));
    // The last count was posted as the job ended: the window shows it at
    // its next messages, which may come after it has seen the job's end.
    pump([&] { return !counts.empty() && counts.back() == sheets; }, 2000);
    beat.stop();
    ASSERT_TRUE(finish());
    SmartForm->jobprepare = nullptr;

    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(total(), sheets);
    EXPECT_TRUE(testsupport::qpdfCheck(output));
    EXPECT_EQ(testsupport::pdfPageCount(output), sheets);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << ::testing::PrintToString(counts);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), sheets);
    EXPECT_GT(midway, 0) << "the count rose while the workers drew: " << ::testing::PrintToString(counts);
    // Sanitized builds run everything several times slower.
    EXPECT_LT(beat.longest, 200 * TAVIK_TIMEOUT_SCALE) << "the window's loop was held";
}

namespace {

constexpr int kSharedRecords = 300;

// Waits up to `ms` for the file `path`; whether it is there.
bool waitforfile(const String& path, int ms)
{
    for (int i = 0; i < ms / 5 && !FileExists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return FileExists(path);
}

// This test program and a test of it to run alone in a process of its own.
std::unique_ptr<QProcess> designer(const QString& folder, const char* role)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAVIK_SHARED_PROGRAM", folder);
    env.insert("TAVIK_DESIGNER", role);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setWorkingDirectory(folder);  // the test's own may be gone
    p->start(QFile::symLinkTarget("/proc/self/exe"),
             {"--gtest_also_run_disabled_tests", "--gtest_filter=Assembly.DISABLED_OneOfTwoDesigners"});
    return p;
}

}  // namespace

// One of the two designers of the next test, in a process of its own on
// their shared program folder. The first one's job holds its workers
// midway until the second one's job has started; the second one starts its
// job once the first one's is midway.
TEST_F(Assembly, DISABLED_OneOfTwoDesigners)
{
    const char* role = std::getenv("TAVIK_DESIGNER");
    ASSERT_NE(role, nullptr);
    const bool first = std::string(role) == "first";
    const String shared = ProgramDir();
    EXPECT_EQ(jobfoldername() == "temp", first) << jobfoldername().toStdString();
    if (first) std::ofstream((shared + "first-holds").toStdString()) << "the program folder";
    open(shared.qt() + "bound.vdp");
    ASSERT_EQ(SmartForm->recordcnt, kSharedRecords);
    SmartForm->percnt = 10;
    std::atomic<bool> released{!first};
    auto hold = [&](PDFThread& w) {
        const DrawOperation text = w.operations["text"];
        w.operations["text"] = [&, text](PDF* p, double x, double y, hobject* e) {
            if (!released && w.pageno > 30) {
                std::ofstream((shared + "first-running").toStdString()) << "midway";
                waitforfile(shared + "second-started", 60000 * TAVIK_TIMEOUT_SCALE);
                released = true;
            }
            return text(p, x, y, e);
        };
    };
    if (first) {
        SmartForm->jobprepare = [&](PDFThread& t) {
            hold(t);
            t.prepareworker = hold;
        };
    } else {
        ASSERT_TRUE(waitforfile(shared + "first-running", 60000 * TAVIK_TIMEOUT_SCALE));
    }
    output = (shared + role + ".pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    if (!first) std::ofstream((shared + "second-started").toStdString()) << "started";
    ASSERT_TRUE(finish());
    SmartForm->jobprepare = nullptr;
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_TRUE(released);
}

// Two designers on one program folder, the second one's job started while
// the first one's runs: each works in its own job folder, and both outputs
// come whole, every record on its page.
TEST(TwoDesigners, JobsOverlappingOnOneProgramFolderBothComeWhole)
{
    testsupport::ensureQtApplication("output_tests");
    testsupport::ProgramFolder shared;
    ASSERT_TRUE(textjob(shared, kSharedRecords));
    const QString folder = shared.path("");
    auto a = designer(folder, "first");
    ASSERT_TRUE(a->waitForStarted());
    // The second starts once the first holds the program folder.
    const bool holds = waitforfile(String(shared.path("first-holds")), 60000 * TAVIK_TIMEOUT_SCALE);
    if (!holds) a->kill(), a->waitForFinished();
    ASSERT_TRUE(holds) << a->readAll().toStdString();
    auto b = designer(folder, "second");
    ASSERT_TRUE(b->waitForStarted());
    for (QProcess* p : {a.get(), b.get()}) {
        const bool ended = p->waitForFinished(180000 * TAVIK_TIMEOUT_SCALE);
        if (!ended) p->kill(), p->waitForFinished();
        EXPECT_TRUE(ended);
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    for (const char* name : {"first.pdf", "second.pdf"}) {
        SCOPED_TRACE(name);
        const std::string out = shared.path(name).toStdString();
        ASSERT_TRUE(testsupport::qpdfCheck(out));
        const auto words = testsupport::pdfWords(out);
        ASSERT_EQ(int(words.size()), kSharedRecords);
        for (int i = 0; i < kSharedRecords; ++i)
            EXPECT_TRUE(std::any_of(words[size_t(i)].begin(), words[size_t(i)].end(),
                                    [&](const auto& w) { return w.text == "Item-" + std::to_string(i + 1); }))
                << "page " << i + 1;
    }
    // The second designer's folders went with it; the first one's stay for
    // the next designer that holds the folder.
    const QStringList left = QDir(folder).entryList({"temp*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, (QStringList{"temp", "templ"}));
}

// The sample's random code prints what its design page shows, its address
// and its caption: ZXing reads the same text off the element's picture and
// off every back page of the exported PDF.
TEST_F(Assembly, TheSamplesRandomCodePrintsWhatItsDesignPageShows)
{
    open(QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    TRandQr* code = nullptr;
    for (int i = 0; i < SmartForm->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TRandQr*>(SmartForm->GetComponent(i))) code = c;
    ASSERT_NE(code, nullptr);
    const auto shown = testsupport::decode(testsupport::grayOf(code->Picture()->Bitmap()->image()), "QRCode");
    ASSERT_TRUE(shown.ok) << shown.error;
    EXPECT_EQ(shown.text, "https://tavik.example/q?c=0001");
    output = folder->path("sample.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(finish());
    ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    ASSERT_EQ(testsupport::pdfPageCount(output), 4);
    for (int back : {1, 3}) {
        const auto printed = testsupport::decode(testsupport::renderPdfPageGray(output, back, 300), "QRCode");
        ASSERT_TRUE(printed.ok) << back << ": " << printed.error;
        EXPECT_EQ(printed.text, shown.text) << back;
    }
}

// A random QR code's caption drawn in colour groups takes its text from the
// code's job record: the code's data after its last "/".
TEST_F(Assembly, ACaptionInColourGroupsDrawsItsCodesValues)
{
    open(QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    TMyTrans* caption = nullptr;
    for (int i = 0; i < SmartForm->ComponentCount(); ++i)
        if (auto* t = dynamic_cast<TMyTrans*>(SmartForm->GetComponent(i)); t && t->randqr) caption = t;
    ASSERT_NE(caption, nullptr);
    auto* code = static_cast<TRandQr*>(caption->randqr);
    code->caption = "https://tavik.example/q/WXYZ";
    caption->rows = 2;
    caption->cols = 2;
    output = folder->path("groups.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(finish());
    ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    auto words = testsupport::pdfWords(output);
    ASSERT_EQ(words.size(), 4u);
    for (int back : {1, 3}) {
        bool drawn = false;
        for (const auto& w : words[size_t(back)]) drawn = drawn || w.text == "WXYZ";
        EXPECT_TRUE(drawn) << back << ": " << pagetext(words[size_t(back)]);
    }
}

namespace {

// A two-sided 60 x 40 mm label of every element kind the job draws, four to
// a 150 x 110 mm sheet with cut marks and sheet numbers: the front with
// shapes, a plain text, texts of a field, of serial numbers and counters,
// of the page number and record, a fitted line, a rich text, a picture
// named by a field, a random QR code with its caption, random lines and a
// random grid; the back with a QR code, a DataMatrix and a PDF417.
QString kindsvdp()
{
    const char* text = "degree=\"0\" hollow=\"false\" stroke=\"false\" vertical=\"false\" rotate=\"0\" opacity=\"100\" "
                       "randflag=\"0\" pathwidth=\"0\" RowSpace=\"20\" LetterSpace=\"0\" VPosition=\"top\" "
                       "alignment=\"0\" angle=\"0\" horizscale=\"100\" fcolor=\"0_0_0_100\"";
    auto vtxt = [&](const char* box, int id, const char* expstr, int type) {
        // In one call: the encoded expression holds "%2" and the like.
        return QString("    <object type=\"vtxt\" foreground=\"%1\" picid=\"%2\" expstr=\"%3\" %4 autotype=\"%5\"/>\n")
            .arg(box, QString::number(id), QString(QUrl::toPercentEncoding(expstr)), text, QString::number(type));
    };
    QString v = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                "<root width=\"60\" height=\"40\" iwidth=\"150\" iheight=\"110\" rownum=\"2\" colnum=\"2\" igroup=\"1\" "
                "seq_start_index=\"-1\" seq_num_index=\"-1\" spacechk=\"false\" RadioButton1=\"false\" "
                "RadioButton2=\"false\" RadioButton3=\"true\" HLevel=\"1\" VLevel=\"2\" OverLevel=\"3\" "
                "HComboBox=\"从左到右\" VComboBox=\"从上到下\" Overlay=\"从前到后\" Mirror=\"长边翻转\" originx=\"0\" "
                "originy=\"0\" tmargin=\"0\" bmargin=\"0\" lmargin=\"0\" rmargin=\"0\" RadioButton11=\"true\" "
                "RadioButton21=\"false\" CutChk=\"true\" BOffset=\"1\" BLen=\"3\" ThinEdt=\"0.1\" margin=\"0\" "
                "space=\"0\" Offset=\"0\" SpaceChk=\"false\" AlignChk=\"false\" PageNoBox=\"true\" prefix=\"Sheet\" "
                "footsize=\"8\" footleft=\"5\" footbottom=\"3\" bl=\"1\" ImpositeChk=\"true\" mergefilename=\"\" "
                "datafilename=\"kinds.csv\" picid=\"1\" connectstr=\"Provider=Microsoft.Jet.OLEDB.4.0;Data "
                "Source=.\\;Extended Properties=&quot;text;HDR=Yes;FMT=Delimited&quot;\" sql=\"select * from "
                "[kinds#csv]\">\n"
                "  <page id=\"0\" title=\"Page0\">\n"
                "    <v_line strokeweight=\"0.3\" style=\"position:absolute;LEFT:1;TOP:39;\" to=\"59,39\" "
                "strokecolor=\"0_100_100_0\"/>\n"
                "    <v_rect strokeweight=\"0.3\" style=\"position:absolute;LEFT:1;TOP:1;WIDTH:58;HEIGHT:37\" "
                "strokecolor=\"#ff0000\" fillcolor=\"10_0_0_0\"/>\n"
                "    <v_oval strokeweight=\"0.3\" style=\"position:absolute;LEFT:34;TOP:33;WIDTH:4;HEIGHT:4\" "
                "strokecolor=\"0_0_0_100\"/>\n"
                "    <v_roundrect strokeweight=\"0.3\" arcsize=\"1\" style=\"position:absolute;LEFT:40;TOP:33;WIDTH:8;"
                "HEIGHT:4\" strokecolor=\"100_0_0_0\"/>\n";
    v += QString("    <object type=\"stxt\" foreground=\"2,2,30,5\" picid=\"1\" %1 autotype=\"7\"/>\n").arg(text);
    v += vtxt("2,7,30,5", 2, "[name]", 7);
    v += vtxt("2,12,30,5", 3, "COUNT(1,99999,1,6)-COUNT(5,9,2)", 7);
    v += vtxt("2,17,30,5", 4, "Page [pageno] record RECNO", 7);
    v += vtxt("2,22,30,4", 5, "[name] [batch]", 6);
    v += QString("    <object type=\"etext\" foreground=\"2,27,30,10\" picid=\"6\" %1 autotype=\"1\"/>\n").arg(text);
    v += "    <object type=\"vpic\" foreground=\"34,2,12,10\" picid=\"2\" filename=\"pic\" expstr=\"\" option=\"1\" "
         "degree=\"0\"/>\n"
         "    <object type=\"randqr\" foreground=\"34,13,16,16\" colname=\"code\" caption=\"\" "
         "url=\"https://trace.example.org/c/\" code=\"\" "
         "crosscolor=\"0_0_255:255_0_0:255_0_255:0_0_0\" cols=\"2\" rows=\"2\" qrtype=\"3\" expstr=\"\" level=\"1\" "
         "maskno=\"-1\" autoextent=\"true\" picid=\"1\" foreground1=\"34,29,20,4\" degree=\"0\" hollow=\"false\" "
         "stroke=\"false\" vertical=\"false\" pathwidth=\"0\" RowSpace=\"20\" LetterSpace=\"0\" VPosition=\"top\" "
         "angle=\"0\" horizscale=\"100\" autotype=\"7\" color=\"0_100_100_0\" fontname=\"Arial\"/>\n"
         "    <object type=\"randline\" foreground=\"48,2,10,10\" count=\"6\" rows=\"3\" cols=\"3\" rtype=\"2\" "
         "thick=\"0.2\" color=\"100_0_0_0:0_100_0_0\" colornum=\"2\" len=\"1\" checked=\"0\" picid=\"1\"/>\n"
         "    <object type=\"randgrid\" foreground=\"50,14,8,8\" colname=\"\" filename=\"\" pathname=\"\" "
         "randomcolor=\"0_0_0:255_0_0:0_255_0\" picid=\"1\"/>\n"
         "  </page>\n"
         "  <page id=\"1\" title=\"Page1\">\n"
         "    <v_rect strokeweight=\"0.3\" style=\"position:absolute;LEFT:1;TOP:1;WIDTH:58;HEIGHT:38\" "
         "strokecolor=\"0_0_0_60\"/>\n";
    v += vtxt("2,2,40,5", 7, "[name] back, page [pageno]", 7);
    v += "    <object type=\"qrcode\" foreground=\"2,8,20,20\" colname=\"\" caption=\"url\" gradientcolor=\"255_0_0\" "
         "squarecolor=\"0_0_0_100\" forecolor=\"0_0_0_100\" backcolor=\"0_0_0_0\" randomcolor=\"0_0_0_100\" "
         "crosscolor=\"0_0_0_100:0_0_0_100:0_0_0_100:0_0_0_100\" cols=\"2\" rows=\"2\" qrtype=\"-1\" randomnum=\"1\" "
         "SquareColor=\"#000000\" ForeColor=\"#000000\" BackColor=\"#ffffff\" GradientColor=\"#0000ff\" "
         "expstr=\"%5Burl%5D\" level=\"1\" maskno=\"-1\" autoextent=\"true\" picid=\"1\"/>\n"
         "    <object type=\"matrixcode\" foreground=\"26,8,14,14\" colname=\"dm\" caption=\"\" degree=\"0\" gs1=\"0\" "
         "ver=\"0\" forecolor=\"0_0_0_100\" expstr=\"\" ForeColor=\"#000000\" picid=\"1\"/>\n"
         "    <object type=\"barcode\" foreground=\"2,29,50,10\" colname=\"pdf\" thin=\"0.25\" autothin=\"1\" "
         "autoerr=\"false\" rows=\"6\" cols=\"1\" codecolor=\"0_0_0_100\" degree=\"0\" fontname=\"Arial\" "
         "fontsize=\"8\" fontcolor=\"0\" Forecolor=\"0\" fontstyle=\"\" hastext=\"false\" caption=\"\" expstr=\"\" "
         "codetype=\"25\" codealign=\"1\" picid=\"1\"/>\n"
         "  </page>\n"
         "</root>\n";
    // The rich texts in the order of the text elements (the random code's
    // caption among them).
    auto rtf = [](const char* body) {
        return QString("rtf vdp begin\n{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil DejaVu Sans;}}\n"
                       "{\\colortbl ;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}\n\\viewkind4\\uc1\\pard\\cf1\\f0"
                       "\\fs16 %1\\par\n}\nrtf vdp end\n")
            .arg(body);
    };
    for (const char* body : {"Tavik static", "[name]", "serial", "page", "[name] [batch]",
                             "Rich \\b [name]\\b0  in \\cf2 red\\cf1\\par second line [batch]", "code", "[name]"})
        v += rtf(body);
    return v;
}

// Draws a worker's random elements one at a time, each from a seed of its
// record and kind: their values are then the same on every run, however
// many workers draw. (The job's generator is one for the process, seeded
// anew by the designer, and the workers' draws from it interleave.)
void seedrandom(PDFThread& w)
{
    static std::mutex one;
    unsigned kind = 0;
    for (const char* name : {"randqr", "randline", "randgrid"}) {
        const DrawOperation draw = w.operations[name];
        w.operations[name] = [draw, &w, kind](PDF* p, double x, double y, hobject* e) {
            std::lock_guard<std::mutex> g(one);
            RandSeed = unsigned(w.recno) * 2654435761u + kind;
            return draw(p, x, y, e);
        };
        ++kind;
    }
}

class EveryKind : public Assembly {
protected:
    static constexpr int kRecords = 13;  // four sheets a side, the last with one label
    struct Run {
        int workers = 0;
        std::vector<std::string> streams, randomcodes, trace;
        std::string output, errors;
    };
    Run print(int workers)
    {
        Run r;
        setting("PRINT", "workers", IntToStr(workers));
        setting("QRCODE", "outsql", "1");
        folder->write("kinds.vdp", kindsvdp(), true);
        QString csv = "id,name,batch,url,dm,pdf,pic,code\n";
        const char* pictures[] = {"red.png", "green.png", "blue.png"};
        for (int i = 1; i <= kRecords; ++i)
            csv += QString("%1,Item-%1,B%2,https://trace.example.org/q?id=%1,DM-%2,PDF417-%2,%3,CODE-%2\n")
                       .arg(i)
                       .arg(i, 4, 10, QChar('0'))
                       .arg(pictures[i % 3]);
        folder->write("kinds.csv", csv);
        const QRgb colours[] = {qRgb(220, 0, 0), qRgb(0, 180, 0), qRgb(0, 0, 220)};
        for (int k = 0; k < 3; ++k) {
            QImage img(24, 20, QImage::Format_RGB32);
            img.fill(colours[k]);
            EXPECT_TRUE(img.save(folder->path(pictures[k])));
        }
        open(folder->path("kinds.vdp"));
        EXPECT_EQ(SmartForm->recordcnt, kRecords);
        // The random code's caption in colour groups: its text is its
        // code's, record by record.
        for (int i = 0; i < SmartForm->ComponentCount(); ++i)
            if (auto* t = dynamic_cast<TMyTrans*>(SmartForm->GetComponent(i)); t && t->randqr) t->rows = t->cols = 2;
        SmartForm->percnt = 1;  // every sheet a temporary document of its own: eight for the workers
        SmartForm->batchid = "42";
        SmartForm->corpid = "7";
        // The platform address in front of every random code: each worker's
        // trace takes it off.
        SmartForm->qrurl = "https://trace.example.org/c";
        PrinterFrm->CopyEdt->Text = "2";
        SmartForm->jobprepare = [&r](PDFThread& t) {
            r.workers = t.workercount(2 * 4);
            seedrandom(t);
            t.prepareworker = seedrandom;
        };
        output = folder->path(QString("kinds%1.pdf").arg(workers)).toStdString();
        EXPECT_TRUE(SmartForm->MPDFPrint());
        EXPECT_TRUE(finish());
        SmartForm->jobprepare = nullptr;
        PrinterFrm->CopyEdt->Text = "";
        r.errors = SmartForm->errorstr.toStdString();
        r.output = output;
        r.streams = testsupport::pdfStreams(output);
        std::ifstream trace(folder->path("output/qrcode.sql").toStdString());
        for (std::string line; std::getline(trace, line);) {
            r.trace.push_back(line);
            const auto at = line.find("'CODE-");
            if (line.find("(randomnum,") != std::string::npos && at != std::string::npos)
                r.randomcodes.push_back(line.substr(at + 1, 9));
        }
        return r;
    }
};

}  // namespace

// The label of every kind, imposed, two-sided, with copies: four workers
// draw the pages one worker draws, stream for stream (the random elements
// seeded by their record), and trace each random code once, in record
// order.
TEST_F(EveryKind, FourWorkersDrawTheOneWorkerPages)
{
    const Run one = print(1), four = print(4);
    EXPECT_EQ(one.workers, 1);
    EXPECT_EQ(four.workers, 4);
    std::vector<std::string> codes;
    for (int i = 1; i <= kRecords; ++i) codes.push_back(QString("CODE-%1").arg(i, 4, 10, QChar('0')).toStdString());
    for (const Run* r : {&one, &four}) {
        SCOPED_TRACE(r->workers);
        EXPECT_EQ(r->errors, "");
        const std::string& out = r->output;
        EXPECT_TRUE(testsupport::qpdfCheck(out)) << out;
        EXPECT_EQ(testsupport::pdfPageCount(out), 16) << "four sheets a side, each twice";
        EXPECT_EQ(r->randomcodes, codes) << "each random code traced once, in record order";
        EXPECT_EQ(r->trace.size(), size_t(2 * kRecords)) << "and the QR code's";
        // The last sheet's one label: its counters and page number are its
        // sheet's, its codes its record's.
        const auto words = testsupport::pdfWords(out);
        ASSERT_EQ(words.size(), 16u);
        const std::string front = pagetext(words[12]);
        for (const char* shown : {"Page 7 record 13", "000007-7", "Item-13 B0013", "Rich Item-13 in red", "CODE-0013"})
            EXPECT_NE(front.find(shown), std::string::npos) << shown << " in " << front;
        EXPECT_NE(pagetext(words[15]).find("Item-13 back, page 8"), std::string::npos) << pagetext(words[15]);
        const auto back = testsupport::renderPdfPageGray(out, 15, 300);
        EXPECT_EQ(testsupport::decode(back, "QRCode").text, "https://trace.example.org/q?id=13");
        // The DataMatrix read by itself, out of its label (the QR code
        // beside it leads the reader astray): the label's place on the sheet
        // from its first text, 2 mm in from the label's corner.
        const auto& backwords = words[15];
        ASSERT_FALSE(backwords.empty());
        const double mm = 300 / 25.4, left = backwords[0].xMin * 25.4 / 72 - 2, top = backwords[0].yMin * 25.4 / 72 - 2;
        testsupport::GrayImage dm(int(20 * mm), int(20 * mm));
        for (int y = 0; y < dm.height; ++y)
            for (int x = 0; x < dm.width; ++x)
                dm.at(x, y) = back.at(std::clamp(int((left + 24) * mm) + x, 0, back.width - 1),
                                      std::clamp(int((top + 5) * mm) + y, 0, back.height - 1));
        EXPECT_EQ(testsupport::decode(dm, "DataMatrix").text, "DM-0013");
        EXPECT_EQ(testsupport::decode(back, "PDF417").text, "PDF417-0013");
    }
    EXPECT_EQ(one.trace, four.trace);
    ASSERT_EQ(one.streams.size(), four.streams.size());
    for (size_t i = 0; i < one.streams.size(); ++i) EXPECT_EQ(one.streams[i], four.streams[i]) << "stream " << i + 1;
}
