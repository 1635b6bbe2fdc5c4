// The XML document object of templates: a small tree of element nodes with
// ordered attributes, read from and written to bytes over libxml2.
//
// Reading. The bytes are decoded as GB18030 whatever the declaration names:
// templates say encoding="GB2312" but hold code-page-936 (GBK) bytes, and
// GB18030 gives every GBK character the same bytes while keeping every other
// character. The parser fetches nothing: no network, no DTD (a document with a
// DOCTYPE is refused), no external or internal entity declarations; only the
// five predefined entities and character references are resolved. Input is
// bounded: at most `kMaxXMLBytes` bytes and `kMaxXMLDepth` levels of nesting;
// beyond either the load fails at once. LoadFromFile refuses what is not a
// regular file (a FIFO, a device) before reading it. Comments, processing
// instructions and text between elements are dropped: ChildNodes() holds
// element nodes only, in document order.
//
// Writing. The declaration <?xml version="1.0" encoding="GB2312"?> (the
// document's Version and Encoding) and then one element per line with all its
// attributes on that line, in the order in which they were first set,
// indented by NodeIndentStr (two blanks) per level; lines end CR LF. Text is
// encoded as GB18030. In attribute values &, <, >, " and tab, line feed and
// carriage return are written as references, so every element stays on one
// line and every value reads back as it was set. A value holding a character
// that XML 1.0 cannot carry (a control character, a lone surrogate) makes the
// save fail with EXMLDocError naming element and attribute; nothing is
// written then. SaveToFile writes a temporary file beside the target and
// renames it over the target only when complete.
//
// Errors: EDOMParseError for bytes that do not parse (its message gives the
// line and the parser's reason), EXMLDocError for files that cannot be read
// or written and for misuse. Reading an absent attribute gives a null
// TXMLValue; converting a null value, or text that is no number to a number,
// raises EVariantError.
//
// Nodes belong to their document: an IXMLNode* stays valid until the node's
// list is cleared, the document is deactivated, loaded again or destroyed.
#pragma once

#include <QByteArray>
#include <concepts>
#include <memory>
#include <vector>

#include "vcl/classes.h"
#include "vcl/property.h"
#include "vcl/sysutils.h"
#include "vcl/ustring.h"

VCL_EXCEPTION(EXMLDocError, Exception)

// The parser's refusal. Line is the 1-based line of the fault, 0 when unknown.
class EDOMParseError : public EXMLDocError {
public:
    EDOMParseError(const String& msg, int line) : EXMLDocError(msg), Line(line) {}
    String ClassName() const override { return "EDOMParseError"; }
    int Line;
};

constexpr long long kMaxXMLBytes = 64LL * 1024 * 1024;
constexpr int kMaxXMLDepth = 256;

// The number of element children of each element child of the root, in
// order, read as a stream without building a tree, so that a document can be
// sized before it is loaded. The reading stops once the counts add up to more
// than `most`; a document that does not parse gives the counts up to its
// fault (loading it then reports the fault).
std::vector<long long> XMLGrandchildCounts(const QByteArray& bytes, long long most);

// The variant an attribute gives: null (the attribute is absent) or text. A
// value set from a number holds that number's text with "." as the decimal
// separator.
class TXMLValue {
public:
    TXMLValue() = default;                       // null
    TXMLValue(const String& s) : null_(false), text_(s) {}
    TXMLValue(const char* utf8) : TXMLValue(String(utf8)) {}
    TXMLValue(bool b) : TXMLValue(String(b ? "true" : "false")) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    TXMLValue(T v) : TXMLValue(IntToStr(static_cast<long long>(v))) {}
    template <std::floating_point T>
    TXMLValue(T v) : TXMLValue(FloatToStr(static_cast<double>(v))) {}

    bool IsNull() const { return null_; }

    // Text; EVariantError "Could not convert variant of type (Null) into type
    // (String)" when null.
    String AsString() const;
    // A decimal integer, or a decimal number rounded half to even (as the
    // platform's variant conversion does); EVariantError when null, when the
    // text is no number or when it does not fit.
    int AsInteger() const;
    long long AsInt64() const;
    // A decimal number with "." as separator (blanks around it allowed);
    // EVariantError otherwise.
    double AsDouble() const;

    operator String() const { return AsString(); }
    operator int() const { return AsInteger(); }
    operator double() const { return AsDouble(); }
    operator float() const { return static_cast<float>(AsDouble()); }

    // Text comparison, exact and case-sensitive; a null value equals no text.
    friend bool operator==(const TXMLValue& a, const String& b) { return !a.null_ && a.text_ == b; }
    friend bool operator==(const TXMLValue& a, const char* b) { return a == String(b); }

private:
    bool null_ = true;
    String text_;
};

class IXMLNode;
class TXMLDocument;

// The element children of a node (or the document's one root), in order.
class IXMLNodeList {
public:
    int Count() const { return static_cast<int>(nodes_.size()); }
    // EListError "List index out of bounds (i)" outside 0 .. Count() - 1.
    IXMLNode* Get(int index) const;
    IXMLNode* operator[](int index) const { return Get(index); }
    // The first child of that name, nullptr when none.
    IXMLNode* FindNode(const String& name) const;
    // Removes every node (and everything below it).
    void Clear();

    IndexedProperty<IXMLNode*> Nodes{[this](const int& i) { return Get(i); }};

    IXMLNodeList(const IXMLNodeList&) = delete;
    IXMLNodeList& operator=(const IXMLNodeList&) = delete;

private:
    friend class IXMLNode;
    friend class TXMLDocument;
    friend struct XMLBuilder;
    IXMLNodeList() = default;
    std::vector<std::unique_ptr<IXMLNode>> nodes_;
};

class IXMLNode {
public:
    ~IXMLNode();
    IXMLNode(const IXMLNode&) = delete;
    IXMLNode& operator=(const IXMLNode&) = delete;

    String NodeName() const { return name_; }
    IXMLNode* ParentNode() const { return parent_; }
    IXMLNodeList* ChildNodes() const { return children_.get(); }

    // Exact, case-sensitive name.
    bool HasAttribute(const String& name) const;
    // Null when absent.
    TXMLValue GetAttribute(const String& name) const;
    // Replaces the value in place when the attribute exists, else appends it
    // last. A null value removes the attribute. EXMLDocError for a name that
    // is no XML name.
    void SetAttribute(const String& name, const TXMLValue& value);
    int AttributeCount() const { return static_cast<int>(attrs_.size()); }
    String AttributeName(int index) const;   // EListError outside the range

    // Appends a child element after the existing ones. EXMLDocError for a
    // name that is no XML name, or past kMaxXMLDepth levels.
    IXMLNode* AddChild(const String& tagName);

    // node->Attributes["type"] reads (null when absent); assigning sets.
    IndexedProperty<TXMLValue, String> Attributes{
        [this](const String& n) { return GetAttribute(n); },
        [this](const String& n, const TXMLValue& v) { SetAttribute(n, v); }};

private:
    friend class TXMLDocument;
    friend class IXMLNodeList;
    friend struct XMLBuilder;
    IXMLNode(const String& name, IXMLNode* parent, int depth);

    String name_;
    IXMLNode* parent_;
    int depth_;
    std::vector<std::pair<String, String>> attrs_;
    std::unique_ptr<IXMLNodeList> children_;
};

enum TXMLDocOption { doNodeAutoCreate = 1, doNodeAutoIndent = 2, doAttrNull = 4 };

class TXMLDocument {
public:
    TXMLDocument();
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // Written into the declaration; a load sets Version from the file and
    // leaves Encoding as the caller set it (the bytes are GB18030 anyway).
    String Version = "1.0";
    String Encoding = "GB2312";
    unsigned Options = doNodeAutoCreate | doAttrNull;   // the writer always indents
    String NodeIndentStr = "  ";

    // Setting false drops every node; setting true keeps what there is.
    Property<bool> Active{[this] { return active_; }, [this](const bool& b) { SetActive(b); }};
    void SetActive(bool b);

    // The root element, nullptr when there is none.
    IXMLNode* DocumentElement() const;
    // The document's own list: the root, once there is one. Clear() empties
    // the document.
    IXMLNodeList* ChildNodes() const { return top_.get(); }
    // Creates the root element; EXMLDocError when there is one already.
    IXMLNode* AddChild(const String& tagName);

    // Replace the whole content; on failure the document is left empty (and
    // inactive) and the error raised.
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const String& fileName);

    QByteArray SaveToBytes() const;
    void SaveToStream(TStream* stream) const;
    void SaveToFile(const String& fileName) const;

private:
    bool active_ = false;
    std::unique_ptr<IXMLNodeList> top_;
};
