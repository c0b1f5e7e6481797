#pragma once

// Templates of assignments: a kind of job described once (format, length,
// steps, briefing, pages, lead time) to make new assignments from, the seven
// built-in ones and the user's own catalogue ("vorlagen.json").

#include "tasks/Assignment.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/AssignmentPage.h"

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// PageTemplate

/// A page a new assignment starts with.
struct PageTemplate {
    PageKind kind = PageKind::custom;
    /// Absent: the kind's label.
    std::optional<QString> title;
    /// Markdown.
    QString body;

    bool operator==(const PageTemplate&) const = default;
};

size_t qHash(const PageTemplate& page, size_t seed = 0) noexcept;

/// {"kind", "title"?, "body"}. Reading throws DecodingError for an unknown
/// kind, a missing kind or body, or a value of the wrong type.
void to_json(Json& j, const PageTemplate& page);
void from_json(const Json& j, PageTemplate& page);

// ---------------------------------------------------------------------------
// AssignmentTemplate

class AssignmentTemplate {
public:
    AssignmentTemplate() = default;
    /// A negative lead time is stored as 0.
    AssignmentTemplate(const QString& id, const QString& name, AssignmentFormat format,
                       const std::optional<AssignmentLength>& length, const QStringList& steps, const QString& mood,
                       const QString& notes, const std::optional<QString>& safeZoneProfile, qint64 leadDays,
                       bool isBuiltIn, const QList<PageTemplate>& pages);

    /// The identity, looked up ignoring case.
    const QString& id() const { return m_id; }

private:
    QString m_id;

public:
    QString name;
    AssignmentFormat format = AssignmentFormat::reel;
    std::optional<AssignmentLength> length;
    /// Titles of the checklist steps.
    QStringList steps;
    QString mood;
    QString notes;
    /// One of the SafeZoneProfileID values.
    std::optional<QString> safeZoneProfile;
    /// Days from creation to the due date of a new assignment.
    qint64 leadDays = 0;
    bool isBuiltIn = false;
    QList<PageTemplate> pages;

    bool operator==(const AssignmentTemplate&) const = default;

    /// The seven templates that come with the program, made once.
    static const QList<AssignmentTemplate>& builtIns();

    /// A new planned assignment of this kind of job, created by `by` at `at`:
    /// due at `due`, else `leadDays` whole days after `at`; the adventure
    /// path only when it passes the strict check; the assignee normalised.
    Assignment makeAssignment(const QString& title, const std::optional<QDateTime>& due,
                              const std::optional<QString>& adventureID, const std::optional<QString>& assignee,
                              const QString& by, const QDateTime& at) const;
    /// A custom template of the assignment's kind of job: format, length,
    /// step titles, mood, notes, safe zone and own pages, with the lead time
    /// of its due date (3 days without one, at least 1).
    static AssignmentTemplate from(const Assignment& assignment, const QString& name, const QString& id);
};

size_t qHash(const AssignmentTemplate& value, size_t seed = 0) noexcept;

/// How a new assignment takes its adventure and person: the adventure path
/// only when it passes the strict check, the address trimmed and
/// lower-cased, none when blank.
void setAdventureAndAssignee(Assignment& assignment, const std::optional<QString>& adventureID,
                             const std::optional<QString>& assignee);

/// {"id", "name", "format", "length"?, "steps", "mood", "notes",
/// "safeZoneProfile"?, "leadDays", "isBuiltIn", "pages"}. Reading requires id,
/// name and format; a missing or null optional key takes its default, a lead
/// time below 1 reads as 0, and any value of the wrong type throws
/// DecodingError.
void to_json(Json& j, const AssignmentTemplate& value);
void from_json(const Json& j, AssignmentTemplate& value);

// ---------------------------------------------------------------------------
// TemplateCatalog

/// The user's own templates besides the built-in ones.
struct TemplateCatalog {
    /// In the order saved.
    QList<AssignmentTemplate> custom;

    bool operator==(const TemplateCatalog&) const = default;

    /// The built-in templates, then the custom ones.
    QList<AssignmentTemplate> all() const;
    /// The first template of `all()` whose id equals the key (trimmed of
    /// blanks) ignoring case, else the first whose name does.
    std::optional<AssignmentTemplate> find(const QString& key) const;
    /// Appends the template, first removing custom templates with the same id
    /// or the same name ignoring case.
    void save(const AssignmentTemplate& value);
    /// Removes the custom templates with exactly this id.
    void remove(const QString& id);
};

size_t qHash(const TemplateCatalog& catalog, size_t seed = 0) noexcept;

/// {"custom": [...]}. One template that cannot be read fails the whole
/// catalogue (DecodingError), as does a missing "custom".
void to_json(Json& j, const TemplateCatalog& catalog);
void from_json(const Json& j, TemplateCatalog& catalog);

} // namespace kelvast::tasks
