// The clipboard (Qt's; in-process under the offscreen platform).
#pragma once

#include "vcl/vcl.h"

constexpr unsigned short CF_TEXT = 1, CF_BITMAP = 2, CF_UNICODETEXT = 13;
class TPersistent;

class TClipboard : public TObject {
public:
    String ClassName() const override { return "TClipboard"; }
    String GetAsText() const;
    void SetAsText(const String& s);
    Property<String> AsText{[this] { return GetAsText(); }, [this](const String& s) { SetAsText(s); }};
    // CF_TEXT / CF_UNICODETEXT: text is there; CF_BITMAP: an image is there.
    bool HasFormat(unsigned short format) const;
    void Clear();
    void Open() {}
    void Close() {}
    void SetTextBuf(const String& s) { SetAsText(s); }
    // Rich text as RTF (the rich edit's own clipboard format), or empty.
    QByteArray GetRtf() const;
    void SetRtf(const QByteArray& rtf, const String& plainText);
    // A picture or graphic goes on the clipboard as an image; an empty
    // picture clears it. Anything else raises EConvertError.
    void Assign(TPersistent* source);
};

TClipboard* Clipboard();
