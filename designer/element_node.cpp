/*
 * Turns one element control into a self-contained XML node with its rich-text blocks, and builds
 * controls from such a node on a page. writeelementnode lets the template writer fill a scratch
 * document of root, page and one element. readelementnode rebuilds the reader's load state from
 * that, runs the reader, and finds what it made by comparing the page's controls before and after.
 * The two must agree on the document's shape, since the reading side refuses other child counts.
 */
#include "designer/element_node.h"

#include <QStringDecoder>
#include <algorithm>

#include "ado.h"
#include "app/smartform.h"
#include "model/trans_edit.h"
#include "data/data_forms.h"
#include "designer/kind_table.h"
#include "model/mytrans.h"
#include "template/reader.h"
#include "template/template_writer.h"
#include "template/write_forms.h"
#include "vcl/xmldoc.h"

// The node is cleared first and filled only after the writer has succeeded, so a failure also
// discards whatever the caller had in it.
bool writeelementnode(TSmartForm* f, TControl* source, ElementNode& node) {
    node = ElementNode{};
    TControl* what = source;
    if (iskind(source, ElementKind::richtext)) what = static_cast<TRichImage*>(source)->myedit;
    if (!what) return false;

    std::vector<std::vector<QByteArray>> blocks;
    tplwrite::NodeContext cx;
    cx.settings = f;
    cx.blocks = &blocks;
    cx.isvariabletext = [f](const TMyTrans* e) {
        return e->OnDragOver && e->OnDragOver.Object() == static_cast<const void*>(f);
    };
    TXMLDocument doc;
    doc.Active = true;
    IXMLNode* pagenode = doc.AddChild("root")->AddChild("page");
    bool written = false;
    if (iskind(what, ElementKind::text) && what->GetName().Pos("cedit") > 0) {
        // A random QR's text is saved with its code; written alone it is a
        // text of its own.
        const String name = what->Name;
        what->Name = "";
        try {
            written = tplwrite::writenode(pagenode, what, cx);
        } catch (...) {
            // The name is put back on the error path too, because the control itself lives on
            // after this call.
            what->Name = name;
            throw;
        }
        what->Name = name;
    } else {
        written = tplwrite::writenode(pagenode, what, cx);
    }
    if (!written || pagenode->ChildNodes()->Count() != 1) return false;
    node.xml = doc.SaveToBytes();
    node.blocks = std::move(blocks);
    // The kind comes from source, not from what: for a text picture the XML describes the editor,
    // yet the picture must come first when the node is read.
    node.mainkind = elementkind(source);
    return true;
}

std::vector<TControl*> readelementnode(TSmartForm* f, const ElementNode& node, TScrollBoxEx* page,
                                       std::vector<String>* messages) {
    if (!page || node.xml.isEmpty()) return {};
    tpl::TemplateLoad load;
    load.form = f;
    load.filename = f->vdpfilename;
    load.templatefolder = f->vdpfilename.IsEmpty() ? String() : ExtractFilePath(f->vdpfilename);
    load.programfolder = ProgramDir();
    QStringDecoder decode("GB18030");
    // Each block goes back between its markers, so a block of 3 lines adds 5 entries to plist.
    for (const auto& block : node.blocks) {
        load.plist.Add(tplwrite::kBlockBegin);
        for (const QByteArray& line : block) load.plist.Add(String(decode.decode(line)));
        load.plist.Add(tplwrite::kBlockEnd);
    }
    tpl::indexrichtext(load);
    load.xmldoc.LoadFromBytes(node.xml);
    IXMLNode* root = load.xmldoc.DocumentElement();
    if (!root || root->ChildNodes()->Count() != 1) return {};
    IXMLNode* pagenode = root->ChildNodes()->Get(0);
    if (pagenode->ChildNodes()->Count() != 1) return {};
    load.scrollbox = page;
    load.nodes = pagenode->ChildNodes();

    // The reader returns no controls here, so this snapshot is what tells new ones from those
    // already on the page; it has to be taken before reading starts.
    std::vector<TControl*> before;
    for (int i = 0; i < page->ControlCount(); ++i) before.push_back(page->GetControl(i));
    auto made = [&] {
        std::vector<TControl*> out;
        for (int i = 0; i < page->ControlCount(); ++i)
            if (std::find(before.begin(), before.end(), page->GetControl(i)) == before.end())
                out.push_back(page->GetControl(i));
        return out;
    };
    TTransEdit* keeptransource = f->transource;
    TScrollBoxEx* keepscrollbox = ::scrollbox;
    try {
        IXMLNode* element = pagenode->ChildNodes()->Get(0);
        if (element->NodeName().Pos("v_") > 0) tpl::readshapes(load);
        else tpl::readelement(load, element);
    } catch (...) {
        // Built whole or not at all: nothing half made stays on the page.
        std::vector<TControl*> half = made();
        for (auto it = half.rbegin(); it != half.rend(); ++it) delete *it;
        f->transource = keeptransource;
        ::scrollbox = keepscrollbox;
        throw;
    }
    f->transource = keeptransource;
    ::scrollbox = keepscrollbox;
    // Messages are passed on even when the kind check below discards the controls; after an
    // exception they are not.
    if (messages) messages->insert(messages->end(), load.messages.begin(), load.messages.end());
    std::vector<TControl*> out = made();
    // A node of no element kind stands for nothing the reader makes.
    const ElementKindEntry* main = node.mainkind;
    auto ismain = [&](TControl* c) { return main && elementkind(c) == main; };
    // Controls of the node's kind move to the front and the rest keep their order: editor, picture
    // becomes picture, editor for a text picture's node.
    std::stable_partition(out.begin(), out.end(), ismain);
    if (out.empty() || !ismain(out.front())) {
        for (auto it = out.rbegin(); it != out.rend(); ++it) delete *it;
        return {};
    }
    return out;
}

bool boundfieldvalue(const String& column, String& value) {
    // The tests run left to right, so the query is reached only through an existing form. When
    // false is returned for a failed test or an unknown column, value keeps what the caller put in
    // it.
    if (column.IsEmpty() || !SeldatasrcForm || !SeldatasrcForm->ADOQuery1 || !SeldatasrcForm->ADOQuery1->Active)
        return false;
    try {
        value = SeldatasrcForm->ADOQuery1->FieldByName(column)->AsString;
        return true;
    } catch (const Exception&) {
        return false;  // a column the source lacks: the code keeps its placeholder
    }
}
