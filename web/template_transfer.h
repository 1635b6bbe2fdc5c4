// The FTP side of template upload and download: the template file server's
// settings and the script lines that move a template's files, carried out by
// RunFtpScript (platform/indy).
//
// Settings: design.ini TEMPLATE/ftpserver ("host" or "host port") and
// TEMPLATE/ftpuser; the password is TEMPLATE/ftppassword of the credentials
// file, never design.ini.
#pragma once

#include <vector>

#include "idftp.h"
#include "vcl/vcl.h"

VCL_EXCEPTION(ETemplateTransferError, Exception)

struct TemplateFtpSettings {
    String host, user, password;
    // [TEMPLATE] "ftpplain": the server that may be reached without TLS
    // when it has none; every other server must speak TLS.
    String plainserver;
};
TemplateFtpSettings templateftpsettings();

// Runs a template transfer script on the settings' server (TLS required
// unless it is the plain server) and logs, naming `what`, which it was.
TIdFTPScriptResult runtemplateftp(const TemplateFtpSettings& s, const std::vector<String>& lines,
                                  const String& localdir, const String& what);

// The upload of one template into /uploads/template/<dir>/<templateid>: the
// folders are made and entered, the old files of that folder (and only of
// it) are deleted, then for each page n "<n>.jpg" and "<n>p.jpg" (the latter
// only with a background), "back.pdf" with a background, and for each
// picture name "<name>.jpg" and "<name>_s.jpg" are sent from `localfolder`.
// A folder or id that is not digits (or digits/yyyymmdd) raises
// ETemplateTransferError, as does a picture name that is no plain name.
std::vector<String> uploadftpscript(const TemplateFtpSettings& s, const String& dir, const String& templateid,
                                    const String& localfolder, int pages, bool background,
                                    const std::vector<String>& pictures);

// The download of a template's background (always fetched as back.pdf) and
// pictures into the current local folder. Folder and id are checked as for
// the upload; a picture path that is not a plain file name is left out.
std::vector<String> downloadftpscript(const TemplateFtpSettings& s, const String& dir, const String& templateid,
                                      const std::vector<String>& paths);
