// The smallest Qt Widgets program that shows a window: the reference of the
// start benchmark. Like the program's own start check, it notes the end of
// its window's first frame on the system's monotonic clock ("first frame:
// <nanoseconds>" on its output) and quits once that frame is drawn (a poll
// of the window).
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

    bool drawn = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_queued = true;
            QMetaObject::invokeMethod(this, &FirstFrame::ended, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void ended()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first frame: %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        drawn = true;
        qApp->removeEventFilter(this);
    }

    QWidget* m_window;
    bool m_queued = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1100, 720);
    FirstFrame frame(&window);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (window.isVisible() && frame.drawn)
            QCoreApplication::exit(0);
    });
    poll.start(10);
    return app.exec();
}
