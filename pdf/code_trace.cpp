#include "pdf/code_trace.h"

#include <QRegularExpression>

#include <cstdio>
#include <mutex>

#include "pdf/pdf_thread.h"

namespace coderender {

namespace {

// Every job's statements go to the one trace file whole.
std::mutex tracelock;

bool wholenumber(const String& s) { return QRegularExpression("^-?[0-9]{1,18}$").match(s.qt()).hasMatch(); }

}  // namespace

String tracerefusal(const PDFThread& job, const std::vector<String>& texts, bool grouped, int randomnum)
{
    for (const String& v : texts)
        for (QChar c : v.qt())
            if (c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return "含有反斜杠或控制字符";
    if (!wholenumber(job.batchid) || !wholenumber(job.corpid)) return "批次号和企业号须为整数";
    if (grouped && (randomnum < 1 || randomnum > 8)) return "分组颜色数须在 1 到 8 之间";
    return String();
}

String sqltext(const String& s) { return "'" + String(QString(s.qt()).replace("'", "''")) + "'"; }

String hexcolour(TColor c)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02x%02x%02x", c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
    return String(b);
}

String colordesc(const std::vector<long long>& values)
{
    if (values.empty()) return "''";
    String d = "concat(";
    for (size_t k = 0; k < values.size(); ++k) d += String(k ? "," : "") + "char(" + IntToStr(int(values[k])) + ")";
    return d + ")";
}

void writetrace(PDFThread& job, const String& sql, const String& code)
{
    if (!job.pfile) {
        job.errors.push_back("追溯文件未打开：" + code);
        return;
    }
    const AnsiString line(sql);
    std::lock_guard<std::mutex> lock(tracelock);
    if (std::fwrite(line.c_str(), 1, size_t(line.Length()), job.pfile) != size_t(line.Length()))
        job.errors.push_back("追溯记录未能写入：" + code);
}

}  // namespace coderender
