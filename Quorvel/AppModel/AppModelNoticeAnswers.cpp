#include "Quorvel/AppModel/AppModel.h"

#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"

namespace quorvel {

namespace {

CardSession* sessionOn(const QList<CardSession*>& sessions, const QString& volumePath)
{
    for (CardSession* session : sessions)
        if (session->volume.url == volumePath)
            return session;
    return nullptr;
}

} // namespace

QStringList AppModel::cardSessionPaths() const
{
    QStringList paths;
    for (const CardSession* session : m_cardRoad->cardSessions())
        paths.append(session->volume.url);
    return paths;
}

void AppModel::secureNoticeCard(const QString& volumePath)
{
    // Securing starts without bringing the window forward.
    if (CardSession* session = sessionOn(m_cardRoad->cardSessions(), volumePath))
        m_cardRoad->secureCard(*session);
}

void AppModel::showNoticeCardSheet(const QString& volumePath)
{
    if (CardSession* session = sessionOn(m_cardRoad->cardSessions(), volumePath))
        m_cardRoad->showCardSheet(session);
    else
        showNoticeToday();
}

void AppModel::allowNoticeCard(const MountedVolume& volume)
{
    allowCard(volume);
}

void AppModel::openNoticeLink(const kelvast::DeepLink& link)
{
    open(link);
}

void AppModel::showNoticeToday()
{
    showTodayInFront();
}

void AppModel::showNoticePost(const QUuid& post)
{
    if (openMainWindow)
        openMainWindow();
    setRequestedSelection(SidebarSelection::postPlan());
    m_publish->setRequestedPost(post);
}

void AppModel::sendNoticeReelToEdits(const QUuid& assignment)
{
    // Its failures are reported by the hand-off itself.
    sendReelToEdits(assignment);
}

void AppModel::queueSnoozedNotice(const NoticeRequest& request)
{
    m_reminders->queue().addNow(request);
}

} // namespace quorvel
