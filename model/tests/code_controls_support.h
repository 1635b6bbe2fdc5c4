// What the code-control tests share: the application, a stand-in for the
// main window's settings, handle and grid, message boxes that answer at once
// and are remembered, and the page pixels as ZXing reads them.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "base/settings.h"
#include "dialogs/bardatabind.h"
#include "model/element_host.h"
#include "testsupport/qt_app.h"
#include "testsupport/zxing_decode.h"
#include "vcl/forms.h"
#include "vcl/inifiles.h"

namespace codetest {

inline void ensureApp()
{
    testsupport::ensureQtApplication("model_tests");
    vcl::EnsureGlobals();
    if (!BardataBind) BardataBind = new TBardataBind(nullptr);
}

// The main window's part as the controls see it: the design.ini defaults,
// which a test may change.
struct Host {
    DesignSettings settings;
    ElementHost host;
    Host()
    {
        TMemIniFile none("");
        settings.readstartsettings(none);
        host.settings = &settings;
        setelementhost(&host);
    }
    ~Host() { setelementhost(nullptr); }
};

struct Boxes {
    std::vector<std::string> texts;
    Boxes()
    {
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            texts.push_back(text.toStdString());
            return IDOK;
        });
    }
    ~Boxes() { vcl::SetMessageBoxHook(nullptr); }
};

// Grey pixels with a white quiet zone around them.
inline testsupport::GrayImage gray(const QImage& image, int margin = 24)
{
    testsupport::GrayImage g(image.width() + 2 * margin, image.height() + 2 * margin);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) g.at(x + margin, y + margin) = uint8_t(qGray(image.pixel(x, y)));
    return g;
}

inline testsupport::Decoded decode(const QImage& image, const char* format)
{
    return testsupport::decode(gray(image), format);
}

}  // namespace codetest
