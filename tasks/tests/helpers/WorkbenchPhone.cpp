// Stands in for the phone companion: writes one signed inbox file of
// workbench changes into a library, as the phone does on the drive.
//   tasks_workbench_phone <library> <pairing code> <device> <file name> <change>...
// A change is one of
//   status:<assignment id>:<status>     (idea, planned, inProgress, …)
//   accept:<assignment id>
//   acceptDraft:<draft id>:<new assignment id>
//   rejectDraft:<draft id>
// Each change gets a new id and the current time. Exit code 0 when written.
//   tasks_workbench_phone --seed <library> <title>
// puts a personal assignment of that title (stage "idea") into the library's
// assignment store below $XDG_DATA_HOME/Brevlin, as the computer would have
// it before the phone changes it, and prints its id.

#include "tasks/AssignmentRepository.h"
#include "tasks/LocalMetadataStore.h"
#include "tasks/WorkbenchInbox.h"

#include "core/QuickXorHash.h"

#include <QDir>
#include <QStandardPaths>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdio>
#include <exception>

namespace {

using namespace kelvast::tasks;
using namespace kelvast::tasks::WorkbenchExchange;

std::optional<Change> phoneChange(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    const auto id = [&parts](int index) { return QUuid::fromString(parts.value(index)); };
    if (parts.size() == 3 && parts[0] == QLatin1String("status")) {
        const std::optional<AssignmentStatus> to = assignmentStatusFromString(parts[2]);
        if (!to || id(1).isNull())
            return std::nullopt;
        return Change{Change::Status{id(1), *to, std::nullopt}};
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("accept") && !id(1).isNull())
        return Change{Change::Accept{id(1)}};
    if (parts.size() == 3 && parts[0] == QLatin1String("acceptDraft") && !id(1).isNull() && !id(2).isNull())
        return Change{Change::AcceptDraft{id(1), id(2)}};
    if (parts.size() == 2 && parts[0] == QLatin1String("rejectDraft") && !id(1).isNull())
        return Change{Change::RejectDraft{id(1)}};
    return std::nullopt;
}

/// The computer's personal assignment store of the library: the support
/// folder, "auftraege", then the QuickXorHash of the library's clean path.
QString soloStoreRoot(const QString& library)
{
    const QString clean = QDir::cleanPath(QDir(library).absolutePath());
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Brevlin/auftraege/")
        + kelvast::QuickXorHash::hash(clean.toUtf8()).hex();
}

int seed(const QString& library, const QString& title)
{
    const Assignment assignment(QUuid::createUuid(), title, AssignmentFormat::reel, QDateTime::currentDateTimeUtc());
    try {
        AssignmentRepository::solo(std::make_shared<kelvast::tasks::LocalMetadataStore>(soloStoreRoot(library)))
            .create(assignment);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "not stored: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", assignment.id.toString(QUuid::WithoutBraces).toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--seed")
        return seed(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    if (argc < 6) {
        std::fprintf(stderr, "usage: tasks_workbench_phone <library> <code> <device> <file name> <change>...\n");
        return 2;
    }
    const std::optional<PairingKey> key = PairingKey::fromCode(QString::fromUtf8(argv[2]));
    if (!key) {
        std::fprintf(stderr, "not a pairing code: %s\n", argv[2]);
        return 2;
    }
    QList<InboxChange> changes;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 5; i < argc; ++i) {
        const std::optional<Change> change = phoneChange(QString::fromUtf8(argv[i]));
        if (!change) {
            std::fprintf(stderr, "not a change: %s\n", argv[i]);
            return 2;
        }
        changes.append(InboxChange{QUuid::createUuid(), now, *change});
    }
    try {
        const QString id = writeInbox(changes, QString::fromUtf8(argv[4]), QString::fromUtf8(argv[3]), *key,
                                      QString::fromUtf8(argv[1]));
        std::printf("%s\n", id.toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "not written: %s\n", error.what());
        return 1;
    }
    return 0;
}
