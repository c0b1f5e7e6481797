// Sixty rows appearing one after another (each with its fade and rise,
// 0.04 s apart up to the eighth): while any row is still coming in, each
// frame handles the animation ticks and renders the whole list into an
// offscreen image the size of a window. Prints the median and the worst cost
// of one frame and the median's share of a 16.7 ms frame; the target is at
// most half a frame. The cost is the processor time the frame took (on a
// busy machine the wall time also counts the waits for a processor; it is
// printed beside it). QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace detail_staggerappearbench {

constexpr int kRows = 60;
constexpr double kFrameMs = 1000.0 / 60.0;

/// A list of rows like a table's: a name and a date, each row staggered.
std::unique_ptr<QWidget> makeList()
{
    auto list = std::make_unique<QWidget>();
    list->setAutoFillBackground(true);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Window, quorvel::Palette::paper());
    list->setPalette(palette);
    auto* column = new QVBoxLayout(list.get());
    column->setSpacing(0);
    for (int index = 0; index < kRows; ++index) {
        auto* row = new QWidget(list.get());
        row->setFixedHeight(28);
        auto* line = new QHBoxLayout(row);
        line->addWidget(new QLabel(QStringLiteral("IMG_%1.CR3").arg(1000 + index), row));
        line->addStretch();
        line->addWidget(new QLabel(QStringLiteral("17. Dez. 2026"), row));
        column->addWidget(row);
        new quorvel::StaggeredAppear(row, index);
    }
    list->resize(800, kRows * 28);
    return list;
}

bool anyComing(const QWidget& list)
{
    const QList<QWidget*> rows = list.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(rows.begin(), rows.end(), [](const QWidget* row) { return row->graphicsEffect() != nullptr; });
}

/// Processor time of this process in ms.
double processorMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

struct Frames {
    std::vector<double> processor;
    std::vector<double> wall;
};

/// One appearance of the whole list; the cost of each frame in ms.
Frames appearOnce()
{
    std::unique_ptr<QWidget> list = makeList();
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    list->show();
    Frames frames;
    QElapsedTimer clock;
    clock.start();
    while (anyComing(*list) && clock.elapsed() < 5000) {
        const auto start = std::chrono::steady_clock::now();
        const double startProcessor = processorMs();
        QCoreApplication::processEvents();
        {
            QPainter painter(&image);
            list->render(&painter);
        }
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        frames.processor.push_back(processorMs() - startProcessor);
        frames.wall.push_back(spent);
        if (spent < kFrameMs)
            QThread::usleep(static_cast<unsigned long>((kFrameMs - spent) * 1000));
    }
    return frames;
}

} // namespace detail_staggerappearbench

int main(int argc, char** argv)
{
    using namespace detail_staggerappearbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    quorvel::ReduceMotion::setOn(false);
    const int rounds = kelvast::bench::rounds(5);
    std::vector<double> medians;
    std::vector<double> wallMedians;
    double worst = 0;
    for (int round = 0; round < rounds; ++round) {
        const Frames frames = appearOnce();
        if (frames.processor.empty())
            continue;
        medians.push_back(kelvast::bench::median(frames.processor));
        wallMedians.push_back(kelvast::bench::median(frames.wall));
        worst = std::max(worst, *std::max_element(frames.processor.begin(), frames.processor.end()));
        std::printf("round %d: %zu frames, median %.2f ms processor, %.2f ms wall\n", round + 1,
                    frames.processor.size(), medians.back(), wallMedians.back());
    }
    const double median = kelvast::bench::median(medians);
    const double share = median / kFrameMs;
    std::printf("%d staggered rows: %.2f ms processor per frame (median of %d rounds, worst frame %.2f ms; wall "
                "%.2f ms): %.2f of a 16.7 ms frame\n",
                kRows, median, rounds, worst, kelvast::bench::median(wallMedians), share);
    kelvast::bench::printTarget("60 staggered rows within half a frame per frame", share <= 0.5);
    return 0;
}
