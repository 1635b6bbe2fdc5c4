// Entry point of the designer.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavik");
    QApplication::setApplicationDisplayName("Tavik");

    QMainWindow window;
    window.setWindowTitle("Tavik");
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
