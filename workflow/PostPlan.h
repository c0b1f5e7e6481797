#pragma once

// The planned posts of an adventure as earlier versions kept them, before
// publications became assignments: which recordings go into a post, its
// format and state, the editing program it was handed to, the exported
// files, the planned time, caption and place. The form is still read from
// the per-library "workflow" support file, and each plan not yet taken over
// becomes an assignment.
//
// Reading is tolerant: a damaged post plan drops out alone, a malformed
// "posts" list gives no posts; only a top level that is no object fails.

#include "core/Json.h"
#include "core/Lossy.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

namespace kelvast {

// ---------------------------------------------------------------------------
// PostFormat

enum class PostFormat { carousel, reel, story, single };

inline constexpr std::array<PostFormat, 4> allPostFormats{PostFormat::carousel, PostFormat::reel, PostFormat::story,
                                                          PostFormat::single};

/// Raw value: "carousel", "reel", "story", "single".
QString toString(PostFormat format);
/// Exactly one of the raw values (case-sensitive), else absent.
std::optional<PostFormat> postFormatFromString(const QString& text);
/// "Karussell", "Reel", "Story", "Einzelbild".
QString label(PostFormat format);
/// The aspect ratio id of the format: "4:5" for carousel and single, "9:16"
/// for reel and story.
QString aspect(PostFormat format);

inline size_t qHash(PostFormat format, size_t seed = 0) noexcept
{
    return ::qHash(int(format), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, PostFormat format);
void from_json(const Json& j, PostFormat& format);

// ---------------------------------------------------------------------------
// PostStatus

/// How far a post has come. The declaration order is the comparison order:
/// planned < editing < edited < published.
enum class PostStatus { planned, editing, edited, published };

inline constexpr std::array<PostStatus, 4> allPostStatuses{PostStatus::planned, PostStatus::editing, PostStatus::edited,
                                                           PostStatus::published};

/// Raw value: "planned", "editing", "edited", "published".
QString toString(PostStatus status);
std::optional<PostStatus> postStatusFromString(const QString& text);
/// "geplant", "in Bearbeitung", "bearbeitet", "veröffentlicht".
QString label(PostStatus status);

inline size_t qHash(PostStatus status, size_t seed = 0) noexcept
{
    return ::qHash(int(status), seed);
}

void to_json(Json& j, PostStatus status);
void from_json(const Json& j, PostStatus& status);

// ---------------------------------------------------------------------------
// HandoffTool

/// The editing program a post was handed to.
enum class HandoffTool { lightroomClassic, lightroom, davinci, edits };

inline constexpr std::array<HandoffTool, 4> allHandoffTools{HandoffTool::lightroomClassic, HandoffTool::lightroom,
                                                            HandoffTool::davinci, HandoffTool::edits};

/// Raw value: "lightroomClassic", "lightroom", "davinci", "edits".
QString toString(HandoffTool tool);
std::optional<HandoffTool> handoffToolFromString(const QString& text);
/// "Lightroom Classic", "Lightroom", "DaVinci Resolve", "Edits".
QString label(HandoffTool tool);

inline size_t qHash(HandoffTool tool, size_t seed = 0) noexcept
{
    return ::qHash(int(tool), seed);
}

void to_json(Json& j, HandoffTool tool);
void from_json(const Json& j, HandoffTool& tool);

// ---------------------------------------------------------------------------
// PostPlan

struct PostPlan {
    QUuid id;
    /// The adventure it belongs to.
    QString tripID;
    QString title;
    PostFormat format = PostFormat::carousel;
    /// The chosen recordings (library paths), in order.
    QStringList items;
    PostStatus status = PostStatus::planned;
    /// The editing program it was handed to.
    std::optional<HandoffTool> tool;
    /// The exported files that belong to it.
    QStringList exports;
    /// When it is to be posted.
    std::optional<QDateTime> scheduled;
    QString caption;
    /// The place to tag.
    std::optional<QString> place;

    bool operator==(const PostPlan&) const = default;
};

size_t qHash(const PostPlan& plan, size_t seed = 0) noexcept;

/// {"id": UUID text, "tripID", "title", "format", "items", "status",
/// "tool"?, "exports", "scheduled"? (seconds since 2001), "caption",
/// "place"?}. "tool", "scheduled" and "place" are written only when set.
/// Reading requires "id", "tripID" and "title"; every other key may be
/// missing or null (its default then), but a present value of the wrong type
/// or an unknown raw value fails the whole plan.
void to_json(Json& j, const PostPlan& plan);
void from_json(const Json& j, PostPlan& plan);

// ---------------------------------------------------------------------------
// WorkflowState

struct WorkflowState {
    QList<PostPlan> posts;

    bool operator==(const WorkflowState&) const = default;
};

size_t qHash(const WorkflowState& state, size_t seed = 0) noexcept;

/// {"posts": [...]}, written also when the list is empty. Reading throws
/// DecodingError only when the value is no object; "posts" missing, null or
/// no array gives no posts, and a plan that cannot be read is dropped.
void to_json(Json& j, const WorkflowState& state);
void from_json(const Json& j, WorkflowState& state);

} // namespace kelvast
