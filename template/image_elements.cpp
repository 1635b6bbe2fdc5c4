// Static pictures ("spic") and variable pictures ("vpic").
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include "app/smartform.h"
#include "template/placeholders.h"
#include "model/myimage.h"
#include "model/public_text.h"
#include "model/pdf_pages.h"
#include "template/element_ids.h"
#include "template/element_nodes.h"
#include "model/trans_edit.h"
#include "template/reader.h"
#include "template/value_forms.h"

namespace tpl {

namespace {


// A picture is read only from a regular file (or a link to one): a FIFO
// or a device would hold the load for ever or never end.
bool picturefile(const String& path) { return !path.IsEmpty() && QFileInfo(path.qt()).isFile(); }

// The picture of a static image: its saved path, else its relative
// "filename" in the template's folder, else a file of its name there.
String findpicture(TemplateLoad& load, const String& path, const String& relative) {
    if (picturefile(path)) return path;
    if (picturefile(relative)) return relative;
    const String byname = load.templatefolder + ExtractFileName(path);
    if (!ExtractFileName(path).IsEmpty() && picturefile(byname)) return byname;
    return "";
}

void showpicture(TMyImage* image, const QImage& picture, int degree) {
    // The preview is drawn stretched over the box: it need not be larger
    // than a screen.
    const int W = std::min(int(image->Width), 4096), H = std::min(int(image->Height), 4096);
    if (W <= 0 || H <= 0 || picture.isNull()) return;
    QImage work = picture.convertToFormat(QImage::Format_RGB32).scaled(W, H, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation);
    // A quarter turn counter-clockwise for 90, clockwise for 270.
    if (degree == 90) work = work.transformed(QTransform().rotate(-90));
    else if (degree == 180) work = work.transformed(QTransform().rotate(180));
    else if (degree == 270) work = work.transformed(QTransform().rotate(90));
    else if (degree != 0) work = QImage(W, H, QImage::Format_RGB32), work.fill(Qt::white);
    TBitmap bmp;
    bmp.FromImage(work);
    image->Picture()->Bitmap = &bmp;
}

}  // namespace

void readimage(TemplateLoad& load, IXMLNode* n, bool variable) {
    TSmartForm* f = load.form;
    const Box box = geometry(n, "foreground");
    if (!variable) {
        const String path = text(n, "path");
        const String relative = text(n, "filename", "");
        auto* image = new TMyImage(f);
        image->id = takeid(n, TMyImage::gid, "SIMAGE", f);
        image->Name = "SIMAGE" + IntToStr(image->id);
        image->Parent = load.scrollbox;
        image->AutoSize = false;
        image->Stretch = true;
        image->filename = image->pathname = path;
        readattributes(f, n, image, ElementKind::picture, "spic");
        const int degree = image->degree;
        place(f, image, box);
        const String found = findpicture(load, path, relative);
        if (found.IsEmpty()) {
            // The element stays (blank) with its path, so that a save keeps it.
            load.note("图片文件不存在：" + path);
        } else if (LowerCase(ExtractFileExt(found)) == ".pdf") {
            // Page 1 at 100 dots per inch, by the renderer the picture command
            // uses; a PDF that MuPDF cannot render leaves the preview blank.
            f->mpdf2bmp(found, 100, 1);
            if (mpdfbmp[0]) showpicture(image, mpdfbmp[0]->ToImage(), degree);
        } else {
            QImage picture(found.qt());
            if (picture.isNull())
                load.note("图片无法读取：" + found);
            else
                showpicture(image, picture, degree);
        }
        image->Show();
        image->BringToFront();
        return;
    }
    auto* image = new TMyImage(f);
    image->Parent = load.scrollbox;
    place(f, image, box);
    image->id = takeid(n, TMyImage::gid, "VPICTURE", f);
    readattributes(f, n, image, ElementKind::picture, "vpic");
    image->Name = "VPICTURE" + IntToStr(image->id);
    // The placeholder: the variable-image icon, the element's name and the
    // bound field on white.
    QImage picture(std::clamp(int(image->Width), 1, 4096), std::clamp(int(image->Height), 1, 4096),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        if (f->bt) painter.drawImage(10, 10, f->bt->ToImage());
        const int ascent = painter.fontMetrics().ascent();
        painter.setPen(Qt::black);
        painter.drawText(10, 30 + ascent, image->Name().qt());
        const String label = bracket(image->filename);
        if (!label.IsEmpty()) painter.drawText(30, 10 + ascent, label.qt());
    }
    TBitmap bmp;
    bmp.FromImage(picture);
    image->Picture()->Bitmap = &bmp;
    image->oldx = image->Left;
    image->oldy = image->Top;
    image->oldw = image->Width;
    image->oldh = image->Height;
}

}  // namespace tpl
