// Print jobs through CUPS: the queues listed by lpstat, jobs handed over and
// read back through libcups.
#include "win/spooler.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include <cups/cups.h>

#include <QFile>
#include <QProcess>

namespace win {
namespace {
// Guards queryFolder, which SetSpoolerQueryFolder writes and query copies. It is held for the copy
// alone, so a slow spooler program never keeps the setter waiting.
std::mutex commandMutex;
// Empty means that QProcess looks the program up by its bare name; otherwise the folder and a
// slash go in front of the name.
String queryFolder;

// Runs a spooler query program with its arguments (no shell) for at most
// five seconds; false when it did not run or failed.
bool query(const char* program, const QStringList& args, QString& out)
{
    QString folder;
    {
        std::lock_guard<std::mutex> l(commandMutex);
        folder = queryFolder.qt();
    }
    QProcess p;
    // The answer and the complaints stay apart: standard output is parsed, and standard error is
    // read only when the program failed.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The answers are parsed: they must not come translated.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables. DefaultPrinter compares the answer with
    // English words and would find no default in a translated one.
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    p.start(folder.isEmpty() ? QString(program) : folder + "/" + program, args);
    // A program that cannot start or runs out of time leaves out untouched, so PrinterOptions then
    // gives its message without a reason.
    if (!p.waitForStarted(5000)) return false;
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // A spooler answer is a few lines per queue; more is not an answer.
    out = QString::fromLocal8Bit(p.readAllStandardOutput().left(1 << 20));
    // On a failed run out changes its meaning: it now holds the trimmed start of standard error,
    // which PrinterOptions appends to its message. The other callers drop it.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out = QString::fromLocal8Bit(p.readAllStandardError().left(4096)).trimmed();
        return false;
    }
    return true;
}
}  // namespace

void SetSpoolerQueryFolder(const String& folder) {
    std::lock_guard<std::mutex> l(commandMutex);
    queryFolder = folder;
}

// An empty list stands both for no queues and for a query that failed; callers cannot tell the two
// apart here.
std::vector<String> PrinterNames() {
    std::vector<String> names;
    QString out;
    if (!query("lpstat", {"-e"}, out)) return names;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty()) names.push_back(String(line.trimmed()));
    return names;
}

String DefaultPrinter() {
    QString out;
    // With "system default destination: label1" the text after the colon, trimmed, gives "label1".
    // The answer without a default begins with "no", so it misses the prefix and gives an empty
    // String.
    if (!query("lpstat", {"-d"}, out)) return String();
    // "system default destination: name"; "no system default destination".
    int colon = out.indexOf(':');
    if (!out.startsWith("system default destination") || colon < 0) return String();
    return String(out.mid(colon + 1).trimmed());
}

bool PrinterOptions(const String& printer, TStrings* lines, String& error) {
    QString out;
    // The name travels as one argument of its own, so spaces or quotes in it need no escaping.
    if (!query("lpoptions", {"-p", printer.qt(), "-l"}, out)) {
        error = "The spooler does not know the printer \"" + printer + "\"" + (out.isEmpty() ? String() : ": " + String(out));
        return false;
    }
    // The caller's list is emptied only after the query succeeded; on failure it keeps its old
    // lines.
    lines->Clear();
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) lines->Add(String(line));
    return true;
}

namespace {

// A wait on the server that outlasts its bound ends the request.
int endonTimeout(http_t*, void*) { return 0; }

// The server as told in messages: a domain socket is shown as its path, since it has no port, and
// a host as "name:port", for example "localhost:631".
String serverName()
{
    const char* s = cupsServer();
    if (!s) return String("localhost");
    if (s[0] == '/') return String(QString::fromLocal8Bit(s));
    return String(QString::fromLocal8Bit(s)) + ":" + IntToStr(ippPort());
}

// One connection to the scheduler, every wait on it bounded.
class Scheduler {
public:
    // A failed connection does not throw: http() is then null and error() holds the reason, so
    // callers must test http() before any request.
    explicit Scheduler(int timeoutMs)
    {
        // The server as the environment names it now (libcups keeps the
        // first answer of a thread otherwise).
        cupsSetServer(nullptr);
        // Cleared first, so that a value left by some earlier call is not told as the reason of
        // this connection.
        errno = 0;
        // Anything below 100 ms, zero and negative values included, is raised to 100 ms.
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             std::max(timeoutMs, 100), nullptr);
        if (!http_) {
            // Only a reason the connection itself gave is told; errno may
            // hold what the library's clean-up left there.
            const int err = errno;
            const bool told = err == ECONNREFUSED || err == ETIMEDOUT || err == EHOSTUNREACH ||
                              err == ENETUNREACH || err == ENOENT || err == EACCES;
            error_ = "无法连接打印服务 CUPS（" + serverName() + "）" +
                     (told ? "：" + String(QString::fromLocal8Bit(std::strerror(err))) : String()) +
                     "。请确认 CUPS 正在运行（cupsd）。";
            return;
        }
        // The limit above covers connecting only; this one covers the later reads and writes. It
        // is in seconds, so 2500 ms becomes 2.5.
        httpSetTimeout(http_, std::max(timeoutMs, 100) / 1000.0, endonTimeout, nullptr);
    }
    ~Scheduler()
    {
        if (http_) httpClose(http_);
    }
    // The destructor closes the connection, so a copy would close it a second time.
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    http_t* http() const { return http_; }
    const String& error() const { return error_; }

private:
    http_t* http_ = nullptr;
    String error_;
};

// libcups keeps one last error for each thread and later calls overwrite it, so this must be asked
// right after the call that failed.
String lastError() { return String(QString::fromUtf8(cupsLastErrorString())); }

// The queue named (or the default one), or null with the reason.
cups_dest_t* findQueue(http_t* http, const String& printer, String& error)
{
    const QByteArray name = printer.qt().toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(http, printer.IsEmpty() ? nullptr : name.constData(), nullptr);
    if (dest) return dest;
    // Null comes back for a silent server as well as for an unknown queue; the status separates
    // the two, so that a server failure is not told as a missing printer.
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL ||
        status == IPP_STATUS_ERROR_TIMEOUT)
        error = "打印服务 CUPS（" + serverName() + "）没有应答：" + lastError();
    else if (printer.IsEmpty())
        error = "没有默认打印机：请在打印对话框中选择打印机。";
    else
        error = "打印机“" + printer + "”不存在（CUPS " + serverName() + " 中没有这个队列）。";
    return nullptr;
}

// Zeros are dropped only while the point is still there: "100.00" shrinks to "100." and then
// "100", and stops before it could become "1".
String millimetres(double v)
{
    // Two decimals at most, no trailing zeros: 60, 60.5, 60.25.
    QString t = QString::number(v, 'f', 2);
    while (t.contains('.') && (t.endsWith('0') || t.endsWith('.'))) t.chop(1);
    return String(t);
}

// Gives the media name for a page in millimetres: the queue's own name where one fits, else a
// custom one such as "Custom.60x40mm". A page without a size gives an empty String, and SpoolFile
// then sends no media option.
String mediaFor(http_t* http, cups_dest_t* dest, double widthmm, double heightmm)
{
    if (widthmm <= 0 || heightmm <= 0) return String();
    // libcups measures media in hundredths of a millimetre: 60.5 mm is 6050. Rounding keeps a
    // product that falls just under a whole number from losing a unit.
    const int w = int(std::lround(widthmm * 100)), h = int(std::lround(heightmm * 100));
    if (cups_dinfo_t* info = cupsCopyDestInfo(http, dest)) {
        cups_size_t size{};
        // The size found may differ from the one asked for, so it is compared below: up to 100
        // units, one millimetre, on each side passes. For 6000 wide, 6080 is taken and 6150 is
        // not.
        const bool found = cupsGetDestMediaBySize(http, dest, info, w, h, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
        // The size was copied into the local struct, name included, so it outlives the information
        // freed here.
        cupsFreeDestInfo(info);
        // The queue's own size of these measures; a custom range answers with
        // a name of its own making, which the custom form below says plainly.
        if (found && std::abs(size.width - w) <= 100 && std::abs(size.length - h) <= 100 &&
            std::strncmp(size.media, "custom_", 7) != 0)
            return String(QString::fromUtf8(size.media));
    }
    return "Custom." + millimetres(widthmm) + "x" + millimetres(heightmm) + "mm";
}

// IPP numbers its job states from 3, so 0 falls to the default; SpoolFile and ReadJobState pass 0
// to say that the state is unknown.
String stateText(int state)
{
    switch (state) {
    case IPP_JSTATE_PENDING: return "等待打印";
    case IPP_JSTATE_HELD: return "已挂起";
    case IPP_JSTATE_PROCESSING: return "正在打印";
    case IPP_JSTATE_STOPPED: return "已停止";
    case IPP_JSTATE_CANCELED: return "已取消";
    case IPP_JSTATE_ABORTED: return "已中止";
    case IPP_JSTATE_COMPLETED: return "已完成";
    default: return "状态未知";
    }
}

// Needs job.id, and job.name for the message. On failure the job's state fields stay as they were,
// and the caller decides what to show.
bool readState(http_t* http, PrintJob& job, String& error)
{
    char uri[HTTP_MAX_URI];
    // The host in this URI only names the job; the request itself travels over the connection
    // passed in, whichever server that is.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", job.id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    // cupsDoRequest frees the request, so only the response is left to delete, on both ways out.
    ipp_t* response = cupsDoRequest(http, request, "/jobs/");
    // The successful IPP statuses run up to this one, including those that ignored or substituted
    // an attribute; anything above is an error.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        error = "打印作业 " + job.name + " 的状态无法读取：" + lastError();
        ippDelete(response);
        return false;
    }
    // A response without this attribute leaves the earlier number in place, and the text is then
    // made from that.
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) job.state = ippGetInteger(a, 0);
    job.statetext = stateText(job.state);
    job.reasons = "";
    // The keyword "none" means no reason and is skipped; the others are joined with commas, so an
    // untroubled job ends with an empty text.
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i) {
            const String r = String(QString::fromUtf8(ippGetString(a, i, nullptr)));
            if (r == "none") continue;
            job.reasons += (job.reasons.IsEmpty() ? String() : String(", ")) + r;
        }
    ippDelete(response);
    return true;
}

}  // namespace

String PrintJob::text() const
{
    return "打印作业 " + name + "：" + statetext + (reasons.IsEmpty() ? String() : "（" + reasons + "）");
}

// An unreachable server, an unknown queue and a page without a size all give an empty String; the
// reason is not passed on.
String MediaForPage(const String& printer, double widthmm, double heightmm, int timeoutMs)
{
    Scheduler s(timeoutMs);
    if (!s.http()) return String();
    String error;
    cups_dest_t* dest = findQueue(s.http(), printer, error);
    if (!dest) return String();
    String media = mediaFor(s.http(), dest, widthmm, heightmm);
    cupsFreeDests(1, dest);
    return media;
}

// True means that the scheduler took the job, not that it was printed. The job is reset first, so
// a refused request leaves no number of an earlier one.
bool SpoolFile(const PrintRequest& request, PrintJob& job, String& error, int timeoutMs)
{
    job = PrintJob();
    {
        // The file is opened only to find out early whether it can be read; the block closes it
        // before the server is contacted.
        QFile f(request.file.qt());
        if (!f.open(QIODevice::ReadOnly)) {
            error = "打印文件无法读取：" + request.file;
            return false;
        }
    }
    Scheduler s(timeoutMs);
    if (!s.http()) {
        error = s.error();
        return false;
    }
    cups_dest_t* dest = findQueue(s.http(), request.printer, error);
    if (!dest) return false;
    // The name comes from the queue found, so an empty request.printer still yields the default
    // queue's real name.
    job.printer = String(QString::fromUtf8(dest->name));
    job.media = mediaFor(s.http(), dest, request.widthmm, request.heightmm);

    // The page is the label stock: at its own size, neither scaled to fit
    // nor turned (the orientation follows the page, so none is asked for).
    cups_option_t* options = nullptr;
    // cupsAddOption may move the array and returns the new count, so each call must get the last n
    // and the address of options.
    int n = 0;
    const int copies = std::max(request.copies, 1);
    n = cupsAddOption("copies", QByteArray::number(copies).constData(), n, &options);
    if (copies > 1)
        n = cupsAddOption("multiple-document-handling",
                          request.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                          n, &options);
    n = cupsAddOption("fit-to-page", "false", n, &options);
    if (!job.media.IsEmpty()) n = cupsAddOption("media", job.media.qt().toUtf8().constData(), n, &options);
    // The path is in the file system's encoding, the title in UTF-8. Both arrays are named so that
    // their bytes last through the call below.
    const QByteArray file = request.file.qt().toLocal8Bit();
    const QByteArray title = (request.title.IsEmpty() ? ExtractFileName(request.file) : request.title).qt().toUtf8();
    job.id = cupsPrintFile2(s.http(), dest->name, file.constData(), title.constData(), n, options);
    cupsFreeOptions(n, options);
    cupsFreeDests(1, dest);
    // The queue record is already freed here, so the message uses the name copied into
    // job.printer.
    if (job.id <= 0) {
        job.id = 0;
        error = "打印机“" + job.printer + "”没有接受作业：" + lastError();
        return false;
    }
    job.name = job.printer + "-" + IntToStr(job.id);
    String stateerror;
    // The job is already with the scheduler, so an unreadable state does not make this a failure:
    // a caller told false might print the labels twice.
    if (!readState(s.http(), job, stateerror)) job.statetext = stateText(0);
    return true;
}

bool ReadPrinterState(const String& printer, PrinterState& state, String& error, int timeoutMs)
{
    state = PrinterState();
    // An instance is its queue with options of its own: the queue's state is its.
    const QByteArray queue = printer.qt().trimmed().section('/', 0, 0).toUtf8();
    // For "label/draft" the queue is "label". Unlike findQueue, an empty name is refused here and
    // not taken as the default printer.
    if (queue.isEmpty()) {
        error = "没有选择打印机。";
        return false;
    }
    Scheduler s(timeoutMs);
    if (!s.http()) {
        error = s.error();
        return false;
    }
    char uri[HTTP_MAX_URI];
    // The coding flag escapes characters of the queue name that a URI cannot hold as they are.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(s.http(), request, "/");
    // Kept in a variable, as the status is needed for two decisions.
    const ipp_status_t status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            error = "打印机“" + printer + "”不存在（CUPS " + serverName() + " 中没有这个队列）。";
        else
            error = "打印机“" + printer + "”的状态无法读取：" + lastError();
        ippDelete(response);
        return false;
    }
    // Attributes that the server leaves out keep the values of the fresh PrinterState set above.
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) state.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i) {
            const String r = String(QString::fromUtf8(ippGetString(a, i, nullptr)));
            if (r == "none") continue;
            state.reasons += (state.reasons.IsEmpty() ? String() : String(", ")) + r;
        }
    ippDelete(response);
    return true;
}

bool ReadJobState(PrintJob& job, String& error, int timeoutMs)
{
    // A job that was never accepted has id 0; it is refused without connecting and stays
    // unchanged.
    if (job.id <= 0) {
        error = "没有打印作业";
        return false;
    }
    Scheduler s(timeoutMs);
    const bool read = s.http() && readState(s.http(), job, error);
    // With a connection, readState has written the reason itself; without one it never ran, and
    // the reason is the connection's.
    if (!s.http()) error = s.error();
    // The id, name, printer and media stay, so the same job can be asked about again later.
    if (!read) {
        // What was read before may be long past: it is not told as now.
        job.state = 0;
        job.statetext = stateText(0);
        job.reasons = "";
    }
    return read;
}

}  // namespace win
