// The smallest Qt Widgets program that shows a window: the reference of the
// start benchmark. It quits as soon as its window is on screen, noticed the
// same way as the program's own start check does (a poll of the window).
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1100, 720);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (window.isVisible())
            QCoreApplication::exit(0);
    });
    poll.start(10);
    return app.exec();
}
