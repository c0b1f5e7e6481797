// Painting the trails of a sidebar: 500 small trails (four stages each, in
// mixed states, every fifth row on the light palette of a selected row)
// painted into an offscreen image the size of the whole list. Prints the
// first pass, the median time of one full pass over the rounds and its share
// of a 16.7 ms frame; the target is at most half a frame.
// QUORVEL_BENCH_ROUNDS sets the number of rounds (15).
#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Palette.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <vector>

namespace detail_trailpaintbench {

using kelvast::Trail;

constexpr int kRows = 500;
constexpr int kRowHeight = 28;
constexpr double kFrameMs = 1000.0 / 60.0;

QList<Trail> sidebarTrails()
{
    const QStringList stages = {QStringLiteral("Sichern"), QStringLiteral("Auswählen"), QStringLiteral("Übergeben"),
                                QStringLiteral("Posten")};
    QList<Trail> trails;
    for (int row = 0; row < kRows; ++row) {
        Trail trail;
        trail.summit = QStringLiteral("Fertig");
        const int done = row % 5; // 0 … 4 stages done
        for (int i = 0; i < stages.size(); ++i) {
            Trail::MarkState state = i < done ? Trail::MarkState::done : Trail::MarkState::open;
            if (i == done && row % 7 == 0)
                state = Trail::MarkState::single;
            trail.marks.append({stages[i], state});
        }
        trails.append(trail);
    }
    return trails;
}

/// One pass over the sidebar; `direct` draws every strip itself instead of
/// copying its kept picture (a scaled painter takes that road).
double paintAll(QImage& image, const QList<Trail>& trails, bool direct = false)
{
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&image);
        if (direct)
            painter.scale(1.0001, 1.0001);
        for (int row = 0; row < trails.size(); ++row) {
            const bool selected = row % 5 == 2;
            const QRectF rowRect(0, row * kRowHeight, image.width(), kRowHeight);
            painter.fillRect(rowRect, selected ? quorvel::Palette::accent() : quorvel::Palette::paper());
            quorvel::TrailView::paintSmall(painter, QPointF(12, rowRect.top() + 8), trails[row],
                                           selected ? quorvel::TrailPalette::prominent()
                                                    : quorvel::TrailPalette::standard());
        }
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace detail_trailpaintbench

int main(int argc, char** argv)
{
    using namespace detail_trailpaintbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    const QList<Trail> trails = sidebarTrails();
    QImage image(240, kRows * kRowHeight, QImage::Format_ARGB32_Premultiplied);
    // Touched once before timing, like a window's backing store: the first
    // writes into 13 MiB of fresh memory would otherwise be measured.
    image.fill(Qt::transparent);
    // The first pass draws each distinct strip (and symbol) once; later
    // passes copy the kept pictures, as a sidebar's repaints do.
    const double cold = paintAll(image, trails);
    std::printf("first pass (pictures drawn, painting set up): %.2f ms\n", cold);
    std::vector<double> direct;
    for (int round = 0; round < 5; ++round)
        direct.push_back(paintAll(image, trails, true));
    std::printf("every strip drawn anew: %.2f ms (median of 5)\n", kelvast::bench::median(direct));
    const int rounds = kelvast::bench::rounds(15);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        times.push_back(paintAll(image, trails));
        std::printf("round %d: %.2f ms\n", round + 1, times.back());
    }
    const double median = kelvast::bench::median(times);
    const double frames = median / kFrameMs;
    std::printf("painted %d small trails in %.2f ms (median of %d rounds): %.2f of a 16.7 ms frame\n", kRows, median,
                rounds, frames);
    kelvast::bench::printTarget("500 sidebar trails within half a frame", frames <= 0.5);
    return 0;
}
