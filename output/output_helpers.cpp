#include "output/output_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/fontstudio.h"
#include "vcl/vcl_gui.h"
#include "win/fontfiles.h"

String fontfile()
{
    const String user = win::UserFontFolder();
    for (const String& d : win::SystemFontFolders())
        if (d != user) scanfontfolder(fontstudio, d, false);
    return "";
}

String ghostfile(const String& gsdir)
{
    if (!gsdir.IsEmpty()) {
        const QFileInfo gs(QDir(gsdir.qt()).filePath("gs"));
        if (gs.isFile() && gs.isExecutable()) return String(gs.absoluteFilePath());
    }
    return String(QStandardPaths::findExecutable("gs"));
}

double editnumber(TEdit* e)
{
    if (!e) return 0;
    try {
        return StrToFloat(e->Text);
    } catch (const EConvertError&) {
        return 0;
    }
}
