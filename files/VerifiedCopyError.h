#pragma once

// The ways a verified copy refuses to count: the target name is taken, two
// fingerprints of one copy disagree, or the source changed while it was read.

#include "core/KelvastError.h"
#include "core/QuickXorHash.h"
#include "files/Posix.h"

#include <QString>

namespace kelvast {

class VerifiedCopyError : public ErrorBase<VerifiedCopyError> {
public:
    enum class Kind {
        destinationExists,
        verificationFailed,
        sourceChanged,
    };

    /// The target name is taken; carries the target.
    static VerifiedCopyError destinationExists(const QString& destination);
    /// Two fingerprints of one copy disagree.
    static VerifiedCopyError verificationFailed(const Fingerprint& expected, const Fingerprint& actual);
    /// The file was changed while it was read (its size, times or identity
    /// differ after the last read); carries the file.
    static VerifiedCopyError sourceChanged(const QString& source);

    Kind kind() const { return m_kind; }
    /// The target of `destinationExists`, the file of `sourceChanged` (empty otherwise).
    const QString& destination() const { return m_destination; }
    /// The fingerprints of `verificationFailed` (empty otherwise).
    const Fingerprint& expected() const { return m_expected; }
    const Fingerprint& actual() const { return m_actual; }

    /// "Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst.",
    /// "Die Kopie war nicht identisch und wurde verworfen." or
    /// "Die Datei hat sich beim Kopieren verändert.".
    QString message() const override;

    bool operator==(const VerifiedCopyError& other) const;

private:
    VerifiedCopyError() = default;

    Kind m_kind = Kind::destinationExists;
    QString m_destination;
    Fingerprint m_expected;
    Fingerprint m_actual;
};

/// A disk error (EIO), a full disk (ENOSPC) or a refused access (EACCES,
/// EPERM) while copying, on the side where it happened: reading the source
/// or writing (and reading back) the copy. The sentence names the drive (or,
/// on the system's own disk, the folder), so the user knows whether the card
/// or the target failed. Other codes keep the plain sentence of their
/// PosixError.
class DriveError : public ErrorBase<DriveError, PosixError> {
public:
    enum class Side { reading, writing };

    /// `drive`: the name of the drive that failed, empty when it has none
    /// worth showing (the system's own disk).
    DriveError(int code, Side side, QString drive);
    /// A refused access (EACCES, EPERM) on `side`, named by the drive or,
    /// where `drive` is empty, by the folder `folder`.
    DriveError(int code, Side side, QString drive, QString folder);
    /// The error for `code` on `side` of a copy, the drive found from
    /// `path`: a DriveError for EIO, for a full disk (ENOSPC) on the
    /// writing side and for a refused access (EACCES, EPERM), else a
    /// PosixError. Never returns.
    [[noreturn]] static void raiseFor(int code, Side side, const QString& path);
    /// The name of the drive that holds `path`: the last folder of its mount
    /// point ("EOS_DIGITAL" for "/media/anna/EOS_DIGITAL"); empty for the root.
    static QString driveNameOf(const QString& path);

    Side side() const { return m_side; }
    const QString& drive() const { return m_drive; }
    /// For EIO: "Beim Lesen von „<drive>“ ist ein Fehler des Datenträgers
    /// aufgetreten." / "Beim Schreiben auf „<drive>“ …" (without a drive
    /// name: "Beim Lesen der Quelle …" / "Beim Schreiben der Kopie …").
    /// For a full disk: "Auf „<drive>“ ist kein Platz mehr frei." (without
    /// a drive name the errno text). For a refused access: "Quorvel darf
    /// „<drive>“ nicht lesen." / "Quorvel darf nicht auf „<drive>“
    /// schreiben.", without a drive "Quorvel darf den Ordner „<folder>“ nicht
    /// lesen." / "Quorvel darf nicht in den Ordner „<folder>“ schreiben."
    QString message() const override;

private:
    Side m_side;
    QString m_drive;
    QString m_folder;
};

} // namespace kelvast
