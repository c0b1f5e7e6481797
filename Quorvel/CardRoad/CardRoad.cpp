/*
 * Turns the reports of mounted volumes into one session for each card and keeps them in volume
 * order in m_sessions. Volume, library, comparison and session events then lead to the same
 * follow-up work: announcing cards, judging releases and advancing the card flow. These events are
 * queued, so the work runs on the event loop after the reporting call has returned. setSessions is
 * the one place that replaces the list, closes the sheet of a lost card and deletes old sessions.
 * The views and the night run read through the short methods at the end, which mostly pass on to
 * CardFlows, the library or NightCards.
 */
#include "Quorvel/CardRoad/CardRoad.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/CardRoad/CardFileFacts.h"
#include "Quorvel/CardRoad/CardFlows.h"
#include "Quorvel/CardRoad/CardSheetSetting.h"
#include "Quorvel/CardRoad/NightCards.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/LibraryFile.h"
#include "core/Saturating.h"
#include "glance/CardName.h"
#include "ingest/CardReleaseBook.h"
#include "library/TripCatalog.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>

namespace quorvel {

namespace detail_cardroad {
// The limit of the stored list; beyond it the keys seen longest ago are dropped.
constexpr int maximumSeenCards = 200;
const QString seenCardsKey = QStringLiteral("seenCards");
// Has to stand after seenCardsKey, which it reads: objects in one file are initialized in the
// order of their definition.
const kelvast::platform::DefaultsKeys::Registration registration({seenCardsKey});
} // namespace detail_cardroad

// CardFlows receives this road while it is still being built, which works because its constructor
// only stores the address. The protected folders are read here so that the first
// followProtectedFolders has a state to compare with and rescans only after a real change.
CardRoad::CardRoad(SessionMaker makeSession, VolumeMonitor& monitor, LibraryStore& library, CardReleaseStore& releases,
                   Protection& protection, kelvast::OneDriveService& oneDrive, QObject* parent)
    : QObject(parent), m_makeSession(std::move(makeSession)), m_monitor(&monitor), m_library(&library),
      m_releases(&releases), m_protection(&protection), m_oneDrive(&oneDrive),
      m_flows(std::make_unique<CardFlows>(*this, library, protection, releases, oneDrive)),
      m_protectedPaths(monitor.protectedFolders ? monitor.protectedFolders() : QStringList{})
{
    // Each report reaches the road after the reporting call has returned; one
    // still waiting when the road goes is dropped with it.
    connect(&monitor, &VolumeMonitor::scanApplied, this, [this](const QList<MountedVolume>& volumes) {
        // The list is captured by value because the lambda runs after the signal's argument may be
        // gone.
        QMetaObject::invokeMethod(
            this, [this, volumes] { followVolumeReport(volumes); }, Qt::QueuedConnection);
    });
    connect(&library, &LibraryStore::changed, this, &CardRoad::followLibrary, Qt::QueuedConnection);
    connect(&protection, &Protection::compared, this, &CardRoad::followComparison, Qt::QueuedConnection);
    // A backup that became a second place (another one chosen in place of
    // one on the library's disk): the cards that asked for their second copy
    // go on by themselves.
    connect(
        &protection, &Protection::backupChanged, this, [this] { m_flows->resumeCardsWhenBackupIsBack(); },
        Qt::QueuedConnection);
}

// Left to the QObject destructor, the sessions would be deleted only after the members, m_flows
// among them.
CardRoad::~CardRoad()
{
    // The sessions, whose callbacks reach the card flow, go before it.
    qDeleteAll(findChildren<CardSession*>(QString(), Qt::FindDirectChildrenOnly));
}

// The map is sorted by volume path, so the volume order is lost here; cardSessions keeps it.
QMap<QString, CardSession*> CardRoad::sessions() const
{
    QMap<QString, CardSession*> byVolume;
    for (const auto& entry : m_sessions)
        byVolume.insert(entry.first, entry.second);
    return byVolume;
}

// Returns a list of its own, so a caller can go on looping while setSessions replaces m_sessions.
QList<CardSession*> CardRoad::cardSessions() const
{
    QList<CardSession*> list;
    for (const auto& entry : m_sessions)
        list.append(entry.second);
    return list;
}

// Goes by the release book alone; without any card the answer is false.
bool CardRoad::hasUnreleasedCard() const
{
    const kelvast::CardReleaseBook& book = m_releases->book();
    const QList<CardSession*> sessions = cardSessions();
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [&book](const CardSession* session) { return !book.release(session->identity); });
}

bool CardRoad::isImporting() const
{
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [](const auto& entry) { return entry.second->isImporting(); });
}

// Silent when the sheet stays the same, unlike showCardSheet, which signals every time.
void CardRoad::setCardSheet(CardSession* session)
{
    if (session == m_cardSheet)
        return;
    m_cardSheet = session;
    emit cardSheetChanged();
}

void CardRoad::showCardSheet(CardSession* session)
{
    if (openWindow)
        openWindow();
    // Always announced, also for the card whose sheet is already open: the
    // window brings that sheet back to the front.
    m_cardSheet = session;
    emit cardSheetChanged();
}

// ---- sessions -----------------------------------------------------------------

CardSession* CardRoad::newSession(const MountedVolume& volume, const kelvast::CameraCard& card)
{
    std::unique_ptr<CardSession> made = m_makeSession(volume, card, *m_library);
    CardSession* session = made.get();
    // The copy counts its figures are made with.
    session->copiesNow = [protection = QPointer<Protection>(m_protection)]() -> kelvast::CardSafety::Copies {
        return protection ? protection->copies() : kelvast::CardSafety::Copies{};
    };
    // Queued on the road, after the session's call has returned; a call
    // still waiting when the road goes is dropped with it.
    session->onChecked = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                announceCards();
                // Judged before the flow advances, because cardFlowStep reads from the book
                // whether the card is released.
                rejudgeReleases();
                advanceCardFlows();
            },
            Qt::QueuedConnection);
    };
    session->onVerified = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                rejudgeReleases();
                advanceCardFlows();
            },
            Qt::QueuedConnection);
    };
    // Owned by the road: a session the volumes no longer report is deleted
    // once the views heard of it, any left ones go with the road.
    made.release()->setParent(this);
    return session;
}

// The order matters: the dropped sessions are collected before the list is overwritten, the new
// list and the closed sheet are in place before sessionsChanged, and deletion comes last.
// Listeners thus find the new state while pointers to the old sessions are still valid.
void CardRoad::setSessions(const QList<std::pair<QString, CardSession*>>& ordered)
{
    const auto listed = [&ordered](const CardSession* session) {
        return std::any_of(ordered.cbegin(), ordered.cend(),
                           [session](const auto& entry) { return entry.second == session; });
    };
    QList<CardSession*> released;
    for (const auto& entry : std::as_const(m_sessions))
        if (!listed(entry.second))
            released.append(entry.second);
    m_sessions = ordered;
    if (m_cardSheet && !listed(m_cardSheet.data()))
        setCardSheet(nullptr);
    emit sessionsChanged();
    // Deletes on a later turn of the event loop, so callers further up the stack may still hold
    // the session.
    for (CardSession* session : released)
        session->deleteLater();
}

// Matches the reported volumes against the present sessions. Sessions that are still right are
// kept with their running work, the others are made new or dropped by setSessions.
void CardRoad::followVolumes(const QList<MountedVolume>& volumes)
{
    const QMap<QString, CardSession*> current = sessions();
    QList<std::pair<QString, CardSession*>> next;
    for (const MountedVolume& volume : volumes) {
        // A volume that holds the library or the backup is never treated as a card, even if it
        // looks like one.
        if (!volume.card || m_monitor->isProtected(volume))
            continue;
        CardSession* existing = current.value(volume.url);
        // The path alone is not enough: when another card is mounted at the same path, the card
        // differs and a new session replaces the old one.
        if (existing && existing->card == *volume.card)
            next.append({volume.url, existing});
        else
            next.append({volume.url, newSession(volume, *volume.card)});
    }
    // Holds only the volumes that have a session now. A volume that is still mounted but has
    // become protected counts as gone here.
    QSet<QString> stillMounted;
    for (const auto& entry : next)
        stillMounted.insert(entry.first);
    // A card taken out during its import (the copies may have stopped on
    // their own before the monitor saw it go): its sheet closes with the
    // session, so say what happened and what is safe.
    for (const auto& entry : std::as_const(m_sessions)) {
        // Has to run before setSessions, while m_sessions still holds the old list.
        const CardSession* gone = entry.second;
        if (!stillMounted.contains(entry.first) && (gone->isImporting() || gone->cardPulledDuringImport()))
            AppNotices::shared().addMessage(pulledCardMessage(kelvast::CardName::display(gone->volume.name)));
    }
    setSessions(next);
    // Forgets the cards that left, so a card plugged in again is announced again.
    m_announced.intersect(stillMounted);
}

// The sessions are brought up to date first, because the later steps walk through m_sessions.
// Resuming comes last, after rejudgeReleases has had the backup's place checked.
void CardRoad::followVolumeReport(const QList<MountedVolume>& volumes)
{
    followVolumes(volumes);
    announceLockedVolumes(volumes);
    announceCards();
    rejudgeReleases();
    m_flows->resumeCardsWhenBackupIsBack();
}

// Protected folders come first: a session dropped there needs no refresh, announcement or
// judgement.
void CardRoad::followLibrary()
{
    followProtectedFolders();
    refreshSessions();
    announceCards();
    rejudgeReleases();
}

void CardRoad::followComparison()
{
    followProtectedFolders();
    rejudgeReleases();
    advanceCardFlows();
    // Signalled last, so listeners find the new releases in the book and the next steps already
    // started.
    emit comparisonFinished();
}

void CardRoad::followProtectedFolders()
{
    QStringList paths = m_monitor->protectedFolders ? m_monitor->protectedFolders() : QStringList{};
    if (paths == m_protectedPaths)
        return;
    // Stored before the sessions are dropped and the rescan begins, so a call made meanwhile with
    // the same folders ends at the comparison above.
    m_protectedPaths = std::move(paths);
    dropProtectedSessions();
    // The step before can only remove sessions; a volume that is no longer protected gets its
    // session back through a new volume report.
    m_monitor->rescan();
}

QString CardRoad::pulledCardMessage(const QString& cardName)
{
    return QStringLiteral("Die Karte „") + cardName
        + QStringLiteral("“ wurde beim Sichern herausgezogen. Was schon kopiert ist, liegt geprüft in der "
                         "Bibliothek; der Rest liegt nur auf der Karte. Formatier sie noch nicht: Steck sie wieder "
                         "ein und sichere weiter.");
}

void CardRoad::dropProtectedSessions()
{
    QList<std::pair<QString, CardSession*>> kept;
    for (const auto& entry : m_sessions) {
        CardSession* session = entry.second;
        if (m_monitor->isProtected(session->volume)) {
            // The card now holds the library or the backup: stop everything
            // that works on it before the session goes.
            if (session->importCancel())
                session->importCancel()->cancel();
            session->cancelVerify();
            session->setWantsRelease(false);
            continue;
        }
        kept.append(entry);
    }
    // The kept list is the old one minus the dropped entries, so equal sizes mean that nothing
    // changed and no signal is needed.
    if (kept.size() != m_sessions.size())
        setSessions(kept);
}

void CardRoad::refreshSessions()
{
    for (CardSession* session : cardSessions()) {
        // A session in the middle of an import is passed over and keeps its lists as they are.
        if (!session->isImporting())
            session->refresh();
    }
}

void CardRoad::advanceCardFlows()
{
    m_flows->advanceCardFlows();
}

// ---- release judgement ----------------------------------------------------------

void CardRoad::rejudgeReleases()
{
    // Two copies count only on two disks: the backup is asked again right
    // before any card is judged, and copies on one that is no second place
    // count for nothing (`Protection::copies`).
    m_protection->checkBackupPlace();
    // Read once, so cards released in the same pass carry the same time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (CardSession* session : cardSessions()) {
        // An unchecked card has no finished lists to judge, and a running import is still changing
        // them. Such a card keeps its present entry in the book.
        if (!session->isChecked() || session->isImporting())
            continue;
        // The judgement of the card's lists now, with the protection's copy counts.
        const ReleaseCheck check = CardFileFacts::of(*session, m_protection->copies()).release;
        // Copied afresh for each card, because storing the previous card's change, or a listener
        // reacting to it, may have altered the book.
        CardReleaseBook book = m_releases->book();
        const CardReleaseBook::Change change = book.update(session->identity, check, now);
        // setBook writes to the defaults on every call, so an unchanged book is not handed to it.
        if (change.which == CardReleaseBook::Change::Case::unchanged)
            continue;
        // Stored before the release is made known, so that whoever hears of it finds it in the
        // book.
        m_releases->setBook(book);
        if (change.which == CardReleaseBook::Change::Case::released && change.release) {
            if (noticeCardFree)
                noticeCardFree(*change.release);
            emit cardReleased(*change.release);
        }
    }
}

// ---- announcements ----------------------------------------------------------------

QString CardRoad::cardKey(const CardSession& session)
{
    // The sum stops at the limit of its type instead of overflowing.
    qint64 bytes = 0;
    for (const kelvast::CardItem& item : session.card.items)
        bytes = kelvast::saturatingAdd(bytes, item.size);
    // A volume named CARD with three files of 10, 20 and 30 bytes gives "CARD|3|60". Adding a file
    // changes the key, so the card then counts as new; two cards with the same name, count and
    // total share one key.
    return session.volume.name + QLatin1Char('|') + QString::number(session.card.items.size()) + QLatin1Char('|')
        + QString::number(bytes);
}

// Announces each checked card once for as long as it stays mounted, records it among the seen
// cards and may open its sheet.
void CardRoad::announceCards()
{
    using kelvast::platform::Defaults;
    Defaults& defaults = Defaults::standard();
    // In volume order, so two cards announced together always meet the same way.
    for (CardSession* session : cardSessions()) {
        const QString url = session->volume.url;
        // An unchecked or empty card is passed over without being marked, so a later call can
        // still announce it.
        if (!session->isChecked() || m_announced.contains(url) || session->card.items.isEmpty())
            continue;
        // Marked before anyone is told, so a listener that leads back here does not announce the
        // card twice.
        m_announced.insert(url);
        if (noticeCardFound)
            noticeCardFound(*session);
        emit cardAnnounced(url);
        const bool wizard = CardSheetSetting::sheetOnCard();
        // "seenCards" is kept oldest first; a known key moves to the end.
        QStringList seen;
        for (const QVariant& value : defaults.array(detail_cardroad::seenCardsKey).value_or(QVariantList{})) {
            // Entries that are not strings and repeated keys are left out, and the cleaned list is
            // what gets stored below.
            if (value.typeId() == QMetaType::QString && !seen.contains(value.toString()))
                seen.append(value.toString());
        }
        const QString key = cardKey(*session);
        // Has to be asked before the key is appended, or no card would ever be new.
        const bool isNew = !seen.contains(key);
        seen.removeAll(key);
        seen.append(key);
        // With 200 keys stored, a new one makes 201 and the first is removed; a known key only
        // moves, so the list stays at 200.
        while (seen.size() > detail_cardroad::maximumSeenCards)
            seen.removeFirst();
        QVariantList stored;
        for (const QString& entry : seen)
            stored.append(entry);
        defaults.setArray(detail_cardroad::seenCardsKey, stored);
        // A card seen before opens its sheet only if files are still missing from the library. An
        // open sheet is not replaced, so of two cards announced in one pass the first one keeps
        // it.
        if (wizard && !m_cardSheet && (isNew || CardFileFacts::of(*session, m_protection->copies()).missing > 0))
            showCardSheet(session);
    }
}

void CardRoad::announceLockedVolumes(const QList<MountedVolume>& volumes)
{
    QList<MountedVolume> locked;
    QSet<QString> lockedUrls;
    for (const MountedVolume& volume : volumes) {
        if (volume.isLocked) {
            locked.append(volume);
            lockedUrls.insert(volume.url);
        }
    }
    // A volume that was unlocked or removed is forgotten, so it is announced again if it comes
    // back locked.
    m_announcedLocked.intersect(lockedUrls);
    for (const MountedVolume& volume : locked) {
        if (m_announcedLocked.contains(volume.url))
            continue;
        m_announcedLocked.insert(volume.url);
        const QString name = kelvast::CardName::display(volume.name);
        if (noticeLockedCard)
            noticeLockedCard(name);
        emit lockedCardAnnounced(name);
    }
}

// ---- what the card views read and call -------------------------------------------

CardNight CardRoad::cardNight() const
{
    return readNight ? readNight() : CardNight{};
}

CardSheetState CardRoad::cardSheetState(const CardSession& session) const
{
    return buildCardSheetState(session, *m_flows, cardNight());
}

bool CardRoad::secureCard(CardSession& session)
{
    return m_flows->secureCard(session);
}

kelvast::CardReport CardRoad::cardReport(const CardSession& session, const QDateTime& now) const
{
    return m_flows->cardReport(session, now);
}

void CardRoad::connectCardSheetChanges(QObject* context, std::function<void()> changed)
{
    // Looping over the signals works because they share one type; a signal with other parameters
    // needs a connect of its own.
    for (auto signal : {&LibraryStore::changed, &LibraryStore::folderChanged, &LibraryStore::stateChanged,
                        &LibraryStore::tripsChanged, &LibraryStore::diskUnrecognizedChanged})
        connect(m_library, signal, context, changed);
    for (auto signal :
         {&Protection::phaseChanged, &Protection::backupChanged, &Protection::copiesChanged,
          &Protection::cloudWaitsForWiFiChanged, &Protection::workBytesChanged, &Protection::lastReportChanged})
        connect(m_protection, signal, context, changed);
    connect(m_releases, &CardReleaseStore::bookChanged, context, changed);
    connect(this, &CardRoad::nightRunChanged, context, changed);
    connect(m_oneDrive, &kelvast::OneDriveService::stateChanged, context, changed);
    connect(this, &CardRoad::plannedAdventuresChanged, context, changed);
    // Only this last connect may move the callback, since the ones before it need copies. The
    // connections end with the context.
    connect(this, &CardRoad::comparisonFinished, context, std::move(changed));
}

QList<kelvast::Trip> CardRoad::trips() const
{
    return m_library->trips();
}

std::optional<kelvast::Trip> CardRoad::trip(const QString& folder) const
{
    return m_library->trip(folder);
}

QList<kelvast::PlannedAdventure> CardRoad::plannedAdventuresWithoutContent() const
{
    return readPlannedAdventures ? readPlannedAdventures() : QList<kelvast::PlannedAdventure>{};
}

void CardRoad::followCardSession(CardSession* session, QObject* context, std::function<void()> changed,
                                 std::function<void()> gone)
{
    if (!session)
        return;
    for (auto signal :
         {&CardSession::resultsChanged, &CardSession::deviceNameChanged, &CardSession::planChanged,
          &CardSession::newShotsChanged, &CardSession::suggestedFolderChanged, &CardSession::chosenTripFolderChanged,
          &CardSession::contentChecksChanged, &CardSession::verifyProgressChanged, &CardSession::isImportingChanged,
          &CardSession::wantsReleaseChanged, &CardSession::securedOnwardChanged, &CardSession::importProgressChanged,
          &CardSession::lastImportChanged, &CardSession::copyFailedChanged, &CardSession::copiedVerifiedChanged,
          &CardSession::checkedGenerationChanged, &CardSession::tripFolderChanged, &CardSession::outsideChanged,
          &CardSession::newShotsDateRangeChanged})
        connect(session, signal, context, changed);
    // QObject sends destroyed from its own destructor, when the CardSession part no longer exists,
    // so the callback must not use the session.
    if (gone)
        connect(session, &QObject::destroyed, context, std::move(gone));
}

CardDestination CardRoad::cardDestination(const CardSession& session) const
{
    return {session.tripFolder(), session.newShots().size(), session.suggestedFolder(), session.newShotsDateRange()};
}

QList<CardTargetRow> CardRoad::cardTargetRows(const CardSession& session) const
{
    return destinationRows(session);
}

void CardRoad::chooseTripFolder(CardSession& session, const QString& folder)
{
    // The folder is set first so that the new plan is made with it.
    session.setChosenTripFolder(folder);
    session.replan();
}

// Stops the import and the content check, whichever is running; the flag is null-checked because
// there may be none.
void CardRoad::cancelCardWork(CardSession& session)
{
    if (const std::shared_ptr<CancelFlag>& flag = session.importCancel())
        flag->cancel();
    session.cancelVerify();
    // Without this the next advanceCardFlows would find the card still asking for its release and
    // could start the import again.
    session.setWantsRelease(false);
}

// Gives null when no mounted card holds any files.
CardSessionPointer CardRoad::setupCard() const
{
    const QList<CardSession*> cards = todayCards();
    return cards.isEmpty() ? nullptr : cards.first();
}

SetupCardLine CardRoad::setupCardLine(const CardSession& session) const
{
    // The number is counted from the check results, not from the import plan.
    return {kelvast::CardName::display(session.volume.name), kelvast::ImportCheck::Summary(session.results()).missing};
}

QList<CardSession*> CardRoad::todayCards() const
{
    QList<CardSession*> shown;
    // Cards without files stay out of the today page, though they do have a session.
    for (const auto& entry : m_sessions)
        if (entry.second && !entry.second->card.items.isEmpty())
            shown.append(entry.second);
    return shown;
}

// The session must not be null here, while performCardLine accepts null.
TodayCardLine CardRoad::todayCardLine(CardSession* session) const
{
    // The qualified name is needed: unqualified, it would find this member function instead of the
    // free one.
    return quorvel::todayCardLine(cardSheetFacts(*session, *m_flows, cardNight()));
}

void CardRoad::performCardLine(CardSession* session)
{
    if (!session)
        return;
    // Built anew at the moment of the call, so securing starts only if that is the card's action
    // now, not when the line was drawn.
    const CardSheetState state = buildCardSheetState(cardSheetFacts(*session, *m_flows, cardNight()));
    if (state.action && state.action->kind == CardSheetState::Action::Kind::secure)
        secureCard(*session);
    // The sheet opens in either case; for a card being secured it comes up after the flow was
    // started.
    showCardSheet(session);
}

kelvast::CardFlow::SecondPlace CardRoad::cardSecondPlace() const
{
    return m_flows->cardSecondPlace();
}

// ---- what the night run asks of the cards ----------------------------------------

NightCardStep CardRoad::takeUpNextCard(const NightCardAsk& ask)
{
    // The cards are handed over in volume order, as in the two methods below.
    return NightCards::takeUpNext(cardSessions(), *m_library, ask);
}

NightCardPlans CardRoad::nightCardPlans() const
{
    return NightCards::plans(cardSessions());
}

QList<NightCardVerify> CardRoad::verifyCardsForNight(const QSet<QString>& started)
{
    return NightCards::verify(cardSessions(), m_protection->copies(), started);
}

} // namespace quorvel
