// The pieces of one template load, shared by the units of the reader: the
// lines of the file, the parsed document, the page being read and the
// messages of what could not be restored (the load goes on after each).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/vcl.h"
#include "vcl/xmldoc.h"

class TSmartForm;
class TScrollBoxEx;
class TControl;
class hpage;

namespace tpl {

// The lines of one rich-text block: begin is its "rtf vdp begin" line, end
// the "rtf vdp end" line that closes it (the line count when none does).
struct RichTextBlock {
    int begin = 0, end = 0;
};

struct TemplateLoad {
    TSmartForm* form = nullptr;
    String filename;        // the template file
    String templatefolder;  // its folder with the trailing separator
    String programfolder;
    // The output job's page the template is loaded for; null when it is
    // opened into the designer.
    hpage* page = nullptr;
    TStringList plist;      // every line of the file, the XML part rewritten
    TXMLDocument xmldoc;
    IXMLNode* node = nullptr;           // the root element
    IXMLNodeList* pagenodes = nullptr;  // its children, one per page
    // The header hints of the pre-scan for the wizard's "首行含列名称" boxes
    // (text page, workbook page): -1 no line spoke, else the last line's word.
    int textheader = -1, bookheader = -1;
    int savedpicid = 0;                 // the root's "picid", 0 when absent
    int txtnum = 0;                     // the next rich-text block to hand out
    std::vector<RichTextBlock> blocks;  // the rich-text blocks of plist
    TScrollBoxEx* scrollbox = nullptr;  // the page being read
    IXMLNodeList* nodes = nullptr;      // that page's children
    // What a load could not restore, one line each, shown once at its end.
    std::vector<String> messages;
    void note(const String& message) { messages.push_back(message); }
};

// The element number counters of every kind back to 0, as a load and a new
// design start them.
void clearcounters();

// The reading steps, in the order of a load.
void readdocumentsettings(TemplateLoad& load);   // document_settings.cpp
void readimposition(TemplateLoad& load);         // imposition_settings.cpp
void readdatasource(TemplateLoad& load);         // data_source.cpp
void readshapes(TemplateLoad& load);             // shapes.cpp
// One element node of the second pass, by its "type"; false when the kind is
// not one the reader knows (the node is skipped).
bool readelement(TemplateLoad& load, IXMLNode* element);   // elements.cpp

// The current record's value of a bound field while a source is connected
// (the field grid names it): true with value set. A field the source lacks
// is noted for the end of the load, naming the element; false then, and
// when no source is connected or it has no record.
bool boundvalue(TemplateLoad& load, const String& field, const String& element, String& value);   // code_elements.cpp

// Finds the rich-text blocks of plist in one pass: each block's lines run
// from the line after its "rtf vdp begin" to the next "rtf vdp end", without
// the begin lines among them (a block without an end runs on into the next).
// A block larger than the reader's cap raises ETemplateError.
void indexrichtext(TemplateLoad& load);
// The lines of rich-text block n as indexrichtext found them, unchanged (an
// empty list when there is no such block).
std::unique_ptr<TStringList> richtextblock(const TemplateLoad& load, int n);

}  // namespace tpl
