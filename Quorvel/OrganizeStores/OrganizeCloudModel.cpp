/*
 * Computes the OneDrive order summary off the GUI thread and keeps it together with the key of the
 * inputs it came from. A refresh answers from the stored summary, joins the newest check when that
 * has the same key, or copies the inputs and starts a new check. Back on the GUI thread, `apply`
 * compares the key again before it stores anything, then resolves the promise that the callers of
 * that check share. Moves handed to OneDrive leave a wish behind, which `apply` turns into a fresh
 * compare once a summary reports the listing as outdated.
 */
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "core/RunDetached.h"
#include "library/OrganizeCloudOnly.h"

#include <QHashFunctions>
#include <QPromise>

#include <utility>

namespace quorvel {

/// One check on its way: the inputs it was started for and the promise its
/// callers wait on.
struct OrganizeCloudModel::InFlight {
    Key key;
    std::shared_ptr<QPromise<std::optional<Summary>>> promise;
    QFuture<std::optional<Summary>> future;

    // Called once per check, at the end of `apply`, whichever way that goes; all refreshes that
    // joined the check hold this one future.
    void resolve(const std::optional<Summary>& summary) const
    {
        promise->addResult(summary);
        promise->finish();
    }
};

OrganizeCloudModel::OrganizeCloudModel(Protection& protection, kelvast::OneDriveService& oneDrive, QObject* parent)
    : QObject(parent), m_protection(&protection), m_oneDrive(&oneDrive)
{
    // Captures nothing of the model, because it runs on a pool thread while the GUI thread goes on
    // changing the state.
    check = [](const CheckInputs& in) {
        return kelvast::OrganizeCloudCheck::check(in.library, in.drive, in.mirror, in.plan, in.relocations, in.quota,
                                                  in.listedAt);
    };
    now = [] { return QDateTime::currentDateTimeUtc(); };
    const auto inputs = [this] { emit inputsChanged(); };
    for (auto signal : {&Protection::lastCheckedChanged, &Protection::driveChanged, &Protection::inventoryChanged,
                        &Protection::cloudScopeChanged, &Protection::compareChanged, &Protection::compared})
        connect(m_protection, signal, this, inputs);
    connect(&m_protection->library(), &LibraryStore::folderChanged, this, inputs);
    using Drive = kelvast::OneDriveService;
    for (auto signal : {&Drive::stateChanged, &Drive::chosenFolderChanged, &Drive::defaultFolderChanged,
                        &Drive::relocationsChanged, &Drive::quotaChanged})
        connect(m_oneDrive, signal, this, inputs);
}

OrganizeCloudModel::~OrganizeCloudModel() = default;

// An absent key makes `refresh` drop the stored summary, and it also makes a check still computing
// fail the comparison in `apply`.
std::optional<OrganizeCloudModel::Key> OrganizeCloudModel::key() const
{
    if (m_oneDrive->state() != kelvast::OneDriveService::State::connected)
        return std::nullopt;
    if (!m_protection->planMatchesLibrary())
        return std::nullopt;
    const std::optional<QDateTime> checked = m_protection->lastChecked();
    if (!checked || !m_protection->drive())
        return std::nullopt;
    return Key{*checked, m_oneDrive->mirrorFolder(), m_protection->cloudScope(), m_oneDrive->relocations(),
               m_oneDrive->quota()};
}

bool OrganizeCloudModel::isAvailable() const
{
    return m_oneDrive->state() == kelvast::OneDriveService::State::connected;
}

QString OrganizeCloudModel::mirrorFolder() const
{
    return m_summary ? m_summary->mirror : m_oneDrive->mirrorFolder();
}

bool OrganizeCloudModel::isComparing() const
{
    return m_protection->compare().has_value();
}

QFuture<std::optional<OrganizeCloudModel::Summary>> OrganizeCloudModel::refresh()
{
    const std::optional<Key> current = key();
    const std::optional<kelvast::Listing>& library = m_protection->libraryInventory();
    const std::optional<kelvast::RemoteInventory>& drive = m_protection->drive();
    // The key vouches for the drive listing but not for the library inventory, so both are tested
    // here before they are dereferenced. The key goes before the summary, so that slots of
    // `summaryChanged` see neither.
    if (!current || !library || !drive) {
        m_checkedKey.reset();
        setSummary(std::nullopt);
        return QtFuture::makeReadyFuture(std::optional<Summary>());
    }
    if (m_summary && m_checkedKey == current)
        return QtFuture::makeReadyFuture(m_summary);
    // Only the newest check can be joined. If the inputs go from A to B and back to A while the
    // first check computes, the third refresh starts another check for A, since B has taken this
    // place.
    if (m_inFlight && m_inFlight->key == *current)
        return m_inFlight->future;

    // Filled in the order of the fields. These are copies, so the pool thread reads nothing that
    // the GUI thread may change meanwhile.
    CheckInputs inputs{*library,       *drive,          current->mirror, std::nullopt, current->relocations,
                       current->quota, current->checked};
    // `plan` stays absent when the controller has no pending uploads to give, which is different
    // from a plan with an empty list.
    if (std::optional<QList<kelvast::Transfer>> uploads = m_protection->pendingCloudUploads())
        inputs.plan = kelvast::SyncPlan{std::move(*uploads)};

    auto flight = std::make_shared<InFlight>();
    flight->key = *current;
    flight->promise = std::make_shared<QPromise<std::optional<Summary>>>();
    flight->promise->start();
    flight->future = flight->promise->future();
    m_inFlight = flight;
    // Balanced by one `endChecking` on either path through `apply`.
    beginChecking();
    kelvast::whenFinished(
        this,
        kelvast::runDetached(kelvast::TaskPriority::utility,
                             [work = check, inputs = std::move(inputs)](const kelvast::DetachedStop&) {
                                 return std::optional<Summary>(work(inputs));
                             }),
        [this, flight](const QFuture<std::optional<Summary>>& done) {
            // A cancelled or empty future has no result to read; it reaches `apply` as an absent
            // summary and is treated like an outdated one.
            apply(flight, !done.isCanceled() && done.resultCount() > 0 ? done.result() : std::nullopt);
        });
    return flight->future;
}

void OrganizeCloudModel::apply(const std::shared_ptr<InFlight>& flight, const std::optional<Summary>& computed)
{
    // An older check that finishes late must not clear the entry of a newer one, or refreshes
    // could no longer join that.
    if (m_inFlight == flight)
        m_inFlight.reset();
    // The inputs may have changed while the check computed: then its result
    // belongs to nothing current and the stored summary stays.
    if (!computed || key() != flight->key) {
        endChecking();
        flight->resolve(m_summary);
        return;
    }
    // Stored before `summaryChanged` goes out: a slot that calls `refresh` then finds summary and
    // key matching and gets the stored result instead of starting another check.
    m_checkedKey = flight->key;
    setSummary(computed);
    // The moves have been carried out and the listing predates them: compare
    // anew, unless a compare runs already (the wish then waits for the next).
    if (computed->isOutdated && m_comparesAfterMoves && !isComparing()) {
        // Cleared before the compare starts, so that one wish leads to one compare.
        m_comparesAfterMoves = false;
        m_protection->startCompare();
    }
    endChecking();
    flight->resolve(computed);
}

void OrganizeCloudModel::moveInOneDrive()
{
    if (!m_summary || m_summary->moves.isEmpty() || !isAvailable())
        return;
    m_comparesAfterMoves = true;
    m_oneDrive->queueRelocation(m_summary->moves);
}

QFuture<QList<kelvast::OrganizeCleanup::Action>>
OrganizeCloudModel::cloudOnlyNotes(const std::optional<QString>& library)
{
    using Actions = QList<kelvast::OrganizeCleanup::Action>;
    // Without a library there is nothing to name in the actions, so no refresh is started either.
    if (!library)
        return QtFuture::makeReadyFuture(Actions());
    auto promise = std::make_shared<QPromise<Actions>>();
    promise->start();
    QFuture<Actions> answer = promise->future();
    kelvast::whenFinished(this, refresh(),
                          [this, promise, library = *library](const QFuture<std::optional<Summary>>& refreshed) {
                              Actions actions;
                              if (!refreshed.isCanceled() && refreshed.resultCount() > 0) {
                                  if (const std::optional<Summary> summary = refreshed.result()) {
                                      // Read once, so that all actions of one call carry the same
                                      // date.
                                      const QDateTime at = now();
                                      for (const kelvast::OrganizeCloudOnly::Note& note : summary->notes())
                                          actions.append(kelvast::OrganizeCloudOnly::action(note, library, at));
                                  }
                              }
                              promise->addResult(actions);
                              // Finished even when the refresh gave no summary; the caller then
                              // receives an empty list instead of waiting on.
                              promise->finish();
                          });
    return answer;
}

void OrganizeCloudModel::retryMoves(std::function<void()> done)
{
    m_oneDrive->runRelocations(std::move(done));
}

void OrganizeCloudModel::setSummary(const std::optional<Summary>& summary)
{
    if (m_summary == summary)
        return;
    m_summary = summary;
    emit summaryChanged();
}

// Checks with different keys can overlap, so they are counted. With two of them the count runs 0,
// 1, 2, 1, 0 and the signal is sent only at the first and the last step.
void OrganizeCloudModel::beginChecking()
{
    if (m_checking++ == 0)
        emit isCheckingChanged();
}

void OrganizeCloudModel::endChecking()
{
    if (m_checking > 0 && --m_checking == 0)
        emit isCheckingChanged();
}

// Each step feeds the seed of the next, so all fields count. The leading marker keeps an absent
// quota apart from a present one whose numbers are all 0. A field added to `Key` enters its
// defaulted equality by itself, but not this hash.
size_t qHash(const OrganizeCloudModel::Key& key, size_t seed)
{
    seed = qHashMulti(seed, key.checked, key.mirror);
    seed = kelvast::qHash(key.scope, seed);
    seed = kelvast::qHash(key.relocations, seed);
    if (!key.quota)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, key.quota->total, key.quota->used, key.quota->deleted);
}

} // namespace quorvel
