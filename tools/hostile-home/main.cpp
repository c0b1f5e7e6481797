// hostile-home OUTDIR [--mode MODE] [--inspector]
//
// Writes a home for looking at the running program with the page tour's
// hostile content: OUTDIR/home (the home to seed app-look with,
// APP_LOOK_HOME) and OUTDIR/Bibliothek, the library it names. The library
// lies beside the home, not in it: app-look copies the home into a fresh
// folder, and the settings and the stores name the library by its path.
//
// The library holds adventures with names of 200 letters without a break,
// emoji and right-to-left text, one of two thousand photos and the pair the
// merge hint offers; the stores a brand of one long word with an Instagram
// account, assignments of those names in every status (due on a day of the
// longest short form, the planned ones with a caption of one long word, one
// of them planned for the brand's feed) and collections of those names.
// MODE is a usage mode ("solo" unless given); --inspector shows the
// inspector.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/tests/HostileLibraryTestSupport.h"
#include "core/UsageMode.h"
#include "library/SmartCollection.h"
#include "platform/Defaults.h"
#include "platform/VolumeIdentity.h"
#include "tasks/AssignmentRepository.h"
#include "tasks/Brand.h"
#include "tasks/FolderRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <exception>

namespace {

using namespace quorvel::testing;

/// A small photo of its own colour.
bool writePhoto(const QString& path, int seed)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 90, 200));
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "JPG", 80);
}

bool writeLibrary(const QString& library)
{
    struct Adventure {
        QString name;
        int photos;
    };
    const QList<Adventure> adventures{
        {hostile::longWord(QStringLiteral("Abenteuer")), 1},
        {hostile::emojiName(), 2},
        {hostile::rightToLeftName(), 1},
        {QStringLiteral("Tausend Bilder"), 2000},
        {hostile::mergeFirstName(), 3},
        {hostile::mergeSecondName(), 3},
        {QStringLiteral("Island Ringstraße"), 12},
    };
    int seed = 0;
    for (const Adventure& adventure : adventures)
        for (int i = 0; i < adventure.photos; ++i)
            if (!writePhoto(QStringLiteral("%1/2026/%2/DSC_%3.JPG")
                                .arg(library, adventure.name)
                                .arg(i, 5, 10, QLatin1Char('0')),
                            ++seed))
                return false;
    return QDir().mkpath(library + QStringLiteral("/2026/Noch leer"));
}

void writeStores(const QString& library)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    kelvast::tasks::BrandProfile brand;
    brand.id = QUuid::createUuid();
    brand.name = hostile::longWord(QStringLiteral("Marke"));
    brand.created = now;
    brand.updated = now;
    brand.goals = {kelvast::tasks::RhythmGoal(std::nullopt, 5)};
    brand.accounts = {kelvast::tasks::BrandAccount(kelvast::tasks::Platform::instagram, QStringLiteral("gipfelsonne"))};
    kelvast::tasks::FolderRepository<kelvast::tasks::BrandProfile>(
        std::make_shared<const kelvast::tasks::LocalMetadataStore>(quorvel::BrandService::brandRootFor(library)),
        kelvast::tasks::BrandProfile::storeFolder())
        .create(brand);

    const kelvast::tasks::AssignmentRepository assignments = kelvast::tasks::AssignmentRepository::solo(
        std::make_shared<const kelvast::tasks::LocalMetadataStore>(quorvel::AssignmentService::soloRootFor(library)));
    const QStringList titles{hostile::longWord(QStringLiteral("Auftrag")), hostile::emojiName(),
                             hostile::rightToLeftName()};
    int i = 0;
    for (const kelvast::tasks::AssignmentStatus status : kelvast::tasks::allAssignmentStatuses)
        for (const QString& title : titles) {
            kelvast::tasks::Assignment assignment(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::reel,
                                                  now);
            assignment.status = status;
            assignment.brandID = brand.id;
            assignment.due = title == hostile::emojiName() ? hostile::longDueDate(now.date().year() - (i % 2))
                                                           : now.addDays(i % 7 - 3);
            assignment.adventureID = QStringLiteral("2026/") + hostile::emojiName();
            if (status == kelvast::tasks::AssignmentStatus::planned)
                assignment.caption = hostile::captionWord();
            // One post planned on the brand's Instagram: the feed's one tile.
            if (status == kelvast::tasks::AssignmentStatus::planned && i % 3 == 0) {
                assignment.platform = kelvast::tasks::Platform::instagram;
                assignment.postAt = now.addDays(2);
                assignment.material = {*kelvast::RelativePath::make(QStringLiteral("2026/") + hostile::emojiName()
                                                                    + QStringLiteral("/DSC_00000.JPG"))};
            }
            assignments.create(assignment);
            ++i;
        }

    kelvast::SmartCollectionList collections;
    for (const QString& name : hostile::collectionNames()) {
        kelvast::SmartCollection collection;
        collection.id = QUuid::createUuid();
        collection.name = name;
        collections.upsert(collection);
    }
    collections.save(QFileInfo(quorvel::CollectionStore::file()).absolutePath());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostile-home OUTDIR [--mode MODE] [--inspector]\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString home = out + QStringLiteral("/home");
    const QString library = out + QStringLiteral("/Bibliothek");
    // The program's folders follow the home's variables: set before any
    // folder is asked for.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brevlin"));

    kelvast::UsageMode mode = kelvast::UsageMode::solo;
    bool inspector = false;
    const QStringList arguments = QCoreApplication::arguments().mid(2);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--inspector")) {
            inspector = true;
            continue;
        }
        bool known = false;
        if (arguments[i] == QStringLiteral("--mode") && i + 1 < arguments.size()) {
            for (const kelvast::UsageMode each : kelvast::allUsageModes)
                if (kelvast::toString(each) == arguments[i + 1]) {
                    mode = each;
                    known = true;
                }
            ++i;
        }
        if (!known) {
            std::fprintf(stderr, "unknown argument: %s\n", qPrintable(arguments[i]));
            return 2;
        }
    }
    if (QFileInfo::exists(out + QStringLiteral("/home")) || QFileInfo::exists(library)) {
        std::fprintf(stderr, "%s holds a home or a library already\n", qPrintable(out));
        return 1;
    }
    if (!writeLibrary(library)) {
        std::fprintf(stderr, "cannot write the library in %s\n", qPrintable(library));
        return 1;
    }
    // The library as the user chose it: with the identity of its disk.
    const std::optional<QString> disk = kelvast::platform::volumeIdentity(library);
    if (!disk) {
        std::fprintf(stderr, "the disk of %s has no identity\n", qPrintable(library));
        return 1;
    }
    {
        kelvast::platform::Defaults defaults(home + QStringLiteral("/.config/Brevlin/defaults.json"));
        defaults.setString(QStringLiteral("libraryFolderPath"), library);
        defaults.setString(QStringLiteral("libraryVolumeUUID"), *disk);
        defaults.setBool(QStringLiteral("ersterStartErledigt"), true);
        defaults.setBool(QStringLiteral("onboardingDone"), true);
        defaults.setBool(QStringLiteral("showsInspector"), inspector);
        kelvast::writeUsageMode(defaults, mode);
        if (!defaults.sync()) {
            std::fprintf(stderr, "cannot write the settings\n");
            return 1;
        }
    }
    try {
        writeStores(library);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write the stores: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(home));
    return 0;
}
