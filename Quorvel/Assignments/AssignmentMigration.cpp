// The post plans of the earlier workflow file become personal assignments,
// each once per library: the assignment keeps the plan's id and is only ever
// created, never written over an existing file, and a marker beside the
// personal store records the plans already dealt with.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"

#include "Quorvel/SupportFile/SupportFile.h"

#include "tasks/PostPlanMigration.h"
#include "team/TeamMetadataStore.h"

#include "core/Json.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace detail_assignmentmigration {

/// What became of one plan's create.
enum class Created { written, existed, failed };

// Tells a store conflict apart from other errors because the two lead to different bookkeeping in
// migrateFrom(): a conflict means the id is already taken in the store and the plan is settled,
// any other failure leaves the plan open. No standard exception leaves the function, so one bad
// plan does not stop the ones after it.
Created createMigrated(const kelvast::tasks::AssignmentRepository& repository,
                       const kelvast::tasks::Assignment& assignment)
{
    try {
        repository.create(assignment);
        return Created::written;
    } catch (const kelvast::team::TeamStoreError& error) {
        return error.kind() == kelvast::team::TeamStoreError::Kind::conflict ? Created::existed : Created::failed;
    } catch (const std::exception&) {
        return Created::failed;
    }
}

} // namespace detail_assignmentmigration

// The state of one migration, shared by the steps of migrateFrom() through a shared pointer, so
// that it outlives the call that started it. The repository is a copy bound to the store of
// `root`, so the creates still go there if another library is set meanwhile.
struct AssignmentService::Migration {
    QString root;
    QString markerFile;
    QList<kelvast::PostPlan> pending;
    QSet<QUuid> migrated;
    kelvast::tasks::AssignmentRepository repository;
    std::optional<QString> exportFolder;
    // Counts new files alone, not plans found to exist; it decides whether a reload is needed at
    // the end.
    int written = 0;
    QPromise<void> promise;
};

// Places the marker next to the store folder, not inside it: a root of "/s/auftraege/ab12" gives
// "/s/auftraege/ab12-posts.json". The root must not end in a slash, or the file name part would be
// empty.
QString AssignmentService::legacyMarkerFile(const QString& root)
{
    const QFileInfo store(root);
    return QDir::cleanPath(store.absolutePath()) + QLatin1Char('/') + store.fileName() + QStringLiteral("-posts.json");
}

// Expects the personal entries of `root` to be loaded already, since their ids show which plans
// need no create; setLibrary() therefore chains it behind the reload.
QFuture<void> AssignmentService::migrateLegacyPostPlans(QString root)
{
    namespace migration = kelvast::tasks::PostPlanMigration;
    const std::optional<QList<kelvast::PostPlan>> legacy = legacyPostPlans();
    // The reload before this call takes time, and another library may have been set since; its
    // entries must not be matched against this root.
    if (!legacy || m_soloRoot != root)
        return assignment_waits::finished();
    const QString markerFile = legacyMarkerFile(root);
    const std::optional<migration::Marker> marker = SupportFile::load<migration::Marker>(
        markerFile, [](const QByteArray& bytes) { return migration::Marker::read(kelvast::json::parse(bytes)); });
    QSet<QUuid> existing;
    for (const AssignmentEntry& entry : std::as_const(m_entries))
        if (entry.scope.isSolo())
            existing.insert(entry.id());
    QSet<QUuid> migrated = marker ? marker->migrated : QSet<QUuid>();
    QList<kelvast::PostPlan> pending = migration::pending(*legacy, migrated, existing);
    if (pending.isEmpty())
        return assignment_waits::finished();
    const std::optional<kelvast::tasks::AssignmentRepository> repository = this->repository(AssignmentScope::solo());
    if (!repository)
        return assignment_waits::finished();
    auto run = std::make_shared<Migration>(
        Migration{root, markerFile, std::move(pending), std::move(migrated), *repository, exportFolder(), 0, {}});
    run->promise.start();
    QFuture<void> result = run->promise.future();
    migrateFrom(run, 0);
    return result;
}

// Handles the plan at `index` and calls itself for the next once the create is done, so the
// creates run one after another. An index equal to the list's size means all are through and the
// closing steps follow.
void AssignmentService::migrateFrom(std::shared_ptr<Migration> run, qsizetype index)
{
    using namespace detail_assignmentmigration;
    namespace migration = kelvast::tasks::PostPlanMigration;
    if (index < run->pending.size()) {
        const kelvast::PostPlan plan = run->pending.at(index);
        const kelvast::tasks::Assignment assignment =
            migration::assignment(plan, run->exportFolder, QDateTime::currentDateTimeUtc());
        assignment_waits::waitThen(
            this, [repository = run->repository, assignment] { return createMigrated(repository, assignment); },
            [this, run, index, id = plan.id](const QFuture<Created>& done) {
                const Created created = done.result();
                if (created == Created::written)
                    ++run->written;
                // A failed plan stays out of the marker and is a candidate again next time. Of
                // three plans that end as written, existed and failed, the first two ids are added
                // and `written` is 1.
                if (created != Created::failed)
                    run->migrated.insert(id);
                migrateFrom(run, index + 1);
            });
        return;
    }
    SupportFile::save(migration::Marker{run->migrated}.toJson(), run->markerFile);
    if (run->written == 0) {
        run->promise.finish();
        return;
    }
    // The new files are not in the entries yet, so the promise finishes after they have been read
    // back.
    assignment_waits::afterwards(this, reload(AssignmentScope::solo()), [run] { run->promise.finish(); });
}

} // namespace quorvel
