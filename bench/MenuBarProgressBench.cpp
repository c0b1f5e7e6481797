// What a copy-progress tick costs on the GUI thread through the tray icon
// and the launcher presenter: 10,000 progress reports of the backup copy
// (the fraction running from 0 to 1, so all 13 icon steps are met), each
// told by the protection's phase signal to the central model's followers as
// in the running application (the launcher presenter with its throttle, the
// tray icon's view with its image factory, the model's other watches),
// against the same 10,000 reports of a second protection whose signal
// reaches one empty slot. The session bus leads nowhere, so the launcher
// entry's signals cost only the throttle's decisions.
// Target: at most 0.003 of a 16.7 ms frame per tick (median of the rounds).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (7).
#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/DockPresenter.h"
#include "Quorvel/KelvastApp/MenuBarIcon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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

/// A protection whose copy the benchmark reports.
class ProgressBenchProtection : public Protection {
public:
    using Protection::Protection;
    void startCompare() override {}
    void tick(qint64 done) { setPhase(Phase::copying, QStringLiteral("Backup"), {0, 1000, done, kBytes}); }
    void stop() { setPhase(Phase::idle); }
};

class ProgressBenchServices : public AppServices {
public:
    ProgressBenchLibrary* library = nullptr;
    ProgressBenchProtection* protection = nullptr;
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
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<ProgressBenchProtection>(store, oneDrive);
        protection = made.get();
        return made;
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
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(7);

    ProgressBenchServices services;
    AppModel model(&services);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    services.library->ready(library);
    ProgressBenchProtection& protection = *services.protection;

    // The tray icon's view as the shell builds it, on its own image factory.
    MenuBarIcon factory;
    MenuBarIconView icon(&model.today(), &factory);
    DockPresenter& dock = model.dock();
    // The copy starts (a phase change, followed in the next turn).
    protection.tick(0);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    if (!model.today().statusProgress()) {
        std::printf("no copy runs\n");
        return 1;
    }

    // The reference: a protection of its own, whose signal reaches an empty slot.
    ProgressBenchProtection reference(*services.library, model.oneDrive());
    volatile int sink = 0;
    QObject::connect(&reference, &Protection::phaseChanged, [&sink] { sink = sink + 1; });
    reference.tick(0);

    const auto ticks = [](ProgressBenchProtection& target) {
        for (int i = 1; i <= kTicks; ++i)
            target.tick(kBytes / kTicks * i);
    };
    ticks(protection);
    std::printf("steps met: last %d, images drawn %d, capsule drawings %d\n", icon.step().value_or(-1), factory.drawn(),
                dock.draws());

    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "10,000 progress ticks", rounds,
        [&] { return kelvast::bench::measure([&](kelvast::bench::Run&) { ticks(protection); }); },
        [&] { return kelvast::bench::measure([&](kelvast::bench::Run&) { ticks(reference); }); });
    const double perTickUs = summary.projectSeconds * 1e6 / kTicks;
    const double referenceUs = summary.referenceSeconds * 1e6 / kTicks;
    const double budgetUs = 16.7e3 * 0.003;
    std::printf("one tick: %.3f us through icon and presenter, %.3f us to an empty slot (budget %.1f us)\n", perTickUs,
                referenceUs, budgetUs);
    std::printf("images drawn in all rounds: %d (the plain mark and the 13 steps, once each)\n", factory.drawn());
    const bool met = summary.ok && perTickUs <= budgetUs && factory.drawn() == 14;
    kelvast::bench::printTarget("a progress tick within 0.003 of a 16.7 ms frame, each icon image drawn once", met);
    protection.stop();
    return met ? 0 : 1;
}
