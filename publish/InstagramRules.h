#pragma once

// Instagram's limits and the system's own restrictions on what it posts, and
// the checks that apply them. A check returns every finding as a complete
// German sentence, in a fixed order; an empty list means the post may go
// out. The same sentences reach the post plan, the post editor, the
// automation tools and the release's refusal.

#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include "core/PixelSize.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::publish::InstagramRules {

/// Most characters (grapheme clusters) of the caption as posted.
inline constexpr qint64 captionLimit = 2200;
/// Most hashtags in the caption as posted.
inline constexpr qint64 hashtagLimit = 30;
/// Most mentions in the caption as posted.
inline constexpr qint64 mentionLimit = 20;

/// A closed range of whole numbers.
struct ClosedRange {
    qint64 lowerBound;
    qint64 upperBound;

    constexpr bool contains(qint64 value) const { return lowerBound <= value && value <= upperBound; }
};

/// Allowed number of slides of a carousel.
inline constexpr ClosedRange carouselRange{2, 10};
/// Most characters of one page's alternative text.
inline constexpr qint64 altTextLimit = 1000;
/// Most collaborators of one post.
inline constexpr qint64 collaboratorLimit = 3;
/// Most user tags on one page.
inline constexpr qint64 userTagLimit = 20;
/// Least width ÷ height of a panorama's image (3:2 landscape).
inline constexpr double panoramaMinRatio = 1.5;
/// Pixel width of one rendered page.
inline constexpr qint64 width = 1080;
/// Largest JPEG of one rendered page, in bytes (8,000,000, not 8 MiB).
inline constexpr qint64 maxBytes = 8'000'000;

/// The extensions (lower case) a reel's video may have: "mp4", "mov", "m4v".
const QSet<QString>& reelExtensions();
/// The one problem of any reel in the general check.
QString reelMessage();

/// The size of an export's image, or nothing when it is unknown.
using ImageSize = std::function<std::optional<PixelSize>(const tasks::ExportRef&)>;
/// Whether an export's file is still there.
using FileExists = std::function<bool(const tasks::ExportRef&)>;

/// The problems of a photo or carousel post; a team post and a reel give
/// their one sentence. Without image sizes (a function that always answers
/// nothing) the panorama width is not judged.
QStringList problems(const tasks::Assignment& post, bool isTeam, const QDateTime& now, const ImageSize& imageSize);
/// The problems of a reel: its one video, then its caption. Without
/// `fileExists` the video file is not looked for.
QStringList reelProblems(const tasks::Assignment& post, const FileExists& fileExists = {});

/// The caption as posted: the trimmed caption and, when the post has a
/// place, an empty line and "📍 " with the place.
QString caption(const tasks::Assignment& post);

/// Every hashtag ("#" and letters, digits or "_") that starts the text or
/// follows white space, in text order, with its "#"; repeats are listed
/// again.
QStringList hashtags(const QString& text);
/// Every mention ("@" and ASCII letters, digits, "." or "_") that starts the
/// text or follows white space, in text order, with its "@".
QStringList mentions(const QString& text);

} // namespace kelvast::publish::InstagramRules
