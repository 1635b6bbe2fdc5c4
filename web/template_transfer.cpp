/*
 * Turns a template's folder, id and file names into the lines of an FTP script and runs such a
 * script. A caller reads the settings with templateftpsettings(), lets one of the two builders
 * make the lines and hands them to runtemplateftp(). Both builders check folder and id before the
 * first line is made, because these go into the commands unquoted.
 */
#include "web/template_transfer.h"

#include "base/credentials.h"
#include "base/log.h"
#include "base/settings.h"
#include "idftp.h"
#include "web/template_paths.h"

#include <QStringList>

TemplateFtpSettings templateftpsettings()
{
    TemplateFtpSettings s;
    TIniFile ini(designpath());
    s.host = ini.ReadString("TEMPLATE", "ftpserver", "").Trim();
    s.user = ini.ReadString("TEMPLATE", "ftpuser", "").Trim();
    // Unlike the other settings the password is not trimmed, as blanks at its ends may belong to
    // it.
    s.password = TCredentials().ReadString("TEMPLATE", "ftppassword", "");
    s.plainserver = ini.ReadString("TEMPLATE", "ftpplain", "").Trim();
    return s;
}

TIdFTPScriptResult runtemplateftp(const TemplateFtpSettings& s, const std::vector<String>& lines,
                                  const String& localdir, const String& what)
{
    TIdFTP settings;
    settings.PlainServer = s.plainserver;
    TIdFTPScriptResult r = RunFtpScript(lines, localdir, &settings);
    // Logged whether or not the script succeeded; its failures are left to the caller, who gets
    // the whole result.
    for (const String& line : r.security) WriteLog(what + ": " + line);
    return r;
}

namespace {

void checkplace(const String& dir, const String& templateid)
{
    if (!validtemplatefolder(dir)) throw ETemplateTransferError("模版目录无效：" + dir.SubString(1, 40));
    if (!validtemplateid(templateid)) throw ETemplateTransferError("模版编号无效：" + templateid.SubString(1, 40));
}

std::vector<String> opening(const TemplateFtpSettings& s)
{
    // User and password stand as bare lines right after "open", in that order. The last line
    // enters the template root, to which the later "cd" lines are relative.
    return {"open " + s.host, s.user, s.password, "prompt off", "cd /uploads/template/"};
}

}  // namespace

std::vector<String> uploadftpscript(const TemplateFtpSettings& s, const String& dir, const String& templateid,
                                    const String& localfolder, int pages, bool background,
                                    const std::vector<String>& pictures)
{
    checkplace(dir, templateid);
    for (const String& p : pictures)
        if (!IsPlainFtpName(p + "_s.jpg")) throw ETemplateTransferError("图片名称无效：" + p.SubString(1, 40));
    std::vector<String> l = opening(s);
    // Makes and enters one level at a time, so "17/yyyymmdd" gives two pairs of lines. A "mkdir"
    // of an existing folder fails, which uploadtemplate() tolerates.
    for (const QString& part : dir.qt().split('/')) {
        l.push_back("mkdir " + String(part));
        l.push_back("cd " + String(part));
    }
    l.push_back("mkdir " + templateid);
    l.push_back("cd " + templateid);
    l.push_back("lcd " + localfolder);
    // The client deletes only after the change into the template's own
    // folder succeeded; a failed "cd" ends the script before this line.
    for (const char* c : {"bin", "mdelete *.*"}) l.push_back(c);
    for (int n = 1; n <= pages; ++n) {
        l.push_back("put " + IntToStr(n) + ".jpg");
        if (background) l.push_back("put " + IntToStr(n) + "p.jpg");
    }
    if (background) l.push_back("put back.pdf");
    for (const String& p : pictures) {
        l.push_back("put " + p + ".jpg");
        l.push_back("put " + p + "_s.jpg");
    }
    l.push_back("bye");
    return l;
}

std::vector<String> downloadftpscript(const TemplateFtpSettings& s, const String& dir, const String& templateid,
                                      const std::vector<String>& paths)
{
    checkplace(dir, templateid);
    std::vector<String> l = opening(s);
    l.push_back("cd " + dir);
    l.push_back("cd " + templateid);
    l.push_back("bin");
    l.push_back("get back.pdf");
    for (const String& p : paths)
        if (IsPlainFtpName(p)) l.push_back("get " + p);
    l.push_back("bye");
    return l;
}
