// The main window with the code property dialog answered by timers, and
// the readers of a saved template's element nodes that the code dialog's
// tests compare.
#pragma once

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QByteArray>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "designer/tests/canvas_window.h"
#include "dialogs/bardatabind.h"
#include "template/tests/roundtrip/design_props.h"
#include "testsupport/modal_guard.h"

namespace codetest {

using designcompare::Props;
using Attrs = std::map<std::string, std::string>;

class CodeWindow : public canvastest::CanvasWindow {
public:
    // Every test here: the code dialog opens modally and is answered by a timer.
    testsupport::ModalExpected modal;
    TBardataBind* d() { return BardataBind; }

    // "文本属性" on the element, after a click on it; `edit` runs in the
    // shown dialog and ends it (or leaves it to the test's own ending).
    void open(TControl* element, std::function<void()> edit)
    {
        pick(element);
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        QTimer::singleShot(0, [edit] { edit(); });
        form->CodeProperty->Click();
    }

    static Props props(TControl* c)
    {
        Props p;
        designcompare::controlprops(c, "", p);
        return p;
    }
    // The saved node of the element whose "picid" is id (empty if none).
    static QByteArray nodeOf(const QByteArray& file, int id)
    {
        const QByteArray key = "picid=\"" + QByteArray::number(id) + "\"";
        for (int at = file.indexOf("<object "); at >= 0; at = file.indexOf("<object ", at + 1)) {
            const int end = file.indexOf('>', at);
            const QByteArray node = file.mid(at, end + 1 - at);
            if (node.contains(key)) return node;
        }
        return {};
    }
    static Attrs attrsOf(const QByteArray& node)
    {
        Attrs out;
        static const QRegularExpression attr(R"re( ([A-Za-z_0-9]+)="([^"]*)")re");
        for (auto m = attr.globalMatch(QString::fromLatin1(node)); m.hasNext();) {
            const auto x = m.next();
            out[x.captured(1).toStdString()] = x.captured(2).toStdString();
        }
        return out;
    }
};

}  // namespace codetest
