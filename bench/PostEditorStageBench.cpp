// The focus drag on the post editor's page stage.
//
// A post of one page filled by a 1600 × 1067 preview, on a stage of
// 1200 × 800 points, offscreen. A press, 200 moves of 2 points each and the
// release; after each move the pending repaint is carried out before the
// next one is sent.
//   stage      each move handled and repainted: the stage alone over the
//              editor's session
//   editor     the same with the page strip and the inspector beside it,
//              which follow the same session as in the editor window
//   floor      a repaint of the bare PostPageCanvas of the same page at the
//              same slide width, measured in the same run
// Target: the longest move under 8 ms (half a frame at 60 Hz), so the
// picture follows the pointer. Mean and longest are printed for each.
//
// Run from a Release build:  bench_PostEditorStage
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/PostEditor/PostEditorInspector.h"
#include "Quorvel/PostEditor/PostEditorPages.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorStage.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/PostViews/PostPageCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

namespace detail_posteditorstagebench {

constexpr int kMoves = 200;

struct Times {
    std::vector<double> ms;
    double mean() const { return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size()); }
    double longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

kelvast::tasks::Assignment benchPost()
{
    using namespace kelvast::tasks;
    const ExportRef ref{QStringLiteral("library"), *kelvast::RelativePath::make(QStringLiteral("Exporte/breit.jpg")),
                        QStringLiteral("hash")};
    Assignment post(QUuid::createUuid(), QStringLiteral("Weitblick"), AssignmentFormat::photo,
                    QDateTime(QDate(2031, 5, 6), QTime(8, 0), QTimeZone::utc()));
    post.platform = Platform::instagram;
    post.status = AssignmentStatus::planned;
    post.postPages = {PostPage({PostItem{ref, PostFocus(0.5, 0.5)}}, PostLayoutKind::fill)};
    return post;
}

quorvel::PostEditorImages::Decoder benchDecoder()
{
    quorvel::PostEditorImages::Decoder decoder;
    decoder.picture = [](const QString&, int) {
        QImage image(1600, 1067, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1600, 1067);
        gradient.setColorAt(0, QColor(30, 80, 160));
        gradient.setColorAt(1, QColor(230, 150, 60));
        painter.fillRect(image.rect(), gradient);
        return image;
    };
    decoder.size = [](const QString&) { return std::optional<kelvast::PixelSize>(kelvast::PixelSize{6000, 4000}); };
    return decoder;
}

void send(QWidget* widget, QEvent::Type type, const QPointF& at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// One drag over the stage; `withPanels` puts the strip and the inspector
/// beside it.
Times drag(bool withPanels)
{
    std::optional<kelvast::tasks::Assignment> stored = benchPost();
    quorvel::PostEditorSession session([&stored] { return stored; });
    session.load();
    quorvel::PostEditorImages images(1600, benchDecoder());
    images.load({stored->postPages[0].items[0].ref},
                [](const kelvast::tasks::ExportRef& ref) { return std::optional<QString>(ref.path.string()); });
    while (!images.loading().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (withPanels) {
        auto* pages = new quorvel::PostEditorPages(&session, &images, &window);
        pages->setFixedWidth(176);
        row->addWidget(pages);
    }
    auto* stage = new quorvel::PostEditorStage(&session, &images, &window);
    stage->setFixedSize(1200, 800);
    row->addWidget(stage);
    if (withPanels) {
        auto* inspector = new quorvel::PostEditorInspector(&session, std::nullopt, &window);
        inspector->setFixedWidth(316);
        row->addWidget(inspector);
    }
    window.show();
    QCoreApplication::processEvents();

    QWidget* area = stage->canvasArea();
    const QPointF start(area->width() / 2.0, area->height() / 2.0);
    send(area, QEvent::MouseButtonPress, start);
    QCoreApplication::processEvents();
    Times times;
    times.ms.reserve(kMoves);
    for (int i = 1; i <= kMoves; ++i) {
        // Back and forth, so the focus never stops at an edge.
        const double dx = 2.0 * double(i <= kMoves / 2 ? i : kMoves - i);
        QElapsedTimer timer;
        timer.start();
        send(area, QEvent::MouseMove, start - QPointF(dx, 0));
        QCoreApplication::processEvents();
        times.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    send(area, QEvent::MouseButtonRelease, start);
    return times;
}

/// Repaints of the bare canvas of the same page at the stage's slide width.
Times floorRepaints()
{
    const kelvast::tasks::Assignment post = benchPost();
    quorvel::PostEditorImages images(1600, benchDecoder());
    images.load({post.postPages[0].items[0].ref},
                [](const kelvast::tasks::ExportRef& ref) { return std::optional<QString>(ref.path.string()); });
    while (!images.loading().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double slide = quorvel::PostEditorStage::slideWidth(QSizeF(1200, 800), post.postPages[0],
                                                              kelvast::tasks::PostAspect::portrait);
    quorvel::PostPageCanvas canvas(post.postPages[0], kelvast::tasks::PostAspect::portrait, &images, slide, true);
    canvas.show();
    QCoreApplication::processEvents();
    Times times;
    kelvast::tasks::PostPage page = post.postPages[0];
    for (int i = 1; i <= kMoves; ++i) {
        page.items[0].focus = kelvast::tasks::PostFocus(0.5 + 0.001 * (i % 100), 0.5);
        QElapsedTimer timer;
        timer.start();
        canvas.setPage(page);
        canvas.repaint();
        times.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace detail_posteditorstagebench

int main(int argc, char** argv)
{
    using namespace detail_posteditorstagebench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();

    const int rounds = bench::rounds(5);
    std::vector<double> stageLongest;
    std::vector<double> editorLongest;
    for (int round = 1; round <= rounds; ++round) {
        const Times stage = drag(false);
        const Times editor = drag(true);
        const Times floor = floorRepaints();
        std::printf("round %d: stage mean %.3f ms, longest %.3f ms; editor mean %.3f ms, longest %.3f ms; "
                    "floor (bare canvas repaint) mean %.3f ms, longest %.3f ms\n",
                    round, stage.mean(), stage.longest(), editor.mean(), editor.longest(), floor.mean(),
                    floor.longest());
        stageLongest.push_back(stage.longest());
        editorLongest.push_back(editor.longest());
    }
    const double stageMedian = bench::median(stageLongest);
    const double editorMedian = bench::median(editorLongest);
    std::printf("median of the longest move: stage %.3f ms, editor %.3f ms\n", stageMedian, editorMedian);
    bench::printTarget("the longest move on the stage under 8 ms", stageMedian < 8);
    bench::printTarget("the longest move in the editor's panels under 8 ms", editorMedian < 8);
    return 0;
}
