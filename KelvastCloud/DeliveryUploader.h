#pragma once

// Hands the finished files of one assignment over to the work cloud target:
// below the target's folder, in "Aufträge", in a folder named after the
// assignment. Nothing on the drive is ever replaced, every file sent is
// verified, files whose content already lies in the folder count as
// delivered, and a file that cannot go up does not stop the others. The
// answer is a `DeliveryLink`: what went where, the folder's web address,
// the problems met and when.
//
// `upload` blocks and runs off the GUI thread, one step and one file after
// another; its callbacks are called on that thread, so a caller that shows
// them queues them to the GUI thread itself.

#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/OneDriveClient.h"
#include "core/DateCoding.h"
#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/Realm.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace kelvast {

/// One finished delivery.
struct DeliveryLink {
    Realm realm = Realm::work;
    QString driveName;
    /// The delivery folder below the drive root (`DeliveryUploader::folder`).
    QString folder;
    /// The delivered files relative to `folder`, in the order of the local
    /// names they came from.
    QStringList files;
    /// The folder's own web address on the drive; absent when it could not
    /// be fetched.
    std::optional<QUrl> webURL;
    /// One line per file that was not delivered, in the order met.
    QStringList problems;
    QDateTime at;

    /// "Eine Datei" or "<n> Dateien", " in ", the realm's title, ": ", the
    /// drive's name, " › " and the folder.
    QString sentence() const;

    bool operator==(const DeliveryLink&) const = default;

    /// {"realm", "driveName", "folder", "files", "problems", "at"} and
    /// "webURL" when there is one; "at" in the given date form (the record
    /// that stores the link chooses it).
    Json toJson(const json::DateCoding& dates = json::DateCoding::secondsSince2001()) const;
    /// Every key but "webURL" is required. Throws DecodingError.
    static DeliveryLink fromJson(const Json& value,
                                 const json::DateCoding& dates = json::DateCoding::secondsSince2001());
};

size_t qHash(const DeliveryLink& link, size_t seed = 0);

/// A delivery in which not one file arrived. It has no sentence of its own:
/// the caller shows the problem lines.
class DeliveryError : public ErrorBase<DeliveryError> {
public:
    enum class Kind { nothingDelivered };

    static DeliveryError nothingDelivered(QStringList problems);

    Kind kind() const { return m_kind; }
    const QStringList& problems() const { return m_problems; }
    /// The problem lines, one per line; the general sentence of a failed
    /// action when there are none.
    QString message() const override;

    bool operator==(const DeliveryError& other) const
    {
        return m_kind == other.m_kind && m_problems == other.m_problems;
    }

private:
    DeliveryError(Kind kind, QStringList problems) : m_kind(kind), m_problems(std::move(problems)) {}

    Kind m_kind;
    QStringList m_problems;
};

struct DeliveryUploader {
    /// "Aufträge": the folder below the target's folder holding every delivery.
    static const QString folderName;

    /// Called with the files done and the files to send.
    using Progress = std::function<void(qsizetype done, qsizetype total)>;
    /// Called with a problem line worded with the error's own sentence.
    using Detail = std::function<void(const QString& line)>;

    /// The drive client of the work target's account and drive.
    OneDriveClient client;
    /// The work target: its folder, realm and drive name are used.
    CloudTarget target;

    DeliveryUploader(OneDriveClient client, CloudTarget target);

    /// The target's folder, "Aufträge" and the assignment name made a safe
    /// folder name (`FolderName::safe`), joined by "/".
    QString folder(const QString& assignmentName) const;

    /// The short reason of a problem line: "Upload abgelehnt (<status>)" for
    /// a refused drive request, "Arbeitskonto nicht angemeldet" when the
    /// sign-in is missing or no longer valid, "Netz weg" for a failure of the
    /// network transport, "Upload nicht möglich" for anything else.
    static QString problemSentence(const std::exception_ptr& error);

    /// Runs one delivery of the local files (absolute paths). Ends with the
    /// error when a file cannot be fingerprinted, the folder cannot be listed
    /// or created, and with DeliveryError::nothingDelivered when no file is
    /// delivered.
    DeliveryLink upload(const QStringList& files, const QString& assignmentName, const QDateTime& at,
                        const Progress& progress, const Detail& detail) const;
};

} // namespace kelvast
