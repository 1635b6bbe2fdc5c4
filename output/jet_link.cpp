// The jet printer link (the TCP client to the jet controller, its lock and
// the timer that keeps it up), the job's label plates and label records,
// the hand-off of a print job's merged files to the printer, the window's
// merge of a finished part and the older PPML command.
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/gsapi.h"
#include "base/i18.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "datatools/datatools_forms.h"
#include "idtcpclient.h"
#include "layout/imposition_form.h"
#include "layout/page_set_form.h"
#include "model/pages.h"
#include "output/output_forms.h"
#include "output/printer_form.h"
#include "pdf/pdf_thread.h"

namespace fs = std::filesystem;

namespace {

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// The index of a one-bit image's colour table that is nearer to white.
uint whiteindex(const QImage& img)
{
    if (img.colorCount() < 2) return 0;
    return qGray(img.color(0)) >= qGray(img.color(1)) ? 0u : 1u;
}

bool onuithread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

// --- the job's side: plates, label records, the link, the print hand-off

bool PDFThread::makeplates()
{
    freeplates();
    const int dpi = std::max(settings->xDPI, 1);
    const long long w = (long long)(PageWidth * 0.0393700787402 * dpi);
    const long long h = (long long)(PageHeight * 0.0393700787402 * dpi);
    if (w < 1 || h < 1 || w > 30000 || h > 30000) {
        errors.push_back("喷码图像尺寸无效！");
        return false;
    }
    const bool four = settings->colorPlane == 4;
    for (int k = 0; k < (four ? 4 : 1); ++k) {
        auto* b = new TBitmap();
        b->PixelFormat = four ? (settings->gray == 1 ? pf1bit : pf8bit) : pf24bit;
        b->SetSize(int(w), int(h));
        small_bitmap[k] = b;
    }
    linkdown_ = false;
    clearplates();
    if (!makebackplates()) return false;
    clearplates();
    return true;
}

namespace {

// `from` drawn onto a copy of the white plate `white`, in its format, size
// and colour table: clipped to the smaller size, pixel by pixel by how dark
// it is where the plate holds one bit or a palette.
QImage ontoplate(const QImage& from, const QImage& white)
{
    QImage out = white.copy();
    const int w = std::min(from.width(), out.width()), h = std::min(from.height(), out.height());
    if (out.depth() > 8) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.setPixel(x, y, from.pixel(x, y));
        return out;
    }
    int nearest[256];
    for (int g = 0; g < 256; ++g) {
        int best = 0;
        for (int i = 0; i < out.colorCount(); ++i)
            if (std::abs(qGray(out.color(i)) - g) < std::abs(qGray(out.color(best)) - g)) best = i;
        nearest[g] = best;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.setPixel(x, y, uint(nearest[qGray(from.pixel(x, y))]));
    return out;
}

}  // namespace

bool PDFThread::makebackplates()
{
    for (TBitmap*& b : back_bitmap) {
        delete b;
        b = nullptr;
    }
    const bool label = overprint == 0 && !pdfname.IsEmpty();
    const String file = label ? pdfname : mergefilename;
    if (file.IsEmpty()) return true;
    const bool four = settings->colorPlane == 4;
    const String dir = workdir();
    const String stem = dir + (label ? "back" : "big0");
    std::error_code ec;
    fs::create_directories(dir.toStdString(), ec);
    try {
        gsapi(file, stem, four ? 4 : 0, settings->gray == 1 ? "1" : "0", "1", IntToStr(std::max(settings->xDPI, 1)),
              IntToStr(std::max(settings->yDPI > 0 ? settings->yDPI : settings->xDPI, 1)));
    } catch (const Exception& e) {
        errors.push_back("背景分色失败：" + file + "：" + e.Message);
        return false;
    }
    if (four) {
        static const char* const inks[4] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int k = 0; k < 4; ++k) {
            const String plate = stem + "_(" + inks[k] + ").tif";
            TBitmap read;
            const bool ok = ReadTiff(plate, &read);
            fs::remove(plate.toStdString(), ec);
            if (!ok) return false;
            auto* b = new TBitmap();
            b->PixelFormat = small_bitmap[k]->PixelFormat;
            b->image() = ontoplate(read.image(), small_bitmap[k]->image());
            back_bitmap[k] = b;
        }
        // The composite Ghostscript writes beside the separations.
        fs::remove((stem + "_.tif").toStdString(), ec);
    } else {
        const String bmp = stem + "_.bmp";
        QImage read;
        const bool ok = read.load(bmp.qt(), "BMP");
        fs::remove(bmp.toStdString(), ec);
        if (!ok) {
            errors.push_back("分色文件未生成：" + bmp);
            return false;
        }
        auto* b = new TBitmap();
        b->PixelFormat = small_bitmap[0]->PixelFormat;
        b->image() = ontoplate(read, small_bitmap[0]->image());
        back_bitmap[0] = b;
    }
    return true;
}

void PDFThread::clearplates()
{
    for (int k = 0; k < 4; ++k) {
        TBitmap* b = small_bitmap[k];
        if (!b) continue;
        QImage& img = b->image();
        if (back_bitmap[k]) {
            // Made in the plate's own format and size.
            const QImage& back = back_bitmap[k]->image();
            if (back.sizeInBytes() == img.sizeInBytes()) {
                std::memcpy(img.bits(), back.constBits(), size_t(img.sizeInBytes()));
                continue;
            }
        }
        if (img.depth() == 1) img.fill(whiteindex(img));
        else if (img.format() == QImage::Format_Indexed8) {
            // The palette entry of white.
            int best = 0;
            for (int i = 0; i < img.colorCount(); ++i)
                if (qGray(img.color(i)) > qGray(img.color(best))) best = i;
            img.fill(uint(best));
        } else {
            img.fill(Qt::white);
        }
    }
}

void PDFThread::freeplates()
{
    if (jet_ && small_bitmap[0] && PreviewForm) {
        // The last label is what the preview window shows; the window's
        // bitmap is replaced on its own thread.
        QImage last = small_bitmap[0]->image().copy();
        auto show = [last] {
            if (!PreviewForm) return;
            auto copy = std::make_unique<TBitmap>();
            copy->FromImage(last);
            PreviewForm->bitmap = std::move(copy);
        };
        if (onuithread()) show();
        else Synchronize(show);
    }
    for (TBitmap*& b : small_bitmap) {
        delete b;
        b = nullptr;
    }
    for (TBitmap*& b : back_bitmap) {
        delete b;
        b = nullptr;
    }
    jet_ = false;
}

std::string PDFThread::MergePrn() const
{
    const TBitmap* first = small_bitmap[0];
    if (!first) return std::string();
    const QImage& f = first->image();
    int planes = 0;
    while (planes < 4 && small_bitmap[planes]) ++planes;
    const bool rgb = planes == 1 && f.depth() > 8;
    const int bits = rgb ? 24 : (f.depth() == 1 ? 1 : 8);
    std::string out = "TVPRN1";
    put32(out, uint32_t(f.width()));
    put32(out, uint32_t(f.height()));
    out += char(bits);
    out += char(planes);
    for (int k = 0; k < planes; ++k) {
        const QImage& img = small_bitmap[k]->image();
        for (int y = 0; y < img.height(); ++y) {
            if (bits == 1) {
                std::string row(size_t((img.width() + 7) / 8), '\0');
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
                out += row;
            } else if (bits == 8) {
                for (int x = 0; x < img.width(); ++x) out += char(qGray(img.pixel(x, y)));
            } else {
                for (int x = 0; x < img.width(); ++x) {
                    QRgb p = img.pixel(x, y);
                    out += char(qRed(p));
                    out += char(qGreen(p));
                    out += char(qBlue(p));
                }
            }
        }
    }
    return out;
}

void PDFThread::GenPrn()
{
    if (previewchk != 0) return;
    const std::string record = MergePrn();
    if (record.empty()) return;
    ++labelno;
    const int times = std::max(copies, 1);
    auto send = [&]() {
        // The window's timer skips its tick while the link is held here.
        std::unique_lock<std::mutex> l;
        if (linklock) l = std::unique_lock<std::mutex>(*linklock);
        if (!link || !link->Connected()) return false;
        try {
            for (int i = 0; i < times; ++i) link->Write(record);
        } catch (const std::exception& e) {
            WriteLog("jet link: " + String(e.what()));
            return false;
        }
        return true;
    };
    if (send()) return;
    // The window's timer reconnects every 5 s; the first label that finds
    // the link down waits for it, later ones go straight to the hot folder.
    if (!linkdown_) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(jetwaitms, 0));
        while (std::chrono::steady_clock::now() < until && !printover) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (send()) return;
        }
    }
    fs::path folder = fs::path(hotdir.toStdString());
    if (folder.is_relative()) folder = fs::path(ProgramDir().toStdString()) / folder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    char number[16];
    std::snprintf(number, sizeof number, "%06d", labelno);
    const std::string stem = fs::path(snap.outfile.toStdString()).stem().string();
    const fs::path file = folder / (stem + "_" + number + ".prn");
    const fs::path part = file.string() + ".part";
    bool written = false;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < times && out; ++i) out.write(record.data(), std::streamsize(record.size()));
        written = bool(out);
    }
    if (written) {
        fs::rename(part, file, ec);
        written = !ec;
    }
    if (!written) {
        fs::remove(part, ec);
        errors.push_back("无法创建文件：" + String(file.string()));
        stopped_ = true;
        return;
    }
    if (!linkdown_) errors.push_back("喷码机脱机，标签已写入：" + String(folder.string()));
    linkdown_ = true;
}

void PDFThread::handoff()
{
    const fs::path print0 = fs::path((jobfolder() + "print0.pdf").toStdString());
    std::error_code ec;
    fs::create_directories(print0.parent_path(), ec);
    for (const std::string& part : outputs) {
        if (printover) break;
        // A copy is printed: the file the user named stays.
        if (fs::path(part) != print0) {
            fs::copy_file(part, print0, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                errors.push_back("打印文件无法复制：" + String(part) + " " + String(ec.message()));
                return;
            }
        }
        // The copies of every sheet go with the file: the printer makes them.
        LRESULT r = SmartForm ? SendMessage(SmartForm, WM_PRINTFILE, WPARAM(std::max(copies, 1)), 0) : LRESULT(1);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(handoffwaitms, 0));
        while (fs::exists(print0, ec) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fs::exists(print0, ec)) {
            errors.push_back("打印文件未被取走：" + String(part));
            return;
        }
        if (r == 2) {
            // Nothing of the job is lost: its PDF stays where it was written.
            errors.push_back("打印失败：" + (SmartForm ? SmartForm->printerror : String()) + " PDF文件保留在：" + String(part));
            return;
        }
        WriteLog("printed: " + String(part));
    }
}

// --- the window's side

void TSmartForm::bindjetcommands()
{
    TIniFile ini(designpath());
    jetlink = std::make_shared<TIdTCPClient>();
    jetlink->Host = ini.ReadString("JET", "ip", "127.0.0.1");
    jetlink->Port = designint("JET", "port", ini.ReadString("JET", "port", "30000"));
    jetlink->ConnectTimeout = 1000;
    IdTCPClient1 = jetlink.get();
    TimerPrint = new TTimer(this);
    TimerPrint->Interval = 1000;
    TimerPrint->OnTimer = [this](TObject* s) { TimerPrintTimer(s); };
    TimerPrint->Enabled = true;
    Timer23 = new TTimer(this);
    Timer23->Interval = 2000;
    Timer23->Enabled = false;
    Timer23->OnTimer = [this](TObject* s) { Timer23Timer(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    if (NPPML) NPPML->OnClick = [this](TObject* s) { NPPMLClick(s); };
}

TDateTime TSmartForm::jetnow() const { return jetclock ? jetclock() : Now(); }

bool TSmartForm::jetconnected()
{
    if (!IdTCPClient1) return false;
    try {
        return IdTCPClient1->Connected();
    } catch (const std::exception&) {
        return false;
    }
}

void TSmartForm::TimerPrintTimer(TObject*)
{
    // A job sending a label holds the link: this tick is skipped.
    std::unique_lock<std::mutex> l(jetlock, std::try_to_lock);
    if (!l.owns_lock() || !IdTCPClient1) return;
    if (tiff > 1 && !jetconnected()) {
        const double seconds = (double(jetnow()) - double(printdatetime)) * 24 * 60 * 60;
        if (seconds > 5) {
            try {
                IdTCPClient1->Connect();
            } catch (const std::exception& e) {
                IdTCPClient1->Disconnect();
                WriteLog("jet link: " + String(e.what()));
            }
            printdatetime = jetnow();
        }
    }
    // The dialog's state line tells the link only while the jet device is
    // the printer chosen there.
    const bool shown = tiff > 1 && PrinterFrm && PrinterFrm->Label5 && PrinterFrm->jetchosen();
    if (jetconnected()) {
        if (shown) PrinterFrm->Label5->Caption = "就绪";
        // The controller's replies are not read: they must not pile up.
        IdTCPClient1->DrainInput();
    } else if (shown) {
        PrinterFrm->Label5->Caption = "脱机";
    }
}

void TSmartForm::Timer23Timer(TObject*)
{
    if (ComboBox1) ComboBox1->OnSelect = [this](TObject* s) { ComboBox1Select(s); };
    CheckVer();
    wenziflag = 1;
    if (Timer23) Timer23->Enabled = false;
}

void TSmartForm::NPPMLClick(TObject*)
{
    print = 0;
    // No cut marks, margins or gaps, pages upright, the page at its origin;
    // the imposition dialog one-up whatever the page set-up says.
    plainsettings();
    saveoneup();
    ppml = 0;
    {
        std::error_code ec;
        fs::remove((jobfolder() + "print0.pdf").toStdString(), ec);
    }
    previewchk = 0;
    pageindex = PageControl1 ? PageControl1->ActivePageIndex : 0;
    if (!SaveDialog1) return;
    SaveDialog1->Filter = "PPML files (*.ppml)|*.ppml";
    SaveDialog1->DefaultExt = "ppml";
    SaveDialog1->FileName = "";
    if (!SaveDialog1->Execute()) {
        restoreoneup();
        return;
    }
    // The job names its own files after the chosen one: stem.ppml beside
    // stem.pdf and stem_tmp.pdf, packed as stem.zip. The job start's save
    // dialog is answered with the PDF of that stem, so it does not ask again.
    const String chosen = SaveDialog1->FileName;
    String stem = chosen;
    if (SameText(ExtractFileExt(stem), ".ppml")) stem = stem.SubString(1, stem.Length() - 5);
    {
        std::error_code ec;
        fs::remove(chosen.toStdString(), ec);
    }
    ppml = 1;
    ppmloutfile = stem + ".pdf";
    startoutputjob();
    ppmloutfile = "";
}
