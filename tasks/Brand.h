#pragma once

// A brand: the unit content is planned and published for. Its accounts on
// the platforms, colour and image, the knowledge page the assistant reads,
// the posting rhythm, the content pillars and the time zone its posts are
// planned in. One JSON file per brand, named after its id; reading is
// tolerant key by key, only a missing or unreadable id fails.

#include "tasks/AssignmentFormat.h"
#include "tasks/Platform.h"

#include "core/Json.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

/// One account of a brand on one platform.
struct BrandAccount {
    Platform platform = Platform::instagram;
    QString handle;

    BrandAccount() = default;
    /// The handle is cleaned by `normalized`.
    BrandAccount(Platform platform, const QString& handle);

    /// A typed handle cleaned: every white-space character (line breaks
    /// included) removed and every "@" before the first other character;
    /// letter case as typed. Only "@" and blanks give the empty text.
    static QString normalized(const QString& handle);
    /// "@" and the handle.
    QString label() const;

    bool operator==(const BrandAccount&) const = default;
};

/// One goal of the posting rhythm: so many posts of a format per week, or
/// of all posts together without a format.
struct RhythmGoal {
    std::optional<AssignmentFormat> format;
    qint64 perWeek = 0;

    RhythmGoal() = default;
    /// A negative count becomes 0 (only here: a stored one is read as it is).
    RhythmGoal(const std::optional<AssignmentFormat>& format, qint64 perWeek);

    /// The format's raw value, "all" for the total goal.
    QString id() const;
    /// "3 Reels pro Woche", "1 Post pro Woche".
    QString label() const;

    bool operator==(const RhythmGoal&) const = default;
};

struct BrandProfile {
    static constexpr qint64 currentSchema = 1;
    /// The folder of the brands files in a store or a project's metadata
    /// folder: "marken".
    static QString storeFolder() { return QStringLiteral("marken"); }

    QUuid id;
    QString name;
    /// One per platform while kept through `setHandle`.
    QList<BrandAccount> accounts;
    /// Kept as written, not interpreted.
    std::optional<QString> colorHex;
    std::optional<RelativePath> imagePath;
    /// Markdown; empty until written.
    QString knowledge;
    QList<RhythmGoal> goals;
    QStringList pillars;
    bool archived = false;
    QDateTime created;
    QDateTime updated;
    std::optional<QString> timeZoneID;

    BrandProfile() = default;
    /// A new brand: `updated` equals `created`, everything else empty.
    BrandProfile(const QUuid& id, const QString& name, const QDateTime& created);

    /// "Europe/Berlin", or UTC where the system does not know that zone.
    static QTimeZone defaultTimeZone();
    /// The starting text of a knowledge page (17 lines, no final line feed).
    static const QString& knowledgeSkeleton();

    /// The zone of `timeZoneID` when the system knows it, else the default.
    QTimeZone timeZone() const;
    /// The handle of the first account on the platform.
    std::optional<QString> handle(Platform platform) const;
    /// Removes every account on the platform and, when the cleaned handle is
    /// not empty, appends one with it.
    void setHandle(const QString& handle, Platform platform);
    /// The platforms with at least one account, each once, in case order.
    QList<Platform> platforms() const;
    /// The first of the brand's platforms that takes the format, else the
    /// first platform suggested for it.
    std::optional<Platform> platform(AssignmentFormat format) const;
    /// The knowledge, or the skeleton while it is the empty text.
    QString knowledgeOrSkeleton() const;
    /// One sentence about the goals ("5 Posts pro Woche, davon 3 Reels und
    /// 2 Fotos"); absent without goals.
    std::optional<QString> rhythmLine() const;

    bool operator==(const BrandProfile&) const = default;

    /// Reads a brand key by key; throws DecodingError only when the value is
    /// no object or "id" is missing or no UUID.
    static BrandProfile read(const Json& json);
    /// The file's bytes, written with the team codec.
    QByteArray encode() const;
    /// Reads the file's bytes; throws DecodingError as `read` does and for
    /// bytes that are no JSON.
    static BrandProfile decode(const QByteArray& bytes);
};

size_t qHash(const BrandAccount& account, size_t seed = 0) noexcept;
size_t qHash(const RhythmGoal& goal, size_t seed = 0) noexcept;
size_t qHash(const BrandProfile& brand, size_t seed = 0) noexcept;
void writeJson(team::TeamJsonWriter& writer, const BrandProfile& value);

} // namespace kelvast::tasks
