/*
 * Turns the state of the application model into a glance snapshot and keeps it on disk, with the
 * plan and the shot-wish sheet in the library folder. A watch on the model's services triggers a
 * refresh, which builds the snapshot, hands it to a writing thread if it differs, runs the library
 * step and then starts the workbench bridge. Each writing thread reports back through the event
 * queue, so the bookkeeping of numbers and last written states stays on the object's own thread.
 * Wishes found in the library's inbox are applied one after another and noted in the defaults once
 * the whole batch is through.
 */
#include "Quorvel/AppModel/GlanceWriter.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "glance/CardName.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "tasks/AssignmentFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace quorvel {

namespace detail_glancewriter {

/// The bridge's view of the application model.
class ModelHost : public WorkbenchBridge::Host {
public:
    explicit ModelHost(AppModel& model) : m_model(model) {}
    AssignmentService& assignments() override { return m_model.assignments(); }
    BrandService& brands() override { return m_model.brands(); }
    const EditedStore& edited() override { return m_model.edited(); }
    std::optional<UnsplashSnapshot> unsplashSnapshot() override { return m_model.unsplash().snapshot(); }
    bool sharesTeam() override { return m_model.workbenchSharesTeam(); }
    bool hasTeam() override { return m_model.hasTeam(); }
    std::optional<WorkbenchBridge::PairingKey> workbenchKey() override { return m_model.pairing().workbenchKey(); }
    std::optional<QDateTime> lastPhone() override { return m_model.pairing().workbenchLastPhone(); }
    void setLastPhone(const QDateTime& at) override { m_model.pairing().setWorkbenchLastPhone(at); }
    std::optional<WorkbenchDeviceRequest> untrusted() override { return m_model.windowState().workbenchUntrusted(); }
    void setUntrusted(const WorkbenchDeviceRequest& request) override
    {
        m_model.windowState().setWorkbenchUntrusted(request);
    }
    // The third argument is fixed to false, so the bridge cannot choose it.
    void showToast(const QString& text, const QString& symbol) override { m_model.showToast(text, symbol, false); }

private:
    AppModel& m_model;
};

// Runs during static initialisation, before main. The literal has to stay equal to the one
// appliedKey() returns, or the key in use would not be the registered one.
const kelvast::platform::DefaultsKeys::Registration registration({QStringLiteral("shotWishInboxApplied")});

} // namespace detail_glancewriter

/// Writes the library step's files on a thread of its own: the overview
/// (read, compared by its plan and replaced when it differs) and the
/// shot-wish sheet. A step for a folder replaces the one for that folder
/// still waiting; steps are written in the order handed over. The end
/// writes what is waiting first.
class GlanceWriter::LibraryFileWriter {
public:
    /// Called on the writing thread after each step with its number and
    /// whether both files now hold it.
    using Finished = std::function<void(quint64 number, bool written)>;
    using Starting = std::function<void(const QString& library, const kelvast::GlanceSnapshot& plan)>;

    // One unit of work, complete in itself: it holds values and no pointer into the model, because
    // it is read on the writing thread while the model goes on changing.
    struct Step {
        QString library;
        kelvast::GlanceSnapshot plan;
        kelvast::tasks::ShotWishExchange::Sheet sheet;
    };

    LibraryFileWriter(Finished finished, Starting starting)
        : m_finished(std::move(finished)), m_starting(std::move(starting))
    {}
    ~LibraryFileWriter()
    {
        {
            // The flag is set under the mutex so that the thread cannot miss it between testing
            // its condition and going to sleep.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // The thread writes what is waiting before it ends.
        if (m_thread.joinable())
            m_thread.join();
    }
    // Not copyable, because the running thread holds the address of this object.
    LibraryFileWriter(const LibraryFileWriter&) = delete;
    LibraryFileWriter& operator=(const LibraryFileWriter&) = delete;

    /// Hands a step over and returns its number (counting from 1). A step
    /// replaced before it was written is never reported.
    quint64 post(Step step)
    {
        // At most one step per folder waits, and a replaced one loses its place in the queue. With
        // step 1 for folder A and step 2 for folder B waiting, a new step for A becomes number 3
        // and the queue reads 2, 3; number 1 is never written. A step already being written has
        // left the queue and is not replaced.
        quint64 number = 0;
        {
            std::lock_guard lock(m_mutex);
            number = ++m_posted;
            const auto same = std::find_if(m_pending.begin(), m_pending.end(),
                                           [&](const Waiting& w) { return w.step.library == step.library; });
            if (same != m_pending.end())
                m_pending.erase(same);
            // The step is moved only here, after the search above has compared its folder.
            m_pending.push_back(Waiting{number, std::move(step)});
            // Started with the first step: a writer that never writes has no thread.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
        return number;
    }
    /// Waits until every step handed over so far is written or replaced.
    void flush()
    {
        std::unique_lock lock(m_mutex);
        // An empty queue is not enough, because the thread takes a step out before writing it;
        // m_busy covers that time. It also stays set during the callbacks, so a flush called from
        // one of them would wait for itself. Without any step so far there is no thread, and this
        // returns at once.
        m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
    }

private:
    struct Waiting {
        quint64 number;
        Step step;
    };

    // Overview and sheet are tried separately, so a failure of the first does not keep the second
    // from being written. The result is true only if neither threw.
    static bool write(const Step& step)
    {
        bool written = true;
        const kelvast::GlanceStore overview = kelvast::GlanceStore::library(step.library);
        try {
            const std::optional<kelvast::GlanceSnapshot> stored = overview.read().loadedSnapshot;
            // The file is replaced when nothing could be loaded or its plan differs. An equal plan
            // leaves the file untouched and still counts as written.
            if (!stored || !stored->hasSamePlan(step.plan))
                overview.write(step.plan);
        } catch (const std::exception&) {
            written = false;
        }
        try {
            kelvast::tasks::ShotWishExchange::writeSheet(step.sheet, step.library);
        } catch (const std::exception&) {
            written = false;
        }
        return written;
    }

    // The mutex is held except while a step is written and reported. Stopping is looked at only
    // together with an empty queue, so the steps still waiting are worked off first.
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_pending.empty() || m_stopping; });
            if (m_pending.empty())
                return; // stopping with nothing left
            Waiting next = std::move(m_pending.front());
            m_pending.pop_front();
            m_busy = true;
            // Released for the disk work, so that post() never waits for a slow library folder.
            lock.unlock();
            if (m_starting)
                m_starting(next.step.library, next.step.plan);
            const bool written = write(next.step);
            // Reported before m_busy is cleared, so once flush() returns the reports for the
            // written steps have already been handed over.
            if (m_finished)
                m_finished(next.number, written);
            lock.lock();
            m_busy = false;
            if (m_pending.empty())
                m_idle.notify_all();
        }
    }

    const Finished m_finished;
    const Starting m_starting;
    // Guards the queue, the counter and the two flags below. The callbacks above are constant and
    // are read without it.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Waiting> m_pending;
    // Number of the last step handed over; 0 means none yet, so the first step gets 1.
    quint64 m_posted = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// Passes on only the write permission. The empty fields of the setup lead to the defaults of the
// full constructor, such as the shared store.
GlanceWriter::GlanceWriter(AppModel* model, std::function<bool()> mayWrite)
    : GlanceWriter(model, Setup{std::move(mayWrite), {}, std::nullopt, {}, {}})
{}

GlanceWriter::GlanceWriter(AppModel* model, Setup setup)
    : m_model(model), m_mayWrite(std::move(setup.mayWrite)), m_now(std::move(setup.now))
{
    // Without a rule of its own, the writer writes only while this instance holds the support
    // folder's lock, so that a second instance does not write over it.
    if (!m_mayWrite)
        m_mayWrite = [] { return SupportFile::instanceLockState() == LockState::held; };
    // Can still be empty afterwards. Then there is no file writer, and writeSnapshot() returns at
    // once while the library step goes on as usual.
    m_store = setup.store ? *setup.store : kelvast::GlanceStore::shared();
    // A missing, unreadable or newer file is overwritten by the first write.
    if (m_store) {
        m_written = m_store->read().loadedSnapshot;
        // m_written is the snapshot last handed over, m_confirmed the last one known to be in the
        // file. At the start both are what the file holds; they part while a write is on its way.
        m_confirmed = m_written;
        QPointer<GlanceWriter> self(this);
        m_fileWriter = std::make_unique<kelvast::GlanceStoreWriter>(
            *m_store,
            [self](quint64 number, bool written) {
                // On the writing thread: the report goes to the GUI thread.
                // The writer ends before this object does, so `self` is
                // only read here, never followed.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, number, written] {
                        if (self)
                            self->reportWrite(number, written);
                    },
                    Qt::QueuedConnection);
            },
            std::move(setup.writing));
    }
    // What is still waiting reaches the disk before the program ends, even
    // on the way out that skips the destructors.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &GlanceWriter::flushWrites);
    // Without a model there is no library writer, no bridge and no watch; refresh() returns early
    // for the same reason.
    if (!model)
        return;
    {
        QPointer<GlanceWriter> self(this);
        m_libraryWriter = std::make_unique<LibraryFileWriter>(
            [self](quint64 number, bool written) {
                // On the writing thread, as the snapshot's reports.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, number, written] {
                        if (self)
                            self->reportLibraryWrite(number, written);
                    },
                    Qt::QueuedConnection);
            },
            std::move(setup.writingLibrary));
    }
    // Created before the bridge, which is given a reference to it and has to be gone before the
    // host is.
    m_host = std::make_unique<detail_glancewriter::ModelHost>(*model);
    m_bridge = std::make_unique<WorkbenchBridge>(*m_host);
    // The today watch follows the card sessions, protection, releases, the
    // library store and the usage mode; the rest is added here.
    m_watch = model->today().watch(this);
    AssignmentService* assignments = &model->assignments();
    m_watch->follow(assignments, &AssignmentService::entriesChanged);
    m_watch->follow(assignments, &AssignmentService::shotsChanged);
    BrandService* brands = &model->brands();
    m_watch->follow(brands, &BrandService::brandsChanged);
    m_watch->follow(brands, &BrandService::draftsChanged);
    m_watch->follow(&model->edited(), &EditedStore::indexChanged);
    m_watch->follow(&model->team(), &TeamService::accountsChanged);
    m_watch->follow(&model->team(), &TeamService::connectionsChanged);
    m_watch->follow(&model->team(), &TeamService::statesChanged);
    m_watch->follow(model, &AppModel::workbenchSharesTeamChanged);
    m_watch->follow(model, &AppModel::workSetupChanged);
    m_watch->follow(&model->unsplash(), &UnsplashService::snapshotChanged);
    // The pairing code is renewed only in the pairing sheet.
    m_watch->follow(&model->windowState(), &WindowState::showsPhonePairingChanged);
    connect(m_watch, &TodayWatch::changed, this, &GlanceWriter::refresh);
    // A copy tick moves the copy figures and the status mark only.
    connect(m_watch, &TodayWatch::progressChanged, m_watch, &TodayWatch::request);
    // A change while the bridge was busy is carried out once it is done.
    connect(m_bridge.get(), &WorkbenchBridge::runFinished, this, [this] {
        // The flag is cleared as it is read, so several changes missed during one run lead to a
        // single new request.
        if (std::exchange(m_missed, false))
            m_watch->request();
    });
    // Asks for the first refresh without waiting for a change in the model.
    m_watch->request();
}

GlanceWriter::~GlanceWriter()
{
    // Writes what is waiting, then ends the writing threads.
    m_fileWriter.reset();
    m_libraryWriter.reset();
}

// Blocks the calling thread until both writers are idle. Their reports travel through the event
// queue, so m_confirmed and the reported numbers may still lag behind when this returns.
void GlanceWriter::flushWrites()
{
    if (m_fileWriter)
        m_fileWriter->flush();
    if (m_libraryWriter)
        m_libraryWriter->flush();
}

void GlanceWriter::reportLibraryWrite(quint64 number, bool written)
{
    // A number not reported was replaced by a later step for its folder.
    // A failed step leaves the library state as it was handed over: the
    // step runs again once the gap has passed, or at once for another plan,
    // other wishes or another folder.
    m_libraryReported = std::max(m_libraryReported, number);
    if (!written)
        ++m_libraryFailures;
}

// Keeps track of what the file really holds. If snapshots 1, 2 and 3 were posted and 2 was
// replaced, a good report for 3 makes snapshot 3 the confirmed one and removes all entries up to
// 3, including the one for 2 that no report will ever name.
void GlanceWriter::reportWrite(quint64 number, bool written)
{
    // Reports come in the order of the writes; a number not reported was
    // replaced by a later snapshot before it was written.
    m_reported = std::max(m_reported, number);
    // Looked up before the erase below, which removes this entry as well.
    const auto it = m_inFlight.find(number);
    if (it != m_inFlight.end() && written)
        m_confirmed = it->second;
    m_inFlight.erase(m_inFlight.begin(), m_inFlight.upper_bound(number));
    // The last snapshot handed over failed: it is compared with what the
    // file holds again, so the next change tries once more.
    if (!written && number == m_posted)
        m_written = m_confirmed;
}

// The steps build on each other: the snapshot needs only the permission to write, the overview
// also a ready library with a folder, and the sync also an idle bridge. A failed condition ends
// the refresh but keeps what was done before it.
void GlanceWriter::refresh()
{
    if (!m_model)
        return;
    ++m_refreshes;
    const QDateTime at = now();
    const kelvast::GlanceSnapshot snapshot = makeSnapshot(at);
    const QList<kelvast::tasks::ShotWishExchange::Source> sources = shotSources();
    // Asked at every refresh and not once at the start, because the permission can change while
    // the program runs.
    if (!m_mayWrite())
        return;
    writeSnapshot(snapshot);
    LibraryStore& library = m_model->library();
    if (library.state() != LibraryStore::State::ready || !library.folder())
        return;
    writeOverview(snapshot, sources, *library.folder());
    // A sync is not started on top of a running one. The flag makes runFinished ask for another
    // refresh, so the change is not lost.
    if (m_bridge->working() || m_bridge->applying()) {
        m_missed = true;
        return;
    }
    WorkbenchBridge::Sheet sheet = m_bridge->sheet(now());
    ++m_syncs;
    m_bridge->sync(std::move(sheet), *library.folder());
}

// Hands the snapshot over only if something besides the time stamps has changed, or if the last
// one is older than rewriteSeconds. The second case keeps the file's time stamp from growing stale
// while nothing happens.
void GlanceWriter::writeSnapshot(const kelvast::GlanceSnapshot& snapshot)
{
    if (!m_store)
        return;
    const QDateTime at = now();
    if (m_written) {
        // The time stamps change at every refresh and alone are no change.
        kelvast::GlanceSnapshot compared = snapshot;
        // Equalised on a copy only; the snapshot that gets written keeps its own time.
        compared.writtenAt = m_written->writtenAt;
        if (compared.copy) {
            if (m_written->copy)
                compared.copy->updatedAt = m_written->copy->updatedAt;
            else if (!snapshot.copy->updatedAt.isValid())
                compared.copy->updatedAt = at;
        }
        const qint64 age = m_written->writtenAt.secsTo(at);
        if (age <= rewriteSeconds && compared == *m_written)
            return;
    }
    // The number can be stored after the post because the report for it arrives through the event
    // queue and is handled only once control is back in the event loop.
    m_posted = m_fileWriter->post(snapshot);
    m_inFlight.emplace(m_posted, snapshot);
    // Set before the write is known to have worked, so that refreshes in the meantime do not post
    // the same content again. reportWrite() takes it back if the write fails.
    m_written = snapshot;
}

// ---- the library step ----------------------------------------------------

QString GlanceWriter::appliedKey()
{
    return QStringLiteral("shotWishInboxApplied");
}

// Pairs each shot wish with the name of its project. A wish outside a team has none, and a team
// whose connection is not found gets a general word, so that it still differs from a personal
// wish.
QList<kelvast::tasks::ShotWishExchange::Source> GlanceWriter::shotSources() const
{
    QList<kelvast::tasks::ShotWishExchange::Source> sources;
    if (!m_model)
        return sources;
    const QList<ShotEntry>& shots = m_model->assignments().shots();
    sources.reserve(shots.size());
    for (const ShotEntry& entry : shots) {
        std::optional<QString> project;
        if (entry.scope.isTeam()) {
            const auto connection = m_model->team().connection(entry.scope.teamID());
            project = connection ? connection->projectName : QStringLiteral("Projekt");
        }
        sources.append(kelvast::tasks::ShotWishExchange::Source(entry.request, std::move(project)));
    }
    return sources;
}

// Skips the step while folder, plan and wishes are the same and the last step is younger than
// libraryGapSeconds. After the gap it runs even without a change, which repairs failed writes and
// also looks into the inbox again.
void GlanceWriter::writeOverview(const kelvast::GlanceSnapshot& snapshot,
                                 const QList<kelvast::tasks::ShotWishExchange::Source>& sources, const QString& library)
{
    namespace SW = kelvast::tasks::ShotWishExchange;
    const QDateTime at = now();
    const SW::Sheet sheet = SW::sheet(sources, at);
    // The wishes are compared and not the whole sheet, since the sheet is made with the current
    // time.
    if (m_libraryState && m_libraryState->folder == library && snapshot.hasSamePlan(m_libraryState->plan)
        && m_libraryState->wishes == sheet.wishes && m_libraryState->at.secsTo(at) < libraryGapSeconds)
        return;
    // Set when the step is handed over: a failed write is tried again after the gap.
    m_libraryState = LibraryState{snapshot, sheet.wishes, library, at};
    ++m_librarySteps;
    // The overview holds the plan only; the files are read, compared and
    // written on the library writer's thread.
    kelvast::GlanceSnapshot plan(snapshot.writtenAt);
    plan.assignments = snapshot.assignments;
    plan.posts = snapshot.posts;
    m_libraryPosted = m_libraryWriter->post(LibraryFileWriter::Step{library, std::move(plan), sheet});
    // Reached only when a step is handed over, so a new inbox entry is noticed at the next change
    // or the first refresh after the gap.
    applyShotWishInbox(library);
}

// Joins the old and new names without duplicates and shortens the list from its oldest end. With a
// cap of 2, applied a, b, a, new names c and d and listed b and d, the joined list is a, b, c, d;
// two are too many, so a and c go and b, d remain. Names still listed in the inbox are never
// dropped, even if the list then stays above the cap, because their entries would otherwise be
// applied again.
QStringList GlanceWriter::keptApplied(const QStringList& applied, const QSet<QString>& entryIDs,
                                      const QSet<QString>& listed)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : applied)
        if (!seen.contains(name)) {
            seen.insert(name);
            kept.append(name);
        }
    QStringList added(entryIDs.begin(), entryIDs.end());
    // A set has no dependable order; sorting makes the stored list the same for the same input.
    added.sort();
    for (const QString& name : added)
        if (!seen.contains(name)) {
            seen.insert(name);
            kept.append(name);
        }
    qsizetype excess = kept.size() - appliedCap;
    if (excess <= 0)
        return kept;
    QStringList result;
    result.reserve(kept.size());
    for (const QString& name : kept) {
        if (excess > 0 && !listed.contains(name)) {
            --excess;
            continue;
        }
        result.append(name);
    }
    return result;
}

// Marks wishes as fulfilled that were ticked off in the library's inbox. The names of applied
// entries are kept in the defaults, so an entry file that stays in the folder is not taken up a
// second time.
void GlanceWriter::applyShotWishInbox(const QString& library)
{
    namespace SW = kelvast::tasks::ShotWishExchange;
    if (!m_model)
        return;
    QStringList applied;
    // A missing array counts as empty, and values that are not strings are skipped.
    for (const QVariant& value : kelvast::platform::Defaults::standard().array(appliedKey()).value_or(QVariantList()))
        if (value.typeId() == QMetaType::QString)
            applied.append(value.toString());
    const QList<SW::InboxEntry> entries = SW::inboxEntries(library);
    const SW::Marks marks = SW::marksToApply(entries, QSet<QString>(applied.begin(), applied.end()));
    if (marks.entryIDs.isEmpty())
        return;
    // Known holds every wish of the service, open only the unfulfilled ones. A wish in known but
    // not in open needs no update, yet it does not hold up the batch.
    QSet<QUuid> open;
    QSet<QUuid> known;
    for (const ShotEntry& shot : m_model->assignments().shots()) {
        known.insert(shot.id());
        if (!shot.request.isFulfilled())
            open.insert(shot.id());
    }
    // A single mark for an unknown wish makes the batch incomplete. The known wishes are still
    // updated, but no entry is noted as applied, so a later step tries the whole batch again.
    bool complete = true;
    for (auto it = marks.marks.cbegin(); it != marks.marks.cend(); ++it)
        complete = complete && known.contains(it.key());
    QSet<QString> listed;
    for (const SW::InboxEntry& entry : entries)
        listed.insert(entry.id);

    // Shared, because the updates finish after this function has returned and each continuation
    // needs the same list and result.
    auto run = std::make_shared<InboxRun>();
    for (auto it = marks.marks.cbegin(); it != marks.marks.cend(); ++it)
        if (open.contains(it.key()))
            run->todo.append({it.key(), it.value()});
    // Captures copies and not references, since it runs after the locals here are gone.
    run->finish = [applied, entryIDs = marks.entryIDs, listed, complete](bool allWritten) {
        // A failed update keeps the batch unapplied: the next step applies it
        // again, which leaves the wishes already written alone.
        if (!complete || !allWritten)
            return;
        QVariantList stored;
        for (const QString& name : keptApplied(applied, entryIDs, listed))
            stored.append(name);
        kelvast::platform::Defaults::standard().setArray(appliedKey(), stored);
    };
    applyNextWish(this, run);
}

// Works through the batch one update at a time: each finished update calls this function for the
// next. If the writer or the model is gone in between, the run ends without noting anything as
// applied, and the entries remain for a later start.
void GlanceWriter::applyNextWish(QPointer<GlanceWriter> self, std::shared_ptr<InboxRun> run)
{
    if (!self || !self->m_model)
        return;
    // Also reached at once when every marked wish was already fulfilled; the batch is then noted
    // as applied without an update.
    if (run->todo.isEmpty()) {
        run->finish(run->allWritten);
        return;
    }
    const auto [id, at] = run->todo.takeFirst();
    QFuture<bool> update = self->m_model->assignments().updateShotOutcome(
        id, [at = at](kelvast::tasks::ShotRequest& request, const QString& me) {
            // Tested again inside the update, because the wish may have been fulfilled since the
            // list was made. An earlier fulfilment keeps its person and time.
            if (!request.isFulfilled())
                request.fulfill({}, me, at);
        });
    // With this object as context the continuation runs on its thread, and taking the future
    // instead of the value lets it also see a cancelled update.
    update.then(self.data(), [self, run](const QFuture<bool>& done) {
        // The order matters: result() is asked only after it is certain that there is one. A
        // cancelled or empty future counts as not written.
        const bool written = !done.isCanceled() && done.resultCount() > 0 && done.result();
        // One failure marks the run for good, but the remaining wishes are still tried.
        run->allWritten = run->allWritten && written;
        applyNextWish(self, run);
    });
}

// ---- the snapshot's contents ----------------------------------------------

QString GlanceWriter::formatText(kelvast::tasks::AssignmentFormat format)
{
    return kelvast::tasks::label(format);
}

// The wording shown for a status. A value outside the enumeration gives an empty text.
QString GlanceWriter::statusText(kelvast::tasks::AssignmentStatus status)
{
    using S = kelvast::tasks::AssignmentStatus;
    switch (status) {
    case S::idea:
        return QStringLiteral("Idee");
    case S::planned:
        return QStringLiteral("Geplant");
    case S::inProgress:
        return QStringLiteral("In Arbeit");
    case S::review:
        return QStringLiteral("Zur Abnahme");
    case S::readyToPost:
        return QStringLiteral("Fertig");
    case S::posted:
        return QStringLiteral("Gepostet");
    }
    return {};
}

// Maps the task status to the glance's own stages, with readyToPost becoming ready. A value
// outside the enumeration falls back to idea.
kelvast::GlanceStage GlanceWriter::stage(kelvast::tasks::AssignmentStatus status)
{
    using S = kelvast::tasks::AssignmentStatus;
    using G = kelvast::GlanceStage;
    switch (status) {
    case S::idea:
        return G::idea;
    case S::planned:
        return G::planned;
    case S::inProgress:
        return G::inProgress;
    case S::review:
        return G::review;
    case S::readyToPost:
        return G::ready;
    case S::posted:
        return G::posted;
    }
    return G::idea;
}

// Takes the last part of the path-like ID: "Alps/Summit/" gives "Summit", as empty parts are
// skipped. An ID that is empty or made of slashes only gives no name.
std::optional<QString> GlanceWriter::adventureName(const std::optional<QString>& adventureID)
{
    if (!adventureID)
        return std::nullopt;
    const QStringList pieces = adventureID->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

// Builds the whole snapshot from one point in time, so that its lists and time stamps agree. The
// helpers it calls for backup, assignments and posts use the model without a test and rely on the
// one made here.
kelvast::GlanceSnapshot GlanceWriter::makeSnapshot(const QDateTime& now) const
{
    kelvast::GlanceSnapshot snapshot(now);
    if (!m_model)
        return snapshot;
    AppModel& model = *m_model;
    snapshot.usageMode = kelvast::toString(model.usageMode());
    if (const std::optional<QByteArray> setup = model.workSetup().encoded())
        snapshot.workSetup = QString::fromUtf8(*setup);
    snapshot.backup = backup();
    const QList<CardSession*> sessions = model.cardSessions();
    const QList<kelvast::CardRelease> releases = model.releases().recentReleases(sessions, now);
    if (!releases.isEmpty()) {
        // Only the first release of the list is shown, in the order the release service gives.
        const kelvast::CardRelease& first = releases.first();
        snapshot.release = kelvast::GlanceRelease{first.card.name, first.card.files, first.releasedAt};
    }
    const auto importing =
        std::find_if(sessions.begin(), sessions.end(), [](const CardSession* s) { return s->isImporting(); });
    // A session can be importing before it has progress to show; the snapshot then has no copy
    // figures. Of several imports the first is taken.
    if (importing != sessions.end() && (*importing)->importProgress()) {
        const kelvast::BatchProgress& progress = *(*importing)->importProgress();
        snapshot.copy = kelvast::GlanceCopy{(*importing)->volume.name,
                                            QStringLiteral("Bibliothek"),
                                            progress.doneFiles,
                                            progress.totalFiles,
                                            progress.doneBytes,
                                            progress.totalBytes,
                                            now};
    }
    snapshot.assignments = assignments(now);
    snapshot.posts = posts(now);
    // The trail belongs to the first session, which need not be the one that is importing.
    if (!sessions.isEmpty())
        snapshot.cardTrail = model.cardProgress(*sessions.first());
    return snapshot;
}

// A running import comes before everything else and is shown as a single copy, whatever the
// general status says. Otherwise the text follows the menu bar, so both tell the same.
kelvast::GlanceBackup GlanceWriter::backup() const
{
    AppModel& model = *m_model;
    const QList<CardSession*> sessions = model.cardSessions();
    for (const CardSession* session : sessions) {
        if (session->isImporting())
            return kelvast::GlanceBackup{kelvast::GlanceSafety::single, QStringLiteral("Sichere die Karte …"),
                                         kelvast::CardName::quoted(session->volume.name)
                                             + QStringLiteral(" in die Bibliothek, jede Kopie wird geprüft.")};
    }
    const SystemStatus status = model.today().menuBarStatus();
    // Stays empty for the logo and empty marks, which is different from zero copies. Filling
    // counts as 1.
    std::optional<qint64> copies;
    switch (status.mark.kind) {
    case TodayStatusLine::Mark::Kind::copies:
        copies = status.mark.copies;
        break;
    case TodayStatusLine::Mark::Kind::filling:
        copies = 1;
        break;
    case TodayStatusLine::Mark::Kind::logo:
    case TodayStatusLine::Mark::Kind::empty:
        break;
    }
    using Verdict = kelvast::CopyStatus::Verdict;
    const Verdict verdict = model.protection().status().verdict;
    // False only if no card is in, a second place exists and the verdict is neither singleCopies
    // nor safe. With a card in, for example, it is true whatever the verdict.
    const bool isCompared = !sessions.isEmpty() || !model.protection().hasSecondPlace()
        || verdict == Verdict::singleCopies || verdict == Verdict::safe;
    return kelvast::GlanceBackup::fromMenuBar(status.status, copies, isCompared, model.library().folder().has_value());
}

QList<kelvast::GlanceAssignment> GlanceWriter::assignments(const QDateTime& now) const
{
    using S = kelvast::tasks::AssignmentStatus;
    const QDateTime from = now.addSecs(-assignmentsBefore);
    const QDateTime until = now.addSecs(assignmentsAfter);
    const AssignmentService& service = m_model->assignments();
    QList<kelvast::GlanceAssignment> result;
    for (const AssignmentEntry& entry : service.entries()) {
        const kelvast::tasks::Assignment& a = entry.assignment;
        // Both ends of the window belong to it: an assignment due exactly at from or until is
        // kept. The test for a missing date has to come before the dates are read.
        if (a.archived || !a.due || *a.due < from || *a.due > until)
            continue;
        if (a.status == S::readyToPost || a.status == S::posted)
            continue;
        kelvast::GlanceAssignment item;
        // QUuid writes lower-case letters, so the ID is turned to upper case; posts() uses the
        // same form.
        item.id = a.id.toString(QUuid::WithoutBraces).toUpper();
        item.title = a.title;
        item.format = formatText(a.format);
        item.due = a.due;
        item.status = statusText(a.status);
        // Initials are set only for somebody else's assignment. If the member is not found, the
        // person stays empty.
        if (!service.isMe(a.assignee, entry.scope))
            if (const auto member = service.member(a.assignee, entry.scope))
                item.person = member->initials();
        item.stage = stage(a.status);
        result.append(std::move(item));
    }
    // The filter above guarantees a due date, so both can be read without a test. Equal dates are
    // ordered by title, and equal titles keep the order of the service.
    std::stable_sort(result.begin(), result.end(), [](const auto& l, const auto& r) {
        return *l.due != *r.due ? *l.due < *r.due : l.title < r.title;
    });
    // Cut after sorting, so that the earliest due dates are the ones that remain.
    if (result.size() > assignmentCap)
        result.resize(assignmentCap);
    return result;
}

QList<kelvast::GlancePost> GlanceWriter::posts(const QDateTime& now) const
{
    const QDateTime horizon = now.addSecs(postHorizon);
    QList<kelvast::GlancePost> result;
    for (const AssignmentEntry& entry : m_model->assignments().entries()) {
        const kelvast::tasks::Assignment& a = entry.assignment;
        // A post planned for exactly now is out, one exactly at the horizon is in. Unlike in
        // assignments(), readyToPost stays in, as such a post is still to come; one assignment can
        // appear in both lists.
        if (a.archived || a.status == kelvast::tasks::AssignmentStatus::posted || !a.postAt || *a.postAt <= now
            || *a.postAt > horizon)
            continue;
        kelvast::GlancePost item;
        item.id = a.id.toString(QUuid::WithoutBraces).toUpper();
        item.title = a.title;
        item.format = formatText(a.format);
        item.scheduled = *a.postAt;
        item.adventure = adventureName(a.adventureID);
        item.stage = stage(a.status);
        result.append(std::move(item));
    }
    std::stable_sort(result.begin(), result.end(), [](const auto& l, const auto& r) {
        return l.scheduled != r.scheduled ? l.scheduled < r.scheduled : l.title < r.title;
    });
    // Keeps the next posts in time and drops the later ones.
    if (result.size() > postCap)
        result.resize(postCap);
    return result;
}

} // namespace quorvel
