#pragma once

// A team post: one piece of content the members of a team project prepare
// together, stored as one JSON file in the project's posts folder.

#include "team/TeamActivity.h"
#include "team/TeamCodec.h"
#include "team/TeamProject.h"

#include "workflow/PostPlan.h"

#include "core/KelvastError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

namespace kelvast::team {

enum class TeamPostStatus { shared, assigned, inEdit, edited, scheduled, published };
inline constexpr std::array<TeamPostStatus, 6> allTeamPostStatuses{
    TeamPostStatus::shared, TeamPostStatus::assigned,  TeamPostStatus::inEdit,
    TeamPostStatus::edited, TeamPostStatus::scheduled, TeamPostStatus::published};
QString toString(TeamPostStatus status);
std::optional<TeamPostStatus> teamPostStatusFromString(const QString& text);
/// "freigegeben", "zugewiesen", "in Bearbeitung", "bearbeitet", "geplant", "veröffentlicht".
QString label(TeamPostStatus status);
/// Whether the status flow leads directly from `from` to `to`. The
/// assignee is not looked at (moving to assigned also needs one).
bool canMove(TeamPostStatus from, TeamPostStatus to);

struct TeamHandover {
    QString channel;
    QString by;
    QDateTime at;
    bool operator==(const TeamHandover&) const = default;
};

struct PublishLease {
    QString holder;
    QDateTime expires;
    std::optional<QUuid> token;
    bool operator==(const PublishLease&) const = default;
};

struct TeamPost {
    static constexpr qint64 currentSchema = 1;
    static constexpr int leaseDurationSeconds = 600;

    qint64 schemaVersion = currentSchema;
    QUuid id;
    std::optional<QUuid> projectID;
    QString title;
    QString folder;
    PostFormat format = PostFormat::carousel;
    QList<TeamPlatform> platforms;
    QStringList rawAssets;
    QStringList editedAssets;
    TeamPostStatus status = TeamPostStatus::shared;
    std::optional<QString> assignee;
    std::optional<QDateTime> assignedAt;
    std::optional<QDateTime> due;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> publishedAt;
    QString caption;
    QList<TeamActivity> activity;
    std::optional<PublishLease> lease;
    std::optional<TeamHandover> handover;
    std::optional<QUuid> sourcePostID;

    TeamPost() = default;
    TeamPost(const QUuid& id, const std::optional<QUuid>& projectID, const QString& title, const QString& folder,
             PostFormat format, const QList<TeamPlatform>& platforms, const QStringList& rawAssets,
             const QString& caption, const std::optional<QUuid>& sourcePostID);

    /// A newly shared post with a fresh id and its first log line
    /// ("Freigegeben mit 3 Dateien").
    static TeamPost share(const std::optional<QUuid>& projectID, const QString& title, PostFormat format,
                          const QList<TeamPlatform>& platforms, const QStringList& rawAssets, const QString& folder,
                          const QString& by, const QDateTime& at, const QString& caption,
                          const std::optional<QUuid>& sourcePostID);

    /// When the first log line was written.
    std::optional<QDateTime> sharedAt() const;
    bool isNewerSchema() const { return schemaVersion > currentSchema; }

    // The operations below change this post only. `by` is the acting
    // address (a publishing run's name for the lease), `at` the time of the
    // change; each operation that logs appends exactly one line. The throwing
    // ones throw TeamError and then leave the post unchanged.

    /// The bare status change, without a log line.
    void transition(TeamPostStatus to, const QDateTime& at);
    /// A status change by a member: "Stand: in Bearbeitung".
    void move(TeamPostStatus to, const QString& by, const QDateTime& at);
    /// Gives the post to a member to edit; a shared post becomes assigned.
    /// An absent due date removes an earlier one.
    void assign(const TeamMember& member, const std::optional<QDateTime>& due, const QString& by, const QDateTime& at);
    /// Plans an edited (or re-plans a scheduled) post for `publishAt` on the
    /// given platforms; withdraws a hand-over, keeps the lease.
    void schedule(const QDateTime& publishAt, const QList<TeamPlatform>& platforms, const QString& by,
                  const QDateTime& at);
    /// Records a scheduled post as published through `channel`.
    void publish(const QString& channel, const QString& by, const QDateTime& at);
    /// Adds the edited files not yet recorded (exact text comparison with the
    /// list before the call); an assigned or in-edit post becomes edited.
    /// False, changing nothing, when no file was new.
    bool recordEdited(const QStringList& files, const QString& by, const QDateTime& at);
    /// Due strictly before `at` while the editing has not finished.
    bool isOverdue(const QDateTime& at) const;
    /// How every team screen describes the post: the platforms in their
    /// order ("TikTok", any other "Instagram") joined with ", ", then " · "
    /// and the format's word; the format alone without platforms
    /// ("Instagram, TikTok · Reel", "Einzelbild").
    QString kindLine() const;

    /// Whether a publishing run may claim the post at `at`: scheduled, due,
    /// not handed over, and no lease at all (an expired one included).
    bool canClaim(const QDateTime& at) const;
    /// Takes the publishing lease for `seconds` with a new random token; an
    /// expired lease is taken over and the takeover logged.
    void claim(const QString& holder, const QDateTime& at, qint64 seconds);
    /// Extends the lease held with `token` to at least `at` + `seconds`.
    void renewLease(const QUuid& token, const QDateTime& at, qint64 seconds);
    /// After a failed posting: removes the lease when the token matches, and
    /// always logs "Posten fehlgeschlagen: " + reason.
    void releaseLease(const std::optional<QUuid>& token, const QString& reason, const QString& by, const QDateTime& at);
    /// The post waits in another channel to be confirmed there; removes the
    /// lease when the token matches.
    void markHandedOver(const QString& channel, const std::optional<QUuid>& token, const QString& by,
                        const QDateTime& at);
    /// A run's lease ran out without success, failure or hand-over recorded.
    bool isPublishUnclear(const QDateTime& at) const;

    bool operator==(const TeamPost&) const = default;

    /// Reads a post file by its tolerant rules; throws DecodingError when the
    /// id is missing or `schemaVersion`, `id`, `title` or `folder` is unreadable.
    static TolerantRead<TeamPost> read(const Json& json);
};

size_t qHash(const TeamPost& post, size_t seed = 0) noexcept;

/// The board's order: planning date (scheduled, else due, else shared, else
/// last), then title by Unicode scalar order.
bool plannedBefore(const TeamPost& a, const TeamPost& b);
void sortByPlanning(QList<TeamPost>& posts);

void writeJson(TeamJsonWriter& writer, const TeamHandover& handover);
void writeJson(TeamJsonWriter& writer, const PublishLease& lease);
void writeJson(TeamJsonWriter& writer, const TeamPost& post);
void to_json(Json& json, const TeamHandover& handover);
void to_json(Json& json, const PublishLease& lease);
void to_json(Json& json, const TeamPost& post);
void from_json(const Json& json, TeamPost& post);

namespace codec {
/// A post is written straight from its fields, without a JSON tree (same
/// bytes as the tree's pretty form).
template <> QByteArray encode<TeamPost>(const TeamPost& post);
} // namespace codec

/// The error of every team post operation, with its fixed German text.
class TeamError : public ErrorBase<TeamError> {
public:
    enum class Kind {
        invalidTransition,
        noPlatform,
        noAssignee,
        alreadyPublished,
        notDue,
        leaseHeld,
        notAMember,
        newerSchema,
        postNotFound,
        publishFailed,
        handedOver,
        statusNotSaved,
        leaseLost,
        unreadableFields,
    };

    static TeamError invalidTransition(TeamPostStatus from, TeamPostStatus to);
    static TeamError noPlatform() { return TeamError(Kind::noPlatform); }
    static TeamError noAssignee() { return TeamError(Kind::noAssignee); }
    static TeamError alreadyPublished() { return TeamError(Kind::alreadyPublished); }
    static TeamError notDue() { return TeamError(Kind::notDue); }
    static TeamError leaseHeld(const QString& by);
    static TeamError notAMember(const QString& email);
    static TeamError newerSchema(qint64 version);
    static TeamError postNotFound(const QUuid& post);
    static TeamError publishFailed(const QString& text);
    static TeamError handedOver(const QString& channel);
    static TeamError statusNotSaved(const QString& channel);
    static TeamError leaseLost() { return TeamError(Kind::leaseLost); }
    /// A record file holds values this version cannot read; writing the
    /// record back would lose them, so it is not changed.
    static TeamError unreadableFields() { return TeamError(Kind::unreadableFields); }

    Kind kind() const { return m_kind; }
    QString errorDescription() const;
    QString message() const override { return errorDescription(); }

    bool operator==(const TeamError& other) const;

private:
    explicit TeamError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    TeamPostStatus m_from = TeamPostStatus::shared;
    TeamPostStatus m_to = TeamPostStatus::shared;
    QString m_text;
    qint64 m_number = 0;
    QUuid m_post;
};

} // namespace kelvast::team
