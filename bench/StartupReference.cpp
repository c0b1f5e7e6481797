// The smallest Qt Widgets program that shows a window: the reference of the
// start benchmark. Like the program's own start check, it notes the end of
// its window's first frame on the system's monotonic clock ("first frame:
// <nanoseconds>" on its output) and quits once that frame is drawn (a poll
// of the window); the steps of its start as the program notes its own
// ("start part: <nanoseconds> <name>": main(), the application made, the
// window shown, its first paint, the frame's end).
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<std::pair<const char*, std::int64_t>>& marks()
{
    static std::vector<std::pair<const char*, std::int64_t>> noted = [] {
        std::vector<std::pair<const char*, std::int64_t>> reserved;
        reserved.reserve(16);
        return reserved;
    }();
    return noted;
}

void mark(const char* name)
{
    marks().emplace_back(name, nowNs());
}

class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

    bool drawn = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            mark("first paint");
            m_queued = true;
            QMetaObject::invokeMethod(this, &FirstFrame::ended, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void ended()
    {
        const std::int64_t now = nowNs();
        std::printf("first frame: %lld\n", static_cast<long long>(now));
        for (const auto& [name, at] : marks())
            std::printf("start part: %lld %s\n", static_cast<long long>(at), name);
        std::printf("start part: %lld first frame\n", static_cast<long long>(now));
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
    mark("main");
    QApplication app(argc, argv);
    mark("application");
    QMainWindow window;
    window.resize(1100, 720);
    FirstFrame frame(&window);
    window.show();
    mark("shown");
    mark("event loop");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (window.isVisible() && frame.drawn)
            QCoreApplication::exit(0);
    });
    poll.start(10);
    return app.exec();
}
