#pragma once

// The link between this computer and one team project folder, and the
// answers prepared for the connect sheet when a project is made for an
// adventure. The team service keeps the list of connections in the user
// defaults under "teamConnections".

#include "KelvastCloud/DriveLocation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kelvast::team {

struct TeamConnection {
    /// Made new when the user connects; keys the project's state.
    QUuid id;
    /// The Microsoft account whose tokens reach the folder ("default" for
    /// the primary account).
    QString accountID;
    DriveLocation drive = DriveLocation::personal();
    /// The drive's or library's name as shown when the user chose it.
    QString driveName;
    /// The project folder inside the drive, "/"-separated, no leading "/".
    QString root;
    /// The project's name on this computer.
    QString projectName;
    /// The library-relative folder of the adventure the project belongs to.
    std::optional<QString> adventureID;

    bool operator==(const TeamConnection&) const = default;
};

/// A project to be made for an adventure: the proposed name and the
/// adventure to link.
struct ConnectPrefill {
    QString name;
    QString adventureID;

    bool operator==(const ConnectPrefill&) const = default;
};

/// The stored form: a compact JSON array of objects with "id" (upper-case
/// UUID text), "accountID", "drive", "driveName", "root", "projectName" and
/// "adventureID" (left out when absent), keys in this order.
QByteArray encodeTeamConnections(const QList<TeamConnection>& connections);
/// Reads the stored form; every key but "adventureID" is required, and an
/// element that lacks one fails the whole list. Throws DecodingError.
QList<TeamConnection> decodeTeamConnections(const QByteArray& bytes);

} // namespace kelvast::team
