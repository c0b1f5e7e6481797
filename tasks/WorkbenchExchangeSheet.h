#pragma once

// The workbench sheet: the one file the computer writes for the phone
// companion, ".kelvast/werkbank.json" in the library folder. A snapshot of
// the assignments, brands and open drafts the phone may show and work on,
// the number of edited versions per recording, the Unsplash portfolio lines
// and the pairing check by which a paired phone knows the sheet is ours.
//
// `writeSheet` writes only when the content changed or the heartbeat has
// run out, comparing against the file on disk (so the rule holds across
// restarts); `readSheet` reads tolerantly: whatever cannot be used counts as
// no sheet. Both reach the exchange folder only as a real folder below the
// library (never through a link) and read only a regular file, within the cap.

#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/ContentDraft.h"
#include "tasks/WorkbenchExchangeForm.h"
#include "tasks/WorkbenchExchangePairing.h"

#include "core/Realm.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace kelvast::tasks::WorkbenchExchange {

/// One assignment offered to the phone.
struct Entry {
    Assignment assignment;
    /// The assignment belongs to a team project (else the personal store).
    bool isTeam = false;
    /// The team project's title.
    std::optional<QString> project;
    /// The assignee's display name, absent when nobody or no name is known.
    std::optional<QString> personName;

    Entry() = default;
    Entry(Assignment assignment, bool isTeam, std::optional<QString> project = std::nullopt,
          std::optional<QString> personName = std::nullopt);

    /// `work` for a team assignment, else `personal`.
    Realm realm() const { return isTeam ? Realm::work : Realm::personal; }

    bool operator==(const Entry&) const = default;
};

size_t qHash(const Entry& entry, size_t seed = 0) noexcept;

/// One Unsplash portfolio line for a recording of the library.
struct StockLine {
    RelativePath path;
    QString text;
    /// Only ever a link that `isUnsplashLink` accepts.
    std::optional<QUrl> link;

    StockLine() = default;
    /// Keeps the link only when it passes the link rule.
    StockLine(RelativePath path, QString text, std::optional<QUrl> link = std::nullopt);

    /// Unsplash's own domain name.
    static QString unsplashDomain() { return QStringLiteral("unsplash.com"); }
    /// The scheme is "https" and the host (percent-encoded form) is
    /// "unsplash.com" or ends with ".unsplash.com", both compared lower-case.
    static bool isUnsplashLink(const QUrl& link);

    /// Path by its exact text (see `RelativePath::string`), text and link.
    bool operator==(const StockLine& other) const;
};

size_t qHash(const StockLine& line, size_t seed = 0) noexcept;

struct Sheet {
    qint64 version = WorkbenchExchange::version;
    /// When the content last changed; kept across rewrites of unchanged content.
    QDateTime writtenAt;
    /// The stamp of the latest write.
    std::optional<QDateTime> checkedAt;
    /// Team assignments assigned to the user go to the phone.
    bool sharesTeam = false;
    /// The address by which assignments name the user as assignee.
    QString me;
    /// The user has a team side at all.
    bool hasWorkSide = false;
    QList<Entry> entries;
    QList<BrandProfile> brands;
    QList<ContentDraft> drafts;
    /// Edited versions per recording, keyed by its library-relative path text.
    QMap<QString, qint64> versions;
    QList<StockLine> unsplash;
    /// Ids (text form) of the current inbox changes that the receipt records as done.
    QStringList appliedInbox;
    /// The pairing check (32 bytes); absent when no pairing code is stored.
    std::optional<QByteArray> pairingCheck;

    Sheet() = default;
    /// A new sheet without archived assignments, archived brands and drafts
    /// that are not open (the order of the rest kept); `checkedAt` and
    /// `pairingCheck` absent.
    Sheet(QDateTime writtenAt, QString me, bool hasWorkSide, QList<Entry> entries, const QList<BrandProfile>& brands,
          const QList<ContentDraft>& drafts, QMap<QString, qint64> versions, QList<StockLine> unsplash,
          QStringList appliedInbox, bool sharesTeam);

    /// The same sheet with `writtenAt` at the distant past and no `checkedAt`.
    Sheet content() const;
    /// The later of `writtenAt` and `checkedAt`.
    QDateTime lastSeen() const;
    /// Entries whose assignment is not posted.
    qint64 openCount() const;
    /// The first entry whose assignment has the id.
    std::optional<Entry> entry(const QUuid& assignmentID) const;
    /// The first brand with the id; absent for an absent id.
    std::optional<BrandProfile> brand(const std::optional<QUuid>& brandID) const;
    /// The count under the path's text, 0 without one.
    qint64 versionsOf(const RelativePath& path) const;
    /// The first line whose path text equals the path's text exactly.
    std::optional<StockLine> unsplashFor(const RelativePath& path) const;
    /// Absent without a pairing check; else whether it is the key's check.
    std::optional<bool> pairs(const PairingKey& key) const;

    bool operator==(const Sheet&) const = default;

    /// The file's bytes in the exchange form.
    QByteArray encode() const;
    /// Reads the file's bytes; throws DecodingError for anything unusable
    /// (no JSON, a missing or wrongly typed required key, a date with a
    /// fraction, a path that is no library path). The version is not checked.
    static Sheet decode(const QByteArray& bytes);
};

size_t qHash(const Sheet& sheet, size_t seed = 0) noexcept;

/// Writes the sheet into `sheetPath` below the library folder unless its
/// content is what the file holds and the heartbeat has not run out since
/// the file's `lastSeen`; returns whether it wrote. The stamp (`checkedAt`,
/// else `writtenAt`) becomes the written `checkedAt`; unchanged content keeps
/// the file's `writtenAt`. Throws the error of making the exchange folder
/// (PosixError, or SafeReader::Refused for a link or file in its place) or
/// of writing the file; the old file then stays as it was.
bool writeSheet(const Sheet& sheet, const QString& library);

/// The sheet in the library, or absent when there is none or it cannot be
/// used (not a regular file, over `maxSheetBytes`, unreadable, another
/// version). Never throws.
std::optional<Sheet> readSheet(const QString& library);

} // namespace kelvast::tasks::WorkbenchExchange
