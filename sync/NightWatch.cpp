#include "sync/NightWatch.h"

#include "core/GermanFormat.h"

namespace kelvast {

namespace detail_NightWatch {

QString fileCount(qint64 count)
{
    return GermanFormat::counted(count, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

} // namespace detail_NightWatch

NightWatch::Action NightWatch::decide(const Snapshot& s)
{
    if (!s.missingDrives.isEmpty())
        return Action::waitForDrives(s.missingDrives);

    if (s.isBusy) {
        // Invalid times or a clock set back give no evidence of a stall.
        qint64 sinceProgress = 0;
        if (s.now.isValid() && s.lastProgressAt.isValid())
            sinceProgress = s.lastProgressAt.msecsTo(s.now);
        const qint64 limitMs = (s.isCopying ? copyStallAfter : compareStallAfter) * 1000;
        return sinceProgress > limitMs ? Action::restartStalled() : Action::keepWatching();
    }

    // Without a valid sign-in no pass can move anything: comparing again
    // and again would only look like work.
    if (s.needsSignIn)
        return Action::waitForSignIn();
    if (!s.isOnline || s.waitsForWiFi)
        return Action::waitForNetwork();
    if (!s.pendingUploads)
        return Action::startPass();
    if (*s.pendingUploads <= 0)
        return Action::finished();

    const QString files = detail_NightWatch::fileCount(*s.pendingUploads);
    if (s.passesWithoutProgress >= maxPassesWithoutProgress)
        return Action::giveUp(files + QStringLiteral(" kamen auch nach mehreren Versuchen nicht an."));
    if (s.passes >= maxPasses)
        return Action::giveUp(QStringLiteral("Nach ") + QString::number(maxPasses)
                              + QStringLiteral(" Durchläufen fehlen noch ") + files + QLatin1Char('.'));
    return Action::startPass();
}

bool NightWatch::stalled(qint64 pending, std::optional<qint64> before, bool interrupted)
{
    if (!before || interrupted)
        return false;
    return pending >= *before;
}

} // namespace kelvast
