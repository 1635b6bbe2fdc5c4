// The page bitmaps of a PDF at the design view's seven zoom levels (message
// 1831): the background PDF's into PDFImage, the text preview's into
// FONTImage; then the text elements are laid out again and the window is in
// the preview state.
//
// The message reaches the window only through its own message queue: nothing
// outside the program can post it. The handler works only on files it makes
// itself, in the program's folder and its "temp" and "tmp" folders; the
// source PDF is copied before anything is removed and is never deleted, and
// every wait has a bound.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/log.h"
#include "app/smartform.h"
#include "data/record_values.h"
#include "designer/kind_table.h"
#include "model/mytrans.h"
#include "output/output_forms.h"
#include "model/pdf_levels.h"
#include "model/pdf_pages.h"

namespace fs = std::filesystem;

namespace {

fs::path fspath(const String& s)
{
    return fs::path(QFile::encodeName(s.qt()).toStdString());
}

String shown(const fs::path& p)
{
    return String(QFile::decodeName(QByteArray::fromStdString(p.string())));
}

void pause(int ms)
{
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// True once done() holds, checked every 100 ms for at most ms.
template <class F>
bool waitfor(int ms, F done)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done()) return true;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0) return false;
        pause(int(std::min<qint64>(left, 100)));
    }
}

// The path with links and "." / ".." resolved as far as it exists, so that
// one file reached by two spellings compares equal.
fs::path resolved(const fs::path& p)
{
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r;
}

// Whether `inner` is `outer` or lies inside it (both resolved).
bool within(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

// Makes `dir` an empty folder, keeping the files of `keep` (and the folders
// that lead to them) that lie inside. A link in the folder goes as a link:
// nothing outside is touched.
void emptyfolder(const fs::path& dir, const std::vector<fs::path>& keep)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(dir, ec);
    if (fs::exists(st) && !fs::is_directory(st)) fs::remove(dir, ec);
    if (!fs::is_directory(fs::symlink_status(dir, ec))) {
        fs::create_directories(dir, ec);
        return;
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = resolved(it->path());
        bool kept = false, inside = false;
        for (const fs::path& k : keep) {
            if (k.empty() || !within(k, entry)) continue;
            if (k == entry) kept = true;
            else inside = true;
        }
        if (kept) continue;
        if (inside) {
            if (fs::is_directory(fs::symlink_status(it->path(), ec))) emptyfolder(it->path(), keep);
            continue;
        }
        std::error_code gone;
        fs::remove_all(it->path(), gone);
    }
}

void removefile(const fs::path& p)
{
    std::error_code ec;
    fs::remove(p, ec);
}

// Removes the ".bmp" files directly in `dir` (any letter case).
void removebitmaps(const fs::path& dir)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const QString ext = QString::fromStdString(it->path().extension().string());
        if (ext.compare(".bmp", Qt::CaseInsensitive) == 0) removefile(it->path());
    }
}

fs::path pageimage(const fs::path& dir, int j)
{
    return dir / (std::to_string(j) + "back.Png");
}

}  // namespace

TSmartForm::ImageListsEnd::~ImageListsEnd()
{
    TPdfLevels::freelist(form->FONTImage.get());
}

bool TSmartForm::convertlevel(int dpi, int n, const String& work, std::vector<std::unique_ptr<TBitmap>>& pages)
{
    const fs::path D = fspath(ProgramDir());
    const fs::path workdir = fspath(work);
    // One spelling for the loaded page image.
    const fs::path loaded = D / "temp.png";
    if (pageconverter) pageconverter("back.pdf", dpi, n);
    else pdf2bmp("back.pdf", dpi, n);
    bool ok = true;
    for (int j = 1; j <= n && ok; ++j) {
        const fs::path image = pageimage(D, j);
        removefile(loaded);
        if (!waitfor(imagefilewaitms, [&] { return fs::exists(image); })) {
            WriteLog("PDF page bitmaps: " + shown(image) + " did not appear within " +
                     String(QString::number(imagefilewaitms / 1000.0)) + " s at " + IntToStr(dpi) +
                     " dpi; the zoom levels end here");
            ok = false;
            break;
        }
        std::error_code ec;
        fs::rename(image, loaded, ec);
        QImage picture;
        if (ec || !picture.load(QFile::decodeName(QByteArray::fromStdString(loaded.string())))) {
            WriteLog("PDF page bitmaps: " + shown(image) + " could not be read; the zoom levels end here");
            ok = false;
        } else {
            auto bmp = std::make_unique<TBitmap>();
            bmp->PixelFormat = pf24bit;
            bmp->HandleType = bmDIB;
            bmp->FromImage(picture.convertToFormat(QImage::Format_RGB888));
            pages.push_back(std::move(bmp));
        }
        removefile(loaded);
        removefile(workdir / image.filename());
    }
    removebitmaps(workdir);
    return ok;
}

void TSmartForm::IMAGEEvent(TMessage& Message)
{
    const bool background = int(std::int32_t(Message.WParam)) != 0;
    wenziflag = 0;
    pause(imagesettlems);

    const String D = ProgramDir();
    const fs::path dir = fspath(D);
    const fs::path temp = dir / jobfoldername().toStdString(), tmp = dir / "tmp";
    String work;
    fs::path source;
    std::error_code ec;
    if (background) {
        work = D + jobfoldername();
        if (!pdfname.IsEmpty()) source = fspath(ExpandFileName(pdfname));
    } else {
        work = D + "tmp";
        emptyfolder(tmp, {});
        if (fs::is_regular_file(temp / "print0.pdf", ec))
            fs::copy_file(temp / "print0.pdf", tmp / "print0.pdf", fs::copy_options::overwrite_existing, ec);
        source = tmp / "print0.pdf";
    }

    // The converter reads back.pdf in the program's folder: the source is
    // copied there before the working folders are emptied, under a passing
    // name first so that back.pdf is never a half-written file.
    const fs::path back = dir / "back.pdf", part = dir / "back.pdf.part";
    removefile(back);
    if (!source.empty() && fs::is_regular_file(source, ec)) {
        std::error_code copied;
        fs::copy_file(source, part, fs::copy_options::overwrite_existing, copied);
        if (!copied) fs::rename(part, back, copied);
        if (copied) WriteLog("PDF page bitmaps: " + shown(source) + " could not be copied: " + String(copied.message().c_str()));
        removefile(part);
    } else if (!source.empty()) {
        WriteLog("PDF page bitmaps: " + shown(source) + " does not exist");
    }
    // The window's background PDF stays too, whichever list this message fills.
    const fs::path backdrop = pdfname.IsEmpty() ? fs::path() : fspath(ExpandFileName(pdfname));
    emptyfolder(temp, {source.empty() ? source : resolved(source), backdrop.empty() ? backdrop : resolved(backdrop)});

    int pages = 0;
    if (fs::exists(back, ec)) pages = std::min(10, std::max(0, pdfpagecount(String(shown(back)))));

    // Level 6 at half its resolution once the page passes 102400 / 6 mm².
    int dpis[TPdfLevels::nlevels];
    for (int k = 0; k < TPdfLevels::nlevels; ++k) dpis[k] = TPdfLevels::levelscales[k];
    if (double(PageWidth) * double(PageHeight) * 6 > 102400) dpis[6] = 200;
    TPdfLevels levels;
    levels.buildwith(pages, double(PageWidth) * double(PageHeight), dpis,
                      [&](int, int dpi, std::vector<std::unique_ptr<TBitmap>>& out) {
                          if (!fs::exists(source, ec) || !fs::exists(back, ec)) return false;
                          return convertlevel(dpi, pages, work, out);
                      });
    removefile(back);
    removefile(dir / "temp.png");
    for (int j = 1; j <= 10; ++j) removefile(pageimage(dir, j));

    if (background) {
        // The background's levels stay with the window; PDFImage lists them.
        clearbackground();
        *pdflevels = std::move(levels);
        pdflevels->fill(PDFImage.get());
    } else {
        TPdfLevels::freelist(FONTImage.get());
        levels.handover(FONTImage.get());
    }
    if (!background) wenziflag = 0;

    Ninputp->Enabled = false;
    Ndelp->Enabled = false;
    for (int p = 0; p < PageControl1->PageCount(); ++p) {
        TScrollBoxEx* box = tabscrollbox(PageControl1->Pages[p]);
        if (!box) continue;
        box->HorzScrollBar()->Position = 0;
        box->VertScrollBar()->Position = 0;
        for (int c = 0; c < box->ControlCount(); ++c) {
            TControl* ctl = box->Controls[c];
            if (!iskind(ctl, ElementKind::text)) continue;
            auto* text = static_cast<TMyTrans*>(ctl);
            const int width = mmtoscreen(text->w * bl, true), height = mmtoscreen(text->h * bl, false);
            const int left = mmtoscreen((OriginX + text->l) * bl, true);
            const int top = mmtoscreen((OriginY + text->t) * bl, false);
            text->SetBounds(left, top, width, height);
            text->oldw = width;
            text->oldh = height;
            text->oldx = left;
            text->oldy = top;
            text->iw = text->w;
            text->ih = text->h;
            text->ix = text->l;
            text->iy = text->t;
            text->showimage();
        }
    }
    PDF2image(1);

    setzoomcommands(true);
    SButtoneximg->Enabled = true;
    Noutprint->Enabled = true;
    showpreviewon();

    if (Progress) Progress->Visible = false;
    drawcell();
    wenziflag = 1;
    ComboBox3Change(nullptr);
}
