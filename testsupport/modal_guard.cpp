// Linked into every GUI test program (tavik_add_test ... GUI): it watches the
// application's windows from the moment the QApplication is made.
#include "testsupport/modal_guard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <string>

#include "vcl/forms.h"

namespace testsupport {
namespace {

int expecting = 0;
std::chrono::milliseconds answerWithin = std::chrono::seconds(10);

// The form whose window w is: a message box or file dialog that a form owns
// is no form.
TForm* formof(QWidget* w)
{
    auto* form = dynamic_cast<TForm*>(TControl::FromWidget(w));
    return form && form->Widget() == w ? form : nullptr;
}

// "TSeldatasrcForm SeldatasrcForm "Data source"", "QMessageBox "Tavik": text".
std::string describe(QWidget* w)
{
    if (TForm* form = formof(w)) {
        std::string s = form->ClassName().toStdString();
        if (!form->GetName().IsEmpty()) s += " " + form->GetName().toStdString();
        return s + " \"" + form->GetText().toStdString() + "\"";
    }
    std::string s = std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(w)) s += ": " + box->text().toStdString();
    return s;
}

// Closed as Cancel would close it, once its event loop runs.
void cancel(QWidget* w)
{
    QPointer<QWidget> p(w);
    QTimer::singleShot(0, w, [p] {
        if (!p || !p->isVisible()) return;
        if (TForm* form = formof(p)) {
            form->ModalResult = mrCancel;
        } else if (auto* dialog = qobject_cast<QDialog*>(p.data())) {
            dialog->reject();
        } else {
            p->close();
        }
    });
}

const char* const kShowing = "tavik_modal_showing";

class Guard : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal()) return false;
        if (!expecting) {
            ADD_FAILURE() << "A modal window opened that no test expects: " << describe(w)
                          << ". The guard closed it; a test that shows it declares "
                             "testsupport::ModalExpected and answers it.";
            cancel(w);
            return false;
        }
        // The showing this check belongs to: a window answered and shown
        // again is timed from its new showing.
        const int showing = w->property(kShowing).toInt() + 1;
        w->setProperty(kShowing, showing);
        const std::string name = describe(w);
        const auto limit = answerWithin;
        QPointer<QWidget> p(w);
        QTimer::singleShot(limit, w, [p, name, limit, showing] {
            if (!p || !p->isVisible() || !p->isModal() || p->property(kShowing).toInt() != showing) return;
            ADD_FAILURE() << "The modal window " << name << " was not answered within " << limit.count()
                          << " ms. The guard closed it.";
            cancel(p);
        });
        return false;
    }
};

void install()
{
    static Guard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new Guard;
    qApp->installEventFilter(guard);
}

// Made with the application, whichever test makes it, and checked again at
// each test's start.
Q_COREAPP_STARTUP_FUNCTION(install)

struct Installer : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { install(); }
};
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Installer);
    return true;
}();

}  // namespace

ModalExpected::ModalExpected(std::chrono::milliseconds within) : previous_(answerWithin)
{
    ++expecting;
    answerWithin = within;
}

ModalExpected::~ModalExpected()
{
    --expecting;
    answerWithin = previous_;
}

}  // namespace testsupport
