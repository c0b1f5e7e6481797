#pragma once

// What the sheet "Wo deine Aufnahmen liegen" decides: whether an adventure
// is in both backup scopes and how ticking it changes them, the copy-state
// pill, the folders that lie only in OneDrive and the scopes of fetching
// one of them. Pure functions over the stores' values; the central model
// applies them (AppModelStatus.cpp) and `SyncDetailsRefresh` keeps the
// OneDrive order check current while the sheet is open.

#include "Quorvel/OrganizeRun/CloudOrderModel.h"
#include "Quorvel/Protection/Protection.h"
#include "library/TripCatalog.h"
#include "sync/CopyStatus.h"
#include "sync/SyncScope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorvel {

namespace SyncDetails {

/// One folder whose files lie only in OneDrive.
struct CloudOnlyRow {
    QString path;
    qint64 files = 0;
    qint64 bytes = 0;
    /// What happens to the folder; absent for rows of the copy plan.
    std::optional<QString> status;
    bool operator==(const CloudOnlyRow&) const = default;
};

/// The copy state of the library in the header's pill.
struct Pill {
    enum class Kind { singleCopies, safe, notCompared };
    Kind kind = Kind::notCompared;
    QString text;
    bool operator==(const Pill&) const = default;
};

/// What a place cell of the adventure table shows.
struct PlaceCell {
    /// Drawn as a bar when present.
    std::optional<double> fraction;
    /// Shown when there is no fraction ("–" for a place the model does not list).
    QString text;
    QString accessibleName;
    bool operator==(const PlaceCell&) const = default;
};
/// The cell of the place `name`: its fraction, else its detail; a place
/// that is not listed (`found` false) shows "–" and is "nicht verbunden".
PlaceCell placeCell(const QString& name, bool found, std::optional<double> fraction, const QString& detail);

/// What a place cell says to a screen reader: its accessible name, and for
/// a bar its share ("Backup 50 %", "OneDrive fertig" when complete).
QString spokenPlace(const PlaceCell& cell);

/// What one row of the adventure table shows, decided from the adventure,
/// whether it is included, its two place cells and its cover.
struct TripPlacesRow {
    /// The adventure's folder path: the row's identity.
    QString folder;
    QString title;
    bool included = true;
    /// When included the period, or the folder path for an adventure without
    /// dates; when left out "wird nicht gesichert" (drawn in warning red).
    QString secondLine;
    /// `GermanFormat.bytes` of the adventure's size.
    QString size;
    /// The tick's label for screen readers: the title and " sichern".
    QString checkLabel;
    /// The tick's help: "Wird gesichert" or "Wird nicht gesichert".
    QString checkHelp;
    PlaceCell backup;
    PlaceCell oneDrive;
    /// The file path of the cover, when there is one and the library folder is known.
    std::optional<QString> cover;
    /// The row's parts as a screen reader reads them, after its title.
    QString accessibleDescription;
    bool operator==(const TripPlacesRow&) const = default;
};
TripPlacesRow tripPlacesRow(const kelvast::Trip& trip, bool included, const PlaceCell& backup,
                            const PlaceCell& oneDrive, const std::optional<QString>& cover);

/// In a scope that has no folder set (every adventure) or whose set has it.
bool inScope(const QString& folder, const kelvast::SyncScope& scope);
/// In both scopes, each tested on its own.
bool included(const QString& folder, const kelvast::SyncScope& cloud, const kelvast::SyncScope& backup);
/// The scope with the folder put in (`on`) or taken out. A set equal to all
/// current folders is stored as none (every adventure); the direction stays.
kelvast::SyncScope withIncluded(const kelvast::SyncScope& scope, const QString& folder, bool on,
                                const QStringList& allFolders);
Pill pill(const kelvast::CopyStatus& status);
/// The order check's folders when it has a result (an empty list gives no
/// rows), else the copy plan's folders without a status.
QList<CloudOnlyRow> cloudOnlyRows(const std::optional<OrganizeCloudSummary>& summary,
                                  const QList<Protection::CloudOnlyFolder>& planned);
/// "eine Datei" or the grouped count and " Dateien", then " · " and the size.
QString amountText(qint64 files, qint64 bytes);
/// Fetching a folder: nothing to the backup disk (upload only, no folders)
/// and from OneDrive only below the folder. Backup scope first.
std::pair<kelvast::SyncScope, kelvast::SyncScope> fetchScopes(const QString& path);

} // namespace SyncDetails

/// The one job that keeps the OneDrive order check current while the sheet
/// shows: it refreshes the check when started and again whenever the
/// check's input key changes; stopping it drops what is still running.
class SyncDetailsRefresh : public QObject {
    Q_OBJECT
public:
    explicit SyncDetailsRefresh(CloudOrderModel* cloud, QObject* parent = nullptr);

    void start();
    void stop();
    /// Starts again when the key changed since the last start (the stores changed).
    void follow();
    bool isRunning() const { return m_running; }
    /// How often a refresh was started.
    int starts() const { return m_starts; }

signals:
    /// A refresh finished while the job still runs.
    void refreshed();

private:
    void run();
    CloudOrderPointer m_cloud;
    bool m_running = false;
    bool m_active = false;
    std::optional<CloudOrderModel::Key> m_key;
    int m_generation = 0;
    int m_starts = 0;
};

} // namespace quorvel
