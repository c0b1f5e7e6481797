// Painting the feature tour's drawings while they move: each of the five
// drawings at 560 × 190, shown offscreen and painted into an image frame by
// frame while its steps animate. The reference shows the same frames from a
// picture of the drawing painted beforehand (one copy of 560 × 190 pixels, the
// least a frame of the card can cost). Prints, per round, the median time of
// one frame over all drawings beside the reference, their ratio, and the
// frame's share of 16.7 ms; the target is at most a tenth of a frame.
// QUORVEL_BENCH_ROUNDS sets the number of rounds (7).
#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/HelpViews/TourIllustration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace detail_tourillustrationbench {

using quorvel::TourIllustration;
using quorvel::TourPage;

constexpr double kFrameMs = 1000.0 / 60.0;
const TourPage::Kind kinds[] = {TourPage::Kind::secure, TourPage::Kind::select, TourPage::Kind::assignments,
                                TourPage::Kind::organize, TourPage::Kind::handoff};

/// Frames painted while a drawing runs its three steps: each frame's time.
/// With `fromPicture` each frame copies a picture painted once instead.
std::vector<double> paintFrames(bool fromPicture)
{
    std::vector<double> frames;
    QImage frame(560, 190, QImage::Format_ARGB32_Premultiplied);
    for (const TourPage::Kind kind : kinds) {
        TourIllustration drawing(kind);
        drawing.setStepInterval(60);
        drawing.resize(560, 190);
        drawing.show();
        QImage picture(560, 190, QImage::Format_ARGB32_Premultiplied);
        picture.fill(quorvel::Palette::well());
        drawing.render(&picture);
        QElapsedTimer clock;
        clock.start();
        while ((drawing.step() < TourIllustration::lastStep || drawing.isMoving()) && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            frames.push_back(kelvast::bench::timeMs([&] {
                frame.fill(quorvel::Palette::well());
                if (fromPicture) {
                    QPainter painter(&frame);
                    painter.drawImage(0, 0, picture);
                } else {
                    drawing.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
                }
            }));
            // The next frame comes a few milliseconds later, as a screen's would.
            QEventLoop pause;
            QTimer::singleShot(4, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }
    return frames;
}

} // namespace detail_tourillustrationbench

int main(int argc, char** argv)
{
    using namespace detail_tourillustrationbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    quorvel::ReduceMotion::setOn(false);
    // Once before timing: fonts, symbols and painting set up.
    paintFrames(false);
    const int rounds = kelvast::bench::rounds(7);
    std::vector<double> drawn;
    std::vector<double> copied;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double project = 0;
        double reference = 0;
        if (round % 2 == 0) {
            project = kelvast::bench::median(paintFrames(false));
            reference = kelvast::bench::median(paintFrames(true));
        } else {
            reference = kelvast::bench::median(paintFrames(true));
            project = kelvast::bench::median(paintFrames(false));
        }
        drawn.push_back(project);
        copied.push_back(reference);
        ratios.push_back(project / reference);
        std::printf("round %d: drawn %.3f ms, copied from a picture %.3f ms per frame, %.2f×\n", round + 1, project,
                    reference, project / reference);
    }
    const double median = kelvast::bench::median(drawn);
    const double ratio = kelvast::bench::median(ratios);
    const double frames = median / kFrameMs;
    std::printf("a moving tour drawing at 560 × 190: %.3f ms per frame (median of %d rounds), %.2f× a copy of its "
                "picture (%.3f ms): %.3f of a 16.7 ms frame\n",
                median, rounds, ratio, kelvast::bench::median(copied), frames);
    kelvast::bench::recordRatio(ratio);
    kelvast::bench::printTarget("a moving tour drawing within a tenth of a frame", frames <= 0.1);
    return 0;
}
