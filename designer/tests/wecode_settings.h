// The micro-dot encoder's numbers, which a micro-dot element reads when it is
// made, added to a test program folder's design.ini (the shipped file has
// none).
#pragma once

#include <QFile>

#include "testsupport/program_folder.h"

inline bool addwecodesettings(const testsupport::ProgramFolder& folder)
{
    QFile ini(folder.path("design.ini"));
    if (!ini.open(QIODevice::Append)) return false;
    ini.write("\r\n[WECODE]\r\nd=3\r\nc=40\r\n");
    return true;
}
