#pragma once

// The user's list of library photos meant for Unsplash, each with the stage
// its submission has reached: a candidate, prepared (a copy for the
// submission lies somewhere), submitted by the user, or online. A plain
// value without I/O except `load` and `save`; its owner, the application's
// Unsplash service, applies the operations one after another on the GUI
// thread and saves after each change.
//
// The file is JSON without a version field: sorted keys, two-space
// indentation, dates as ISO-8601 text in UTC with whole seconds and "Z",
// written atomically after the folder is created.

#include "core/RelativePath.h"
#include "files/CacheFile.h"
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashProfile.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

namespace kelvast::unsplash {

/// In this order (the order of the summary).
enum class UnsplashPortfolioState { candidate, prepared, submitted, online };

namespace unsplashPortfolioState {

inline constexpr std::array<UnsplashPortfolioState, 4> allCases{
    UnsplashPortfolioState::candidate, UnsplashPortfolioState::prepared, UnsplashPortfolioState::submitted,
    UnsplashPortfolioState::online};

/// "candidate", "prepared", "submitted", "online".
QString rawValue(UnsplashPortfolioState state);
std::optional<UnsplashPortfolioState> fromRawValue(const QString& raw);
/// "Kandidat", "Bereitgestellt", "Eingereicht", "Online".
QString label(UnsplashPortfolioState state);
/// The stage after this one; none after `online`.
std::optional<UnsplashPortfolioState> next(UnsplashPortfolioState state);

} // namespace unsplashPortfolioState

struct UnsplashPortfolioEntry {
    /// The library photo; the identity of the entry.
    RelativePath path{};
    UnsplashPortfolioState state = UnsplashPortfolioState::candidate;
    UnsplashPhotoMetadata metadata{};
    QDateTime markedAt{};
    std::optional<QDateTime> preparedAt{};
    /// Where the prepared copy lies, as the caller names it; never read.
    std::optional<QString> preparedFile{};
    std::optional<QDateTime> submittedAt{};
    std::optional<QString> photoID{};
    std::optional<QDateTime> metadataSentAt{};
    /// Confirmed checklist questions, ascending without duplicates.
    QStringList confirmedChecks{};

    bool operator==(const UnsplashPortfolioEntry&) const = default;

    /// A new candidate for `path` marked at `at`, with empty texts.
    static UnsplashPortfolioEntry fresh(const RelativePath& path, const QDateTime& at);

    /// Online with a photo id, texts not empty and not yet sent.
    bool hasPendingMetadata() const;
};

/// The verdict on preparing a list of photos.
struct UnsplashPreparation {
    enum class Kind { nothingReady, needsLicense, blocked, open, ready };

    Kind kind = Kind::nothingReady;
    /// The paths of `blocked`, `open` and `ready`.
    QList<RelativePath> paths{};

    bool operator==(const UnsplashPreparation&) const = default;
};

struct UnsplashPortfolio {
    /// In the order in which they were first added.
    QList<UnsplashPortfolioEntry> entries{};
    std::optional<QDateTime> licenseConfirmedAt{};

    bool operator==(const UnsplashPortfolio&) const = default;

    bool licenseConfirmed() const { return licenseConfirmedAt.has_value(); }

    /// The first entry with that path.
    std::optional<UnsplashPortfolioEntry> entry(const RelativePath& path) const;
    QList<UnsplashPortfolioEntry> entriesIn(UnsplashPortfolioState state) const;

    /// A new candidate unless the path has an entry in any state.
    void mark(const RelativePath& path, const QDateTime& at);
    /// Removes every entry of the path that is not online.
    void unmark(const RelativePath& path);
    /// Replaces the first entry with the same path, or appends it.
    void update(const UnsplashPortfolioEntry& entry);
    void setMetadata(const UnsplashPhotoMetadata& metadata, const RelativePath& path, const QDateTime& at);
    /// Online with `photoID`; the texts count as not yet sent.
    void setMetadata(const UnsplashPhotoMetadata& metadata, const RelativePath& path, const QString& photoID,
                     const QDateTime& at);
    /// Nothing without an entry.
    void setCheck(const QString& id, bool confirmed, const RelativePath& path);
    UnsplashPreparation preparation(const QList<RelativePath>& paths, const QSet<RelativePath>& ready,
                                    const QSet<RelativePath>& blocked) const;
    /// A candidate becomes prepared; the date and file are overwritten.
    void markPrepared(const RelativePath& path, const QString& file, const QDateTime& at);
    /// Anything but online becomes submitted; the first date stays.
    void markSubmitted(const RelativePath& path, const QDateTime& at);
    /// Nothing without an entry.
    void markMetadataSent(const RelativePath& path, const QDateTime& at);
    /// Matched entries become online with the match's photo id; the answer
    /// lists the paths that became online through this call, in match order.
    QList<RelativePath> apply(const QList<UnsplashMatch>& matches);

    /// "2 Kandidaten · 1 online", or "Noch nichts für Unsplash markiert".
    QString summary() const;

    Json toJson() const;
    /// Throws DecodingError on anything the file must not hold.
    static UnsplashPortfolio fromJson(const Json& json);

    /// What a load found.
    enum class LoadProblem { missing, unreadable, tooLarge };
    /// The portfolio of the file, or why there is none: `missing` when no
    /// file is there, `tooLarge` for a file above `limit` bytes (not read;
    /// the caller may keep it aside without reading it), `unreadable` for
    /// everything else (a file that cannot be read or decoded), which the
    /// caller may set aside.
    static std::variant<UnsplashPortfolio, LoadProblem> read(const QString& path, qint64 limit = cachefile::readLimit);
    /// None on any failure, without a message.
    static std::optional<UnsplashPortfolio> load(const QString& path);
    /// Creates the folder, then replaces the file atomically. Throws
    /// PosixError; the value and the previous file stay untouched.
    void save(const QString& path) const;

private:
    /// The entry of `path` or a new one at `at`.
    UnsplashPortfolioEntry taken(const RelativePath& path, const QDateTime& at) const;
};

} // namespace kelvast::unsplash
