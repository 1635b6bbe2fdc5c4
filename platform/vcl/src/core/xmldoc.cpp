/*
 * Reads and writes XML as a tree of element nodes with attributes, using libxml2 to parse and a
 * serializer of its own to write. A load runs from file or stream to bytes, through the parser
 * into libxml2's tree, and from there by XMLBuilder::copy into IXMLNode objects; libxml2's tree is
 * then freed. A save walks those nodes with XMLBuilder::write into one string and encodes it as
 * GB18030. Parser callbacks leave their findings in a thread-local record, since an exception must
 * not cross the C library, and LoadFromBytes turns them into one. The document is emptied before
 * parsing, so a failed parse leaves it inactive.
 */
#include "vcl/xmldoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlerror.h>

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace {

[[noreturn]] void conversionError(const char* from, const char* to) {
    throw EVariantError(QString("Could not convert variant of type (%1) into type (%2)")
                            .arg(QLatin1String(from), QLatin1String(to)));
}

// What a variant conversion of text to a whole number accepts: an integer, or
// a decimal number rounded half to even.
bool textToInt64(const String& s, long long& out) {
    // Whole numbers are tried first so that they never pass through a double, which is exact only
    // up to 2^53: 9007199254740993 would come back as 9007199254740992.
    if (TryStrToInt64(s, out)) return true;
    double d;
    if (!TryStrToFloat(s, d) || !std::isfinite(d)) return false;
    // "2.5" becomes 2 and "3.5" becomes 4.
    const double r = std::nearbyint(d);   // the default rounding mode: halves to even
    // Casting a double outside the range of long long is undefined, so the bound lies a little
    // inside the limit of about 9.223e18. Integer text between the two is still accepted by the
    // first step.
    if (r < -9.2e18 || r > 9.2e18) return false;
    out = static_cast<long long>(r);
    return true;
}

// Tests one UTF-16 unit at a time. Units from 0xC0 up count as letters, surrogate halves included,
// so names in Chinese or beyond U+FFFF pass without being decoded.
bool isNameStart(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0xC0;
}
bool isNameChar(char16_t c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}
// Throws before the caller has changed anything. Names are later written without escaping, so this
// check keeps markup out of them: "a-1" passes, while "1a", "a b" and the empty name fail.
void checkName(const String& name, const char* what) {
    const QString& q = name.qt();
    bool ok = !q.isEmpty() && isNameStart(q[0].unicode());
    for (qsizetype i = 1; ok && i < q.size(); ++i) ok = isNameChar(q[i].unicode());
    if (!ok) throw EXMLDocError(QString("\"%1\" is not a valid XML %2 name").arg(q, QLatin1String(what)));
}

// ---------------------------------------------------------------- parsing

struct ParseState {
    // Holds the first error; empty means that none has been recorded yet.
    QString error;
    // Zero means that the line is unknown, and the message then leaves it out.
    int line = 0;
};
// Points at the ParseState on the stack of the LoadFromBytes running on this thread, and is null
// outside a parse. Being per thread, it keeps parallel loads from mixing their errors.
thread_local ParseState* currentParse = nullptr;

// Keeps the first error and drops the later ones, which are often mere consequences of it.
void onStructuredError(void*, xmlErrorPtr err) {
    if (!currentParse || !err || !currentParse->error.isEmpty()) return;
    if (err->level < XML_ERR_ERROR) return;   // warnings change nothing
    // libxml2 ends its messages with a line feed, which trimmed() takes off.
    currentParse->error = QString::fromUtf8(err->message ? err->message : "malformed XML").trimmed();
    currentParse->line = err->line;
}

// Records the reason before it stops the parser, so that an error caused by the stop cannot take
// its place. The recorded text alone is enough to make LoadFromBytes fail.
void refuse(void* ctx, const char* why) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (currentParse && currentParse->error.isEmpty()) {
        currentParse->error = QString::fromLatin1(why);
        currentParse->line = ctxt && ctxt->input ? ctxt->input->line : 0;
    }
    xmlStopParser(ctxt);
}

// Takes the place of libxml2's own handler and runs when the parser meets a DOCTYPE, so the
// document is given up before entities from it can be expanded.
void onInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    refuse(ctx, "a document type declaration (DTD) is not allowed");
}
void onEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuse(ctx, "entity declarations are not allowed");
}

// Frees the libxml2 tree on every way out, including when XMLBuilder::copy throws half way.
struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
struct CtxtFree {
    void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

String xmlText(const xmlChar* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }

// Joins prefix and local name again, because libxml2 stores them apart: "a" in a namespace with
// prefix "x" gives "x:a". In a default namespace the local name stands alone.
String qualified(const xmlNs* ns, const xmlChar* name) {
    if (ns && ns->prefix) return xmlText(ns->prefix) + ":" + xmlText(name);
    return xmlText(name);
}

// ---------------------------------------------------------------- writing

bool isXmlChar(char32_t c) {
    // The character range of XML 1.0. The gap between 0xD7FF and 0xE000 is the surrogates, which
    // are not characters by themselves.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends an attribute value in a form that reads back unchanged; the node and the attribute name
// serve the error message alone.
void appendEscaped(QString& out, const QString& v, const IXMLNode* node, const String& attr) {
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        char32_t cp = c;
        // A proper pair stands for U+10000 to U+10FFFF, all of which XML allows, so both units are
        // copied unchecked. The inner increment skips the second half, which would otherwise be
        // refused as a lone surrogate.
        if (QChar::isHighSurrogate(c) && i + 1 < v.size() && QChar::isLowSurrogate(v[i + 1].unicode())) {
            out += v[i];
            out += v[++i];
            continue;
        }
        if (QChar::isSurrogate(c) || !isXmlChar(cp))
            throw EXMLDocError(QString("Attribute \"%1\" of element <%2> holds a character that XML "
                                       "cannot carry (U+%3)")
                                   .arg(attr.qt(), node->NodeName().qt())
                                   .arg(unsigned(cp), 4, 16, QLatin1Char('0')));
        switch (c) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '"': out += QLatin1String("&quot;"); break;
            // Tab, line feed and carriage return go out as numeric references because a parser
            // turns the raw characters into spaces inside attribute values.
            case '\t': out += QLatin1String("&#9;"); break;
            case '\n': out += QLatin1String("&#10;"); break;
            case '\r': out += QLatin1String("&#13;"); break;
            default: out += QChar(c);
        }
    }
}

}  // namespace

// The tree builder: turns libxml2's tree into ours, element nodes only.
struct XMLBuilder {
    // Fills a node whose name and depth are already set: namespace declarations, attributes, then
    // child elements by recursion. The depth limit also bounds the recursion, and so the stack.
    static void copy(xmlNodePtr from, IXMLNode* to) {
        // libxml2 keeps xmlns declarations apart from the other attributes. They are added back as
        // ordinary ones, ahead of the rest, so that a saved document still declares its prefixes.
        for (xmlNs* ns = from->nsDef; ns; ns = ns->next) {
            const String name = ns->prefix ? "xmlns:" + xmlText(ns->prefix) : String("xmlns");
            to->attrs_.emplace_back(name, xmlText(ns->href ? ns->href : BAD_CAST ""));
        }
        for (xmlAttrPtr a = from->properties; a; a = a->next) {
            // The content is a fresh allocation that must be released with xmlFree.
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            to->attrs_.emplace_back(qualified(a->ns, a->name), xmlText(v ? v : BAD_CAST ""));
            xmlFree(v);
        }
        for (xmlNodePtr c = from->children; c; c = c->next) {
            // Text, comments and processing instructions are dropped here, so they do not survive
            // a load and save.
            if (c->type != XML_ELEMENT_NODE) continue;
            if (to->depth_ + 1 > kMaxXMLDepth)
                throw EDOMParseError(QString("XML parse error at line %1: elements nested deeper than %2 levels")
                                         .arg(xmlGetLineNo(c)).arg(kMaxXMLDepth),
                                     int(xmlGetLineNo(c)));
            auto child = std::unique_ptr<IXMLNode>(new IXMLNode(qualified(c->ns, c->name), to, to->depth_ + 1));
            // The plain pointer is taken first because the move empties child. The node joins its
            // parent before the recursion, so an exception further down frees it along with the
            // tree.
            IXMLNode* raw = child.get();
            to->children_->nodes_.push_back(std::move(child));
            copy(c, raw);
        }
    }

    // Writes one element per line, ending in CR LF and indented by level copies of indent. An
    // element without children closes itself, as in <a/>.
    static void write(const IXMLNode* n, QString& out, const QString& indent, int level) {
        for (int i = 0; i < level; ++i) out += indent;
        out += QChar('<');
        out += n->name_.qt();
        for (const auto& [k, v] : n->attrs_) {
            out += QChar(' ');
            out += k.qt();
            out += QLatin1String("=\"");
            appendEscaped(out, v.qt(), n, k);
            out += QChar('"');
        }
        if (n->children_->nodes_.empty()) {
            out += QLatin1String("/>\r\n");
            return;
        }
        out += QLatin1String(">\r\n");
        for (const auto& c : n->children_->nodes_) write(c.get(), out, indent, level + 1);
        for (int i = 0; i < level; ++i) out += indent;
        out += QLatin1String("</");
        out += n->name_.qt();
        out += QLatin1String(">\r\n");
    }
};

// ---------------------------------------------------------------- TXMLValue

String TXMLValue::AsString() const {
    // Null means that the attribute is missing; an attribute that is present but empty yields an
    // empty string.
    if (null_) conversionError("Null", "String");
    return text_;
}

long long TXMLValue::AsInt64() const {
    if (null_) conversionError("Null", "Int64");
    long long v;
    if (!textToInt64(text_, v)) conversionError("String", "Int64");
    return v;
}

int TXMLValue::AsInteger() const {
    if (null_) conversionError("Null", "Integer");
    long long v;
    // The range is tested after the conversion to 64 bits: "2147483648" converts but does not fit
    // an int. The order of the tests matters, since v is unset when textToInt64 fails.
    if (!textToInt64(text_, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        conversionError("String", "Integer");
    return static_cast<int>(v);
}

double TXMLValue::AsDouble() const {
    if (null_) conversionError("Null", "Double");
    double d;
    if (!TryStrToFloat(text_, d)) conversionError("String", "Double");
    return d;
}

// ---------------------------------------------------------------- IXMLNodeList

IXMLNode* IXMLNodeList::Get(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
    return nodes_[size_t(index)].get();
}

// Looks at this list alone, not at deeper levels, and returns the first match or null. The node
// stays owned by the list.
IXMLNode* IXMLNodeList::FindNode(const String& name) const {
    for (const auto& n : nodes_)
        if (n->NodeName() == name) return n.get();
    return nullptr;
}

// Destroys the nodes with their subtrees, so pointers to them obtained earlier become invalid.
void IXMLNodeList::Clear() { nodes_.clear(); }

// ---------------------------------------------------------------- IXMLNode

IXMLNode::IXMLNode(const String& name, IXMLNode* parent, int depth)
    : name_(name), parent_(parent), depth_(depth), children_(new IXMLNodeList) {}

IXMLNode::~IXMLNode() = default;

bool IXMLNode::HasAttribute(const String& name) const {
    for (const auto& a : attrs_)
        if (a.first == name) return true;
    return false;
}

// A missing attribute gives a null value, which differs from a present one with empty text.
TXMLValue IXMLNode::GetAttribute(const String& name) const {
    for (const auto& a : attrs_)
        if (a.first == name) return TXMLValue(a.second);
    return TXMLValue();
}

// A null value removes the attribute. An existing attribute is replaced in place and keeps its
// position, while a new one goes to the end.
void IXMLNode::SetAttribute(const String& name, const TXMLValue& value) {
    for (auto it = attrs_.begin(); it != attrs_.end(); ++it) {
        if (it->first != name) continue;
        if (value.IsNull())
            attrs_.erase(it);
        else
            it->second = value.AsString();
        // Leaving at once is required after the erase, which has made the iterator invalid.
        return;
    }
    // Removing what is not there does nothing, whatever the name looks like.
    if (value.IsNull()) return;
    checkName(name, "attribute");
    attrs_.emplace_back(name, value.AsString());
}

String IXMLNode::AttributeName(int index) const {
    if (index < 0 || index >= AttributeCount()) throw EListError(Format("List index out of bounds (%d)", index));
    return attrs_[size_t(index)].first;
}

// The returned pointer stays good while further children are added, because the list stores
// pointers to separately allocated nodes.
IXMLNode* IXMLNode::AddChild(const String& tagName) {
    checkName(tagName, "element");
    // The same limit as on loading, so a tree built in code does not become too deep to be read
    // back.
    if (depth_ + 1 > kMaxXMLDepth)
        throw EXMLDocError(QString("Elements may be nested at most %1 levels deep").arg(kMaxXMLDepth));
    children_->nodes_.push_back(std::unique_ptr<IXMLNode>(new IXMLNode(tagName, this, depth_ + 1)));
    return children_->nodes_.back().get();
}

// ---------------------------------------------------------------- TXMLDocument

TXMLDocument::TXMLDocument() : top_(new IXMLNodeList) {}
TXMLDocument::~TXMLDocument() = default;

// Deactivating discards the tree; activating sets the flag and creates nothing.
void TXMLDocument::SetActive(bool b) {
    if (!b) top_->Clear();
    active_ = b;
}

IXMLNode* TXMLDocument::DocumentElement() const {
    return top_->nodes_.empty() ? nullptr : top_->nodes_.front().get();
}

IXMLNode* TXMLDocument::AddChild(const String& tagName) {
    if (!top_->nodes_.empty()) throw EXMLDocError("The document already has a root element");
    // Checked before active_ changes, so a bad name leaves the document as it was.
    checkName(tagName, "element");
    active_ = true;
    top_->nodes_.push_back(std::unique_ptr<IXMLNode>(new IXMLNode(tagName, nullptr, 1)));
    return top_->nodes_.front().get();
}

// The file and stream loaders end here too. The new tree is attached as the last step, after copy
// has finished, so a depth error leaves no partial tree behind.
void TXMLDocument::LoadFromBytes(const QByteArray& bytes) {
    SetActive(false);
    if (bytes.size() > kMaxXMLBytes)
        throw EDOMParseError(QString("XML parse error: the document is larger than %1 bytes").arg(kMaxXMLBytes), 0);

    // A local static runs its initialiser once, even when several threads load their first
    // document together.
    static const bool initialised = [] { xmlInitParser(); return true; }();
    (void)initialised;

    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw EOutOfMemory("Out of memory");
    // The handlers are set on this context's own table, so other users of libxml2 in the process
    // are unaffected.
    ctxt->sax->serror = onStructuredError;
    ctxt->sax->internalSubset = onInternalSubset;
    ctxt->sax->externalSubset = onInternalSubset;
    ctxt->sax->entityDecl = onEntityDecl;

    ParseState state;
    // The earlier pointer is put back after the parse, so a load nested in another on the same
    // thread does not cut off the outer one. That happens before any throw below, as state dies
    // with this call.
    ParseState* outer = currentParse;
    currentParse = &state;
    // No network, no DTD loading, no entity substitution, no huge-input
    // relaxation of the parser's own limits; the declaration's encoding is
    // overridden by GB18030.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC |
                        XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), bytes.constData(), int(bytes.size()), nullptr, "GB18030", options));
    currentParse = outer;

    // The recorded error is tested as well because a document may come back marked well-formed in
    // spite of one, for example after an undeclared namespace prefix.
    const bool failed = !doc || !ctxt->wellFormed || !state.error.isEmpty();
    if (failed) {
        QString why = state.error.isEmpty() ? QStringLiteral("the document is not well-formed") : state.error;
        throw EDOMParseError(state.line > 0 ? QString("XML parse error at line %1: %2").arg(state.line).arg(why)
                                            : QString("XML parse error: %1").arg(why),
                             state.line);
    }
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root) throw EDOMParseError("XML parse error: the document has no root element", 0);

    // The version is taken over from the document. Encoding is left alone, since the declared one
    // played no part in the decoding.
    if (doc->version) Version = xmlText(doc->version);
    auto node = std::unique_ptr<IXMLNode>(new IXMLNode(qualified(root->ns, root->name), nullptr, 1));
    XMLBuilder::copy(root, node.get());
    top_->nodes_.push_back(std::move(node));
    active_ = true;
}

// Counts the child elements of each child of the root without building a tree:
// <r><a><x/><y/></a><b/></r> gives {2, 0}. Malformed input does not throw; the counts reached so
// far are returned.
std::vector<long long> XMLGrandchildCounts(const QByteArray& bytes, long long most) {
    std::vector<long long> counts;
    if (bytes.isEmpty()) return counts;
    struct ReaderFree {
        void operator()(xmlTextReaderPtr r) const { xmlFreeTextReader(r); }
    };
    // The loader's own options: no network, no entities, GB18030 whatever
    // the declaration says.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC |
                        XML_PARSE_NOCDATA;
    std::unique_ptr<xmlTextReader, ReaderFree> reader(
        xmlReaderForMemory(bytes.constData(), int(bytes.size()), nullptr, "GB18030", options));
    if (!reader) throw EOutOfMemory("Out of memory");
    // An empty handler keeps libxml2 from printing errors; a failed read shows in the return value
    // and ends the loop.
    xmlTextReaderSetErrorHandler(reader.get(), [](void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {},
                                 nullptr);
    long long total = 0;
    while (xmlTextReaderRead(reader.get()) == 1) {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT) continue;
        // The root has depth 0, so its children have 1 and its grandchildren 2.
        const int depth = xmlTextReaderDepth(reader.get());
        if (depth == 1) {
            counts.push_back(0);
        } else if (depth == 2 && !counts.empty()) {
            ++counts.back();
            // Stops one past the limit, so that the caller can tell: with most = 3 the counts add
            // up to 4 when there are more than three grandchildren.
            if (++total > most) break;
        }
    }
    return counts;
}

void TXMLDocument::LoadFromStream(TStream* stream) {
    // Only the part after the current position is read, so only that part is measured, before
    // memory is spent on it.
    const long long left = stream->GetSize() - stream->GetPosition();
    if (left > kMaxXMLBytes) {
        SetActive(false);
        throw EDOMParseError(QString("XML parse error: the document is larger than %1 bytes").arg(kMaxXMLBytes), 0);
    }
    LoadFromBytes(stream->ReadAll());
}

void TXMLDocument::LoadFromFile(const String& fileName) {
    SetActive(false);
    const QString path = fileName.qt();
    std::error_code ec;
    const std::filesystem::path p(path.toStdString());
    if (!std::filesystem::exists(p, ec)) throw EXMLDocError(QString("File \"%1\" not found").arg(path));
    if (!std::filesystem::is_regular_file(p, ec))
        throw EXMLDocError(QString("\"%1\" is not a regular file").arg(path));
    const auto size = std::filesystem::file_size(p, ec);
    // A failed size query is let through, because the bounded read below enforces the limit
    // anyway.
    if (!ec && size > static_cast<std::uintmax_t>(kMaxXMLBytes))
        throw EDOMParseError(QString("XML parse error: \"%1\" is larger than %2 bytes").arg(path).arg(kMaxXMLBytes), 0);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw EXMLDocError(QString("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    // Asks for one byte more than allowed: a file that has grown since the size check then fails
    // the size test in LoadFromBytes without being read whole.
    const QByteArray bytes = f.read(kMaxXMLBytes + 1);
    LoadFromBytes(bytes);
}

// A document without a root yields the declaration alone.
QByteArray TXMLDocument::SaveToBytes() const {
    QString out;
    out += QString("<?xml version=\"%1\" encoding=\"%2\"?>\r\n").arg(Version.qt(), Encoding.qt());
    if (const IXMLNode* root = DocumentElement()) XMLBuilder::write(root, out, NodeIndentStr.qt(), 0);
    QStringEncoder enc("GB18030");
    if (!enc.isValid()) throw EXMLDocError("The GB18030 encoder is not available");
    QByteArray bytes = enc.encode(out);
    if (enc.hasError()) throw EXMLDocError("The document holds text that cannot be encoded");
    return bytes;
}

void TXMLDocument::SaveToStream(TStream* stream) const {
    const QByteArray bytes = SaveToBytes();
    stream->WriteBuffer(bytes.constData(), int(bytes.size()));
}

void TXMLDocument::SaveToFile(const String& fileName) const {
    const QByteArray bytes = SaveToBytes();   // fails before the file is touched
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure in any
    // of the three steps leaves the old file intact.
    QSaveFile f(fileName.qt());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EXMLDocError(QString("Cannot write file \"%1\": %2").arg(fileName.qt(), f.errorString()));
}
