// What a copy-progress tick costs on the GUI thread through the tray icon
// and the launcher presenter: 10,000 progress reports of a card import (the
// fraction running from 0 to 1, so all 13 icon steps are met), each told by
// the card session's signal to the central model's followers as in the
// running application (the launcher presenter, the tray icon's view with
// its image factory), against the same 10,000 reports of a card session
// whose signal reaches one empty slot. The session bus leads nowhere, so the
// launcher entry's signals cost nothing beyond the throttle's decisions.
// Target: at most 0.003 of a 16.7 ms frame per tick (median of the rounds).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (7).
#include "BenchSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/DockPresenter.h"
#include "Quorvel/KelvastApp/MenuBarIcon.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace detail_menubarprogressbench {

using namespace quorvel;

constexpr int kTicks = 10'000;
constexpr qint64 kBytes = 64'000'000'000;

class ProgressBenchLibrary : public LibraryStore {
public:
    void ready(const QString& folder)
    {
        m_folder = folder;
        m_state = State::ready;
        m_generation = 1;
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class ProgressBenchSession : public CardSession {
public:
    using CardSession::CardSession;
    void startImport() override {}
    void verify() override {}
    void refresh() override {}
    void importing(bool on) { setImporting(on); }
    void tick(qint64 done)
    {
        m_importProgress = kelvast::BatchProgress{0, 1000, done, kBytes};
        emit importProgressChanged();
    }
};

class ProgressBenchServices : public AppServices {
public:
    ProgressBenchLibrary* library = nullptr;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        return std::make_unique<VolumeMonitor>(VolumeMonitor::Scan{});
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ProgressBenchLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        return std::make_unique<ProgressBenchSession>(volume, card, store);
    }
};

} // namespace detail_menubarprogressbench

int main(int argc, char** argv)
{
    using namespace detail_menubarprogressbench;
    kelvast::bench::startToolRunner();
    QTemporaryDir home;
    kelvast::bench::useHome(home.path().toStdString());
    const QByteArray nowhere = "unix:path=" + QFile::encodeName(home.path()) + "/no-bus";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", nowhere.constData(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(7);

    ProgressBenchServices services;
    AppModel model(&services);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    services.library->ready(library);
    kelvast::CameraCard card;
    for (int i = 0; i < 200; ++i) {
        kelvast::CardItem item;
        item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100MSDCF/DSC%1.ARW").arg(i));
        item.kind = kelvast::MediaKind::photo;
        item.size = 20'000'000 + i;
        card.items.append(item);
    }
    const QString mount = home.filePath(QStringLiteral("Karte"));
    QDir().mkpath(mount);
    model.volumesChanged({MountedVolume{mount, QStringLiteral("A7IV"), QStringLiteral("UUID-1"), false, card,
                                        std::nullopt, std::nullopt}});
    QCoreApplication::processEvents();
    if (model.cardRoad().cardSessions().isEmpty()) {
        std::printf("no card session\n");
        return 1;
    }
    auto* session = static_cast<ProgressBenchSession*>(model.cardRoad().cardSessions().first());
    session->importing(true);

    // The tray icon's view as the shell builds it, on its own image factory.
    MenuBarIcon factory;
    MenuBarIconView icon(&model, &factory);
    DockPresenter& dock = model.dock();
    QCoreApplication::processEvents();

    // The reference: a session of its own, whose signal reaches an empty slot.
    ProgressBenchSession reference(session->volume, card, *services.library);
    volatile int sink = 0;
    QObject::connect(&reference, &CardSession::importProgressChanged, [&sink] { sink = sink + 1; });

    const auto ticks = [](ProgressBenchSession& target) {
        for (int i = 0; i < kTicks; ++i)
            target.tick(kBytes / kTicks * i);
        target.tick(kBytes);
    };
    ticks(*session);
    std::printf("steps met: last %d, images drawn %d, capsule drawings %d\n", icon.step().value_or(-1), factory.drawn(),
                dock.draws());

    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "10,000 progress ticks", rounds,
        [&] { return kelvast::bench::measure([&](kelvast::bench::Run&) { ticks(*session); }); },
        [&] { return kelvast::bench::measure([&](kelvast::bench::Run&) { ticks(reference); }); },
        kelvast::bench::RatioUse::informationOnly);
    const double perTickUs = summary.projectSeconds * 1e6 / (kTicks + 1);
    const double referenceUs = summary.referenceSeconds * 1e6 / (kTicks + 1);
    const double budgetUs = 16.7e3 * 0.003;
    std::printf("one tick: %.3f us through icon and presenter, %.3f us to an empty slot (budget %.1f us)\n", perTickUs,
                referenceUs, budgetUs);
    std::printf("images drawn in all rounds: %d (13 steps once)\n", factory.drawn());
    const bool met = summary.ok && perTickUs <= budgetUs && factory.drawn() == 13;
    kelvast::bench::printTarget("a progress tick within 0.003 of a 16.7 ms frame, each icon image drawn once", met);
    return met ? 0 : 1;
}
