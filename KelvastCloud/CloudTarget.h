#pragma once

// The work cloud target: one folder of a Microsoft drive (the account's own
// OneDrive or a SharePoint document library) of a signed-in work account.
// Also the cleaning every typed cloud folder goes through.

#include "KelvastCloud/DriveLocation.h"
#include "core/Json.h"
#include "core/Realm.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kelvast {

struct CloudTarget {
    /// "cloudWorkTarget": where the work cloud service keeps its target.
    static QString workDefaultsKey() { return QStringLiteral("cloudWorkTarget"); }

    Realm realm = Realm::work;
    /// The `CloudAccount::id` whose tokens reach the drive.
    QString accountID;
    DriveLocation drive = DriveLocation::personal();
    /// Cleaned by the caller (`cleanFolder`).
    QString folder;
    QString driveName;

    /// A folder on the account's own OneDrive ("OneDrive"), private side.
    static CloudTarget personal(const QString& accountID, const QString& folder);

    /// A typed folder path: split at "/", each piece trimmed of blanks and
    /// tabs, empty pieces dropped, joined with "/"; none when nothing is left.
    static std::optional<QString> cleanFolder(const QString& path);

    /// The realm's text: a target is identified by its side.
    QString id() const;
    /// "Arbeit" or "Privat".
    QString title() const;
    /// driveName + " · Ordner „" + folder + "“".
    QString detail() const;

    bool operator==(const CloudTarget&) const = default;

    /// {"realm","accountID","drive","folder","driveName"}.
    QByteArray encode() const;
    /// Every key required; throws DecodingError.
    static CloudTarget decode(const QByteArray& bytes);
};

size_t qHash(const CloudTarget& target, size_t seed = 0);

void to_json(Json& j, const CloudTarget& target);
void from_json(const Json& j, CloudTarget& target);

} // namespace kelvast
