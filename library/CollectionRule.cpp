/*
 * Decides whether a recording meets one condition, words that condition in German, and stores it
 * as JSON and reads it back. A rule pairs a field with a variant value, and the field picks the
 * alternative that std::get takes out, so a mismatched pair throws std::bad_variant_access in
 * label, matches and toJson. A context supplies what matches consults beyond the recording itself:
 * ratings, dimensions, usage, copies and the like. Its complete() has to run before ratings and
 * candidates are used, which the constructor does itself unless told to defer. The field table and
 * the list of rating modes hold the stored words for both writing and reading.
 */
#include "library/CollectionRule.h"

#include "core/GermanFormat.h"
#include "core/Unicode.h"
#include "library/LibraryDocument.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace kelvast {

namespace detail_CollectionRule {

// Ties a field to the word stored for it and to its German title. The stored word is plain ASCII
// and read as Latin-1, while the title may hold umlauts ("Länge") and has to be read as UTF-8.
struct FieldRow {
    CollectionRule::Field field;
    const char* raw;
    const char* label;
};

// Searched from the top by toString, collectionFieldFromString and label. A field without a row
// would get an empty stored word and an empty title, and fromJson could not read it back. Changing
// a stored word makes rules already saved with the old one fail as unknown.
const FieldRow fieldRows[] = {
    {CollectionRule::Field::rating, "rating", "Sterne"},
    {CollectionRule::Field::adventure, "adventure", "Abenteuer"},
    {CollectionRule::Field::stage, "stage", "Etappe"},
    {CollectionRule::Field::kind, "kind", "Foto oder Video"},
    {CollectionRule::Field::orientation, "orientation", "Format"},
    {CollectionRule::Field::captured, "captured", "Aufnahmezeit"},
    {CollectionRule::Field::posted, "posted", "Gepostet"},
    {CollectionRule::Field::usedInTask, "usedInTask", "In Auftrag verwendet"},
    {CollectionRule::Field::singleCopy, "singleCopy", "Gesichert"},
    {CollectionRule::Field::edited, "edited", "Bearbeitet"},
    {CollectionRule::Field::fileType, "fileType", "Dateityp"},
    {CollectionRule::Field::device, "device", "Kamera"},
    {CollectionRule::Field::camera, "camera", "Kameramodell"},
    {CollectionRule::Field::duration, "duration", "Länge"},
    {CollectionRule::Field::inOneDrive, "inOneDrive", "In OneDrive"},
};

// Indexed by the numeric value of RatingCondition::Mode in both directions, so the order has to
// follow the enum. "rejected" is at index 2 because Mode::rejected is the third enumerator.
const char* const ratingModes[] = {"atLeast", "exactly", "rejected", "notRejected", "unrated"};

/// Trims white space other than line breaks and compares case-insensitively
/// with canonically equivalent texts equal.
bool sameName(const QString& ruleName, const QString& value)
{
    // Only the rule's text is trimmed; the recording's value is compared with its spaces. A rule "
    // alpen " thus meets "Alpen". Composing both sides first lets "é" as one character equal "e"
    // plus a combining accent.
    return unicode::caseFold(unicode::nfc(unicode::trimmedSpaces(ruleName))) == unicode::caseFold(unicode::nfc(value));
}

// An absent member is a valid answer and means an open bound; a member of another type than number
// is an error that names the key.
std::optional<double> optionalNumber(const Json& o, const char* key)
{
    const Json* member = json::optionalMember(o, key);
    if (!member)
        return std::nullopt;
    if (!member->is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet: ") + QString::fromUtf8(key));
    return member->get<double>();
}

// Reads the "value" member shared by the yes/no rules. There is no default: a missing member
// fails, and so does a number such as 1 in place of true.
bool flag(const Json& o)
{
    const Json& v = json::required(o, "value");
    if (!v.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: value"));
    return v.get<bool>();
}

Json number(double value)
{
    // Whole numbers are stored as integers, so 60.0 becomes 60 while 1.5 stays a fraction. The
    // limit lies just below 2^53 (about 9.007e15), up to which a double holds every integer
    // exactly, so the cast neither loses digits nor overflows.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return qint64(value);
    return value;
}

} // namespace detail_CollectionRule

QString toString(FileType type)
{
    switch (type) {
    case FileType::raw:
        return QStringLiteral("raw");
    case FileType::jpeg:
        return QStringLiteral("jpeg");
    case FileType::video:
        return QStringLiteral("video");
    }
    return {};
}

std::optional<FileType> fileTypeFromString(const QString& text)
{
    // Inverts toString by trying each type, so the words exist in one place only. The comparison
    // is case-sensitive: "raw" is found, "RAW" is not.
    for (FileType t : allFileTypes)
        if (toString(t) == text)
            return t;
    return std::nullopt;
}

QString label(FileType type)
{
    switch (type) {
    case FileType::raw:
        return QStringLiteral("RAW");
    case FileType::jpeg:
        return QStringLiteral("JPEG");
    case FileType::video:
        return QStringLiteral("Video");
    }
    return {};
}

std::optional<FileType> fileTypeOf(const RelativePath& path)
{
    const std::optional<QString> extension = path.fileExtension();
    if (!extension)
        return std::nullopt;
    // Lowercased once for both lookups below, so "IMG.JPG" and "img.jpg" get the same type.
    const QString lower = extension->toLower();
    const std::optional<MediaKind> kind = mediakind::fromFileExtension(lower);
    // An absent kind equals neither photo nor video and falls through to the empty result. A photo
    // that isRaw does not claim counts as jpeg, whatever its actual format.
    if (kind == MediaKind::photo)
        return mediakind::isRaw(lower) ? FileType::raw : FileType::jpeg;
    if (kind == MediaKind::video)
        return FileType::video;
    return std::nullopt;
}

QString toString(MediaChoice choice)
{
    return choice == MediaChoice::photo ? QStringLiteral("photo") : QStringLiteral("video");
}

std::optional<MediaChoice> mediaChoiceFromString(const QString& text)
{
    if (text == QLatin1String("photo"))
        return MediaChoice::photo;
    if (text == QLatin1String("video"))
        return MediaChoice::video;
    return std::nullopt;
}

QString label(MediaChoice choice)
{
    return choice == MediaChoice::photo ? QStringLiteral("Foto") : QStringLiteral("Video");
}

QString toString(CollectionRule::Field field)
{
    for (const auto& row : detail_CollectionRule::fieldRows)
        if (row.field == field)
            return QString::fromLatin1(row.raw);
    return {};
}

std::optional<CollectionRule::Field> collectionFieldFromString(const QString& text)
{
    for (const auto& row : detail_CollectionRule::fieldRows)
        if (text == QLatin1String(row.raw))
            return row.field;
    return std::nullopt;
}

QString label(CollectionRule::Field field)
{
    for (const auto& row : detail_CollectionRule::fieldRows)
        if (row.field == field)
            return QString::fromUtf8(row.label);
    return {};
}

// Gives a field's starting rule with the variant alternative the field requires. Text fields start
// empty, which label() shows as a placeholder such as "Etappe"; the duration rule starts as "bis
// 1:00".
CollectionRule defaultRule(CollectionRule::Field field)
{
    using F = CollectionRule::Field;
    switch (field) {
    case F::rating:
        return CollectionRule::rating(RatingCondition::atLeast(4));
    case F::adventure:
        return CollectionRule::adventure(QString());
    case F::stage:
        return CollectionRule::stage(QString());
    case F::kind:
        return CollectionRule::kind(MediaChoice::video);
    case F::orientation:
        return CollectionRule::orientation(PixelSize::Orientation::portrait);
    case F::captured:
        // With both bounds open the rule still asks for a known capture time: matches() turns down
        // a recording without one before it looks at the bounds.
        return CollectionRule::captured(std::nullopt, std::nullopt);
    case F::posted:
        return CollectionRule::posted(false);
    case F::usedInTask:
        return CollectionRule::usedInTask(false);
    case F::singleCopy:
        return CollectionRule::singleCopy(true);
    case F::edited:
        return CollectionRule::edited(false);
    case F::fileType:
        return CollectionRule::fileType(FileType::raw);
    case F::device:
        return CollectionRule::device(Device::sony);
    case F::camera:
        return CollectionRule::camera(QString());
    case F::duration:
        return CollectionRule::duration(std::nullopt, 60.0);
    case F::inOneDrive:
        return CollectionRule::inOneDrive(false);
    }
    return CollectionRule{};
}

QString clockText(double seconds)
{
    // Rounds down, so 59.9 reads "0:59" and a minute appears only once it is complete.
    double whole = std::floor(seconds);
    if (!(whole > 0)) // negative and NaN read as 0
        whole = 0;
    // Beyond what a 64-bit count of seconds holds, show the largest one.
    const qint64 total = whole >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(whole);
    // Seconds are padded to two digits and minutes are never carried into hours: 65 gives "1:05",
    // 3600 gives "60:00".
    const qint64 rest = total % 60;
    return QString::number(total / 60) + QLatin1Char(':') + (rest < 10 ? QStringLiteral("0") : QString())
        + QString::number(rest);
}

CollectionContext::CollectionContext(QList<Trip> trips_, QHash<QString, qint64> ratings_,
                                     QHash<RelativePath, PixelSize> dimensions_, QHash<RelativePath, qint64> usage_,
                                     QSet<RelativePath> posted_, std::optional<QHash<RelativePath, qint64>> copies_,
                                     std::optional<QSet<RelativePath>> edited_, Making making)
    : trips(std::move(trips_)), ratings(std::move(ratings_)), dimensions(std::move(dimensions_)),
      usage(std::move(usage_)), posted(std::move(posted_)), copies(std::move(copies_)), edited(std::move(edited_)),
      deferred(true)
{
    // The member initializer has set deferred to true, so complete() does its work here. Otherwise
    // candidates stay empty and ratings keep their original keys until someone calls complete().
    if (making == Making::now)
        complete();
}

void CollectionContext::complete()
{
    // Makes repeated calls harmless. A default-constructed context also returns here, since its
    // flag starts as false.
    if (!deferred)
        return;
    deferred = false;
    // Ratings are looked up by the composed form of the path text.
    QHash<QString, qint64> composed;
    // Built in a second hash because the keys themselves change. Two spellings that compose to the
    // same text end up as one entry.
    composed.reserve(ratings.size());
    for (auto it = ratings.constBegin(); it != ratings.constEnd(); ++it)
        composed.insert(unicode::nfc(it.key()), it.value());
    ratings = composed;
    // setTrips takes its list by value, so the trips move out into the parameter before being
    // moved back; the member is never assigned from itself.
    setTrips(std::move(trips));
}

qsizetype CollectionContext::recordings() const
{
    qsizetype files = 0;
    for (const Trip& trip : trips)
        files += trip.photos.size() + trip.videos.size();
    return files;
}

CollectionContext CollectionContext::fromFiles(const QList<LibraryFile>& files, const MediaMetadataTable& metadata,
                                               QHash<QString, qint64> ratings,
                                               QHash<RelativePath, PixelSize> dimensions,
                                               QHash<RelativePath, qint64> usage, QSet<RelativePath> posted,
                                               std::optional<QHash<RelativePath, qint64>> copies,
                                               std::optional<QSet<RelativePath>> edited)
{
    // Neither durations nor oneDrive is passed on, so rules on length and OneDrive match nothing
    // until those fields are filled. The context is made whole at once, as Making::now is the
    // default.
    return CollectionContext(TripCatalog::trips(files, metadata), std::move(ratings), std::move(dimensions),
                             std::move(usage), std::move(posted), std::move(copies), std::move(edited));
}

void CollectionContext::setTrips(QList<Trip> newTrips)
{
    // Has to come before reserve(), because recordings() counts the member and not the parameter.
    trips = std::move(newTrips);
    candidates.clear();
    candidates.reserve(recordings());
    for (const Trip& trip : trips) {
        // Fixes the candidates' order: trip by trip, photos before videos. The pointers avoid
        // copying the two lists.
        for (const QList<LibraryFile>* list : {&trip.photos, &trip.videos})
            for (const LibraryFile& file : *list) {
                // A file without facts in its trip is left out, so no rule ever gets to see it as
                // a candidate. This is why there can be fewer candidates than recordings().
                auto it = trip.facts.constFind(file.path);
                if (it != trip.facts.constEnd())
                    candidates.push_back(CollectionHit{file, trip.folder, *it});
            }
    }
}

std::optional<qint64> CollectionContext::rating(const RelativePath& path) const
{
    // Matches the keys complete() has composed; before that, a rating stored under a decomposed
    // spelling is not found. Absent is kept apart from a stored 0, and the rating modes in
    // matches() treat the two differently.
    auto it = ratings.constFind(path.composed());
    if (it == ratings.constEnd())
        return std::nullopt;
    return *it;
}

QString CollectionRule::label() const
{
    // The zone decides which calendar day a capture bound is shown as, so the same rule can read
    // differently on two machines.
    return label(QTimeZone::systemTimeZone());
}

QString CollectionRule::label(const QTimeZone& timeZone) const
{
    const QString dash = QStringLiteral("–");
    switch (field) {
    case Field::rating: {
        const auto& c = std::get<RatingCondition>(value);
        switch (c.mode) {
        case RatingCondition::Mode::atLeast:
            return QStringLiteral("Sterne ≥ ") + QString::number(c.stars);
        case RatingCondition::Mode::exactly:
            return c.stars == 1 ? QStringLiteral("genau 1 Stern")
                                : QStringLiteral("genau ") + QString::number(c.stars) + QStringLiteral(" Sterne");
        case RatingCondition::Mode::rejected:
            return QStringLiteral("Ausschuss");
        case RatingCondition::Mode::notRejected:
            return QStringLiteral("kein Ausschuss");
        case RatingCondition::Mode::unrated:
            return QStringLiteral("unbewertet");
        }
        return {};
    }
    case Field::adventure: {
        // Shows the last folder of the path: "Reisen/Alpen/" gives "Alpen". Skipping empty parts
        // copes with the trailing slash and leaves an empty list for an empty folder, which must
        // be caught before last() is called.
        const QStringList parts = std::get<QString>(value).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.isEmpty() ? QStringLiteral("Abenteuer") : parts.last();
    }
    case Field::stage: {
        const QString& name = std::get<QString>(value);
        return name.isEmpty() ? QStringLiteral("Etappe") : name;
    }
    case Field::camera: {
        const QString& name = std::get<QString>(value);
        return name.isEmpty() ? QStringLiteral("Kameramodell") : name;
    }
    case Field::kind:
        // The qualification is needed here and below: inside the class, the member label hides the
        // free functions of the same name.
        return kelvast::label(std::get<MediaChoice>(value));
    case Field::orientation:
        return kelvast::label(std::get<PixelSize::Orientation>(value));
    case Field::captured: {
        // An open bound drops out of the text, and with both open the title still says what the
        // rule is about.
        const auto& b = std::get<Bounds>(value);
        if (b.from && b.to)
            return QStringLiteral("aufgenommen ") + GermanFormat::dayYear(*b.from, timeZone) + dash
                + GermanFormat::dayYear(*b.to, timeZone);
        if (b.from)
            return QStringLiteral("aufgenommen ab ") + GermanFormat::dayYear(*b.from, timeZone);
        if (b.to)
            return QStringLiteral("aufgenommen bis ") + GermanFormat::dayYear(*b.to, timeZone);
        return QStringLiteral("beliebige Aufnahmezeit");
    }
    case Field::posted:
        return std::get<bool>(value) ? QStringLiteral("gepostet") : QStringLiteral("nicht gepostet");
    case Field::usedInTask:
        return std::get<bool>(value) ? QStringLiteral("in einem Auftrag") : QStringLiteral("in keinem Auftrag");
    case Field::singleCopy:
        return std::get<bool>(value) ? QStringLiteral("nur einmal gesichert")
                                     : QStringLiteral("mindestens zweimal gesichert");
    case Field::edited:
        return std::get<bool>(value) ? QStringLiteral("bearbeitet") : QStringLiteral("Original");
    case Field::fileType:
        return kelvast::label(std::get<FileType>(value));
    case Field::device:
        return kelvast::label(std::get<Device>(value));
    case Field::duration: {
        const auto& l = std::get<Length>(value);
        if (l.min && l.max)
            return clockText(*l.min) + dash + clockText(*l.max);
        if (l.max)
            return QStringLiteral("bis ") + clockText(*l.max);
        if (l.min)
            return QStringLiteral("ab ") + clockText(*l.min);
        return QStringLiteral("beliebige Länge");
    }
    case Field::inOneDrive:
        return std::get<bool>(value) ? QStringLiteral("in OneDrive") : QStringLiteral("fehlt in OneDrive");
    }
    return {};
}

// Where the data for a rule is unknown, the answer is mostly false for either wanted value, so a
// rule and its opposite can both turn a recording down. Posted and usedInTask differ: a path
// missing from their tables counts as not posted or not used.
bool CollectionRule::matches(const CollectionHit& hit, const CollectionContext& context) const
{
    const RelativePath& p = hit.file.path;
    switch (field) {
    case Field::rating: {
        const auto& c = std::get<RatingCondition>(value);
        const std::optional<qint64> r = context.rating(p);
        switch (c.mode) {
        case RatingCondition::Mode::atLeast:
            // No rating counts as 0 here. At least 0 therefore accepts unrated recordings but not
            // rejected ones, whose rating is -1.
            return r.value_or(0) >= c.stars;
        case RatingCondition::Mode::exactly:
            // Needs a stored rating: exactly 0 matches a stored 0 but not a recording without any
            // rating.
            return r && *r == c.stars;
        case RatingCondition::Mode::rejected:
            return r && *r == -1;
        case RatingCondition::Mode::notRejected:
            // Not simply a rating above 0: recordings without a rating pass as well.
            return !r || *r != -1;
        case RatingCondition::Mode::unrated:
            // A missing rating and a stored 0 both count as unrated; a rejected recording (-1)
            // does not.
            return !r || *r == 0;
        }
        return false;
    }
    case Field::adventure:
        // The folder does not go through sameName, so the trimming and case folding that stage and
        // camera names get are not applied to it.
        return unicode::canonicallyEqual(hit.tripID, std::get<QString>(value));
    case Field::stage:
        return hit.facts.stage && detail_CollectionRule::sameName(std::get<QString>(value), *hit.facts.stage);
    case Field::camera:
        return hit.facts.camera && detail_CollectionRule::sameName(std::get<QString>(value), *hit.facts.camera);
    case Field::kind:
        return std::get<MediaChoice>(value) == MediaChoice::photo ? hit.facts.kind == MediaKind::photo
                                                                  : hit.facts.kind == MediaKind::video;
    case Field::orientation: {
        auto it = context.dimensions.constFind(p);
        if (it == context.dimensions.constEnd())
            return false;
        // Known dimensions may still yield no orientation; such a recording matches none of the
        // orientations.
        const std::optional<PixelSize::Orientation> o = it->orientation();
        return o && *o == std::get<PixelSize::Orientation>(value);
    }
    case Field::captured: {
        if (!hit.facts.captured)
            return false;
        const auto& b = std::get<Bounds>(value);
        const QDateTime& c = *hit.facts.captured;
        // Both ends are included, and they are moments rather than days: an upper bound at 00:00
        // admits nothing later on that day.
        return (!b.from || c >= *b.from) && (!b.to || c <= *b.to);
    }
    case Field::posted:
        return std::get<bool>(value) == context.posted.contains(p);
    case Field::usedInTask:
        return std::get<bool>(value) == (context.usage.value(p, 0) > 0);
    case Field::singleCopy:
        // Without copy counts neither value can be decided, so both "nur einmal gesichert" and its
        // opposite fail.
        if (!context.copies)
            return false;
        // A path missing from an existing table counts as 0 copies. With 0 or 1 the recording is a
        // single copy, from 2 on it is not.
        return std::get<bool>(value) == (context.copies->value(p, 0) < 2);
    case Field::edited:
        // When the context has a set of edited paths, it alone decides, even if it is empty; the
        // recording's own flag is used only when there is no set.
        if (context.edited)
            return std::get<bool>(value) == context.edited->contains(p);
        return std::get<bool>(value) == hit.facts.isEdited;
    case Field::fileType: {
        const std::optional<FileType> type = fileTypeOf(p);
        return type && *type == std::get<FileType>(value);
    }
    case Field::device:
        return hit.facts.device && *hit.facts.device == std::get<Device>(value);
    case Field::duration: {
        // Photos never match, not even with both bounds open. A video of unknown length is turned
        // down below for the same open rule.
        if (hit.facts.kind != MediaKind::video)
            return false;
        auto it = context.durations.constFind(p);
        if (it == context.durations.constEnd())
            return false;
        const auto& l = std::get<Length>(value);
        return (!l.min || *it >= *l.min) && (!l.max || *it <= *l.max);
    }
    case Field::inOneDrive:
        // With no OneDrive listing the rule fails for both values, so "fehlt in OneDrive" does not
        // report every recording as missing. An empty listing, by contrast, makes all of them
        // missing.
        return context.oneDrive && std::get<bool>(value) == context.oneDrive->contains(p);
    }
    return false;
}

// Writes "type" plus the keys that fromJson expects for that type. The two switches have to change
// together, or saved rules can no longer be read.
Json CollectionRule::toJson() const
{
    Json j = Json::object();
    j["type"] = toString(field);
    switch (field) {
    case Field::rating: {
        const auto& c = std::get<RatingCondition>(value);
        j["mode"] = detail_CollectionRule::ratingModes[int(c.mode)];
        // The other modes ignore the star count, and so does the comparison of two conditions, so
        // a rule read back without it still equals the one written.
        if (c.mode == RatingCondition::Mode::atLeast || c.mode == RatingCondition::Mode::exactly)
            j["stars"] = c.stars;
        break;
    }
    case Field::adventure:
        j["folder"] = std::get<QString>(value);
        break;
    case Field::stage:
    case Field::camera:
        j["name"] = std::get<QString>(value);
        break;
    case Field::kind:
        j["kind"] = toString(std::get<MediaChoice>(value));
        break;
    case Field::orientation:
        j["orientation"] = toString(std::get<PixelSize::Orientation>(value));
        break;
    // An open bound leaves its key out, which fromJson reads back as open.
    case Field::captured: {
        const auto& b = std::get<Bounds>(value);
        if (b.from)
            j["from"] = LibraryDocument::encodeDate(*b.from);
        if (b.to)
            j["to"] = LibraryDocument::encodeDate(*b.to);
        break;
    }
    case Field::posted:
    case Field::usedInTask:
    case Field::singleCopy:
    case Field::edited:
    case Field::inOneDrive:
        j["value"] = std::get<bool>(value);
        break;
    case Field::fileType:
        j["fileType"] = toString(std::get<FileType>(value));
        break;
    case Field::device:
        j["device"] = std::get<Device>(value);
        break;
    case Field::duration: {
        const auto& l = std::get<Length>(value);
        if (l.min)
            j["min"] = detail_CollectionRule::number(*l.min);
        if (l.max)
            j["max"] = detail_CollectionRule::number(*l.max);
        break;
    }
    }
    return j;
}

CollectionRule CollectionRule::fromJson(const Json& value)
{
    using namespace detail_CollectionRule;
    try {
        const Json& o = LibraryDocument::object(value);
        const QString type = json::required(o, "type").get<QString>();
        const std::optional<Field> field = collectionFieldFromString(type);
        // Unknown types are refused rather than skipped, so a rule cannot silently drop out of its
        // collection here.
        if (!field)
            throw DecodingError(QStringLiteral("Unbekannte Regel ") + type);
        switch (*field) {
        case Field::rating: {
            const QString mode = json::required(o, "mode").get<QString>();
            // A missing count reads as 0, which suits the modes stored without one.
            const qint64 stars = LibraryDocument::optionalInteger(o, "stars").value_or(0);
            // The limit is the length of ratingModes, and the index becomes the mode. A new mode
            // needs an entry there, in the same position as in the enum, and a higher limit here.
            for (int i = 0; i < 5; ++i)
                if (mode == QLatin1String(ratingModes[i]))
                    return rating(RatingCondition{RatingCondition::Mode(i), stars});
            throw DecodingError(QStringLiteral("Unbekannte Sterne-Regel ") + mode);
        }
        case Field::adventure:
            return adventure(json::required(o, "folder").get<QString>());
        case Field::stage:
            return stage(json::required(o, "name").get<QString>());
        case Field::camera:
            return camera(json::required(o, "name").get<QString>());
        case Field::kind: {
            const QString raw = json::required(o, "kind").get<QString>();
            const auto choice = mediaChoiceFromString(raw);
            if (!choice)
                throw DecodingError(QStringLiteral("Unbekannte Art ") + raw);
            return kind(*choice);
        }
        case Field::orientation:
            return orientation(json::required(o, "orientation").get<PixelSize::Orientation>());
        case Field::captured: {
            // Each bound is read on its own, so a rule may have one, both or neither.
            std::optional<QDateTime> from, to;
            if (const Json* f = json::optionalMember(o, "from"))
                from = LibraryDocument::decodeDate(*f);
            if (const Json* t = json::optionalMember(o, "to"))
                to = LibraryDocument::decodeDate(*t);
            return captured(from, to);
        }
        case Field::posted:
            return posted(flag(o));
        case Field::usedInTask:
            return usedInTask(flag(o));
        case Field::singleCopy:
            return singleCopy(flag(o));
        case Field::edited:
            return edited(flag(o));
        case Field::inOneDrive:
            return inOneDrive(flag(o));
        case Field::fileType: {
            const QString raw = json::required(o, "fileType").get<QString>();
            const auto t = fileTypeFromString(raw);
            if (!t)
                throw DecodingError(QStringLiteral("Unbekannter Dateityp ") + raw);
            return fileType(*t);
        }
        case Field::device:
            return device(json::required(o, "device").get<Device>());
        case Field::duration:
            // Bounds are in seconds, and 60 and 60.0 read the same, so the integer form toJson
            // writes gives back an equal rule.
            return duration(optionalNumber(o, "min"), optionalNumber(o, "max"));
        }
        // Each case above returns or throws, so this is reached only by a field that has a row in
        // the table but no case in the switch.
        throw DecodingError(QStringLiteral("Unbekannte Regel ") + type);
    } catch (const nlohmann::json::exception& error) {
        // Errors of the JSON library, such as a "mode" that is not text, come out as DecodingError
        // too, so callers need not handle the library's own exception type.
        throw DecodingError(QString::fromUtf8(error.what()));
    }
}

} // namespace kelvast
