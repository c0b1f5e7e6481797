#pragma once

// The metadata store over a folder on this computer: the personal
// assignments and shot wishes, the brands and drafts of a library. Every
// path stays inside the root and names a ".json" file; every file is tagged
// with a digest of its content, and all writers of one root, in this
// process and in any other, take turns on the lock file ".brevlin-store.lock"
// in the root, so a tag check and the write that follows it are one step.
//
// Every operation blocks on the disk (the write also on the lock) and runs
// off the GUI thread.

#include "team/TeamMetadataStore.h"

#include "core/KelvastError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace kelvast::tasks {

class LocalMetadataStore : public team::TeamMetadataStore {
public:
    /// A path the store will not touch: absolute, with a ".." or a control
    /// character, without components, not naming a ".json" file, or lying
    /// outside the root.
    class Refused : public ErrorBase<Refused> {
    public:
        explicit Refused(QString path) : m_path(std::move(path)) {}
        /// The path exactly as the caller passed it.
        const QString& path() const { return m_path; }
        /// "Quorvel schreibt dort nicht: " and the path.
        QString message() const override;
        bool operator==(const Refused& other) const { return m_path == other.m_path; }

    private:
        QString m_path;
    };

    /// The largest record file read or written (32 MiB). The largest real
    /// record is an assignment: one whose material is an adventure of
    /// 50,000 files takes 3.3 MB, one holding every file of a library of
    /// 500,000 files as material 29.7 MB. A larger file is not read: it
    /// counts as unreadable (a folder load names it among the files it
    /// could not read, as one that does not decode) and stays as it is.
    static constexpr qint64 defaultRecordLimit = qint64(32) << 20;

    /// Remembers the root folder; touches no file. Records above
    /// `recordLimit` bytes are neither read nor written.
    explicit LocalMetadataStore(const QString& root, qint64 recordLimit = defaultRecordLimit);

    /// The absolute root folder.
    const QString& root() const { return m_root; }

    /// ".brevlin-store.lock", in the root, created empty (0600) on the first
    /// write and left in place.
    static QString lockFileName();
    /// Whether a file name ends with ".json" in any letter case (lower-cased
    /// as Unicode does): the names of record files.
    static bool isRecordName(const QString& name);
    /// The tag of a content: the first 40 lower-case hexadecimal digits of
    /// its SHA-256. Any change of the bytes changes it.
    static QString versionTag(const QByteArray& data);

    /// The bytes and tag of the file; absent when it cannot be read (missing,
    /// no permission, a folder in its place, larger than the record limit).
    /// Throws Refused for a path the store will not touch.
    std::optional<team::VersionedData> read(const QString& path, std::stop_token stop = {}) const override;
    /// `read` into the room of the caller's buffer, which a load of a whole
    /// folder keeps from one file to the next.
    std::optional<QString> readInto(const QString& path, QByteArray& buffer, std::stop_token stop = {}) const override;
    /// Device, file number, size, modification and change times; absent
    /// for a file changed less than two seconds ago (a change within the
    /// file system's clock tick would keep the times). Throws Refused for a
    /// path the store will not touch.
    std::optional<QByteArray> stamp(const QString& path) const override;
    /// Reads share nothing but the root: any number may run at once.
    bool readsConcurrently() const override { return true; }
    /// Writes under the store lock: without `ifMatch` only when no file can be
    /// read at the path (a new file is committed without ever replacing one
    /// that appeared meanwhile), with `ifMatch` only when the file's current
    /// tag is exactly that one (replaced atomically). Creates the root and the
    /// file's folder as needed. Throws Refused before anything else,
    /// PosixError(kTooLarge) for data above the record limit,
    /// TeamStoreError::conflict when the condition fails, PosixError when the
    /// disk refuses.
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop = {}) const override;
    /// The names of the regular, visible files directly in the folder (the
    /// root for an empty path), every name, sorted in plain text order. An
    /// empty list for a folder that is missing, unreadable, or whose path is
    /// invalid or leads outside the root.
    QStringList fileNames(const QString& folder, std::stop_token stop = {}) const override;

private:
    /// The absolute path of a record file; throws Refused.
    QString checkedPath(const QString& path) const;

    QString m_root;
    qint64 m_recordLimit;
};

} // namespace kelvast::tasks
