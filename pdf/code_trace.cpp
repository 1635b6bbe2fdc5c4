#include "pdf/code_trace.h"


#include <algorithm>
#include <cstdio>
#include <string>
#include <mutex>

#include "pdf/pdf_thread.h"

namespace coderender {

namespace {

// Every job's statements go to the one trace file whole.
std::mutex tracelock;

// "-?[0-9]{1,18}", checked for every code drawn, so without a pattern
// compiled per call.
bool wholenumber(const String& s)
{
    const QString t = s.qt();
    const qsizetype from = t.startsWith('-') ? 1 : 0;
    const qsizetype digits = t.size() - from;
    if (digits < 1 || digits > 18) return false;
    for (qsizetype k = from; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    return true;
}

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
    // The file is in the code page; a statement of ASCII alone (the usual
    // one) has the same bytes there, so it skips the conversion.
    const QString& text = sql.qt();
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    std::string line;
    if (ascii) {
        line = text.toLatin1().toStdString();
    } else {
        const AnsiString coded(sql);
        line.assign(coded.c_str(), size_t(coded.Length()));
    }
    std::lock_guard<std::mutex> lock(tracelock);
    if (std::fwrite(line.data(), 1, line.size(), job.pfile) != line.size())
        job.errors.push_back("追溯记录未能写入：" + code);
}

}  // namespace coderender
