#pragma once

// The drive and the folder name of a folder, and the labels the pages build
// from them ("Bibliothek (SSD)", "Backup (Dieser Rechner)"). Told from the
// path alone, so a drive that is not plugged in keeps its name.

#include <QString>

#include <cstddef>
#include <optional>

namespace quorvel {

struct LibraryLocation {
    /// The folder as it was given.
    QString url;
    /// The name of the volume the folder lies on: the folder below the
    /// desktop's mount roots ("/media/<user>/<name>", "/run/media/<user>/<name>",
    /// "/media/<name>", "/mnt/<name>") or below "/Volumes/<name>"; otherwise
    /// the computer's own disk, "diesem Rechner".
    QString driveName;
    /// The last path component of the folder as it was given.
    QString folderName;
    /// Whether the folder lies on the computer's own disk (told by its
    /// path, never by a drive's name, which may be any word).
    bool onThisComputer = false;

    LibraryLocation() = default;
    explicit LibraryLocation(const QString& folder);

    bool operator==(const LibraryLocation&) const = default;

    /// The drive as a label names it: "Dieser Rechner" for the computer's
    /// own disk, else the volume's name.
    QString driveLabel() const;
    /// "<drive> ist angesteckt, lässt sich aber nicht sicher als <role>
    /// wiedererkennen.": a disk at the folder's path that cannot be told for
    /// the one stored; a folder on the computer's own disk names the disk
    /// by the folder ("Der Datenträger mit dem Ordner „…“").
    QString unrecognizedDisk(const QString& role) const;

    /// "Bibliothek" without a location, else "Bibliothek (<drive>)".
    static QString libraryLabel(const std::optional<LibraryLocation>& location);
    /// "Backup" without a location, else "Backup (<drive>)".
    static QString backupLabel(const std::optional<LibraryLocation>& location);
    /// Drive label and folder name of a folder joined by " · "; empty without a folder.
    static QString locationLabel(const std::optional<QString>& folder);

    /// The name of the volume of a standardised path, or the computer's word.
    static QString driveOf(const QString& standardizedPath);
};

size_t qHash(const LibraryLocation& location, size_t seed = 0);

} // namespace quorvel
