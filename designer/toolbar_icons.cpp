// Icons of the tool bars and the tool palette: the desktop icon theme where
// it has a picture for the command, the program's own small icons in
// icon/ otherwise. A button keeps its caption as its tooltip; a button whose
// icon cannot be found shows its caption as before.
#include "app/smartform.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace {

struct IconRow {
    const char* button;
    const char* icon;  // a theme name, or a file of icon/ when it ends in ".svg"
};

const IconRow iconrows[] = {
    {"SButtonnew", "document-new-symbolic"},
    {"SButtonopen", "document-open-symbolic"},
    {"SButtonsave", "document-save-symbolic"},
    {"SButtoneximg", "document-send-symbolic"},
    {"SButtonmakeup", "view-grid-symbolic"},
    {"SButtonprint", "document-print-preview-symbolic"},
    {"SButtoncut", "edit-cut-symbolic"},
    {"SButtoncopy", "edit-copy-symbolic"},
    {"SButtonpaste", "edit-paste-symbolic"},
    {"SButtondel", "edit-delete-symbolic"},
    {"RotateBtn", "object-rotate-right-symbolic"},
    {"Sundo", "edit-undo-symbolic"},
    {"Sredo", "edit-redo-symbolic"},
    {"SButtonzoomout", "zoom-in-symbolic"},   // one step larger
    {"SButtonzoomin", "zoom-out-symbolic"},   // one step smaller
    {"SButtonselsrc", "x-office-spreadsheet-symbolic"},
    {"SButtondelsrc", "list-remove-symbolic"},
    {"OpenPreview", "view-reveal-symbolic"},
    {"ClosePreview", "view-conceal-symbolic"},
    {"SButtonfirstrec", "go-first-symbolic"},
    {"SButtonprerec", "go-previous-symbolic"},
    {"SButtonnextrec", "go-next-symbolic"},
    {"SButtonendrec", "go-last-symbolic"},
    {"BoldButton", "format-text-bold-symbolic"},
    {"ItalicButton", "format-text-italic-symbolic"},
    {"UnderlineButton", "format-text-underline-symbolic"},
    {"LeftButton", "format-justify-left-symbolic"},
    {"MidButton", "format-justify-center-symbolic"},
    {"RightButton", "format-justify-right-symbolic"},
    {"JustifyButton", "format-justify-fill-symbolic"},
    {"VerticalBtn", "text-vertical.svg"},
    {"AColorButton", "color-select-symbolic"},
    {"SpeedButton2", "colour-outline.svg"},
    {"BackButton", "colour-fill.svg"},
    {"TransButton1", "colour-none.svg"},
    {"SalignLeft", "align-left.svg"},
    {"SalignRight", "align-right.svg"},
    {"SalignTop", "align-top.svg"},
    {"SalignBottom", "align-bottom.svg"},
    {"SalignY", "align-hcenter.svg"},
    {"SalignX", "align-vcenter.svg"},
    {"AlignHor", "distribute-width.svg"},
    {"SalignSpace", "distribute-height.svg"},
    {"SButtonselect", "tool-select.svg"},
    {"LineButton", "tool-line.svg"},
    {"RectButton", "tool-rect.svg"},
    {"EllipseButton", "tool-ellipse.svg"},
    {"CRectButton", "tool-roundrect.svg"},
    {"StaticButton", "insert-text-symbolic"},
    {"VTextButton", "text-variable.svg"},
    {"SImageButton", "insert-image-symbolic"},
    {"VImageButton", "image-variable.svg"},
    {"SpeedButton1", "import-pdf.svg"},
    {"CodeButton", "code-bar.svg"},
    {"QrBtn", "code-qr.svg"},
    {"RandLine", "code-randline.svg"},
    {"MonBtn", "code-supervision.svg"},
    {"RandQr", "code-randqr.svg"},
    {"CurveT", "text-curve.svg"},
    {"MatrxBtn", "code-datamatrix.svg"},
    {"RandGrid", "code-randgrid.svg"},
    {"MicroDot", "code-microdot.svg"},
    {"MidPageAlign", "align-page-centre.svg"},
};

QIcon findicon(const QString& name)
{
    if (name.endsWith(".svg")) return QIcon((ProgramDir() + "icon/").qt() + name);
    static const bool ready = [] {
        // Without a desktop session Qt knows no theme and looks only in its
        // resources: the icons folders of the data folders are where themes
        // live, and the theme scripts/install-deps installs is the default.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            if (!paths.contains(d + "/icons")) paths << d + "/icons";
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("Adwaita");
        return true;
    }();
    (void)ready;
    return QIcon::fromTheme(name);
}

}  // namespace

bool TSmartForm::seticon(TSpeedButton* button, const String& icon)
{
    const QIcon qi = findicon(icon.qt());
    const QPixmap pm = qi.isNull() ? QPixmap() : qi.pixmap(16, 16);
    if (button->Hint().IsEmpty()) button->Hint = button->Caption();
    button->ShowHint = true;
    if (pm.isNull()) return false;
    // The button draws its glyph with the bottom-left colour transparent:
    // the icon goes onto the button face, one pixel in from each edge.
    QImage glyph(18, 18, QImage::Format_RGB32);
    glyph.fill(TColorToQColor(ColorToRGB(clBtnFace)));
    {
        QPainter p(&glyph);
        p.drawPixmap(1, 1, pm);
    }
    button->Glyph()->FromImage(glyph);
    button->Glyph()->TransparentMode = tmAuto;
    button->NumGlyphs = 1;
    return true;
}

void TSmartForm::seticons()
{
    for (const IconRow& r : iconrows)
        if (auto* b = dynamic_cast<TSpeedButton*>(FindComponent(r.button))) seticon(b, r.icon);
}
