// What the card road tells the app-wide status, the assistant and the
// notices' answers about the cards, and how it stops its work on quitting.

#include "Quorvel/CardRoad/CardRoad.h"

#include "Quorvel/CardRoad/CardFileFacts.h"
#include "Quorvel/Protection/CancelFlag.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/Calendar.h"
#include "glance/MenuBarStatus.h"
#include "ingest/CardReleaseBook.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace quorvel {

CardSession* CardRoad::focusedCard() const
{
    // An import outranks volume order: with cards A and B mounted in that order and only B
    // importing, B is the answer, and once its import ends it is A again.
    for (const auto& entry : m_sessions)
        if (entry.second && entry.second->isImporting())
            return entry.second;
    return m_sessions.isEmpty() ? nullptr : m_sessions.first().second;
}

CardSession* CardRoad::sessionOn(const QString& volumePath) const
{
    // The match is an exact string comparison with the volume's URL, so a path spelled differently
    // finds nothing. Callers must handle null.
    for (const auto& entry : m_sessions)
        if (entry.second->volume.url == volumePath)
            return entry.second;
    return nullptr;
}

std::optional<CardRoad::Focus> CardRoad::focus() const
{
    const CardSession* card = focusedCard();
    if (!card)
        return std::nullopt;
    Focus focus{card->volume.name, cardSheetState(*card)};
    // Before the comparison `missing` keeps its 0, so a 0 alone does not prove that the library
    // has every recording.
    if (card->isChecked())
        focus.missing = CardFileFacts::of(*card, m_protection->copies()).missing;
    return focus;
}

bool CardRoad::secureFocusedCard()
{
    CardSession* card = focusedCard();
    if (!card)
        return false;
    // The result of `secureCard` is dropped: true here says that there was a card, not that an
    // import started.
    secureCard(*card);
    return true;
}

bool CardRoad::showFocusedCardSheet()
{
    CardSession* card = focusedCard();
    if (!card)
        return false;
    showCardSheet(card);
    return true;
}

std::optional<double> CardRoad::importShare() const
{
    for (const auto& entry : m_sessions) {
        const CardSession* session = entry.second;
        if (!session || !session->isImporting())
            continue;
        const std::optional<kelvast::BatchProgress>& progress = session->importProgress();
        if (!progress)
            return 0.0;
        // Both counts become double first, since an integer division would stay 0 until the end.
        // 3,000 of 4,000 bytes give 0.75. A total of 0 is raised to 1, so an empty batch gives 0.0
        // instead of dividing by zero.
        return double(progress->doneBytes) / double(std::max<qint64>(progress->totalBytes, 1));
    }
    return std::nullopt;
}

QStringList CardRoad::cardSessionPaths() const
{
    QStringList paths;
    for (const auto& entry : m_sessions)
        paths.append(entry.second->volume.url);
    return paths;
}

QStringList CardRoad::cardNames() const
{
    QStringList names;
    for (const auto& entry : m_sessions)
        names.append(entry.second->volume.name);
    return names;
}

QList<MountedVolume> CardRoad::lockedVolumes() const
{
    QList<MountedVolume> locked;
    // Asks the monitor rather than `m_sessions`, so a locked volume counts whether or not it has a
    // session.
    for (const MountedVolume& volume : m_monitor->volumes())
        if (volume.isLocked)
            locked.append(volume);
    return locked;
}

void CardRoad::secureCardOn(const QString& volumePath)
{
    if (CardSession* session = sessionOn(volumePath))
        secureCard(*session);
}

bool CardRoad::showCardSheetOn(const QString& volumePath)
{
    CardSession* session = sessionOn(volumePath);
    if (!session)
        return false;
    showCardSheet(session);
    return true;
}

QString CardRoad::cardAnswer(const QDateTime& now) const
{
    std::optional<kelvast::MacCardAnswer::Card> card;
    if (const std::optional<Focus> focused = focus()) {
        const CardSheetState& state = focused->state;
        // A problem displaces the detail, and with neither the third text is empty.
        card = kelvast::MacCardAnswer::Card{focused->name, state.sentence,
                                            state.problem ? *state.problem : state.detail.value_or(QString()),
                                            state.isFree};
    }
    std::optional<kelvast::MacCardAnswer::Release> last;
    // The releases of the last seven days, newest first.
    const QList<CardRelease> recent = m_releases->book().recent(now.addSecs(-CardReleaseStore::recentSeconds));
    // The list is newest first, so its first entry is the latest release. With none in the window
    // `last` stays empty.
    if (!recent.isEmpty())
        last = kelvast::MacCardAnswer::Release{recent.first().card.name, recent.first().card.files,
                                               recent.first().releasedAt};
    return kelvast::MacCardAnswer::sentence(card, !lockedVolumes().isEmpty(), last, now, kelvast::Calendar::system());
}

void CardRoad::connectCardLineChanges(QObject* context, std::function<void()> changed, std::function<void()> progress)
{
    // Each session is followed once per context, also after the sessions
    // changed: the connections to the same context are kept apart by the
    // session, and a session's go with it.
    auto followed = std::make_shared<QSet<const CardSession*>>();
    // Everything is captured by value because the lambda outlives this call inside the
    // `sessionsChanged` connection. Its copies share one set through the shared pointer, so the
    // first run and later runs know the same sessions.
    const auto follow = [this, context, changed, progress, followed] {
        for (const auto& entry : m_sessions) {
            CardSession* session = entry.second;
            // A session that stays through a `sessionsChanged` is skipped here; connecting it a
            // second time would call `changed` twice for one signal.
            if (followed->contains(session))
                continue;
            followed->insert(session);
            // The pointer serves only as a key and has to leave the set with its session. A later
            // session could be allocated at the same address and would then pass for followed and
            // never be connected.
            QObject::connect(session, &QObject::destroyed, context, [followed, session] { followed->remove(session); });
            for (auto signal :
                 {&CardSession::resultsChanged, &CardSession::deviceNameChanged, &CardSession::isImportingChanged,
                  &CardSession::verifyProgressChanged, &CardSession::wantsReleaseChanged})
                QObject::connect(session, signal, context, changed);
            QObject::connect(session, &CardSession::importProgressChanged, context, progress);
        }
    };
    follow();
    connect(this, &CardRoad::sessionsChanged, context, [follow, changed] {
        // New sessions are connected before the caller hears of them, so no change of theirs is
        // lost between its reading and the connection.
        follow();
        changed();
    });
}

void CardRoad::stopCardWork()
{
    for (const auto& entry : m_sessions) {
        CardSession* session = entry.second;
        // The import's flag may be null and is checked, while the content check is cancelled on
        // every session, importing or not.
        if (session->importCancel())
            session->importCancel()->cancel();
        session->cancelVerify();
    }
}

std::optional<CardInReachModel::CardInReach> CardRoad::cardInReach() const
{
    const QList<CardSession*> sessions = cardSessions();
    if (sessions.isEmpty())
        return std::nullopt;
    // Takes the first card in volume order, not the focused one, so an import on a later card does
    // not change the offer. `secureCardInto` picks by the same rule. The number counts all items
    // on the card, not just those the library lacks.
    const CardSession& card = *sessions.first();
    return CardInReach{card.volume.name, qsizetype(card.card.items.size())};
}

void CardRoad::secureCardInto(const QString& folder)
{
    const QList<CardSession*> sessions = cardSessions();
    if (sessions.isEmpty())
        return;
    CardSession* card = sessions.first();
    // The folder is set before `replan`, so that the new plan can go by it. `secureCard` is not
    // called here; the user ends up at the card's sheet.
    card->setChosenTripFolder(folder);
    card->replan();
    showCardSheet(card);
}

void CardRoad::connectCardsInReachChanges(QObject* context, std::function<void()> changed)
{
    // Only a change of the sessions reports here; progress or a comparison on a card does not.
    connect(this, &CardRoad::sessionsChanged, context, std::move(changed));
}

} // namespace quorvel
