#pragma once

// What the intents take and return: the error every intent throws, the three
// entities (an adventure, an assignment, a smart collection) with their
// queries, and the formats a new assignment may have. Entities are value
// snapshots made for one request and never stored. The queries hold no
// state; they read the stores of the running model on the GUI thread.

#include "core/KelvastError.h"
#include "library/SmartCollection.h"
#include "library/TripCatalog.h"
#include "tasks/AssignmentBoard.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <array>
#include <optional>

namespace quorvel {

class AppModel;

/// The error of every intent and query: `message()` is the German sentence
/// the terminal prints unchanged.
class KelvastIntentError : public kelvast::ErrorBase<KelvastIntentError> {
public:
    explicit KelvastIntentError(QString message) : m_message(std::move(message)) {}
    QString message() const override { return m_message; }

    /// "Quorvel startet noch. Versuch es gleich noch einmal."
    static QString notRunning();

private:
    QString m_message;
};

/// The formats a new assignment may be given, in the order offered.
enum class AssignmentFormatOption { reel, carousel, story, photo, delivery };

inline constexpr std::array<AssignmentFormatOption, 5> allAssignmentFormatOptions{
    AssignmentFormatOption::reel, AssignmentFormatOption::carousel, AssignmentFormatOption::story,
    AssignmentFormatOption::photo, AssignmentFormatOption::delivery};

/// The raw value, the case name ("reel", …, "delivery").
QString toString(AssignmentFormatOption option);
/// Exactly one of the five raw values, else absent.
std::optional<AssignmentFormatOption> assignmentFormatOptionFromString(const QString& text);
/// "Reel", "Karussell", "Story", "Foto", "Kundenabgabe".
QString title(AssignmentFormatOption option);
/// "Format".
QString assignmentFormatOptionTypeName();
/// A raw value or a German title, letter case ignored ("Karussell",
/// "KARUSSELL", "carousel"); absent for anything else.
std::optional<AssignmentFormatOption> assignmentFormatOptionFromText(const QString& text);
/// The assignment format of the same raw value.
kelvast::tasks::AssignmentFormat assignmentFormat(AssignmentFormatOption option);

/// "Contains" as a spoken or typed search means it: both sides decomposed,
/// marks removed and fully case-folded, then a plain substring test
/// ("munchen" finds "München", "STRASSE" finds "Straße"). An empty wanted
/// text is contained in everything.
bool intentTextContains(const QString& text, const QString& wanted);
/// The form both sides of that test are compared in.
QString intentSearchForm(const QString& text);

/// An adventure: its library-relative folder as `id`.
struct AdventureEntity {
    QString id;
    QString title;
    QString detail;

    AdventureEntity() = default;
    AdventureEntity(QString id, QString title, QString detail)
        : id(std::move(id)), title(std::move(title)), detail(std::move(detail))
    {}
    /// `detail`: the year (when there is one) and the file count ("Eine
    /// Datei", "1.234 Dateien"), joined by " · ".
    explicit AdventureEntity(const kelvast::Trip& trip);

    bool operator==(const AdventureEntity&) const = default;

    /// "Abenteuer".
    static QString typeName();
    static QString systemImage() { return QStringLiteral("mountain.2"); }
};

struct AssignmentEntity {
    QUuid id;
    QString title;
    QString detail;

    AssignmentEntity() = default;
    AssignmentEntity(QUuid id, QString title, QString detail)
        : id(id), title(std::move(title)), detail(std::move(detail))
    {}
    /// `detail`: the format's title, the status's title and, with a due
    /// date, "bis " and its weekday, day and month in `zone`, joined by " · ".
    explicit AssignmentEntity(const kelvast::tasks::Assignment& assignment,
                              const QTimeZone& zone = QTimeZone::systemTimeZone());

    bool operator==(const AssignmentEntity&) const = default;

    /// "Auftrag".
    static QString typeName();
    static QString systemImage() { return QStringLiteral("rectangle.3.group"); }
};

/// A smart collection; manual collections are no entities.
struct CollectionEntity {
    QUuid id;
    QString name;

    CollectionEntity() = default;
    CollectionEntity(QUuid id, QString name) : id(id), name(std::move(name)) {}
    explicit CollectionEntity(const kelvast::SmartCollection& collection) : id(collection.id), name(collection.name) {}

    bool operator==(const CollectionEntity&) const = default;

    /// "Sammlung".
    static QString typeName();
    static QString systemImage() { return QStringLiteral("sparkles.rectangle.stack"); }
};

// The queries. Each has the model-free form over the store's values, which
// the model form feeds with what the running model holds. `entities(for:)`
// keeps the suggested order and each entity once, dropping identifiers that
// match nothing; `entities(matching:)` filters the suggested list.

namespace AdventureQuery {
/// Every trip in the store's order.
QList<AdventureEntity> suggestedEntities(const QList<kelvast::Trip>& trips);
QList<AdventureEntity> suggestedEntities(AppModel& model);
QList<AdventureEntity> entities(const QList<AdventureEntity>& suggested, const QStringList& ids);
/// Title or folder path contains the text.
QList<AdventureEntity> entities(const QList<AdventureEntity>& suggested, const QString& matching);
} // namespace AdventureQuery

namespace AssignmentQuery {
/// The board's assignments in board order, posted ones left out.
QList<AssignmentEntity> suggestedEntities(const kelvast::tasks::AssignmentBoard& board,
                                          const QTimeZone& zone = QTimeZone::systemTimeZone());
QList<AssignmentEntity> suggestedEntities(AppModel& model);
QList<AssignmentEntity> entities(const QList<AssignmentEntity>& suggested, const QList<QUuid>& ids);
/// Title contains the text.
QList<AssignmentEntity> entities(const QList<AssignmentEntity>& suggested, const QString& matching);
} // namespace AssignmentQuery

namespace CollectionQuery {
/// The smart collections in stored order.
QList<CollectionEntity> suggestedEntities(const kelvast::SmartCollectionList& list);
QList<CollectionEntity> suggestedEntities(AppModel& model);
QList<CollectionEntity> entities(const QList<CollectionEntity>& suggested, const QList<QUuid>& ids);
/// Name contains the text.
QList<CollectionEntity> entities(const QList<CollectionEntity>& suggested, const QString& matching);
} // namespace CollectionQuery

} // namespace quorvel
