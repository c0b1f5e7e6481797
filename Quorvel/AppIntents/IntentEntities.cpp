/*
 * Turns stored trips, assignments and smart collections into the entities the intents work with,
 * and answers searches over them. Each query namespace has two steps: suggestedEntities builds the
 * list from the store's values, and the entities overloads narrow that list by identifier or by
 * text. They never go back to the store, so whatever the first step leaves out cannot be found in
 * the second. Text searches share one mark-free, case-folded form, while format names are compared
 * more strictly.
 */
#include "Quorvel/AppIntents/IntentEntities.h"

#include "Quorvel/AppModel/AppModel.h"
#include "core/GermanFormat.h"
#include "core/Unicode.h"

#include <QSet>

namespace quorvel {

namespace detail_intententities {

const QString separator = QStringLiteral(" · ");

/// The form both sides of a search are compared in: decomposed, folded
/// (folding may compose again, so decomposed once more) and without marks.
QString searchForm(const QString& text)
{
    using namespace kelvast::unicode;
    // Folding runs on decomposed text so that a base letter and its mark are separate scalars.
    // "München" becomes "mu", a combining diaeresis and "nchen", and the loop leaves "munchen";
    // "Straße" folds to "strasse". Working on UCS-4 lets isMark see a whole character even where
    // UTF-16 needs two units.
    const QList<uint> scalars = nfd(caseFold(nfd(text))).toUcs4();
    QList<uint> kept;
    kept.reserve(scalars.size());
    for (const uint scalar : scalars)
        if (!isMark(char32_t(scalar)))
            kept.append(scalar);
    // The length is passed along because the list has no terminating zero.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

// Walks the suggested list, not the identifiers, so the result keeps the suggested order. With
// suggested A, B, C and the identifiers C, X, A, C the answer is A, C: X matches nothing and the
// second C adds nothing.
template <typename Entity, typename Id> QList<Entity> byIds(const QList<Entity>& suggested, const QList<Id>& ids)
{
    const QSet<Id> wanted(ids.cbegin(), ids.cend());
    QList<Entity> found;
    QSet<Id> taken;
    for (const Entity& entity : suggested)
        if (wanted.contains(entity.id) && !taken.contains(entity.id)) {
            // Guards against the same identifier occurring twice in the suggested list; the first
            // entity wins.
            taken.insert(entity.id);
            found.append(entity);
        }
    return found;
}

} // namespace detail_intententities

QString KelvastIntentError::notRunning()
{
    return QStringLiteral("Quorvel startet noch. Versuch es gleich noch einmal.");
}

QString toString(AssignmentFormatOption option)
{
    // Without a default label the compiler can warn when a new format is not handled here. The
    // empty string after the switch is reached only by a value outside the enumeration.
    switch (option) {
    case AssignmentFormatOption::reel:
        return QStringLiteral("reel");
    case AssignmentFormatOption::carousel:
        return QStringLiteral("carousel");
    case AssignmentFormatOption::story:
        return QStringLiteral("story");
    case AssignmentFormatOption::photo:
        return QStringLiteral("photo");
    case AssignmentFormatOption::delivery:
        return QStringLiteral("delivery");
    }
    return {};
}

std::optional<AssignmentFormatOption> assignmentFormatOptionFromString(const QString& text)
{
    // Compares with toString itself, so both directions cannot drift apart. Letter case counts:
    // "Reel" is absent here.
    for (const AssignmentFormatOption option : allAssignmentFormatOptions)
        if (toString(option) == text)
            return option;
    return std::nullopt;
}

QString title(AssignmentFormatOption option)
{
    switch (option) {
    case AssignmentFormatOption::reel:
        return QStringLiteral("Reel");
    case AssignmentFormatOption::carousel:
        return QStringLiteral("Karussell");
    case AssignmentFormatOption::story:
        return QStringLiteral("Story");
    case AssignmentFormatOption::photo:
        return QStringLiteral("Foto");
    case AssignmentFormatOption::delivery:
        return QStringLiteral("Kundenabgabe");
    }
    return {};
}

QString assignmentFormatOptionTypeName()
{
    return QStringLiteral("Format");
}

std::optional<AssignmentFormatOption> assignmentFormatOptionFromText(const QString& text)
{
    // Normalised, trimmed and folded, but marks stay and the whole text must match, unlike in a
    // search. " KARUSSELL " becomes "karussell" and equals the folded title of carousel; "karu"
    // finds nothing.
    const QString wanted = kelvast::unicode::caseFold(kelvast::unicode::nfc(kelvast::unicode::trimmed(text)));
    for (const AssignmentFormatOption option : allAssignmentFormatOptions)
        if (wanted == kelvast::unicode::caseFold(toString(option))
            || wanted == kelvast::unicode::caseFold(title(option)))
            return option;
    return std::nullopt;
}

// The result is dereferenced unchecked, so every raw value of toString must also be known to
// assignmentFormatFromString. A format added on this side alone would break that.
kelvast::tasks::AssignmentFormat assignmentFormat(AssignmentFormatOption option)
{
    // Equal raw values.
    return *kelvast::tasks::assignmentFormatFromString(toString(option));
}

QString intentSearchForm(const QString& text)
{
    return detail_intententities::searchForm(text);
}

// A wanted text made only of combining marks is reduced to the empty string and is therefore
// contained in everything.
bool intentTextContains(const QString& text, const QString& wanted)
{
    return detail_intententities::searchForm(text).contains(detail_intententities::searchForm(wanted));
}

AdventureEntity::AdventureEntity(const kelvast::Trip& trip) : id(trip.folder), title(trip.title)
{
    // Joining a list keeps the separator strictly between parts: with the year 2024 the detail
    // reads "2024 · 1.234 Dateien", without a year just "1.234 Dateien".
    QStringList parts;
    if (trip.year)
        parts.append(QString::number(*trip.year));
    parts.append(kelvast::GermanFormat::files(trip.mediaCount()));
    detail = parts.join(detail_intententities::separator);
}

QString AdventureEntity::typeName()
{
    return QStringLiteral("Abenteuer");
}

AssignmentEntity::AssignmentEntity(const kelvast::tasks::Assignment& assignment, const QTimeZone& zone)
    : id(assignment.id), title(assignment.title)
{
    // The zone decides which day is named: a due time of 22:30 UTC falls on the next day at
    // +02:00.
    QStringList parts{kelvast::tasks::label(assignment.format), kelvast::tasks::label(assignment.status)};
    if (assignment.due)
        parts.append(QStringLiteral("bis ") + kelvast::GermanFormat::weekdayDayMonth(*assignment.due, zone));
    detail = parts.join(detail_intententities::separator);
}

QString AssignmentEntity::typeName()
{
    return QStringLiteral("Auftrag");
}

QString CollectionEntity::typeName()
{
    return QStringLiteral("Sammlung");
}

namespace AdventureQuery {

QList<AdventureEntity> suggestedEntities(const QList<kelvast::Trip>& trips)
{
    QList<AdventureEntity> entities;
    entities.reserve(trips.size());
    for (const kelvast::Trip& trip : trips)
        entities.append(AdventureEntity(trip));
    return entities;
}

QList<AdventureEntity> suggestedEntities(AppModel& model)
{
    return suggestedEntities(model.library().trips());
}

QList<AdventureEntity> entities(const QList<AdventureEntity>& suggested, const QStringList& ids)
{
    return detail_intententities::byIds(suggested, ids);
}

QList<AdventureEntity> entities(const QList<AdventureEntity>& suggested, const QString& matching)
{
    // Title and folder are tested separately, so a match cannot span the end of one and the start
    // of the other.
    QList<AdventureEntity> found;
    for (const AdventureEntity& entity : suggested)
        if (intentTextContains(entity.title, matching) || intentTextContains(entity.id, matching))
            found.append(entity);
    return found;
}

} // namespace AdventureQuery

namespace AssignmentQuery {

// Because posted assignments are dropped here, looking up the identifier of one in this list gives
// nothing.
QList<AssignmentEntity> suggestedEntities(const kelvast::tasks::AssignmentBoard& board, const QTimeZone& zone)
{
    QList<AssignmentEntity> entities;
    for (const kelvast::tasks::Assignment& assignment : board.assignments())
        if (assignment.status != kelvast::tasks::AssignmentStatus::posted)
            entities.append(AssignmentEntity(assignment, zone));
    return entities;
}

QList<AssignmentEntity> suggestedEntities(AppModel& model)
{
    return suggestedEntities(model.assignments().board());
}

QList<AssignmentEntity> entities(const QList<AssignmentEntity>& suggested, const QList<QUuid>& ids)
{
    return detail_intententities::byIds(suggested, ids);
}

QList<AssignmentEntity> entities(const QList<AssignmentEntity>& suggested, const QString& matching)
{
    // Only the title is searched; the identifier is a UUID, which nobody would say or type as a
    // search.
    QList<AssignmentEntity> found;
    for (const AssignmentEntity& entity : suggested)
        if (intentTextContains(entity.title, matching))
            found.append(entity);
    return found;
}

} // namespace AssignmentQuery

namespace CollectionQuery {

QList<CollectionEntity> suggestedEntities(const kelvast::SmartCollectionList& list)
{
    QList<CollectionEntity> entities;
    entities.reserve(list.collections.size());
    for (const kelvast::SmartCollection& collection : list.collections)
        entities.append(CollectionEntity(collection));
    return entities;
}

QList<CollectionEntity> suggestedEntities(AppModel& model)
{
    return suggestedEntities(model.collections().list());
}

QList<CollectionEntity> entities(const QList<CollectionEntity>& suggested, const QList<QUuid>& ids)
{
    return detail_intententities::byIds(suggested, ids);
}

QList<CollectionEntity> entities(const QList<CollectionEntity>& suggested, const QString& matching)
{
    QList<CollectionEntity> found;
    for (const CollectionEntity& entity : suggested)
        if (intentTextContains(entity.name, matching))
            found.append(entity);
    return found;
}

} // namespace CollectionQuery

} // namespace quorvel
