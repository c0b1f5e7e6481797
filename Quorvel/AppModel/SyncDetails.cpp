/*
 * Turns copy scopes, comparison results and order-check summaries into the values and German texts
 * of the sheet, and reruns the OneDrive order check when its input key changes. The functions in
 * `SyncDetails` hold no state: a place cell is made first, then handed to the row, whose spoken
 * description is built from the same cells. `SyncDetailsRefresh` holds the state. Both start() and
 * follow() lead to run(), which takes a new generation number, and an answer counts only while its
 * number is still the current one.
 */
#include "Quorvel/AppModel/SyncDetails.h"

#include "core/GermanFormat.h"
#include "core/RunDetached.h"

namespace quorvel {

namespace SyncDetails {

PlaceCell placeCell(const QString& name, bool found, std::optional<double> fraction, const QString& detail)
{
    if (!found)
        return {std::nullopt, QStringLiteral("–"), name + QStringLiteral(": nicht verbunden")};
    // A fraction of 0 is still a present value, so a copy that has not begun gets an empty bar,
    // not the detail text.
    if (fraction)
        return {fraction, QString(), name};
    return {std::nullopt, detail, name + QStringLiteral(": ") + detail};
}

QString spokenPlace(const PlaceCell& cell)
{
    if (!cell.fraction)
        return cell.accessibleName;
    // From 1 upwards the word replaces the number, so no share of 100 % or more is spoken.
    return cell.accessibleName + QLatin1Char(' ')
        + (*cell.fraction >= 1 ? QStringLiteral("fertig") : kelvast::GermanFormat::percent(*cell.fraction));
}

TripPlacesRow tripPlacesRow(const kelvast::Trip& trip, bool included, const PlaceCell& backup,
                            const PlaceCell& oneDrive, const std::optional<QString>& cover)
{
    TripPlacesRow row;
    row.folder = trip.folder;
    row.title = trip.title;
    row.included = included;
    row.secondLine = included ? trip.periodText().value_or(trip.folder) : QStringLiteral("wird nicht gesichert");
    row.size = kelvast::GermanFormat::bytes(trip.totalBytes());
    row.checkLabel = trip.title + QStringLiteral(" sichern");
    row.checkHelp = included ? QStringLiteral("Wird gesichert") : QStringLiteral("Wird nicht gesichert");
    row.backup = backup;
    row.oneDrive = oneDrive;
    row.cover = cover;
    row.accessibleDescription =
        QStringList{row.checkLabel, row.secondLine, row.size, spokenPlace(backup), spokenPlace(oneDrive)}.join(
            QStringLiteral(", "));
    return row;
}

bool inScope(const QString& folder, const kelvast::SyncScope& scope)
{
    // No set means every folder, while an empty set contains none and gives false for each.
    return !scope.folders || scope.folders->contains(folder);
}

bool included(const QString& folder, const kelvast::SyncScope& cloud, const kelvast::SyncScope& backup)
{
    return inScope(folder, cloud) && inScope(folder, backup);
}

// "Every adventure" is first spelled out as the full list so that one folder can be taken out.
// With A, B and C and no set, switching C off stores {A, B}; switching it on again gives {A, B,
// C}, which equals the list and is stored as none. Stored as none, the scope also covers folders
// that are added later.
kelvast::SyncScope withIncluded(const kelvast::SyncScope& scope, const QString& folder, bool on,
                                const QStringList& allFolders)
{
    const QSet<QString> all(allFolders.cbegin(), allFolders.cend());
    QSet<QString> folders = scope.folders.value_or(all);
    if (on)
        folders.insert(folder);
    else
        folders.remove(folder);
    kelvast::SyncScope changed = scope;
    if (folders == all)
        changed.folders.reset();
    else
        changed.folders = folders;
    return changed;
}

Pill pill(const kelvast::CopyStatus& status)
{
    using Verdict = kelvast::CopyStatus::Verdict;
    switch (status.verdict) {
    case Verdict::singleCopies:
        return {Pill::Kind::singleCopies,
                kelvast::GermanFormat::number(status.singleFiles) + QStringLiteral(" nur einmal")};
    case Verdict::safe:
        return {Pill::Kind::safe, QStringLiteral("alles zweimal")};
    // Both leave the switch for the return below it.
    case Verdict::notCompared:
    case Verdict::notFullyCompared:
        break;
    }
    return {Pill::Kind::notCompared, QStringLiteral("nicht verglichen")};
}

QList<CloudOnlyRow> cloudOnlyRows(const std::optional<OrganizeCloudSummary>& summary,
                                  const QList<Protection::CloudOnlyFolder>& planned)
{
    QList<CloudOnlyRow> rows;
    if (summary) {
        for (const kelvast::OrganizeCloudCheck::CloudOnly& group : summary->cloudOnly)
            rows.append({group.path, group.files, group.bytes, group.status()});
        return rows;
    }
    for (const Protection::CloudOnlyFolder& folder : planned)
        rows.append({folder.folder, folder.files, folder.bytes, std::nullopt});
    return rows;
}

QString amountText(qint64 files, qint64 bytes)
{
    const QString count =
        files == 1 ? QStringLiteral("eine Datei") : kelvast::GermanFormat::number(files) + QStringLiteral(" Dateien");
    return count + QStringLiteral(" · ") + kelvast::GermanFormat::bytes(bytes);
}

std::pair<kelvast::SyncScope, kelvast::SyncScope> fetchScopes(const QString& path)
{
    using Direction = kelvast::SyncScope::Direction;
    // The backup scope needs an empty set here: leaving the set out would select every folder.
    return {kelvast::SyncScope(Direction::uploadOnly, QSet<QString>{}),
            kelvast::SyncScope(Direction::downloadOnly, QSet<QString>{path})};
}

} // namespace SyncDetails

SyncDetailsRefresh::SyncDetailsRefresh(CloudOrderModel* cloud, QObject* parent) : QObject(parent), m_cloud(cloud)
{}

void SyncDetailsRefresh::start()
{
    m_active = true;
    run();
}

void SyncDetailsRefresh::stop()
{
    m_active = false;
    m_running = false;
    // The refresh itself is not cancelled; its answer finds a newer number and is ignored.
    ++m_generation;
}

void SyncDetailsRefresh::follow()
{
    if (!m_active || !m_cloud)
        return;
    if (m_cloud->cloudOrderKey() != m_key)
        run();
}

void SyncDetailsRefresh::run()
{
    if (!m_cloud)
        return;
    // A new start replaces the running one: its answer is dropped.
    const int generation = ++m_generation;
    // Read before the refresh begins, so a change during the run differs from this key and the
    // next follow() starts again.
    m_key = m_cloud->cloudOrderKey();
    m_running = true;
    ++m_starts;
    QPointer<SyncDetailsRefresh> self(this);
    // The answer arrives with the order check as its context: the sheet may close first.
    kelvast::whenFinished(m_cloud.object(), m_cloud->refreshCloudOrder(),
                          [self, generation](const QFuture<std::optional<OrganizeCloudSummary>>&) {
                              // If follow() starts run 2 while run 1 is pending, answer 1 returns
                              // here and leaves `m_running` set for run 2.
                              if (!self || self->m_generation != generation)
                                  return;
                              // Cleared before the signal, so a receiver already sees isRunning()
                              // as false.
                              self->m_running = false;
                              emit self->refreshed();
                          });
}

} // namespace quorvel
