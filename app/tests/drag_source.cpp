// A second program for the drop tests on a real X server: a small window at
// the place it is told that starts a drag of the files it is told as soon as
// it is pressed, as a file manager does. The drag goes through the X server
// to whatever window the pointer is released on.
//
//   drag_source X Y FILE...
//
// Prints "ready" once its window is shown, "dragging" when the drag starts
// and "dropped copy|move|link|none" when it has ended; it then keeps the
// dragged data for the target until it is ended, 10 seconds at most. It
// never outlives 30 seconds, whatever the drag does.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::darkCyan);
        if (!shown_) {
            shown_ = true;
            say("ready");
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || dragged_) return;
        dragged_ = true;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        say("dragging");
        // Offered as a move too: the target must still take a copy.
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        say(done == Qt::CopyAction   ? "dropped copy"
            : done == Qt::MoveAction ? "dropped move"
            : done == Qt::LinkAction ? "dropped link"
                                     : "dropped none");
        // The target asks for the files after the drop: the data stays
        // until the test ends this program, or a while has passed.
        QTimer::singleShot(10000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> urls_;
    bool shown_ = false;
    bool dragged_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(3);
    }).detach();
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: drag_source X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    Source w(urls);
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 80, 80);
    w.show();
    return app.exec();
}
