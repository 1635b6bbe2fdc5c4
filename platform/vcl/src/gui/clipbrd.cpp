// The clipboard over QClipboard.
#include "vcl/clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "vcl/graphics.h"

String TClipboard::GetAsText() const
{
    QString t = QGuiApplication::clipboard()->text();
    // Pairs are reduced to a single line feed first; otherwise "\r\n" would turn into "\r\r\n".
    t.replace("\r\n", "\n").replace('\n', "\r\n");
    return t;
}

void TClipboard::SetAsText(const String& s) { QGuiApplication::clipboard()->setText(s.qt()); }

bool TClipboard::HasFormat(unsigned short format) const
{
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m) return false;
    if (format == CF_TEXT || format == CF_UNICODETEXT) return m->hasText();
    if (format == CF_BITMAP) return m->hasImage();
    return false;
}

void TClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

QByteArray TClipboard::GetRtf() const
{
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    return m ? m->data("text/rtf") : QByteArray();
}

// Both forms go into one QMimeData because each call that sets the clipboard replaces its whole
// content. The clipboard takes ownership of the object.
void TClipboard::SetRtf(const QByteArray& rtf, const String& plainText)
{
    auto* m = new QMimeData;
    m->setData("text/rtf", rtf);
    m->setText(plainText.qt());
    QGuiApplication::clipboard()->setMimeData(m);
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

// Accepts a picture, through its graphic, or a graphic itself; anything else throws, nil included.
// A picture without a graphic, or an empty image, clears the clipboard.
void TClipboard::Assign(TPersistent* source)
{
    TGraphic* g = nullptr;
    if (auto* p = dynamic_cast<TPicture*>(source)) g = p->Graphic;
    else if (!(g = dynamic_cast<TGraphic*>(source)))
        throw EConvertError("Cannot assign a " + (source ? source->ClassName() : String("nil")) + " to a TClipboard");
    const QImage image = g ? g->ToImage() : QImage();
    if (image.isNull()) {
        Clear();
        return;
    }
    QGuiApplication::clipboard()->setImage(image);
}
