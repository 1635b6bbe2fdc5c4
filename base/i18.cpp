// Language strings from i18.ini beside the program.
#include "base/i18.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "base/log.h"

String i18path() { return ProgramDir() + "i18.ini"; }

UnicodeString geti18(UnicodeString key) {
    try {
        // Read once for the two look-ups: the file is read anew at each call.
        TMemIniFile ini(i18path());
        String lang = ini.ReadString("lang", "language", "zh");
        return ini.ReadString(lang, key, "新建");
    } catch (...) {
        // A file that cannot be read gives the default like a missing one.
        return "新建";
    }
}

i18reader::i18reader() : ini_(i18path()) {
    try {
        lang_ = ini_.ReadString("lang", "language", "zh");
    } catch (...) {
        lang_ = "zh";
    }
}

String i18reader::text(const String& key, const String& builtin) {
    try {
        return ini_.ReadString(lang_, key, builtin);
    } catch (...) {
        return builtin;
    }
}

namespace {

// The Qt locale of an interface language; QLocale::C for English and for a
// name that is no language.
QLocale qtlocale(const String& language)
{
    const QString l = language.qt().trimmed().toLower().replace('-', '_');
    if (l == "zh" || l == "cn" || l == "chs" || l == "zh_cn" || l == "zh_hans" || l == "zh_sg" || l == "sc")
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    if (l == "tw" || l == "cht" || l == "zh_tw" || l == "zh_hant" || l == "zh_hk" || l == "big5" || l == "tc")
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    if (l.isEmpty() || l.startsWith("en")) return QLocale::c();
    const QLocale named(l);
    return named.language() == QLocale::C ? QLocale::c() : named;
}

QTranslator* installed = nullptr;

}  // namespace

String loadqttexts(const String& language)
{
    if (!QCoreApplication::instance()) return "";
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QLocale locale = qtlocale(language);
    if (locale.language() == QLocale::C) return "";
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(locale, "qtbase", "_", folder)) {
        delete t;
        WriteLog("Qt's own texts stay English: no catalogue qtbase_" + String(locale.name()) + ".qm in " +
                 String(folder) + " for the interface language \"" + language + "\"");
        return "";
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return String(locale.name());
}
