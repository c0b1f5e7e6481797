/*
 * Serves the notifier from two sources: card facts are read straight from the road and the release
 * store, and everything else goes through the functions in Links. Nothing is cached, so each
 * reading shows the state at the time of the call. The functions in Links may be left unset; a
 * command without its function does nothing.
 */
#include "Quorvel/CardRoad/CardNotices.h"

#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"

namespace quorvel {

CardNotices::CardNotices(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

// One entry for each session, in the road's order. A card that has no import report yet has an
// empty lastImport.
QList<NoticeCard> CardNotices::noticeCards() const
{
    QList<NoticeCard> cards;
    for (const CardSession* session : m_links.road.cardSessions()) {
        NoticeCard card{session->volume.url, session->volume.name, session->isImporting(), session->wantsRelease(), {}};
        // The last flag tells whether the card is in the release book now, not whether it was when
        // the import ended.
        if (const auto& report = session->lastImport())
            card.lastImport = kelvast::MacNoticeWatch::State::Finished{
                report->copied.size(), report->failed.size(),
                m_links.releases.book().release(session->identity).has_value()};
        cards.append(card);
    }
    return cards;
}

QList<MountedVolume> CardNotices::lockedVolumes() const
{
    return m_links.road.lockedVolumes();
}

std::optional<qint64> CardNotices::uploadsWaitingForWiFi() const
{
    return m_links.readUploadsWaitingForWiFi ? m_links.readUploadsWaitingForWiFi() : std::nullopt;
}

// Session signals are connected for the sessions that exist at this call; a session added later
// shows itself through sessionsChanged alone.
void CardNotices::connectCardChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.road, &CardRoad::sessionsChanged, context, changed);
    // Tested first because calling an empty std::function throws.
    if (m_links.followVolumes)
        m_links.followVolumes(context, changed);
    connect(&m_links.releases, &CardReleaseStore::bookChanged, context, changed);
    for (CardSession* session : m_links.road.cardSessions()) {
        connect(session, &CardSession::isImportingChanged, context, changed);
        connect(session, &CardSession::lastImportChanged, context, changed);
    }
}

QStringList CardNotices::cardSessionPaths() const
{
    return m_links.road.cardSessionPaths();
}

void CardNotices::secureNoticeCard(const QString& volumePath)
{
    m_links.road.secureCardOn(volumePath);
}

void CardNotices::showNoticeCardSheet(const QString& volumePath)
{
    // The road answers false when it could not show a sheet for this volume, and the today page
    // comes up instead.
    if (!m_links.road.showCardSheetOn(volumePath))
        showNoticeToday();
}

void CardNotices::allowNoticeCard(const MountedVolume& volume)
{
    if (m_links.allowCard)
        m_links.allowCard(volume);
}

void CardNotices::openNoticeLink(const kelvast::DeepLink& link)
{
    if (m_links.openLink)
        m_links.openLink(link);
}

void CardNotices::showNoticeToday()
{
    if (m_links.showTodayInFront)
        m_links.showTodayInFront();
}

void CardNotices::showNoticePost(const QUuid& post)
{
    if (m_links.showPost)
        m_links.showPost(post);
}

void CardNotices::sendNoticeReelToEdits(const QUuid& assignment)
{
    // Its failures are reported by the hand-off itself.
    if (m_links.sendReelToEdits)
        m_links.sendReelToEdits(assignment);
}

void CardNotices::queueSnoozedNotice(const NoticeRequest& request)
{
    if (m_links.queueSnoozed)
        m_links.queueSnoozed(request);
}

} // namespace quorvel
