#pragma once

// Where the record files of a team project live, hidden behind one
// contract: read a file with its eTag, write it only under the eTag read
// (or only when new), list the file names of a folder. The drive store
// (DriveTeamStore) keeps a team's files on OneDrive or SharePoint; a local
// folder store keeps the personal assignments.
//
// Paths are relative to the store's root, "/" between parts, no leading
// "/". Every operation blocks (disk, network) and is called off the GUI
// thread; the stop token ends it with CancelledError.

#include "core/KelvastError.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace kelvast::team {

/// A file's bytes with the eTag of exactly that content.
struct VersionedData {
    QByteArray data;
    QString eTag;

    bool operator==(const VersionedData&) const = default;
};

inline size_t qHash(const VersionedData& value, size_t seed = 0)
{
    return qHashMulti(seed, value.data, value.eTag);
}

/// A decoded record with the eTag of the file it was read from, or of the
/// write that created it: the precondition of its next write.
template <typename T> struct Versioned {
    T value;
    QString eTag;

    bool operator==(const Versioned&) const = default;
};

/// A store write that did not happen. `conflict`: its precondition failed,
/// the file changed since it was read or exists although none was expected.
/// `tooLarge`: the bytes are more than any store reads back
/// (TeamMetadataStore::fileSizeLimit), refused before anything is sent. The
/// file stays as it was.
class TeamStoreError : public ErrorBase<TeamStoreError> {
public:
    enum class Kind { conflict, tooLarge };

    static TeamStoreError conflict(QString path) { return TeamStoreError(Kind::conflict, std::move(path)); }
    static TeamStoreError tooLarge(QString path) { return TeamStoreError(Kind::tooLarge, std::move(path)); }

    Kind kind() const { return m_kind; }
    /// The store path of the file concerned.
    const QString& path() const { return m_path; }
    /// "Jemand anderes hat gerade geändert. Versuch es noch einmal." for every
    /// conflict, "Der Eintrag wäre größer als 2 MiB und wird nicht
    /// gespeichert." for data too large.
    QString message() const override;

    bool operator==(const TeamStoreError& other) const { return m_kind == other.m_kind && m_path == other.m_path; }

private:
    TeamStoreError(Kind kind, QString path) : m_kind(kind), m_path(std::move(path)) {}
    Kind m_kind;
    QString m_path;
};

inline size_t qHash(const TeamStoreError& error, size_t seed = 0)
{
    return qHashMulti(seed, int(error.kind()), error.path());
}

class TeamMetadataStore {
public:
    /// The largest file a store reads (2 MiB); every store refuses to write
    /// more, so nothing is stored that no member could read again.
    static constexpr qint64 fileSizeLimit = 2'097'152;

    virtual ~TeamMetadataStore() = default;

    /// Throws TeamStoreError::tooLarge for data above `fileSizeLimit`. Every
    /// `write` calls it before it sends or stores anything.
    static void checkSize(const QByteArray& data, const QString& path);

    /// The current bytes and eTag; absent when no file is at the path.
    virtual std::optional<VersionedData> read(const QString& path, std::stop_token stop = {}) const = 0;
    /// `read` for a series of files: the bytes replace the content of the
    /// caller's buffer and the eTag comes back; absent, with the buffer
    /// empty, when no file is at the path. A store that reads straight into
    /// the buffer's room spares an allocation per file; the default reads
    /// with `read` and moves the bytes in.
    virtual std::optional<QString> readInto(const QString& path, QByteArray& buffer, std::stop_token stop = {}) const
    {
        std::optional<VersionedData> found = read(path, stop);
        if (!found) {
            buffer.resize(0);
            return std::nullopt;
        }
        buffer = std::move(found->data);
        return std::move(found->eTag);
    }
    /// Writes and returns the new eTag. With `ifMatch` the file is replaced
    /// only while its eTag is still that one; without, it is created only
    /// when nothing is at the path. Missing folders are created. Data above
    /// `fileSizeLimit` throws TeamStoreError::tooLarge before anything is
    /// sent. A failed
    /// precondition throws TeamStoreError::conflict and changes nothing; a
    /// store may count the write as done when the file already holds exactly
    /// these bytes.
    virtual QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                          std::stop_token stop = {}) const = 0;
    /// The names of the files directly in the folder; an empty list for a
    /// folder that does not exist. Subfolders are not listed.
    virtual QStringList fileNames(const QString& folder, std::stop_token stop = {}) const = 0;
    /// A short text that differs whenever the file at the path may have
    /// changed since the text was given, so that what was decoded from the
    /// file can be kept; absent when the store cannot tell (the default), the
    /// file is missing, or it changed so recently that a further change could
    /// still leave the text as it is.
    virtual std::optional<QByteArray> stamp(const QString& path) const
    {
        (void)path;
        return std::nullopt;
    }
    /// Whether `read`, `readInto` and `stamp` may run on several threads at
    /// once, so that a folder of records is read side by side; not by
    /// default.
    virtual bool readsConcurrently() const { return false; }
};

} // namespace kelvast::team
