#pragma once

// Take-over of the earlier version's data folder ("Brevlin"): every file is
// copied into a staging folder beside this system's data folder and proved
// against its source by byte count and SHA-256; whatever stood at the
// destination is set aside (never overwritten), a report "umstieg.json" is
// written into the copy, and only then the copy is moved into place. The
// earlier folder is only read.
//
// The lock file ".lock" of the running instance in the destination stays
// where it is: it is neither set aside nor replaced, so the lock this
// process holds keeps guarding the data folder. When a step after setting
// the old destination aside fails, it is put back before the error is
// passed on.

#include "core/KelvastError.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvast {

namespace DataTakeover {

/// "Brevlin": the last component the earlier data folder must have.
QString folderName();
/// "umstieg.json": the report written into the new data folder.
QString markerName();

struct Report {
    qint64 files = 0;
    qint64 bytes = 0;
    QString source;
    QDateTime date;
    std::optional<QString> keptAside;
    bool operator==(const Report&) const = default;
};

/// The report file's text: pretty-printed JSON with sorted keys, the date
/// as ISO-8601 in UTC, "keptAside" left out when absent.
QByteArray encode(const Report& report);
/// Reads a report; absent on any failure.
std::optional<Report> decode(const QByteArray& bytes);

/// The take-over's own errors; anything else comes as PosixError.
class Problem : public ErrorBase<Problem> {
public:
    enum class Case {
        copyFailed, // a folder could not be listed, a file not copied or read for its proof
        mismatch, // a copy differs from its source
        notTheDataFolder, // the source is not the earlier data folder
        alreadyDone, // the destination already holds a readable report
    };
    Problem(Case c, QString path = {}) : m_case(c), m_path(std::move(path)) {}
    Case problemCase() const { return m_case; }
    /// For copyFailed and mismatch: the path relative to the earlier folder.
    const QString& path() const { return m_path; }
    QString message() const override;
    bool operator==(const Problem& other) const
    {
        return m_case == other.m_case
            && ((m_case != Case::copyFailed && m_case != Case::mismatch) || m_path == other.m_path);
    }

private:
    Case m_case;
    QString m_path;
};

/// The folder is named exactly "Brevlin" and holds one of the signs of the
/// earlier data ("arrangement.json", "ratings", …).
bool looksLikeDataFolder(const QString& folder);

/// The report in `folder`; absent when it is missing or does not decode.
std::optional<Report> report(const QString& folder);

/// Takes the earlier data over from `source` into `destination`.
/// Throws Problem or PosixError.
Report run(const QString& source, const QString& destination, const QDateTime& now);

/// The name under which a non-empty destination is set aside, before a
/// counter is added: "<name>.vorher-yyyy-MM-dd-HHmmss" in local time.
QString setAsideBase(const QString& name, const QDateTime& now);

} // namespace DataTakeover

} // namespace kelvast
