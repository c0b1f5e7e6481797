/*
 * Builds the errors a verified copy ends with and turns them into the German sentences shown to
 * the user. Named constructors fill only the fields that belong to their kind, and comparison and
 * text then go by that kind. Failed system calls of a copy step come through `raiseFor`, which
 * picks the error type from code and side and looks up the drive name at once. The message is
 * later built from those stored names alone, with the plain errno text as its fallback.
 */
#include "files/VerifiedCopyError.h"

#include "platform/VolumeIdentity.h"

#include <algorithm>

namespace kelvast {

VerifiedCopyError VerifiedCopyError::destinationExists(const QString& destination)
{
    VerifiedCopyError e;
    e.m_kind = Kind::destinationExists;
    e.m_destination = destination;
    return e;
}

VerifiedCopyError VerifiedCopyError::verificationFailed(const Fingerprint& expected, const Fingerprint& actual)
{
    VerifiedCopyError e;
    e.m_kind = Kind::verificationFailed;
    e.m_expected = expected;
    e.m_actual = actual;
    return e;
}

VerifiedCopyError VerifiedCopyError::sourceChanged(const QString& source)
{
    VerifiedCopyError e;
    e.m_kind = Kind::sourceChanged;
    // The source shares the field of the target path; `m_kind` tells which of the two it holds.
    e.m_destination = source;
    return e;
}

QString VerifiedCopyError::message() const
{
    switch (m_kind) {
    case Kind::destinationExists:
        return QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst.");
    case Kind::verificationFailed:
        return QStringLiteral("Die Kopie war nicht identisch und wurde verworfen.");
    case Kind::sourceChanged:
        return QStringLiteral("Die Datei hat sich beim Kopieren verändert.");
    }
    return {};
}

// Compares just the fields the kind fills: the path for two kinds, both fingerprints for a failed
// verification.
bool VerifiedCopyError::operator==(const VerifiedCopyError& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Kind::destinationExists || m_kind == Kind::sourceChanged)
        return m_destination == other.m_destination;
    return m_expected == other.m_expected && m_actual == other.m_actual;
}

DriveError::DriveError(int code, Side side, QString drive)
    : ErrorBase<DriveError, PosixError>(code), m_side(side), m_drive(std::move(drive))
{}

DriveError::DriveError(int code, Side side, QString drive, QString folder)
    : ErrorBase<DriveError, PosixError>(code), m_side(side), m_drive(std::move(drive)), m_folder(std::move(folder))
{}

// The order matters: codes that normalise to EIO are thrown as EIO itself, because `message` tests
// for exactly that value. ENOSPC on the reading side falls through to the plain PosixError.
void DriveError::raiseFor(int code, Side side, const QString& path)
{
    if (posix::normalisedErrno(code) == EIO)
        throw DriveError(EIO, side, driveNameOf(path));
    if (code == ENOSPC && side == Side::writing)
        throw DriveError(ENOSPC, side, driveNameOf(path));
    if (code == EACCES || code == EPERM) {
        // The folder that refused: the one that holds the file.
        QString folder = path;
        // Without this, a path ending in a slash would name itself instead of its parent. The size
        // check keeps "/" whole.
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        // "/srv/fotos/a.jpg" becomes "/srv/fotos", then "fotos". "/a.jpg" or a path without a
        // slash leaves an empty name.
        folder = folder.left(std::max<qsizetype>(0, folder.lastIndexOf(QLatin1Char('/'))));
        throw DriveError(code, side, driveNameOf(path), folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1));
    }
    posix::throwError(code);
}

QString DriveError::driveNameOf(const QString& path)
{
    const auto volume = platform::volumeOf(path);
    // An unknown volume is treated like the root: no name, so the messages use their wording
    // without a drive.
    if (!volume || volume->mountPoint == QLatin1String("/"))
        return {};
    return volume->mountPoint.mid(volume->mountPoint.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DriveError::message() const
{
    if (code() == ENOSPC && !m_drive.isEmpty())
        return QStringLiteral("Auf „%1“ ist kein Platz mehr frei.").arg(m_drive);
    if (code() == EACCES || code() == EPERM) {
        if (!m_drive.isEmpty())
            return m_side == Side::reading ? QStringLiteral("Quorvel darf „%1“ nicht lesen.").arg(m_drive)
                                           : QStringLiteral("Quorvel darf nicht auf „%1“ schreiben.").arg(m_drive);
        if (!m_folder.isEmpty())
            return m_side == Side::reading
                ? QStringLiteral("Quorvel darf den Ordner „%1“ nicht lesen.").arg(m_folder)
                : QStringLiteral("Quorvel darf nicht in den Ordner „%1“ schreiben.").arg(m_folder);
        // Neither drive nor folder has a name, as for a file directly in "/" on the system's own
        // disk.
        return PosixError::message();
    }
    // A full disk without a drive name ends here too.
    if (code() != EIO)
        return PosixError::message();
    if (m_side == Side::reading) {
        if (m_drive.isEmpty())
            return QStringLiteral("Beim Lesen der Quelle ist ein Fehler des Datenträgers aufgetreten.");
        return QStringLiteral("Beim Lesen von „%1“ ist ein Fehler des Datenträgers aufgetreten.").arg(m_drive);
    }
    if (m_drive.isEmpty())
        return QStringLiteral("Beim Schreiben der Kopie ist ein Fehler des Datenträgers aufgetreten.");
    return QStringLiteral("Beim Schreiben auf „%1“ ist ein Fehler des Datenträgers aufgetreten.").arg(m_drive);
}

} // namespace kelvast
