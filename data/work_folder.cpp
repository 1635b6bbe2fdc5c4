/*
 * Leaves an empty folder of the given name under the program folder, by deleting the contents of
 * an existing one or creating it, and logs the reason when a step fails.
 */
#include "data/work_folder.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#include "base/log.h"

bool emptyworkfolder(const String& name, String* error)
{
    namespace fs = std::filesystem;
    auto fail = [&](const String& why) {
        WriteLog("Work folder " + name + ": " + why);
        if (error) *error = why;
        return false;
    };
    const QString n = name.qt();
    // Only a single path component passes: "templ" does, "a/b" and ".." do not. An empty name or
    // "." would make the deletion below empty the program folder itself.
    if (n.isEmpty() || n == "." || n == ".." || n.contains('/') || n.contains('\\') || n.contains(QChar(0)))
        return fail("not a work folder name");
    const fs::path dir = fs::path(QFile::encodeName(ProgramDir().qt()).toStdString()) / QFile::encodeName(n).toStdString();
    std::error_code ec;
    // Looks at a link itself; following it would let the loop below delete the contents of the
    // folder it points to.
    const fs::file_status st = fs::symlink_status(dir, ec);
    if (fs::is_symlink(st) || (fs::exists(st) && !fs::is_directory(st))) {
        // Something else under that name: it goes, and a folder takes its place.
        fs::remove(dir, ec);
        if (ec) return fail(String(QString::fromStdString(ec.message())));
    }
    if (fs::is_directory(fs::symlink_status(dir, ec))) {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code rec;
            // remove_all removes a link itself and never what it points to.
            fs::remove_all(it->path(), rec);
            if (rec) return fail(String(QString::fromStdString(rec.message())));
        }
        // A failed open or step of the iterator also ends the loop, so it shows only here.
        if (ec) return fail(String(QString::fromStdString(ec.message())));
        return true;
    }
    // Creates one level only, so the program folder must already exist.
    fs::create_directory(dir, ec);
    if (ec) return fail(String(QString::fromStdString(ec.message())));
    return true;
}
