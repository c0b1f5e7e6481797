#include "sync/StatusSentence.h"

#include "core/GermanFormat.h"

#include <QHashFunctions>

namespace kelvast {

QString StatusSentence::spoken() const
{
    return detail ? title + QLatin1Char(' ') + *detail : title;
}

StatusSentence StatusSentence::make(const CopyStatus& status, bool hasSecondPlace, const QString& driveName)
{
    using GermanFormat::files;
    if (!hasSecondPlace)
        return {QStringLiteral("Deine Bibliothek liegt nur auf ") + driveName + QLatin1Char('.'),
                QStringLiteral("Richte ein Backup ein, dann gibt es jede Datei zweimal."), false};
    switch (status.verdict) {
    case CopyStatus::Verdict::notCompared:
        return {QStringLiteral("Noch nicht verglichen."),
                QStringLiteral("Bis Quorvel verglichen hat, zählt nichts als gesichert."), false};
    case CopyStatus::Verdict::singleCopies:
        return {files(status.singleFiles) + QStringLiteral(" gibt es nur einmal."),
                QStringLiteral("Mit „Jetzt sichern“ in Quorvel kommt die zweite Kopie dazu. Gelöscht wird nichts."),
                false};
    case CopyStatus::Verdict::notFullyCompared:
        return {files(status.uncomparedFiles)
                    + (status.uncomparedFiles == 1 ? QStringLiteral(" ist") : QStringLiteral(" sind"))
                    + QStringLiteral(" noch nicht verglichen."),
                QStringLiteral("Bis dahin zählen sie nicht als gesichert."), false};
    case CopyStatus::Verdict::safe:
        return {QStringLiteral("Alles liegt mindestens zweimal."), std::nullopt, true};
    }
    return {};
}

size_t qHash(const StatusSentence& s, size_t seed)
{
    return qHashMulti(seed, s.title, s.detail.has_value(), s.detail.value_or(QString()), s.isSafe);
}

} // namespace kelvast
