#include "platform/WallClockTimer.h"

#include <QDBusConnection>

#include <algorithm>

namespace kelvast::platform {

namespace detail_wallclocktimer {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace detail_wallclocktimer

WallClockTimer::WallClockTimer(QObject* parent) : WallClockTimer(QDBusConnection::systemBus(), parent)
{}

WallClockTimer::WallClockTimer(const QDBusConnection& system, QObject* parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    using namespace detail_wallclocktimer;
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &WallClockTimer::check);
    if (system.isConnected()) {
        // Only the name's owner is heard: on the system bus that is logind.
        QDBusConnection bus(system);
        bus.connect(logindService, logindPath, logindInterface, QStringLiteral("PrepareForSleep"), this,
                    SLOT(onPrepareForSleep(bool)));
    }
}

WallClockTimer::~WallClockTimer() = default;

void WallClockTimer::setClock(Clock clock)
{
    m_clock = std::move(clock);
    if (m_at)
        wait();
}

QDateTime WallClockTimer::now() const
{
    return m_clock().toUTC();
}

void WallClockTimer::setMaximumWait(int ms)
{
    m_maximumWaitMs = std::max(1, ms);
    if (m_at)
        wait();
}

void WallClockTimer::arm(const QDateTime& at)
{
    m_at = at;
    wait();
}

void WallClockTimer::disarm()
{
    m_at.reset();
    m_tick.stop();
}

void WallClockTimer::check()
{
    if (!m_at)
        return;
    if (now() < *m_at) {
        wait();
        return;
    }
    disarm();
    emit due();
}

void WallClockTimer::onPrepareForSleep(bool sleeping)
{
    // False: the computer woke up; the wall clock went on meanwhile.
    if (!sleeping)
        check();
}

void WallClockTimer::wait()
{
    const qint64 remaining = std::max<qint64>(0, now().msecsTo(*m_at));
    m_tick.start(int(std::min<qint64>(remaining, m_maximumWaitMs)));
}

} // namespace kelvast::platform
