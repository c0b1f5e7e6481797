// The setup journey's facts read from a running model with 500 brands and
// 20,000 assignment entries, against one bare pass over the same two lists.
//
// No brand counts for the brand step (the active ones have no Instagram
// handle, the archived ones have) and no entry carries a post page, so the
// facts walk both lists to their end, the heaviest case: the reminder row
// and the onboarding read the facts on every change they hear. The
// reference visits every brand's archived flag and accounts and every
// entry's post pages. Each round times 1,000 calls of each side.
// Target: at most 2 times the reference (median ratio).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "BenchSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "platform/Defaults.h"
#include "tasks/FolderRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace detail_setupjourneyfactsbench {

constexpr int kBrands = 500;
constexpr int kEntries = 20'000;
constexpr int kCalls = 1'000;

kelvast::tasks::BrandProfile benchBrand(int i)
{
    using kelvast::tasks::Platform;
    kelvast::tasks::BrandProfile brand(QUuid::createUuid(), QStringLiteral("Marke %1").arg(i),
                                       QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(i));
    brand.archived = i % 2 == 1;
    brand.setHandle(QStringLiteral("clips%1").arg(i), Platform::tiktok);
    if (brand.archived)
        brand.setHandle(QStringLiteral("studio%1").arg(i), Platform::instagram);
    return brand;
}

} // namespace detail_setupjourneyfactsbench

int main(int argc, char** argv)
{
    using namespace detail_setupjourneyfactsbench;
    kelvast::bench::startToolRunner();
    QTemporaryDir home;
    kelvast::bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(5);

    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    const auto store =
        std::make_shared<kelvast::tasks::LocalMetadataStore>(quorvel::BrandService::brandRootFor(library));
    const auto repository = kelvast::tasks::FolderRepository<kelvast::tasks::BrandProfile>::solo(store);
    for (int i = 0; i < kBrands; ++i)
        repository.create(benchBrand(i));

    quorvel::AppModel model;
    model.brands().useLibrary(library);
    for (int i = 0; i < 6000 && model.brands().brands().size() != kBrands; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QList<quorvel::AssignmentEntry> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        quorvel::AssignmentEntry entry;
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Auftrag %1").arg(i);
        if (i % 4 == 0)
            entry.scope = quorvel::AssignmentScope::team(QUuid::createUuid());
        entries.append(entry);
    }
    model.assignments().setEntries(entries);
    QCoreApplication::processEvents();
    const QList<kelvast::tasks::BrandProfile>& brands = model.brands().brands();
    const QList<quorvel::AssignmentEntry>& listed = model.assignments().entries();
    if (brands.size() != kBrands || listed.size() != kEntries) {
        std::printf("setup failed: %lld brands, %lld entries\n", qint64(brands.size()), qint64(listed.size()));
        kelvast::bench::printTarget("journey facts at most 2 times one bare pass over brands and entries", false);
        return 1;
    }
    const kelvast::SetupJourney::Facts facts = model.journey().journeyFacts();
    std::printf("%d brands, %d entries: brand step %s, post %s\n", kBrands, kEntries,
                facts.brandHasInstagram ? "counts" : "open", facts.hasPost ? "found" : "none");

    volatile qint64 sink = 0;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "journey facts, 1,000 calls", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                qint64 counted = 0;
                for (int call = 0; call < kCalls; ++call) {
                    const kelvast::SetupJourney::Facts read = model.journey().journeyFacts();
                    counted += read.brandHasInstagram + read.hasPost + read.libraryChosen;
                }
                sink = sink + counted;
                run.ok = counted == 0;
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                qint64 counted = 0;
                for (int call = 0; call < kCalls; ++call) {
                    for (const kelvast::tasks::BrandProfile& brand : brands)
                        counted += !brand.archived && !brand.accounts.isEmpty();
                    for (const quorvel::AssignmentEntry& entry : listed)
                        counted += !entry.assignment.postPages.isEmpty();
                }
                sink = sink + counted;
            });
        });
    const bool met = summary.ok && summary.ratio <= 2.0;
    kelvast::bench::printTarget("journey facts at most 2 times one bare pass over brands and entries (median ratio)",
                                met);
    return met ? 0 : 1;
}
