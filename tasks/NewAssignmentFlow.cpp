/*
 * Supplies the steps, suggestions and final result for creating an assignment, and the steps of
 * two smaller flows. prefill derives a format from selected files, materialChoices offers rated
 * groups of files, and suggestedTitle and suggestedDue fill in defaults. summary words the answers
 * and make turns them into an Assignment. The format drives most of this: templateFor maps it to a
 * built-in template, which sets the lead time and the starting content. The functions hold no
 * state, so the caller carries the answers from step to step.
 */
#include "tasks/NewAssignmentFlow.h"

#include "tasks/AssignmentTemplate.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/OptionalHash.h"
#include "core/QuickDate.h"
#include "core/Unicode.h"
#include "core/UsageMode.h"

#include <QHashFunctions>

#include <algorithm>
#include <numeric>

namespace kelvast::tasks {

namespace detail_new_assignment_flow {

// The id is what code matches on, as Prefill does with "format" and "material"; mark and question
// are wording and can differ by mode. The C strings are read as UTF-8.
StepTrail::Step step(const char* id, const char* mark, const QString& question, bool isOptional)
{
    return StepTrail::Step{QString::fromUtf8(id), QString::fromUtf8(mark), question, isOptional};
}

StepTrail::Step formatStep()
{
    return step("format", "Format", QStringLiteral("Was entsteht?"), false);
}

StepTrail::Step materialStep()
{
    return step("material", "Material", QStringLiteral("Womit?"), true);
}

StepTrail::Step whoStep()
{
    return step("who", "Person", QStringLiteral("Wer macht es?"), true);
}

/// The names trimmed of spaces and tabs, blank ones left out, the first of
/// those equal when lower-cased kept.
QStringList distinctNames(const QStringList& names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString trimmed = unicode::trimmedSpaces(name);
        if (trimmed.isEmpty())
            continue;
        // The lower-cased key serves for comparison alone; the list keeps the first spelling.
        // "Anna", " anna " and "Ben" give "Anna" and "Ben".
        const QString key = unicode::lowercase(trimmed);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(trimmed);
    }
    return result;
}

QString materialPart(qint64 count)
{
    // The material step is optional, so no files means "later" and not a count of zero.
    if (count == 0)
        return QStringLiteral("Material später");
    return GermanFormat::counted(count, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

// One rating group offered by materialChoices. The bound is exclusive: above 3 means four stars or
// more. The value 4 is also the sign for the exact five-star group.
struct Tier {
    const char* id;
    const char* title;
    qint64 above;
};

} // namespace detail_new_assignment_flow

namespace NewAssignmentFlow {

size_t qHash(const Candidate& candidate, size_t seed) noexcept
{
    // The rating goes through hashOptional because it may be absent; the hash of the other fields
    // is its seed.
    return hashOptional(candidate.rating, qHashMulti(seed, candidate.path, int(candidate.kind)));
}

size_t qHash(const Prefill& prefill, size_t seed) noexcept
{
    // The set's elements hash in any order, so they are combined by sum.
    size_t answered = 0;
    // Iteration order can differ between equal sets, and a sum comes out the same in any order.
    for (const QString& id : prefill.answered)
        answered += ::qHash(id);
    return qHashMulti(hashOptional(prefill.format, seed), answered);
}

size_t qHash(const MaterialChoice& choice, size_t seed) noexcept
{
    return qHashMulti(seed, choice.id, choice.title, choice.detail, choice.paths);
}

QList<StepTrail::Step> steps(const ModeProfile& profile, bool team)
{
    using namespace detail_new_assignment_flow;
    // Client work puts the client question first and renames the date step, which keeps the id
    // "when" in both cases. The person step needs both a team and a profile that shows the team
    // area.
    const bool forClients = profile.shows(ModeProfile::Area::clients);
    QList<StepTrail::Step> result;
    if (forClients)
        result.append(step("client", "Kunde", QStringLiteral("Für welchen Kunden?"), true));
    result.append(formatStep());
    result.append(step("when", forClients ? "Abgabe" : "Termin", profile.words.dueQuestion, false));
    result.append(materialStep());
    if (team && profile.shows(ModeProfile::Area::team))
        result.append(whoStep());
    return result;
}

QList<StepTrail::Step> steps(bool team)
{
    using namespace detail_new_assignment_flow;
    // The same flow without a profile: no client step, and fixed wording for the date.
    QList<StepTrail::Step> result{
        formatStep(), step("when", "Termin", QStringLiteral("Bis wann soll es fertig sein?"), false), materialStep()};
    if (team)
        result.append(whoStep());
    return result;
}

Prefill prefill(const QList<Candidate>& selection)
{
    // Must come first: all_of is true for an empty list, so an empty selection would otherwise be
    // prefilled as a reel.
    if (selection.isEmpty())
        return {};
    const bool allVideos = std::all_of(selection.cbegin(), selection.cend(),
                                       [](const Candidate& c) { return c.kind == MediaKind::video; });
    // One or more videos alone make a reel. Otherwise the count decides: a photo with a video
    // gives a carousel, a single photo gives a photo. The ids set as answered below must equal
    // those of formatStep and materialStep.
    const AssignmentFormat format = allVideos ? AssignmentFormat::reel
        : selection.size() > 1                ? AssignmentFormat::carousel
                                              : AssignmentFormat::photo;
    return Prefill{format, {QStringLiteral("format"), QStringLiteral("material")}};
}

// The kind of file a format is made from. Absent means no restriction, and materialChoices then
// accepts photos and videos alike.
std::optional<MediaKind> kind(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::photo:
    case AssignmentFormat::carousel:
    case AssignmentFormat::stock:
        return MediaKind::photo;
    case AssignmentFormat::reel:
    case AssignmentFormat::youtube:
        return MediaKind::video;
    case AssignmentFormat::story:
    case AssignmentFormat::podcast:
    case AssignmentFormat::delivery:
        break;
    }
    return std::nullopt;
}

QList<MaterialChoice> materialChoices(AssignmentFormat format, const QList<Candidate>& candidates,
                                      const std::optional<QString>& adventure)
{
    using namespace detail_new_assignment_flow;
    const std::optional<MediaKind> wanted = kind(format);
    QList<Candidate> eligible;
    for (const Candidate& c : candidates)
        if (c.kind != MediaKind::sidecar && (!wanted || c.kind == *wanted))
            eligible.append(c);

    // Runs from strictest to loosest, so each group contains the one before it. The duplicate
    // check below depends on this order.
    static constexpr Tier tiers[] = {
        {"five", "5 Sterne", 4}, {"four", "Ab 4 Sternen", 3}, {"three", "Ab 3 Sternen", 2}};
    QList<MaterialChoice> result;
    for (const Tier& tier : tiers) {
        QList<RelativePath> paths;
        qint64 videos = 0;
        for (const Candidate& c : eligible) {
            const qint64 rating = c.rating.value_or(0);
            // Five stars is the exact top of the scale, the others are floors.
            if (tier.above == 4 ? rating != 5 : rating <= tier.above)
                continue;
            paths.append(c.path);
            if (c.kind == MediaKind::video)
                ++videos;
        }
        // As the groups are nested, equal size means equal content, and a looser group that adds
        // nothing is dropped. Ratings 5, 5, 3 give two files for five stars, the same two from
        // four stars, which is skipped, and three files from three stars.
        if (paths.isEmpty() || (!result.isEmpty() && result.last().paths.size() == paths.size()))
            continue;
        // Whatever is not a video is counted as a photo; sidecars were removed before.
        QString detail = countLine(paths.size() - videos, videos);
        if (adventure)
            detail += QStringLiteral(" aus ") + *adventure;
        result.append(MaterialChoice{QString::fromUtf8(tier.id), QString::fromUtf8(tier.title), detail, paths});
    }
    return result;
}

QString countLine(qint64 photos, qint64 videos)
{
    // A count of zero adds no part, so two zeros give an empty text and "und" appears only between
    // two parts.
    QStringList parts;
    if (photos >= 1)
        parts.append(GermanFormat::number(photos) + (photos == 1 ? QStringLiteral(" Foto") : QStringLiteral(" Fotos")));
    if (videos >= 1)
        parts.append(GermanFormat::number(videos)
                     + (videos == 1 ? QStringLiteral(" Video") : QStringLiteral(" Videos")));
    return parts.join(QStringLiteral(" und "));
}

std::optional<AssignmentTemplate> templateFor(AssignmentFormat format)
{
    // These ids must equal those of the built-in templates. An id that is not found gives the same
    // absent result as a photo, and callers then use their defaults without a template.
    const char* id = nullptr;
    switch (format) {
    case AssignmentFormat::photo:
        return std::nullopt;
    case AssignmentFormat::carousel:
        id = "karussell-10";
        break;
    case AssignmentFormat::reel:
        id = "reel-30";
        break;
    case AssignmentFormat::story:
        id = "story-serie";
        break;
    case AssignmentFormat::youtube:
        id = "youtube-video";
        break;
    case AssignmentFormat::podcast:
        id = "podcast-folge";
        break;
    case AssignmentFormat::stock:
        id = "stock-einreichung";
        break;
    case AssignmentFormat::delivery:
        id = "kundenabgabe";
        break;
    }
    const QString wanted = QString::fromUtf8(id);
    for (const AssignmentTemplate& candidate : AssignmentTemplate::builtIns())
        if (candidate.id() == wanted)
            return candidate;
    return std::nullopt;
}

QString suggestedTitle(AssignmentFormat format, const std::optional<QString>& adventure)
{
    return adventure ? label(format) + QLatin1Char(' ') + *adventure : label(format);
}

QDateTime suggestedDue(AssignmentFormat format, const QDateTime& now, const Calendar& calendar)
{
    const auto chosen = templateFor(format);
    // Two days is the lead time when the format has no template, as for a photo.
    const qint64 leadDays = chosen ? chosen->leadDays : 2;
    std::optional<QDateTime> day;
    // Counts from the start of the day, so the hour of now has no influence: a photo suggested
    // late on the 10th is due on the 12th. If a calendar step fails, now takes the place of the
    // day.
    if (const auto start = calendar.startOfDay(now))
        day = calendar.addingDays(*start, leadDays);
    const QDateTime date = day.value_or(now);
    return calendar.settingTime(date, 18).value_or(date);
}

QString summary(AssignmentFormat format, const std::optional<QString>& adventure, const std::optional<QDateTime>& due,
                qint64 material, const std::optional<QString>& person, const QDateTime& now, const Calendar& calendar,
                const ModeProfile& profile)
{
    const QString text = summary(format, adventure, due, material, person, now, calendar);
    if (!profile.shows(ModeProfile::Area::clients))
        return text;
    QString replaced = text;
    // The phrase must stay letter for letter the one the summary without a profile writes, or the
    // client wording will not appear. The wording for a missing date is left as it is.
    return replaced.replace(QStringLiteral("fertig bis "), QStringLiteral("Abgabe "));
}

QString summary(AssignmentFormat format, const std::optional<QString>& adventure, const std::optional<QDateTime>& due,
                qint64 material, const std::optional<QString>& person, const QDateTime& now, const Calendar& calendar)
{
    // An absent adventure or person is left out, while a missing date or missing material is still
    // named. With none of them given, the label is followed by "ohne Termin · Material später".
    QStringList parts{label(format)};
    if (adventure)
        parts.append(*adventure);
    parts.append(due ? QStringLiteral("fertig bis ") + QuickDate::relativeDay(*due, now, calendar)
                     : QStringLiteral("ohne Termin"));
    parts.append(detail_new_assignment_flow::materialPart(material));
    if (person)
        parts.append(*person);
    return parts.join(QStringLiteral(" · "));
}

Assignment make(const QString& title, AssignmentFormat format, const std::optional<QDateTime>& due,
                const std::optional<QString>& adventureID, const std::optional<QString>& assignee,
                const QList<RelativePath>& material, const std::optional<QString>& client, const QString& by,
                const QDateTime& at)
{
    // Leaves the building to the overload without a client and adds the client to the finished
    // assignment.
    Assignment a = make(title, format, due, adventureID, assignee, material, by, at);
    a.setClient(client);
    return a;
}

Assignment make(const QString& title, AssignmentFormat format, const std::optional<QDateTime>& due,
                const std::optional<QString>& adventureID, const std::optional<QString>& assignee,
                const QList<RelativePath>& material, const QString& by, const QDateTime& at)
{
    Assignment a;
    if (const auto chosen = templateFor(format)) {
        a = chosen->makeAssignment(title, due, adventureID, assignee, by, at);
    } else {
        // Without a template, the status, the adventure, the assignee and the first log entry have
        // to be set by hand.
        a = Assignment(QUuid::createUuid(), title, format, at);
        a.status = AssignmentStatus::planned;
        setAdventureAndAssignee(a, adventureID, assignee);
        a.log(QStringLiteral("Angelegt"), by, at);
    }
    // Comes after both branches, because each replaces the assignment as a whole and would discard
    // anything set earlier. The given date also overrides one the template may have set, even when
    // it is absent.
    a.due = due;
    a.addMaterial(material);
    return a;
}

QStringList clients(const QList<Assignment>& assignments)
{
    // Sorts pointers instead of copies; they point into the given list, which stays unchanged
    // throughout the function.
    QList<const Assignment*> newestFirst;
    newestFirst.reserve(assignments.size());
    for (const Assignment& a : assignments)
        newestFirst.append(&a);
    // Newest first matters twice: it is the order of the result, and distinctNames keeps the first
    // spelling, so the most recent one wins. If an older assignment says "Studio Nord" and a newer
    // one "studio nord", the latter is returned.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const Assignment* a, const Assignment* b) { return a->created > b->created; });
    QStringList names;
    for (const Assignment* a : newestFirst)
        if (a->client())
            names.append(*a->client());
    return detail_new_assignment_flow::distinctNames(names);
}

} // namespace NewAssignmentFlow

namespace PostPlanFlow {

QList<StepTrail::Step> steps()
{
    using detail_new_assignment_flow::step;
    // The time has to be answered, while the text can be skipped.
    return {step("when", "Termin", QStringLiteral("Wann geht es online?"), false),
            step("text", "Text", QStringLiteral("Was steht dabei?"), true)};
}

} // namespace PostPlanFlow

namespace ShotWishFlow {

QList<StepTrail::Step> steps()
{
    using detail_new_assignment_flow::step;
    // The subject is required and the place is optional.
    return {step("what", "Motiv", QStringLiteral("Was fehlt noch?"), false),
            step("where", "Ort", QStringLiteral("Wo?"), true)};
}

QStringList places(const QStringList& names)
{
    // Applies the same rule as for client names, but keeps the order of the input, so a caller
    // decides which spelling comes first.
    return detail_new_assignment_flow::distinctNames(names);
}

} // namespace ShotWishFlow

} // namespace kelvast::tasks
