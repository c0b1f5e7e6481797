/*
 * Keeps the loaded assignments, shot wishes, problem lines and templates of the personal store and
 * the team projects in memory, and signals their changes. A reload numbers its read, loads a
 * snapshot from the scope's repository, passes the assignments through pickUpVersions() and hands
 * the result to adopt(), which replaces that scope's part of the state and leaves the other scopes
 * alone. The read numbers in `m_reads` and the write notes in `m_written` settle which side wins
 * when reads and writes overlap. The personal store can be read once setLibrary() has named it;
 * the queries answer from memory.
 */
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"

#include "Quorvel/SupportFile/SupportFile.h"

#include "Quorvel/Team/TeamService.h"
#include "tasks/LocalMetadataStore.h"
#include "team/TeamRepository.h"

#include "core/Json.h"
#include "core/KelvastError.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QMetaObject>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace quorvel {

namespace detail_assignmentservice {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentRepository;

using assignment_waits::describe;

// Constructed during static initialisation, so the key functions must work before main() runs. The
// four keys are the ones followStoredChoices() passes on.
const kelvast::platform::DefaultsKeys::Registration
    registration({AssignmentService::viewKey(), AssignmentService::groupingKey(), AssignmentService::mineKey(),
                  AssignmentService::inboxOpenKey()});

} // namespace detail_assignmentservice

using namespace detail_assignmentservice;

QString AssignmentService::templatesFile()
{
    return SupportFile::supportFolder() + QStringLiteral("/auftraege/vorlagen.json");
}

QString AssignmentService::soloRootFor(const QString& libraryFolder)
{
    // The support file of kind "auftraege" for the library is "<digest>.json"
    // in that folder; the store is the folder of the same digest.
    QString file = SupportFile::url(QStringLiteral("auftraege"), libraryFolder);
    // Cuts the five characters of the ending without checking for them: ".../ab12.json" becomes
    // the folder ".../ab12".
    file.chop(int(qstrlen(".json")));
    return file;
}

// Reads the templates alone; entries and shots wait for setLibrary() and the reloads. The catalog
// is assigned directly rather than through setTemplates(), as nobody can be connected to the
// signal yet.
AssignmentService::AssignmentService()
{
    const std::optional<kelvast::tasks::TemplateCatalog> loaded =
        SupportFile::load<kelvast::tasks::TemplateCatalog>(templatesFile(), [](const QByteArray& bytes) {
            return kelvast::json::parse(bytes).get<kelvast::tasks::TemplateCatalog>();
        });
    if (loaded)
        m_templates = *loaded;
}

AssignmentService::~AssignmentService() = default;

// --- State --------------------------------------------------------------------

void AssignmentService::setEntries(const QList<AssignmentEntry>& entries)
{
    // Compared before the assignment, because afterwards the old list is gone. An equal list
    // suppresses entriesChanged but not the steps behind it in entriesChangedInPlace().
    const bool differs = entries != m_entries;
    m_entries = entries;
    entriesChangedInPlace(differs);
}

void AssignmentService::recountUsage()
{
    QHash<kelvast::RelativePath, qint64> counts = board().usageCounts();
    if (counts == m_usageCounts)
        return;
    m_usageCounts = std::move(counts);
    emit usageCountsChanged();
}

// The write is noted before the entry joins the list, so that a read already under way, which may
// have missed the new file, does not drop the entry in adopt().
void AssignmentService::appendEntry(const AssignmentEntry& entry)
{
    noteWritten(entry.scope, entry.assignment.id);
    m_entries.append(entry);
    entriesChangedInPlace(true);
}

// For callers that have already altered `m_entries`. Listeners of entriesChanged run before the
// usage counts are renewed, and `onEntriesChange` runs last, with both up to date; it is called
// even when `differs` is false.
void AssignmentService::entriesChangedInPlace(bool differs)
{
    if (differs)
        emit entriesChanged();
    recountUsage();
    if (onEntriesChange)
        onEntriesChange();
}

void AssignmentService::setShots(const QList<ShotEntry>& shots)
{
    if (shots == m_shots)
        return;
    m_shots = shots;
    emit shotsChanged();
}

// An empty list removes the scope's key instead of storing it, so the map holds just the scopes
// that have problems. Setting what is already there, or clearing a scope without problems, emits
// nothing.
void AssignmentService::setProblems(const AssignmentScope& scope, const QStringList& problems)
{
    const auto found = m_problemsByScope.constFind(scope);
    if (problems.isEmpty()) {
        if (found == m_problemsByScope.cend())
            return;
        m_problemsByScope.remove(scope);
    } else {
        if (found != m_problemsByScope.cend() && *found == problems)
            return;
        m_problemsByScope.insert(scope, problems);
    }
    emit problemsByScopeChanged();
}

void AssignmentService::setTemplates(const kelvast::tasks::TemplateCatalog& templates)
{
    if (templates == m_templates)
        return;
    m_templates = templates;
    emit templatesChanged();
}

void AssignmentService::setMessage(const std::optional<QString>& message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void AssignmentService::setDraft(const std::optional<AssignmentDraft>& draft)
{
    m_draft = draft;
    // Emitted without comparing, unlike in the setters above, so that setting an equal draft again
    // still reaches the listeners.
    emit draftChanged();
}

std::optional<QString> AssignmentService::storedView() const
{
    return kelvast::platform::Defaults::standard().string(viewKey());
}

std::optional<QString> AssignmentService::storedGrouping() const
{
    return kelvast::platform::Defaults::standard().string(groupingKey());
}

bool AssignmentService::storedMine() const
{
    return kelvast::platform::Defaults::standard().boolean(mineKey()).value_or(false);
}

bool AssignmentService::storedInboxOpen() const
{
    return kelvast::platform::Defaults::standard().boolean(inboxOpenKey()).value_or(false);
}

void AssignmentService::storeView(const QString& view)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    // A missing value is an empty optional and differs from every text, so the first choice is
    // stored even if it is an empty string.
    if (defaults.string(viewKey()) != view)
        defaults.setString(viewKey(), view);
}

void AssignmentService::storeGrouping(const QString& grouping)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    if (defaults.string(groupingKey()) != grouping)
        defaults.setString(groupingKey(), grouping);
}

void AssignmentService::storeMine(bool mine)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    // Compares with the optional, not with storedMine(): when nothing is stored, `false` still
    // differs and is written, although storedMine() already reads as false.
    if (defaults.boolean(mineKey()) != mine)
        defaults.setBool(mineKey(), mine);
}

void AssignmentService::storeInboxOpen(bool open)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    if (defaults.boolean(inboxOpenKey()) != open)
        defaults.setBool(inboxOpenKey(), open);
}

// Binds to the Defaults object that standard() returns at this moment. Qt drops the connection
// when `context` is destroyed, so the callback may use what lives as long as that object.
QMetaObject::Connection AssignmentService::followStoredChoices(QObject* context,
                                                               std::function<void(const QString& key)> changed) const
{
    return QObject::connect(&kelvast::platform::Defaults::standard(), &kelvast::platform::Defaults::changed, context,
                            [changed = std::move(changed)](const QString& key) {
                                if (key == viewKey() || key == groupingKey() || key == mineKey()
                                    || key == inboxOpenKey())
                                    changed(key);
                            });
}

void AssignmentService::setOpenWithAdventure(const std::optional<QString>& adventure)
{
    if (adventure == m_openWithAdventure)
        return;
    m_openWithAdventure = adventure;
    emit openWithAdventureChanged();
}

// --- Stores and loading --------------------------------------------------------

std::optional<kelvast::team::TeamConnection> AssignmentService::connection(const AssignmentScope& scope) const
{
    const quorvel::TeamService* team = teamService();
    if (!scope.isTeam() || !team)
        return std::nullopt;
    return team->connection(scope.teamID());
}

// Setting the same library again does nothing, which also spares a second reload and migration.
// The entries of the former library stay in memory until the queued reload has been adopted.
void AssignmentService::setLibrary(const QString& folder)
{
    const QString root = soloRootFor(folder);
    if (m_soloRoot == root)
        return;
    m_soloRoot = root;
    // What was remembered of one store must not serve another, so a new memo is made rather than
    // the old one emptied. A read still running on the former store holds its own pointer and
    // keeps that memo alive.
    m_soloMemo = std::make_shared<kelvast::tasks::AssignmentRepository::Memo>();
    // Started after this call returns, so the model is attached by then.
    QMetaObject::invokeMethod(
        this,
        [this, root] {
            // The migration compares the plans with the loaded personal entries, hence the wait
            // for the reload. It is given `root` so that it can tell whether the library has
            // changed by then.
            assignment_waits::afterwards(this, reload(AssignmentScope::solo()),
                                         [this, root] { migrateLegacyPostPlans(root); });
        },
        Qt::QueuedConnection);
}

// Builds a new repository object on each call. There is none for the personal scope before
// setLibrary(), and none for a team whose connection is gone or for which the team service has no
// repository; callers must expect that.
std::optional<kelvast::tasks::AssignmentRepository> AssignmentService::repository(const AssignmentScope& scope) const
{
    if (scope.isSolo()) {
        if (!m_soloRoot)
            return std::nullopt;
        AssignmentRepository repository =
            AssignmentRepository::solo(std::make_shared<const kelvast::tasks::LocalMetadataStore>(*m_soloRoot));
        repository.attempts = 5;
        return repository;
    }
    const std::optional<kelvast::team::TeamConnection> known = connection(scope);
    if (!known)
        return std::nullopt;
    const std::shared_ptr<const kelvast::team::TeamRepository> team = teamService()->repository(*known);
    if (!team)
        return std::nullopt;
    AssignmentRepository repository = AssignmentRepository::team(team->sharedStore(), team->layout());
    repository.attempts = 5;
    return repository;
}

// Clears what is held of a scope that can no longer be read. The setters are used, so listeners
// hear of it only where something was really removed.
void AssignmentService::forget(const AssignmentScope& scope)
{
    m_written.remove(scope);
    setProblems(scope, {});
    QList<AssignmentEntry> kept;
    for (const AssignmentEntry& entry : std::as_const(m_entries))
        if (!(entry.scope == scope))
            kept.append(entry);
    setEntries(kept);
    QList<ShotEntry> keptShots;
    for (const ShotEntry& shot : std::as_const(m_shots))
        if (!(shot.scope == scope))
            keptShots.append(shot);
    setShots(keptShots);
}

// The future finishes after the result has been adopted or dropped, or after a failure has become
// the status line; a failed load is reported there and not through the future, and the scope keeps
// its earlier entries.
QFuture<void> AssignmentService::reload(AssignmentScope scope)
{
    const std::optional<AssignmentRepository> repository = this->repository(scope);
    if (!repository) {
        // A team without a repository is emptied, so that nothing of a removed project stays on
        // the board; the personal entries are left as they are.
        if (scope.isTeam())
            forget(scope);
        return assignment_waits::finished();
    }
    std::shared_ptr<AssignmentRepository::Memo> memo = scope.isSolo() ? m_soloMemo : nullptr;
    // Taken before the load begins. noteWritten() stores the current number, so a write from here
    // on carries at least this one, and an earlier write a smaller one.
    const quint64 read = ++m_reads[scope];
    return assignment_waits::waitThen(
        this,
        [repository = *repository, memo, scopeTitle = title(scope)] {
            AssignmentRepository::Snapshot snapshot = repository.loadAll(false, {}, memo.get());
            // The raw file names become readable lines within the loading step, because describing
            // them reads the damaged files again. The title is captured beforehand, so this step
            // does not touch the service.
            snapshot.problems = describeProblems(repository, snapshot.problems, scopeTitle);
            return snapshot;
        },
        [this, scope, read, repository = *repository](const QFuture<AssignmentRepository::Snapshot>& done) {
            AssignmentRepository::Snapshot snapshot;
            // result() throws again what the load threw, so failures of the store surface here.
            try {
                snapshot = done.result();
            } catch (const std::exception& error) {
                setMessage(QStringLiteral("Aufträge in ") + title(scope) + QStringLiteral(" nicht lesbar: ")
                           + describe(error));
                return assignment_waits::finished();
            }
            QList<Assignment> loaded;
            loaded.reserve(snapshot.assignments.size());
            for (auto& versioned : snapshot.assignments)
                loaded.append(std::move(versioned.value));
            // The values have been moved out, and the emptied shells need not travel on. The
            // snapshot is kept for its shot wishes and problems.
            snapshot.assignments.clear();
            return assignment_waits::then(
                this, pickUpVersions(std::move(loaded), scope, repository),
                [this, scope, read, snapshot = std::move(snapshot)](const QFuture<QList<Assignment>>& picked) {
                    // A read of the same store started later saw at least
                    // as much: an older one finishing after it is dropped.
                    if (m_reads.value(scope) != read)
                        return;
                    adopt(scope, read, snapshot, picked.result());
                });
        });
}

// Notes how many reads of the scope had started when the write finished, 0 before the first. It
// must accompany each change of `m_entries` that a running read could otherwise undo, including a
// removal.
void AssignmentService::noteWritten(const AssignmentScope& scope, const QUuid& id)
{
    m_written[scope].insert(id, m_reads.value(scope));
}

void AssignmentService::adopt(const AssignmentScope& scope, quint64 read,
                              const AssignmentRepository::Snapshot& snapshot, QList<kelvast::tasks::Assignment> loaded)
{
    // A create, change or trash that finished while this read was under way
    // may not be in what it found: the entry as written wins over the read's.
    QSet<QUuid> writtenSince;
    // Taking the notes clears them for the scope. That loses nothing: reload() calls this for the
    // latest read alone, and that read started after every write noted with a smaller number. A
    // dropped older read never gets here, so the notes remain for the newer one.
    const QHash<QUuid, quint64> written = m_written.take(scope);
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (it.value() >= read)
            writtenSince.insert(it.key());
    QHash<QUuid, AssignmentEntry> kept;
    QList<AssignmentEntry> entries;
    entries.reserve(m_entries.size() + loaded.size());
    // Entries of other scopes pass through unchanged, those of this scope written since are set
    // aside, and the rest are left to the read.
    for (const AssignmentEntry& entry : std::as_const(m_entries)) {
        if (!(entry.scope == scope))
            entries.append(entry);
        else if (writtenSince.contains(entry.assignment.id))
            kept.insert(entry.assignment.id, entry);
    }
    // An id written since but missing from `m_entries` was removed meanwhile; the read still saw
    // the old file, and without this step the assignment would come back.
    loaded.removeIf([&writtenSince, &kept](const Assignment& assignment) {
        return writtenSince.contains(assignment.id) && !kept.contains(assignment.id);
    });
    // Must come before setEntries(), since it finds out what is new by comparing with the old
    // `m_entries`, and before the loop below, which moves the assignments out of `loaded`.
    notifyChanges(loaded, scope);

    for (Assignment& assignment : loaded) {
        // The kept entry takes the place the read gives it. It is copied before the erase, and
        // erasing it leaves in `kept` those the read did not find.
        if (const auto found = kept.constFind(assignment.id); found != kept.cend()) {
            entries.append(*found);
            kept.erase(found);
        } else {
            entries.append(AssignmentEntry{scope, std::move(assignment)});
        }
    }
    // What remains was written too late for the read to list. Going through `m_entries` keeps its
    // order, which the hash would not: with A, B and a new N in memory and a read of B, A, the
    // result is B, A, N.
    for (const AssignmentEntry& entry : std::as_const(m_entries))
        if (entry.scope == scope && kept.contains(entry.assignment.id))
            entries.append(entry);
    setEntries(std::move(entries));

    QList<ShotEntry> shots;
    for (const ShotEntry& shot : std::as_const(m_shots))
        if (!(shot.scope == scope))
            shots.append(shot);
    for (const auto& versioned : snapshot.shotRequests)
        shots.append(ShotEntry{scope, versioned.value});
    setShots(shots);

    setProblems(scope, snapshot.problems);
}

// Reads one scope after another; the shared promise travels through the steps of reloadFrom() and
// finishes after the last.
QFuture<void> AssignmentService::reloadAll()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    reloadFrom(0, promise);
    return result;
}

void AssignmentService::reloadFrom(qsizetype index, std::shared_ptr<QPromise<void>> promise)
{
    // The team scopes are taken when their turn comes, so a connection
    // removed meanwhile is not read.
    const QList<AssignmentScope> teams = teamScopes();
    // Index 0 is the personal scope and 1 to n are the teams, so the end is reached past n: with
    // two teams, 0, 1 and 2 are read and 3 finishes.
    if (index > teams.size()) {
        promise->finish();
        return;
    }
    const AssignmentScope scope = index == 0 ? AssignmentScope::solo() : teams[index - 1];
    assignment_waits::afterwards(this, reload(scope), [this, index, promise] { reloadFrom(index + 1, promise); });
}

// --- Queries ---------------------------------------------------------------------

QStringList AssignmentService::problems() const
{
    QStringList lines;
    for (const QStringList& scopeLines : m_problemsByScope)
        lines += scopeLines;
    // Sorted so that the lines do not depend on the order in which the map yields its scopes.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Puts all scopes on one board, which counts as a team board as soon as teamActive() holds. The
// overload below takes a single scope and goes by its own kind.
kelvast::tasks::AssignmentBoard AssignmentService::board() const
{
    QList<Assignment> assignments;
    assignments.reserve(m_entries.size());
    for (const AssignmentEntry& entry : m_entries)
        assignments.append(entry.assignment);
    QList<kelvast::tasks::ShotRequest> requests;
    requests.reserve(m_shots.size());
    for (const ShotEntry& shot : m_shots)
        requests.append(shot.request);
    return kelvast::tasks::AssignmentBoard(std::move(assignments), std::move(requests), teamActive());
}

kelvast::tasks::AssignmentBoard AssignmentService::board(const AssignmentScope& scope) const
{
    QList<Assignment> assignments;
    for (const AssignmentEntry& entry : m_entries)
        if (entry.scope == scope)
            assignments.append(entry.assignment);
    QList<kelvast::tasks::ShotRequest> requests;
    for (const ShotEntry& shot : m_shots)
        if (shot.scope == scope)
            requests.append(shot.request);
    return kelvast::tasks::AssignmentBoard(std::move(assignments), std::move(requests), scope.isTeam());
}

// Loaded team entries count even when no connection is left, so the answer does not flip before
// they have been removed.
bool AssignmentService::teamActive() const
{
    if (std::any_of(m_entries.cbegin(), m_entries.cend(), [](const AssignmentEntry& e) { return e.scope.isTeam(); }))
        return true;
    return !teamScopes().isEmpty();
}

QList<AssignmentScope> AssignmentService::teamScopes() const
{
    QList<AssignmentScope> scopes;
    if (const quorvel::TeamService* team = teamService())
        for (const kelvast::team::TeamConnection& connection : team->connections())
            scopes.append(AssignmentScope::team(connection.id));
    return scopes;
}

QList<AssignmentEntry> AssignmentService::entries(const QString& adventureID) const
{
    // The board's order of a subsequence is its order within the whole
    // board, so only the adventure's assignments are sorted.
    QList<Assignment> candidates;
    for (const AssignmentEntry& entry : m_entries)
        if (entry.assignment.adventureID == adventureID)
            candidates.append(entry.assignment);
    QList<AssignmentEntry> found;
    // teamActive() looks at all entries, not at the candidates, so an adventure with personal
    // assignments alone is still sorted by the rule of the whole board.
    const kelvast::tasks::AssignmentBoard adventureBoard(std::move(candidates), {}, teamActive());
    for (const Assignment& assignment : adventureBoard.assignments(adventureID))
        if (const std::optional<AssignmentEntry> known = entry(assignment.id))
            found.append(*known);
    return found;
}

// A linear search; the first match counts if an id occurs more than once.
std::optional<AssignmentEntry> AssignmentService::entry(const QUuid& id) const
{
    for (const AssignmentEntry& entry : m_entries)
        if (entry.assignment.id == id)
            return entry;
    return std::nullopt;
}

QString AssignmentService::title(const AssignmentScope& scope) const
{
    if (scope.isSolo())
        return QStringLiteral("Nur ich");
    if (const std::optional<kelvast::team::TeamConnection> known = connection(scope))
        return known->projectName;
    return QStringLiteral("Projekt");
}

QList<AssignmentStatus> AssignmentService::availableStatuses(const QUuid& id) const
{
    const std::optional<AssignmentEntry> known = entry(id);
    // An id that is no longer known is treated like a personal assignment rather than refused.
    return kelvast::tasks::availableStatuses(known && known->scope.isTeam());
}

kelvast::tasks::AssignmentBoard::DropCheck AssignmentService::moveCheck(const QUuid& id, AssignmentStatus to) const
{
    const std::optional<AssignmentEntry> known = entry(id);
    if (!known)
        return kelvast::tasks::AssignmentBoard::DropCheck::refused(QStringLiteral("Den Auftrag gibt es nicht mehr"));
    // Checked on the board of the entry's own scope, so assignments elsewhere have no say in the
    // move.
    return board(known->scope).dropCheck(id, to);
}

void AssignmentService::connectEntryChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AssignmentService::entriesChanged, context, [changed = std::move(changed)] { changed(); });
}

void AssignmentService::connectMessageChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AssignmentService::messageChanged, context, [changed = std::move(changed)] { changed(); });
}

void AssignmentService::connectShotChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AssignmentService::shotsChanged, context, [changed = std::move(changed)] { changed(); });
}

void AssignmentService::connectProblemChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AssignmentService::problemsByScopeChanged, context, [changed = std::move(changed)] { changed(); });
}

QList<AssignmentSummary> AssignmentService::summaries() const
{
    QList<AssignmentSummary> all;
    all.reserve(m_entries.size());
    for (const AssignmentEntry& entry : m_entries)
        all.append(AssignmentSummary::of(entry));
    return all;
}

// `team` matters only while `teamActive` is true: (false, true) gives the personal summaries,
// whereas (true, false) gives those of all scopes. The parameter hides the method of the same
// name, so the caller decides.
QList<AssignmentSummary> AssignmentService::summaries(bool team, bool teamActive) const
{
    QList<AssignmentSummary> shown;
    for (const AssignmentEntry& entry : m_entries)
        if (!teamActive || entry.scope.isTeam() == team)
            shown.append(AssignmentSummary::of(entry));
    return shown;
}

} // namespace quorvel
