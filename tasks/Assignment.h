#pragma once

// The assignment: everything that is published or delivered, as one record
// and one JSON file per assignment. Files are read tolerantly (a bad value
// takes its default, a damaged list element is dropped), and a file that a
// newer version wrote is read but never written back by this one.

#include "tasks/AssignmentFormat.h"
#include "tasks/AssignmentPage.h"
#include "tasks/AssignmentStep.h"
#include "tasks/Briefing.h"
#include "tasks/Platform.h"
#include "tasks/PostPage.h"
#include "tasks/PostRelease.h"

#include "team/TeamActivity.h"

#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/RelativePath.h"
#include "workflow/StageSummary.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

namespace kelvast {
struct ModeProfile;
} // namespace kelvast

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// AssignmentStatus

/// The flow of an assignment; declaration order is the flow and the order of
/// comparison (`idea` < … < `posted`).
enum class AssignmentStatus { idea, planned, inProgress, review, readyToPost, posted };

inline constexpr std::array<AssignmentStatus, 6> allAssignmentStatuses{
    AssignmentStatus::idea,   AssignmentStatus::planned,     AssignmentStatus::inProgress,
    AssignmentStatus::review, AssignmentStatus::readyToPost, AssignmentStatus::posted};

/// The text in files, the case name.
QString toString(AssignmentStatus status);
/// Exactly one of the six texts (case-sensitive), else absent.
std::optional<AssignmentStatus> assignmentStatusFromString(const QString& text);
/// "Idee", "Geplant", "In Arbeit", "Zur Abnahme", "Fertig", "Gepostet".
QString label(AssignmentStatus status);
/// The status's label, except for `posted`: "Veröffentlicht" for a podcast,
/// "Eingereicht" for stock, "Abgegeben" for a delivery and the profile's word
/// for posted otherwise.
QString label(AssignmentStatus status, AssignmentFormat format, const ModeProfile& profile);
/// Every status but `posted`.
bool isOpen(AssignmentStatus status);
/// The flow of solo work: all statuses but `review`.
QList<AssignmentStatus> soloStatuses();
/// The flow in a team: all six.
QList<AssignmentStatus> teamStatuses();
/// `teamStatuses()` in a team, else `soloStatuses()`: the board's columns.
QList<AssignmentStatus> availableStatuses(bool team);
/// The same rule for a profile: the team flow only when the assignment
/// belongs to a team and the profile shows the team area.
QList<AssignmentStatus> availableStatuses(const ModeProfile& profile, bool team);
/// The heading of a board column for the formats shown: the label, and for
/// `posted` the final word of their one kind of work in the profile (the
/// profile's word for posted when there are none or several kinds).
QString columnLabel(AssignmentStatus status, const QList<AssignmentFormat>& formats, const ModeProfile& profile);

inline size_t qHash(AssignmentStatus status, size_t seed = 0) noexcept
{
    return ::qHash(int(status), seed);
}

// ---------------------------------------------------------------------------
// AssignmentError

/// The failures of the assignment model, each with the German sentence the
/// user sees. Equal when case and payload are equal.
class AssignmentError : public ErrorBase<AssignmentError> {
public:
    enum class Case {
        invalidTransition,
        needsVersion,
        needsApprovedVersion,
        reviewOnlyInTeam,
        versionNotFound,
        newerSchema,
        notFound,
        templateNotFound,
        postLocked,
    };

    static AssignmentError invalidTransition(AssignmentStatus from, AssignmentStatus to);
    static AssignmentError needsVersion() { return AssignmentError(Case::needsVersion); }
    static AssignmentError needsApprovedVersion() { return AssignmentError(Case::needsApprovedVersion); }
    static AssignmentError reviewOnlyInTeam() { return AssignmentError(Case::reviewOnlyInTeam); }
    static AssignmentError versionNotFound(qint64 number);
    static AssignmentError newerSchema(qint64 schema);
    static AssignmentError notFound(const QUuid& id);
    static AssignmentError templateNotFound(const QString& name);
    static AssignmentError postLocked() { return AssignmentError(Case::postLocked); }

    Case errorCase() const { return m_case; }
    /// The two statuses of `invalidTransition`.
    AssignmentStatus from() const { return m_from; }
    AssignmentStatus to() const { return m_to; }
    /// The version number of `versionNotFound`, the schema of `newerSchema`.
    qint64 number() const { return m_number; }
    /// The assignment of `notFound`.
    const QUuid& id() const { return m_id; }
    /// The template asked for in `templateNotFound`.
    const QString& text() const { return m_text; }

    /// The German sentence of the case.
    QString errorDescription() const;
    QString message() const override { return errorDescription(); }

    bool operator==(const AssignmentError& other) const;

private:
    explicit AssignmentError(Case errorCase) : m_case(errorCase) {}

    Case m_case;
    AssignmentStatus m_from = AssignmentStatus::idea;
    AssignmentStatus m_to = AssignmentStatus::idea;
    qint64 m_number = 0;
    QUuid m_id;
    QString m_text;
};

size_t qHash(const AssignmentError& error, size_t seed = 0) noexcept;

// ---------------------------------------------------------------------------
// Assignment

/// The record. Its 36 stored fields are declared in the order of equality and
/// hashing; `foreignSchema`, the stored pillar and client, and `waitsFor`,
/// `acceptedBy` and `acceptedAt` are kept by the record itself and read
/// through accessors.
class Assignment {
public:
    /// The newest schema this version writes.
    static constexpr qint64 currentSchema = 5;

private:
    /// The schema of a file a newer version wrote (6 or more).
    std::optional<qint64> m_foreignSchema;

public:
    QUuid id;
    QString title;
    AssignmentFormat format = AssignmentFormat::reel;
    std::optional<AssignmentLength> length;
    std::optional<QDateTime> due;
    std::optional<QDateTime> postAt;
    /// The address the assignment is given to, trimmed and lower-cased.
    std::optional<QString> assignee;
    AssignmentStatus status = AssignmentStatus::idea;
    Briefing briefing;
    /// Recordings chosen as material, in the order added.
    QList<RelativePath> material;
    /// Library path of the adventure folder.
    std::optional<QString> adventureID;
    QList<AssignmentStep> steps;

private:
    QList<AssignmentDependency> m_waitsFor;

public:
    /// Ascending by number.
    QList<AssignmentVersion> versions;
    /// Always in the form `ProjectLayout::folderName` gives.
    QString folder;
    std::optional<QUuid> teamPostID;
    std::optional<QString> templateID;
    QDateTime created;
    std::optional<QDateTime> postedAt;
    bool archived = false;
    /// The deletion mark; a deleted assignment keeps its record and file.
    std::optional<QDateTime> deletedAt;
    std::optional<QUuid> projectID;
    /// Oldest first.
    QList<team::TeamActivity> activity;
    QString caption;
    QList<RelativePath> exports;
    QList<AssignmentPage> pages;

private:
    std::optional<QString> m_acceptedBy;
    std::optional<QDateTime> m_acceptedAt;

public:
    std::optional<Platform> platform;
    std::optional<QUuid> brandID;

private:
    std::optional<QString> m_storedPillar;
    std::optional<QString> m_storedClient;

public:
    QList<PostPage> postPages;
    std::optional<PostOptions> postOptions;
    std::optional<PostRelease> release;

    /// A record of a file holding only an id: every field at its default.
    Assignment();
    /// A new record: status `idea`, the folder named after the title, an
    /// empty briefing and caption, empty lists and no optional values.
    Assignment(const QUuid& id, const QString& title, AssignmentFormat format, const QDateTime& created);

    const QList<AssignmentDependency>& waitsFor() const { return m_waitsFor; }
    const std::optional<QString>& acceptedBy() const { return m_acceptedBy; }
    const std::optional<QDateTime>& acceptedAt() const { return m_acceptedAt; }

    /// The theme pillar; setting trims spaces and tabs (not line breaks) and
    /// stores none for an absent or blank text.
    const std::optional<QString>& pillar() const { return m_storedPillar; }
    void setPillar(const std::optional<QString>& pillar);
    /// The client name, by the same rule as the pillar.
    const std::optional<QString>& client() const { return m_storedClient; }
    void setClient(const std::optional<QString>& client);

    bool isDeleted() const { return deletedAt.has_value(); }
    /// A release whose job is still under way.
    bool isReleased() const;
    /// A post page or the post options use anything beyond a plain page:
    /// another layout or background, a margin, a user tag, another aspect or
    /// a collaborator.
    bool usesPageDesign() const;

    /// The aspect the result is delivered in: the platform's format rule for the
    /// format, or the format's own aspect without a platform.
    std::optional<QString> resultAspect() const;
    /// The slides of all post pages (a panorama counts its span).
    qint64 postSlideCount() const;
    /// A photo or carousel becomes `photo` with exactly one slide and
    /// `carousel` otherwise; other formats stay.
    void fitPostFormat();
    /// The aspect of the post options, portrait without options.
    PostAspect postAspect() const;
    /// The word for the post's state: its release's ("Freigegeben",
    /// "Entwickelt sich", "Sichtbar", "Nicht erschienen"); without a release
    /// or after a withdrawal "Sichtbar" once posted, else "Quorvel".
    QString postStateWord() const;
    /// `postStateWord()`, except "Bereit für Edits" for a reel whose time has
    /// come and that has no release.
    QString postStateWord(const QDateTime& now) const;

    /// Appends an activity line: `by` trimmed and lower-cased, `at`, `what`.
    void log(const QString& what, const QString& by, const QDateTime& at);

    // -- Flow ---------------------------------------------------------------
    //
    // The changing operations take the acting person and the moment; those
    // that refuse throw AssignmentError and leave the record unchanged.

    /// Due strictly before `at`, not archived, and neither ready nor posted.
    bool isOverdue(const QDateTime& at) const;
    /// The number of ticked steps.
    qint64 doneSteps() const;
    /// The approved version with the highest number.
    std::optional<AssignmentVersion> approvedVersion() const;
    /// `due`, else `postAt`.
    std::optional<QDateTime> nextDate() const;

    // -- Labels ---------------------------------------------------------------

    /// The format's label and, when a length is set, its label, joined by
    /// " · " ("Reel · 1:30 min"); the format's label alone otherwise.
    QString formatSummary() const;
    /// How far the current step has come, as a pill's text and tone: the
    /// ticked steps while in progress ("2 von 5 Schritten"), the last version
    /// waiting in review ("v3 wartet auf Abnahme"), the approved version once
    /// ready ("v2 abgenommen"); none otherwise.
    struct ProgressPill {
        enum class Tone { neutral, review, approved };
        QString text;
        Tone tone = Tone::neutral;
        bool operator==(const ProgressPill&) const = default;
    };
    std::optional<ProgressPill> progressPill() const;
    /// How far it has come for its adventure's stages: it has material; it
    /// is ready to post or posted; it is posted.
    StageSummary::Post stageProgress() const;
    bool isAccepted() const { return m_acceptedBy.has_value(); }
    /// `by` is the assignee and has not accepted yet, and the assignment is
    /// neither archived nor posted.
    bool needsAcceptance(const QString& by) const;

    /// Moves to another status by the flow of solo or team work and writes
    /// "Stand: " and the status label. Throws `invalidTransition`,
    /// `reviewOnlyInTeam`, `needsVersion` or `needsApprovedVersion`.
    void move(AssignmentStatus to, bool team, const QString& by, const QDateTime& at);
    /// Gives the assignment to a person (absent or blank: to nobody); another
    /// person has to accept anew.
    void assign(const std::optional<QString>& to, const QString& by, const QDateTime& at);
    void accept(const QString& by, const QDateTime& at);
    /// Appends the paths not yet chosen; returns how many were added.
    qint64 addMaterial(QList<RelativePath> paths);
    /// Removes the path from the material and the briefing's cover and crops.
    void removeMaterial(RelativePath path);
    /// Takes a cover into the briefing (and its file into the material).
    void adoptCover(BriefingCover cover, const std::optional<QString>& safeZoneProfile, const QString& by,
                    const QDateTime& at);
    /// Takes a crop into the briefing, replacing one of the same file and
    /// aspect (and its file into the material).
    void adoptCrop(BriefingCrop crop, const std::optional<QString>& safeZoneProfile, const QString& by,
                   const QDateTime& at);
    void addStep(const QString& title);
    void toggleStep(const QUuid& id);
    /// Records the new versions among the files of the edited folder and
    /// returns them.
    QList<AssignmentVersion> recordVersions(const QStringList& files, const QDateTime& at);
    /// Approves exactly the versions of that number. Throws `versionNotFound`.
    void approve(qint64 version, const QString& by, const QDateTime& at);
    /// Withdraws every approval; a ready assignment goes back to review.
    void revokeApproval(const QString& by, const QDateTime& at);
    /// Adds a review note to the version. Throws `versionNotFound`.
    void addNote(qint64 version, std::optional<double> seconds, const QString& text, const QString& by,
                 const QDateTime& at);

    // -- Pages --------------------------------------------------------------

    /// The built-in briefing page, 00000000-0000-0000-0000-000000000001.
    static constexpr QUuid briefingPageID{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    /// The built-in caption page, 00000000-0000-0000-0000-000000000002.
    static constexpr QUuid captionPageID{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};

    /// The briefing page, the stored pages, and the caption page unless the
    /// assignment is a client delivery.
    QList<AssignmentPage> allPages() const;
    /// Every page as its title, a line feed and its body, joined by line feeds.
    QString pageText() const;
    /// The first page of the kind whose title equals `title` ignoring case
    /// (trimmed of blanks; absent or blank: the first page of the kind).
    std::optional<AssignmentPage> page(PageKind kind, const std::optional<QString>& title) const;
    std::optional<AssignmentPage> page(const QUuid& id) const;
    /// Writes (or, with `append`, adds after a blank line) text to the page
    /// of the kind and title, making the page when there is none, and logs
    /// "Seite „…“ ergänzt" or "… geschrieben". Returns the page written.
    AssignmentPage writePage(PageKind kind, const std::optional<QString>& title, const QString& text, bool append,
                             const QString& by, const QDateTime& at);
    /// Replaces the text of one page; an unknown id changes nothing.
    void setPageText(const QUuid& id, const QString& text, const QDateTime& at);
    /// Removes the stored pages with the id.
    void removePage(QUuid id);

    /// Takes back what a change altered: every field whose value differs
    /// between `before` and `after` (the record before and after the change)
    /// gets the value of `before`; all other fields keep their own. The id
    /// and the schema of a newer file are never touched.
    void takeBack(const Assignment& before, const Assignment& after);

    /// The lowest schema that holds the content (1 to 5).
    qint64 storedSchema() const;
    /// The schema of a newer file this record was read from, else `storedSchema()`.
    qint64 schemaVersion() const { return m_foreignSchema.value_or(storedSchema()); }
    /// Read from a file a newer version wrote; such a record is never stored.
    bool isNewerSchema() const { return m_foreignSchema.has_value(); }

    bool operator==(const Assignment&) const = default;

    /// Reads a record by the tolerant rules of the file. Throws DecodingError
    /// only when the value is no object or "id" is missing, null or no UUID.
    static Assignment read(const Json& json);
    /// The file's JSON object.
    Json toJson() const;

    /// The file's bytes, written with the team codec.
    QByteArray encode() const;
    /// Reads the file's bytes; throws DecodingError as `read` does and for
    /// bytes that are no JSON.
    static Assignment decode(const QByteArray& bytes);
};

size_t qHash(const Assignment& assignment, size_t seed = 0) noexcept;

void writeJson(team::TeamJsonWriter& writer, const Assignment& value);
void to_json(Json& j, const Assignment& assignment);
void from_json(const Json& j, Assignment& assignment);

} // namespace kelvast::tasks
