#pragma once

// One condition on a recording of the library (stars, adventure, stage,
// photo or video, format, capture time, posted, used in an assignment,
// secured only once, edited, file type, device, camera model, length, in
// OneDrive): the building block of smart collections.

#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/PixelSize.h"
#include "core/RelativePath.h"
#include "library/MediaClassifier.h"
#include "library/TripCatalog.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace kelvast {

enum class FileType { raw, jpeg, video };
inline constexpr std::array<FileType, 3> allFileTypes{FileType::raw, FileType::jpeg, FileType::video};
QString toString(FileType type);
std::optional<FileType> fileTypeFromString(const QString& text);
QString label(FileType type);
/// The type of a library path; absent without extension or for sidecars and
/// unknown formats.
std::optional<FileType> fileTypeOf(const RelativePath& path);

enum class MediaChoice { photo, video };
inline constexpr std::array<MediaChoice, 2> allMediaChoices{MediaChoice::photo, MediaChoice::video};
QString toString(MediaChoice choice);
std::optional<MediaChoice> mediaChoiceFromString(const QString& text);
QString label(MediaChoice choice);

struct RatingCondition {
    enum class Mode { atLeast, exactly, rejected, notRejected, unrated };
    Mode mode = Mode::atLeast;
    qint64 stars = 0; ///< for atLeast and exactly
    bool operator==(const RatingCondition& other) const
    {
        const bool counted = mode == Mode::atLeast || mode == Mode::exactly;
        return mode == other.mode && (!counted || stars == other.stars);
    }
    static RatingCondition atLeast(qint64 n) { return {Mode::atLeast, n}; }
    static RatingCondition exactly(qint64 n) { return {Mode::exactly, n}; }
    static RatingCondition rejected() { return {Mode::rejected, 0}; }
    static RatingCondition notRejected() { return {Mode::notRejected, 0}; }
    static RatingCondition unrated() { return {Mode::unrated, 0}; }
};

struct CollectionHit {
    LibraryFile file;
    QString tripID;
    MediaFacts facts;
    bool operator==(const CollectionHit&) const = default;
};

/// What a rule may consult, keyed by the file's library path.
struct CollectionContext {
    QList<Trip> trips;
    QHash<QString, qint64> ratings;
    QHash<RelativePath, PixelSize> dimensions;
    QHash<RelativePath, qint64> usage;
    QSet<RelativePath> posted;
    std::optional<QHash<RelativePath, qint64>> copies;
    QHash<RelativePath, double> durations;
    std::optional<QSet<RelativePath>> oneDrive;
    std::optional<QSet<RelativePath>> edited;
    QList<CollectionHit> candidates;

    /// How a context is made: whole at once, or with its candidates and the
    /// composed form of its ratings left for `complete()`, so that this pass
    /// over every recording can run on another thread.
    enum class Making { now, deferred };
    /// The candidates and the composed ratings are still to be made.
    bool deferred = false;

    CollectionContext() = default;
    CollectionContext(QList<Trip> trips, QHash<QString, qint64> ratings, QHash<RelativePath, PixelSize> dimensions,
                      QHash<RelativePath, qint64> usage, QSet<RelativePath> posted,
                      std::optional<QHash<RelativePath, qint64>> copies, std::optional<QSet<RelativePath>> edited,
                      Making making = Making::now);
    static CollectionContext fromFiles(const QList<LibraryFile>& files, const MediaMetadataTable& metadata,
                                       QHash<QString, qint64> ratings, QHash<RelativePath, PixelSize> dimensions,
                                       QHash<RelativePath, qint64> usage, QSet<RelativePath> posted,
                                       std::optional<QHash<RelativePath, qint64>> copies,
                                       std::optional<QSet<RelativePath>> edited);
    /// Replaces the trips and rebuilds the candidates.
    void setTrips(QList<Trip> trips);
    /// Makes what a deferred context left out; a whole one stays as it is.
    void complete();
    /// The number of the trips' photos and videos (the candidates at most).
    qsizetype recordings() const;

    /// The effective rating of a file (ratings are keyed by composed path text).
    std::optional<qint64> rating(const RelativePath& path) const;
};

struct CollectionRule {
    enum class Field {
        rating,
        adventure,
        stage,
        kind,
        orientation,
        captured,
        posted,
        usedInTask,
        singleCopy,
        edited,
        fileType,
        device,
        camera,
        duration,
        inOneDrive,
    };
    static constexpr std::array<Field, 15> allFields{
        Field::rating,   Field::adventure, Field::stage,      Field::kind,       Field::orientation,
        Field::captured, Field::posted,    Field::usedInTask, Field::singleCopy, Field::edited,
        Field::fileType, Field::device,    Field::camera,     Field::duration,   Field::inOneDrive,
    };

    struct Bounds {
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        bool operator==(const Bounds&) const = default;
    };
    struct Length {
        std::optional<double> min;
        std::optional<double> max;
        bool operator==(const Length&) const = default;
    };

    Field field = Field::rating;
    /// The parameter of the case: rating, text (folder or name), media choice,
    /// orientation, capture bounds, flag, file type, device or length.
    std::variant<RatingCondition, QString, MediaChoice, PixelSize::Orientation, Bounds, bool, FileType, Device, Length>
        value = RatingCondition::atLeast(4);

    bool operator==(const CollectionRule&) const = default;

    static CollectionRule rating(RatingCondition c) { return {Field::rating, c}; }
    static CollectionRule adventure(QString folder) { return {Field::adventure, std::move(folder)}; }
    static CollectionRule stage(QString name) { return {Field::stage, std::move(name)}; }
    static CollectionRule kind(MediaChoice c) { return {Field::kind, c}; }
    static CollectionRule orientation(PixelSize::Orientation o) { return {Field::orientation, o}; }
    static CollectionRule captured(std::optional<QDateTime> from, std::optional<QDateTime> to)
    {
        return {Field::captured, Bounds{std::move(from), std::move(to)}};
    }
    static CollectionRule posted(bool v) { return {Field::posted, v}; }
    static CollectionRule usedInTask(bool v) { return {Field::usedInTask, v}; }
    static CollectionRule singleCopy(bool v) { return {Field::singleCopy, v}; }
    static CollectionRule edited(bool v) { return {Field::edited, v}; }
    static CollectionRule fileType(FileType t) { return {Field::fileType, t}; }
    static CollectionRule device(Device d) { return {Field::device, d}; }
    static CollectionRule camera(QString name) { return {Field::camera, std::move(name)}; }
    static CollectionRule duration(std::optional<double> min, std::optional<double> max)
    {
        return {Field::duration, Length{min, max}};
    }
    static CollectionRule inOneDrive(bool v) { return {Field::inOneDrive, v}; }

    /// The German title of the rule; dates in `timeZone`.
    QString label(const QTimeZone& timeZone) const;
    QString label() const;
    bool needsDimensions() const { return field == Field::orientation; }
    bool needsDurations() const { return field == Field::duration; }
    bool matches(const CollectionHit& hit, const CollectionContext& context) const;

    /// The stored object; dates as ISO-8601 text.
    Json toJson() const;
    /// Throws DecodingError for an unknown type or mode or a missing key.
    static CollectionRule fromJson(const Json& value);
};

QString toString(CollectionRule::Field field);
std::optional<CollectionRule::Field> collectionFieldFromString(const QString& text);
QString label(CollectionRule::Field field);
CollectionRule defaultRule(CollectionRule::Field field);

/// Clock text of a number of seconds: "1:30", "60:00".
QString clockText(double seconds);

} // namespace kelvast
