/*
 * Turns the model's state into a launcher badge and a progress capsule, sending only what changed
 * since the last time. Changes in the model reach a watch, which leads to a full update; progress
 * ticks take a shorter way that touches the capsule alone. Both ways end in the same throttled
 * drawing step, which compares with the fraction shown last. That remembered fraction also decides
 * when the capsule counts as appearing or gone.
 */
#include "Quorvel/AppModel/DockPresenter.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "core/DockBadge.h"
#include "glance/MenuBarStatus.h"
#include "ingest/ImportCheck.h"
#include "platform/LauncherEntry.h"

#include <chrono>
#include <cmath>

namespace quorvel {

void DockProgressModel::setFraction(double fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    emit fractionChanged();
}

DockPresenter::DockPresenter(QObject* parent)
    : QObject(parent), m_progress(this), m_entry(std::make_unique<kelvast::platform::LauncherEntry>())
{}

DockPresenter::~DockPresenter() = default;

void DockPresenter::attach(AppModel* model)
{
    m_model = model;
    observe();
}

void DockPresenter::setLauncherEntry(std::unique_ptr<kelvast::platform::LauncherEntry> entry)
{
    // Forgetting the badge, fraction and draw time makes the next update compare against nothing,
    // so the new entry gets the current values. Nothing is sent to it here.
    m_entry = std::move(entry);
    m_badge.reset();
    if (m_shownFraction) {
        m_shownFraction.reset();
        emit showsProgressChanged(false);
    }
    m_lastDraw.reset();
}

void DockPresenter::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 DockPresenter::now() const
{
    if (m_clock)
        return m_clock();
    // Only differences between readings count, and a steady clock keeps them right when the system
    // time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool DockPresenter::waits(const CardSession& session)
{
    const LibraryStore* library = session.library;
    return library && library->state() == LibraryStore::State::ready
        && session.checkedGeneration() == library->generation()
        && kelvast::ImportCheck::Summary(session.results()).missing >= 1 && !session.isImporting();
}

// Text that is neither "99+" nor a whole number gives no count.
std::optional<qint64> DockPresenter::countOf(const std::optional<QString>& badge)
{
    if (!badge)
        return std::nullopt;
    if (*badge == QStringLiteral("99+"))
        return 100;
    bool ok = false;
    const qint64 count = badge->toLongLong(&ok);
    return ok ? std::optional(count) : std::nullopt;
}

DockPresenter::State DockPresenter::state() const
{
    AppModel* model = m_model.data();
    if (!model)
        return {};
    State state;
    state.fraction = kelvast::MenuBarStatus::clamped(model->today().statusProgress());
    qint64 cardsWaiting = 0;
    for (const CardSession* session : model->cardSessions())
        if (session && waits(*session))
            ++cardsWaiting;
    // Each locked volume counts like one waiting card: two waiting sessions and one locked volume
    // make 3.
    cardsWaiting += model->lockedVolumes().size();
    // The board's reviews: its assignments are the loaded ones without the
    // archived; counted here without building (and sorting) the board.
    qint64 reviewsWaiting = 0;
    for (const AssignmentEntry& entry : model->assignments().entries())
        if (!entry.assignment.archived && entry.assignment.status == kelvast::tasks::AssignmentStatus::review)
            ++reviewsWaiting;
    state.badge = kelvast::DockBadge::label(cardsWaiting, reviewsWaiting);
    return state;
}

void DockPresenter::update()
{
    const State current = state();
    if (current.badge != m_badge) {
        m_badge = current.badge;
        if (m_entry)
            m_entry->setCount(countOf(m_badge));
    }
    updateCapsule(current.fraction);
}

void DockPresenter::updateCapsule(std::optional<double> fraction)
{
    if (!fraction) {
        if (m_shownFraction) {
            m_shownFraction.reset();
            if (m_entry)
                m_entry->setProgress(std::nullopt);
            emit showsProgressChanged(false);
        }
        return;
    }
    // Measured against the last drawn value, not the last reported one, so small steps add up:
    // after 0.5, 0.5005 is dropped but 0.502 can pass.
    if (m_shownFraction && std::abs(*m_shownFraction - *fraction) <= smallestChange)
        return;
    const qint64 at = now();
    const bool due = !m_lastDraw || at - *m_lastDraw > drawIntervalMs;
    // The first fraction and a finished one (1) are drawn at once; others wait until more than 200
    // ms have passed. A skipped fraction is not stored, and no timer brings it back: a later call
    // has to.
    if (!due && m_shownFraction && *fraction < 1)
        return;
    // Must be read before the shown fraction is set below, or the capsule would never count as
    // appearing.
    const bool appears = !m_shownFraction;
    m_shownFraction = fraction;
    m_lastDraw = at;
    m_progress.setFraction(*fraction);
    ++m_draws;
    if (m_entry)
        m_entry->setProgress(fraction);
    if (appears)
        emit showsProgressChanged(true);
}

void DockPresenter::followSessions()
{
    AppModel* model = m_model.data();
    if (!model || !m_watch)
        return;
    // This runs again whenever the sessions change, so the unique connection keeps a session
    // already followed from asking twice.
    for (CardSession* session : model->cardSessions())
        if (session)
            connect(session, &CardSession::checkedGenerationChanged, m_watch, &TodayWatch::request,
                    Qt::UniqueConnection);
}

void DockPresenter::observe()
{
    // Deleting the watch also cuts the session connections that end in it.
    delete m_watch;
    m_watch = nullptr;
    AppModel* model = m_model.data();
    if (model) {
        // Every store the state reads: the today watch's (card sessions,
        // their results and imports, the library's state, the volumes, the
        // copy's phase), the library's generation and each session's
        // compared generation. Bursts of changes coalesce into one update
        // per event-loop turn; a progress tick moves only the capsule. The
        // assignments call `update` themselves (AppModel).
        m_watch = model->today().watch(this);
        connect(m_watch, &TodayWatch::changed, this, &DockPresenter::update);
        connect(m_watch, &TodayWatch::progressChanged, this, [this] {
            if (AppModel* followed = m_model.data())
                updateCapsule(kelvast::MenuBarStatus::clamped(followed->today().statusProgress()));
        });
        m_watch->follow(&model->library(), &LibraryStore::generationChanged);
        connect(&model->cardRoad(), &CardRoad::sessionsChanged, this, &DockPresenter::followSessions);
        followSessions();
    }
    // Without a model the state is empty, so this clears the badge and the capsule.
    update();
}

} // namespace quorvel
