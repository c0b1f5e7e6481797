#pragma once

// Content drafts: proposals for one post, video or delivery that wait in the
// drafts inbox until the user accepts one (it becomes an assignment of the
// idea stage) or rejects it. One JSON file per draft, named after its id;
// reading is tolerant key by key, only a missing or unreadable id fails.

#include "tasks/Assignment.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/AssignmentPage.h"
#include "tasks/Platform.h"

#include "core/Json.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

class AssignmentTemplate;

/// Where a draft came from.
enum class DraftOrigin { claude, person, archive, adventure, manual };

inline constexpr std::array<DraftOrigin, 5> allDraftOrigins{
    DraftOrigin::claude, DraftOrigin::person, DraftOrigin::archive, DraftOrigin::adventure, DraftOrigin::manual};

/// The raw value, the case name.
QString toString(DraftOrigin origin);

enum class DraftState { open, accepted, rejected };

inline constexpr std::array<DraftState, 3> allDraftStates{DraftState::open, DraftState::accepted, DraftState::rejected};

/// The raw value, the case name.
QString toString(DraftState state);

inline size_t qHash(DraftOrigin origin, size_t seed = 0) noexcept
{
    return ::qHash(int(origin), seed);
}

inline size_t qHash(DraftState state, size_t seed = 0) noexcept
{
    return ::qHash(int(state), seed);
}

class ContentDraft {
public:
    static constexpr qint64 currentSchema = 1;
    /// The folder of the drafts files in a store or a project's metadata
    /// folder: "entwuerfe".
    static QString storeFolder() { return QStringLiteral("entwuerfe"); }

    QUuid id;
    QString title;
    AssignmentFormat format = AssignmentFormat::photo;
    std::optional<Platform> platform;
    std::optional<QUuid> brandID;
    /// The library path of the adventure folder ("2026/Alpen").
    std::optional<QString> adventureID;
    std::optional<QString> templateID;
    std::optional<QString> pillar;
    QString hook;
    QString body;
    QString caption;
    QList<RelativePath> material;
    QString reason;
    DraftOrigin origin = DraftOrigin::manual;
    /// The person or the adventure the draft came from.
    std::optional<QString> originName;
    QDateTime created;

    ContentDraft() = default;
    /// A new open draft by hand, everything else empty.
    ContentDraft(const QUuid& id, const QString& title, AssignmentFormat format, const QDateTime& created);

    DraftState state() const { return m_state; }
    const std::optional<QUuid>& assignmentID() const { return m_assignmentID; }
    const std::optional<QDateTime>& decided() const { return m_decided; }
    bool isOpen() const { return m_state == DraftState::open; }

    /// Rejected at the date, whatever the state was; the assignment stays.
    void reject(const QDateTime& at);
    /// A rejected draft becomes open again without decision date; any other
    /// draft stays as it is.
    void restore();
    /// Accepted as the assignment at the date, whatever the state was.
    void accept(const QUuid& assignmentID, const QDateTime& at);

    /// "Claude", the person ("Jemand"), "Archiv-Schätze", "Aus " and the
    /// adventure ("Aus einem Abenteuer"), "Von Hand".
    QString originLabel() const;
    /// The origin and the reason as the inbox shows them: one or two texts;
    /// the reason alone when it names the origin already.
    QStringList originAndReason() const;
    /// A new idea-stage assignment from the draft, with the template's
    /// length, steps, mood, safe-zone profile and pages when one is given;
    /// the draft stays unchanged.
    Assignment makeAssignment(const QUuid& id, const AssignmentTemplate* assignmentTemplate, const QString& by,
                              const QDateTime& at) const;
    /// A script page for reel, story, YouTube and podcast, else an outline.
    static PageKind pageKind(AssignmentFormat format);

    bool operator==(const ContentDraft&) const = default;

    /// Reads a draft key by key; throws DecodingError only when the value is
    /// no object or "id" is missing or no UUID.
    static ContentDraft read(const Json& json);
    /// The file's bytes, written with the team codec.
    QByteArray encode() const;
    /// Reads the file's bytes; throws DecodingError as `read` does and for
    /// bytes that are no JSON.
    static ContentDraft decode(const QByteArray& bytes);

private:
    DraftState m_state = DraftState::open;
    std::optional<QUuid> m_assignmentID;
    std::optional<QDateTime> m_decided;
};

size_t qHash(const ContentDraft& draft, size_t seed = 0) noexcept;
void writeJson(team::TeamJsonWriter& writer, const ContentDraft& value);

/// The drafts inbox: the open and the rejected drafts of a set.
struct DraftInbox {
    /// Newest first; drafts created at the same moment by title, descending.
    QList<ContentDraft> open;
    /// Latest decision first; no decision date counts as the distant past.
    QList<ContentDraft> rejected;

    DraftInbox() = default;
    /// Both lists sorted stably; accepted drafts are in neither.
    explicit DraftInbox(const QList<ContentDraft>& drafts);

    /// "Ein Entwurf wartet.", "3 Entwürfe warten."; absent without open drafts.
    std::optional<QString> sentence() const;
    /// The same wording for a count: absent for 0, "Ein Entwurf wartet." for
    /// 1, else the count and " Entwürfe warten.".
    static std::optional<QString> sentence(qint64 count);

    bool operator==(const DraftInbox&) const = default;
};

size_t qHash(const DraftInbox& inbox, size_t seed = 0) noexcept;

} // namespace kelvast::tasks
