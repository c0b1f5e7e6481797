/*
 * Holds the state of a night upload run as last reported, and an optional time until which it is
 * paused. `setRunState` brings in the log, bytes and activity, the pause methods set or clear the
 * time, and observers hear `changed` when a stored value differs.
 */
#include "Quorvel/Protection/Protection.h"

#include <algorithm>

namespace quorvel {

double NightUploadService::progress() const
{
    if (!m_log || m_log->plannedBytes <= 0)
        return 0;
    // 50 of 200 planned bytes give 0.25; 250 of 200 stay at 1.
    return std::clamp(double(m_uploadedBytes) / double(m_log->plannedBytes), 0.0, 1.0);
}

QDateTime NightUploadService::nextEvening(const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime local = now.toTimeZone(zone);
    QDateTime evening(local.date(), QTime(20, 0), zone);
    // At 18:30 local time this is today 20:00; at exactly 20:00 it is already tomorrow's.
    if (evening <= local)
        evening = QDateTime(local.date().addDays(1), QTime(20, 0), zone);
    return evening;
}

void NightUploadService::pauseUntilEvening()
{
    pause(nextEvening(QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone()));
}

void NightUploadService::pause(const QDateTime& until)
{
    // Only a run under way can pause.
    if (isRunning())
        setPausedUntil(until);
}

void NightUploadService::resumeNow()
{
    setPausedUntil(std::nullopt);
}

void NightUploadService::setRunState(const std::optional<kelvast::NightLog>& log, qint64 uploadedBytes,
                                     const QString& activity)
{
    if (m_log == log && m_uploadedBytes == uploadedBytes && m_activity == activity)
        return;
    m_log = log;
    m_uploadedBytes = std::max<qint64>(uploadedBytes, 0);
    m_activity = activity;
    // A pause ends with its run, so it cannot hold up the next one.
    if (!isRunning())
        m_pausedUntil.reset();
    emit changed();
}

void NightUploadService::setPausedUntil(const std::optional<QDateTime>& until)
{
    if (m_pausedUntil == until)
        return;
    m_pausedUntil = until;
    emit changed();
}

} // namespace quorvel
