/*
 * Gives work kinds and assignment formats their stored names, German labels and JSON form, and
 * maps formats to work kinds, aspects and post formats. Names and labels sit in tables indexed by
 * the enum value, so the tables and the enum declarations must change together. Reading goes
 * through the shared coding helpers with the list of all cases, while the mappings are switches
 * whose default covers the formats not named. The length of an assignment is labelled, hashed and
 * coded here as well, with each of its two parts optional.
 */
#include "tasks/AssignmentFormat.h"

#include "team/TeamJsonWriter.h"

#include "tasks/TaskCoding.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"
#include "core/UsageMode.h"

namespace kelvast::tasks {

namespace detail_assignment_format {

// Indexed by `int(kind)` without a range check, so the entries must follow the order of
// `WorkKind`, and a new kind needs an entry in all three tables. These names are what JSON holds:
// renaming one changes how existing data is read, whereas labels can change freely.
const char* const workNames[] = {"social", "client", "stock", "podcast"};
const char* const workLabels[] = {"Social Media", "Kundenauftrag", "Stock", "Podcast"};
const char* const workFinalLabels[] = {"Gepostet", "Abgegeben", "Eingereicht", "Veröffentlicht"};

// The same rule holds for `AssignmentFormat`: one entry per case in both tables, in the order of
// the enum.
const char* const formatNames[] = {"photo", "carousel", "reel", "story", "youtube", "podcast", "stock", "delivery"};
const char* const formatLabels[] = {"Foto",          "Karussell",     "Reel",       "Story",
                                    "YouTube-Video", "Podcast-Folge", "Stock-Foto", "Kundenabgabe"};

} // namespace detail_assignment_format

QString toString(WorkKind kind)
{
    return QString::fromLatin1(detail_assignment_format::workNames[int(kind)]);
}

std::optional<WorkKind> workKindFromString(const QString& text)
{
    return coding::fromRawValue(text, allWorkKinds);
}

QString label(WorkKind kind)
{
    // Labels are read as UTF-8 because they may hold umlauts, as "Veröffentlicht" does; the stored
    // names are plain ASCII, for which Latin-1 is enough.
    return QString::fromUtf8(detail_assignment_format::workLabels[int(kind)]);
}

QString finalStatusLabel(WorkKind kind)
{
    return QString::fromUtf8(detail_assignment_format::workFinalLabels[int(kind)]);
}

void to_json(Json& j, WorkKind kind)
{
    j = toString(kind);
}

void from_json(const Json& j, WorkKind& kind)
{
    kind = coding::decodeRawValue(j, allWorkKinds);
}

QString toString(AssignmentFormat format)
{
    return QString::fromLatin1(detail_assignment_format::formatNames[int(format)]);
}

std::optional<AssignmentFormat> assignmentFormatFromString(const QString& text)
{
    return coding::fromRawValue(text, allAssignmentFormats);
}

QString label(AssignmentFormat format)
{
    return QString::fromUtf8(detail_assignment_format::formatLabels[int(format)]);
}

// Photo, carousel, reel, story and youtube all fall to the default. A new format counts as social
// work until it gets a case of its own, which also affects the filter and the grouping by kind.
WorkKind work(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::podcast:
        return WorkKind::podcast;
    case AssignmentFormat::stock:
        return WorkKind::stock;
    case AssignmentFormat::delivery:
        return WorkKind::client;
    default:
        return WorkKind::social;
    }
}

// Podcast, stock and delivery prescribe no aspect, which is reported as absent, not as an empty
// text.
std::optional<QString> aspect(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::photo:
    case AssignmentFormat::carousel:
        return QStringLiteral("4:5");
    case AssignmentFormat::reel:
    case AssignmentFormat::story:
        return QStringLiteral("9:16");
    case AssignmentFormat::youtube:
        return QStringLiteral("16:9");
    default:
        return std::nullopt;
    }
}

// The counterpart of `postFormat()`: each of the four post formats comes back unchanged after a
// trip through both functions, with `single` paired to `photo`.
AssignmentFormat assignmentFormat(PostFormat postFormat)
{
    switch (postFormat) {
    case PostFormat::carousel:
        return AssignmentFormat::carousel;
    case PostFormat::reel:
        return AssignmentFormat::reel;
    case PostFormat::story:
        return AssignmentFormat::story;
    case PostFormat::single:
        break;
    }
    return AssignmentFormat::photo;
}

// The profile's names come first and unknown ones are skipped; formats it does not mention follow
// in the order of `allAssignmentFormats`. An order of "story", "photo" gives these two and then
// the rest, so a profile cannot hide a format.
QList<AssignmentFormat> orderedFormats(const ModeProfile& profile)
{
    QList<AssignmentFormat> result;
    for (const QString& name : profile.formatOrder)
        if (const auto format = assignmentFormatFromString(name))
            result.append(*format);
    for (AssignmentFormat format : allAssignmentFormats)
        if (!result.contains(format))
            result.append(format);
    return result;
}

std::optional<PostFormat> postFormat(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::photo:
        return PostFormat::single;
    case AssignmentFormat::carousel:
        return PostFormat::carousel;
    case AssignmentFormat::reel:
        return PostFormat::reel;
    case AssignmentFormat::story:
        return PostFormat::story;
    default:
        return std::nullopt;
    }
}

AssignmentFormat suggestedFormat(qint64 photos, qint64 videos)
{
    // Must come before the carousel test: three videos without a photo make a reel here, though
    // the test for two or more videos would call them a carousel.
    if (photos == 0 && videos > 0)
        return AssignmentFormat::reel;
    // Counts are never negative in practice; compared without adding them,
    // so no pair of counts can overflow.
    if ((photos >= 2) || (videos >= 2) || (photos >= 1 && videos >= 1))
        return AssignmentFormat::carousel;
    // Left for a single photo without videos, and for no files at all.
    return AssignmentFormat::photo;
}

void to_json(Json& j, AssignmentFormat format)
{
    j = toString(format);
}

void from_json(const Json& j, AssignmentFormat& format)
{
    format = coding::decodeRawValue(j, allAssignmentFormats);
}

QString AssignmentLength::label() const
{
    QStringList parts;
    if (seconds) {
        const qint64 value = *seconds;
        // 45 gives "45 s", 60 gives "1:00 min" and 95 gives "1:35 min", the seconds padded to two
        // digits. Hours are not split off: 3600 gives "60:00 min".
        if (value >= 60)
            parts << QStringLiteral("%1:%2 min").arg(value / 60).arg(value % 60, 2, 10, QLatin1Char('0'));
        else
            parts << QStringLiteral("%1 s").arg(value);
    }
    // Joined to the duration by a comma, so 95 seconds and one item read "1:35 min, 1 Bild".
    if (items)
        parts << (*items == 1 ? QStringLiteral("1 Bild") : QStringLiteral("%1 Bilder").arg(*items));
    return parts.join(QStringLiteral(", "));
}

size_t qHash(const AssignmentLength& length, size_t seed) noexcept
{
    return hashOptional(length.items, hashOptional(length.seconds, seed));
}

// An unset part is left out instead of being written as null, so a length without parts becomes an
// empty object.
void writeJson(team::TeamJsonWriter& writer, const AssignmentLength& length)
{
    writer.beginObject();
    if (length.items) {
        writer.key("items");
        writer.integer(*length.items);
    }
    if (length.seconds) {
        writer.key("seconds");
        writer.integer(*length.seconds);
    }
    writer.endObject();
}

void to_json(Json& j, const AssignmentLength& length)
{
    j = team::jsonTree(length);
}

void from_json(const Json& j, AssignmentLength& length)
{
    json::requireObject(j);
    // Decoded into a local value and assigned at the end, so an error halfway leaves the caller's
    // length as it was. It also means that a part missing from the JSON ends up unset and does not
    // keep an old value.
    AssignmentLength read;
    if (const Json* seconds = json::optionalMember(j, "seconds"))
        read.seconds = json::decodeInt64(*seconds);
    if (const Json* items = json::optionalMember(j, "items"))
        read.items = json::decodeInt64(*items);
    length = read;
}

} // namespace kelvast::tasks
