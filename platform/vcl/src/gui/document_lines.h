// Lines of a text document, counted as the platform counts a memo's lines:
// an empty last line is no line ("" has none, "a\n" one, "a\n\n" two).
// The memo and the rich edit share this; each inserts in its own way.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "widgets.h"

namespace vcl {

class DocumentLines : public ControlStrings {
public:
    String Get(int index) const override
    {
        check(index, false);
        return doc()->findBlockByNumber(index).text();
    }
    int GetCount() const override
    {
        int n = doc()->blockCount();
        return doc()->lastBlock().length() <= 1 ? n - 1 : n;
    }
    void Delete(int index) override
    {
        check(index, false);
        QTextBlock b = doc()->findBlockByNumber(index);
        QTextCursor c(doc());
        c.setPosition(b.position());
        // The line with its break. The last line only loses its text: taking
        // the break before it would leave a blank line before it uncounted.
        c.setPosition(b.next().isValid() ? b.next().position() : b.position() + b.length() - 1,
                      QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    void Put(int index, const String& s) override
    {
        check(index, false);
        QTextBlock b = doc()->findBlockByNumber(index);
        QTextCursor c(doc());
        c.setPosition(b.position());
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        c.insertText(plain(s));
    }

protected:
    virtual QTextDocument* doc() const = 0;
    // CR LF and CR as the document's line break: a break in a line given
    // starts a new line.
    static QString plain(const String& s)
    {
        QString t = s.qt();
        t.replace("\r\n", "\n").replace('\r', '\n');
        return t;
    }
};

}  // namespace vcl
