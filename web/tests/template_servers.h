// A template service on cpp-httplib answering from a table of replies, and
// a template file server (pyftpdlib) over a temporary root, named in the
// program's design.ini and credentials file; message boxes are recorded.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/credentials.h"
#include "testsupport/ftp_server.h"
#include "testsupport/web_server.h"
#include "web/web_forms.h"

namespace webtest {

class TemplateServers : public ::testing::Test {
protected:
    testsupport::WebServer service;
    std::map<std::string, std::string> replies;  // "a" and "type" -> body
    QTemporaryDir ftproot;
    std::unique_ptr<testsupport::FtpServer> ftp;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        using testsupport::WebServer;
        service.route("/includes/gettavik.php", WebServer::Handler([this](const WebServer::Request& r) {
            auto it = replies.find(r.param("a") + r.param("type"));
            return it == replies.end() ? WebServer::Answer{200, "", {}} : WebServer::Answer{200, it->second, {}};
        }));
        // A plain FTP server, named as one in the settings.
        ftp = std::make_unique<testsupport::FtpServer>(ftproot.path().toStdString(), "tavik", "pw'中");
        ASSERT_TRUE(ftp->running());
        QFile ini((ProgramDir() + "design.ini").qt());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray::fromStdString("[TEMPLATE]\nserver=" + service.url("") +
                                            "\nftpserver=127.0.0.1 " + std::to_string(ftp->port()) +
                                            "\nftpuser=tavik\nftpplain=127.0.0.1\n"));
        ini.close();
        TCredentials c;
        c.WriteString("TEMPLATE", "ftppassword", "pw'中");
        c.UpdateFile();
        if (!Uploadfrm) Uploadfrm = new TUploadfrm(nullptr);
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
    }
    void TearDown() override { vcl::SetMessageBoxHook(nullptr); }
    std::filesystem::path root() const { return std::filesystem::path(ftproot.path().toStdString()); }
};

}  // namespace webtest
