#pragma once

// The release of a post to the publishing backend and the states of its job.

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

enum class PostJobState { uploading, ready, prepared, running, published, failed, withdrawn };

inline constexpr std::array<PostJobState, 7> allPostJobStates{
    PostJobState::uploading, PostJobState::ready,  PostJobState::prepared, PostJobState::running,
    PostJobState::published, PostJobState::failed, PostJobState::withdrawn};

/// The raw value, the case name.
QString toString(PostJobState state);
/// Exactly one of the raw values (case-sensitive), else absent.
std::optional<PostJobState> postJobStateFromString(const QString& text);
/// The job is still under way (uploading, ready, prepared, running): the
/// post is locked.
bool isActive(PostJobState state);

inline size_t qHash(PostJobState state, size_t seed = 0) noexcept
{
    return ::qHash(int(state), seed);
}

struct PostRelease {
    /// The backend's id of the post job.
    QUuid jobID;
    /// Who released the post.
    QString by;
    QDateTime at;
    PostJobState state = PostJobState::uploading;
    std::optional<QString> mediaID;
    std::optional<QUrl> permalink;
    /// The backend's error text of a failed job.
    std::optional<QString> error;

    bool operator==(const PostRelease&) const = default;
};

size_t qHash(const PostRelease& release, size_t seed = 0) noexcept;

/// {"jobID", "by", "at", "state", "mediaID"?, "permalink"?, "error"?}: the
/// first four are required (an unknown state fails); the optional ones, when
/// present and not null, must hold text (a permalink a valid address).
void writeJson(team::TeamJsonWriter& writer, const PostRelease& value);
void to_json(Json& j, const PostRelease& release);
void from_json(const Json& j, PostRelease& release);

} // namespace kelvast::tasks
