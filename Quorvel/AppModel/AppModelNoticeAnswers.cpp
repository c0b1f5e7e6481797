/*
 * Carries out what the user chose in a notice by passing it to the card, publishing or reminder
 * service, or to the model's own navigation. Where a choice leads to a page, the window is brought
 * up before the selection changes.
 */
#include "Quorvel/AppModel/AppModel.h"

#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"

namespace quorvel {

QStringList AppModel::cardSessionPaths() const
{
    return m_cardRoad->cardSessionPaths();
}

void AppModel::secureNoticeCard(const QString& volumePath)
{
    // Securing starts without bringing the window forward.
    m_cardRoad->secureCardOn(volumePath);
}

void AppModel::showNoticeCardSheet(const QString& volumePath)
{
    // A false result means no sheet was shown, so the today page opens instead of leaving the
    // click without effect.
    if (!m_cardRoad->showCardSheetOn(volumePath))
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
