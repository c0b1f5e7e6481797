// The portfolio page of the Unsplash studio with 300 candidates and 2,000
// online photos (every fourth with a text waiting to be sent): the time
// from building the page in the studio's 960 × 680 scroll area to its first
// paint with the cards in sight, beside the same page over an empty
// portfolio in the same scroll area (the studio's own work around the page
// is the same on both sides). Interleaved rounds, one thread; the medians of
// both and of their difference are printed in frames of 16.7 ms.
// Target: at most 6 frames more than the empty page.
// Run from a Release build:  bench_UnsplashPortfolioPage
// QUORVEL_BENCH_ROUNDS sets the number of rounds (7).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashCandidateList.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioView.h"
#include "platform/Defaults.h"
#include "unsplash/UnsplashPortfolio.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>

#include <cstdio>
#include <memory>
#include <vector>

namespace detail_unsplashportfoliopagebench {

using namespace quorvel;
using kelvast::RelativePath;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioEntry;
using kelvast::unsplash::UnsplashPortfolioState;

constexpr int kCandidates = 300;
constexpr int kOnline = 2'000;
constexpr double kFrameMs = 1000.0 / 60.0;

class BenchPortfolioLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setState;
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchPortfolioServices : public AppServices {
public:
    BenchPortfolioLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<BenchPortfolioLibrary>();
        library = made.get();
        return made;
    }
};

/// The service with a portfolio set from outside.
class BenchPortfolioService : public UnsplashService {
public:
    using UnsplashService::setPortfolio;
    using UnsplashService::UnsplashService;
};

UnsplashPortfolio benchPortfolio()
{
    const QDateTime at(QDate(2026, 11, 1), QTime(12, 0), QTimeZone::utc());
    UnsplashPortfolio portfolio;
    for (int i = 0; i < kCandidates; ++i) {
        UnsplashPortfolioEntry entry =
            UnsplashPortfolioEntry::fresh(*RelativePath::make(QStringLiteral("2026/Alpen/Kandidat_%1.jpg").arg(i)), at);
        entry.metadata.description = QStringLiteral("Morgenlicht am Grat, Nr. %1").arg(i);
        entry.metadata.tags = {QStringLiteral("berg"), QStringLiteral("nebel")};
        portfolio.entries.append(entry);
    }
    for (int i = 0; i < kOnline; ++i) {
        UnsplashPortfolioEntry entry =
            UnsplashPortfolioEntry::fresh(*RelativePath::make(QStringLiteral("2025/Online/IMG_%1.jpg").arg(i)), at);
        entry.state = UnsplashPortfolioState::online;
        entry.photoID = QStringLiteral("photo-%1").arg(i);
        entry.metadata.description = QStringLiteral("Nebelmeer %1").arg(i);
        if (i % 4 != 0)
            entry.metadataSentAt = at;
        portfolio.entries.append(entry);
    }
    return portfolio;
}

/// Builds the page in a fresh scroll area of the studio's size, lets it
/// build the cards in sight and paints it once; answers the milliseconds.
double toFirstPaint(AppModel& model, UnsplashService& service, int* cards)
{
    std::unique_ptr<QScrollArea> area;
    const double ms = kelvast::bench::timeMs([&] {
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setFrameShape(QFrame::NoFrame);
        auto* page = new UnsplashPortfolioView(&model.unsplashStudio(), &service, area.get());
        area->setWidget(page);
        area->resize(960, 680);
        area->show();
        // The turns of the event loop before the first frame: layout, and
        // the cards that came into sight.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        area->repaint();
        if (cards)
            *cards = int(page->candidates()->cards().size());
    });
    area.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pixel reads and thumbnails the page asked for end before the next round.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return ms;
}

} // namespace detail_unsplashportfoliopagebench

int main(int argc, char** argv)
{
    using namespace detail_unsplashportfoliopagebench;
    kelvast::bench::startToolRunner();
    QTemporaryDir home;
    kelvast::bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(7);

    BenchPortfolioServices services;
    AppModel model(&services);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    services.library->setFolder(library);
    services.library->setState(LibraryStore::State::ready);

    UnsplashService::Environment environment;
    environment.keychainScope = kelvast::KeychainScope::release;
    environment.later = [](int, QObject*, std::function<void()>) {};
    BenchPortfolioService full(environment);
    full.attach(&model);
    full.setPortfolio(benchPortfolio());
    BenchPortfolioService empty(environment);
    empty.attach(&model);
    empty.setPortfolio({});

    // One page of each first, so fonts and caches are warm on both sides.
    int cards = 0;
    toFirstPaint(model, full, &cards);
    toFirstPaint(model, empty, nullptr);

    std::vector<double> withPortfolio, withNothing, extra, ratios;
    for (int round = 0; round < rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = toFirstPaint(model, full, &cards);
            b = toFirstPaint(model, empty, nullptr);
        } else {
            b = toFirstPaint(model, empty, nullptr);
            a = toFirstPaint(model, full, &cards);
        }
        std::printf("round %d: portfolio %8.3f ms, empty %8.3f ms\n", round + 1, a, b);
        withPortfolio.push_back(a);
        withNothing.push_back(b);
        extra.push_back(a - b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    const double fullMs = kelvast::bench::median(withPortfolio);
    const double emptyMs = kelvast::bench::median(withNothing);
    const double extraMs = kelvast::bench::median(extra);
    const double ratio = kelvast::bench::median(ratios);
    std::printf("Portfolio page: %d candidates, %d online, %d cards built for the first paint, %d rounds\n",
                kCandidates, kOnline, cards, rounds);
    std::printf("%-34s %9.3f ms  %6.3f frame\n", "first paint, portfolio", fullMs, fullMs / kFrameMs);
    std::printf("%-34s %9.3f ms  %6.3f frame\n", "first paint, empty page", emptyMs, emptyMs / kFrameMs);
    std::printf("%-34s %9.3f ms  %6.3f frame\n", "difference (median per round)", extraMs, extraMs / kFrameMs);
    std::printf("median ratio portfolio / empty: %.2f\n", ratio);
    kelvast::bench::recordRatio(ratio);
    kelvast::bench::printTarget("first paint at most 6 frames more than the empty page", extraMs <= 6 * kFrameMs);
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
