#pragma once

// The pages and options of an Instagram photo or carousel post, stored inside
// its assignment.

#include "core/Json.h"
#include "core/PixelSize.h"
#include "core/RelativePath.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// ExportRef

/// A finished export: where it lies and what it holds.
struct ExportRef {
    /// "library" for a file inside the library, else the id of a watched
    /// export folder.
    QString root;
    RelativePath path;
    QString contentHash;

    bool operator==(const ExportRef&) const = default;

    /// The last "."-separated piece of the file name (the whole name without
    /// a ".") names a video kind.
    bool isVideo() const;
};

size_t qHash(const ExportRef& ref, size_t seed = 0) noexcept;

/// {"root", "path", "contentHash"}, all required; a path refused by the
/// strict check fails with "unsicherer Pfad".
void writeJson(team::TeamJsonWriter& writer, const ExportRef& value);
void to_json(Json& j, const ExportRef& ref);
void from_json(const Json& j, ExportRef& ref);

// ---------------------------------------------------------------------------
// PostFocus, PostItem

/// The point of an image that stays in view, in fractions of the image.
struct PostFocus {
    double x = 0.5;
    double y = 0.5;

    PostFocus() = default;
    /// Clamps both values into 0…1.
    PostFocus(double x, double y);

    bool operator==(const PostFocus&) const = default;
};

size_t qHash(const PostFocus& focus, size_t seed = 0) noexcept;

/// {"x", "y"}, both required; read as stored.
void writeJson(team::TeamJsonWriter& writer, const PostFocus& value);
void to_json(Json& j, const PostFocus& focus);
void from_json(const Json& j, PostFocus& focus);

struct PostItem {
    ExportRef ref;
    PostFocus focus;

    bool operator==(const PostItem&) const = default;
};

size_t qHash(const PostItem& item, size_t seed = 0) noexcept;

/// {"ref", "focus"}, both required.
void writeJson(team::TeamJsonWriter& writer, const PostItem& value);
void to_json(Json& j, const PostItem& item);
void from_json(const Json& j, PostItem& item);

// ---------------------------------------------------------------------------
// PostUserTag

/// An Instagram account tagged on a page, at fractions of the page.
struct PostUserTag {
    QString username;
    double x = 0;
    double y = 0;

    PostUserTag() = default;
    /// Stores `normalized(username)` and the position as given.
    PostUserTag(const QString& username, double x, double y);

    bool operator==(const PostUserTag&) const = default;

    /// White space and line breaks trimmed and leading "@" removed, both
    /// until nothing changes, then lower-cased; normalising twice gives the
    /// same name.
    static QString normalized(const QString& username);
    /// Not empty, at most 30 characters, each an ASCII letter or digit, "."
    /// or "_".
    static bool isValid(const QString& username);
};

size_t qHash(const PostUserTag& tag, size_t seed = 0) noexcept;

/// {"username", "x", "y"}, all required; read as stored.
void writeJson(team::TeamJsonWriter& writer, const PostUserTag& value);
void to_json(Json& j, const PostUserTag& tag);
void from_json(const Json& j, PostUserTag& tag);

// ---------------------------------------------------------------------------
// PostLayoutKind, PostBackground, PostAspect

enum class PostLayoutKind { fill, framed, stacked, sideBySide, grid, panorama };
inline constexpr std::array<PostLayoutKind, 6> allPostLayoutKinds{PostLayoutKind::fill,    PostLayoutKind::framed,
                                                                  PostLayoutKind::stacked, PostLayoutKind::sideBySide,
                                                                  PostLayoutKind::grid,    PostLayoutKind::panorama};
/// The raw value, the case name.
QString toString(PostLayoutKind layout);
std::optional<PostLayoutKind> postLayoutKindFromString(const QString& text);
/// "Füllen", "Mit Rand", "Zwei übereinander", "Nebeneinander",
/// "Raster 2 × 2", "Panorama".
QString title(PostLayoutKind layout);
/// The images a page of the layout holds: 1, 2 or 4.
qint64 imageCount(PostLayoutKind layout);
/// The cells of a page of one slide's size, in image order, with the origin
/// at the top left. Border and gap are `margin` × the slide's width, rounded
/// (halves away from zero); a panorama is `span` slides wide.
QList<QRectF> cells(PostLayoutKind layout, const QSizeF& slide, double margin, qint64 span);
/// Where the whole image is drawn for a cell: inside it for `framed`
/// (fitted, centred), covering it for the other layouts (filled, shifted by
/// the focus; the drawer clips to the cell). An image without size gives the
/// cell.
QRectF imageRect(PostLayoutKind layout, const QSizeF& image, const QRectF& cell, const PostFocus& focus);

enum class PostBackground { white, black, paper, sand };
inline constexpr std::array<PostBackground, 4> allPostBackgrounds{PostBackground::white, PostBackground::black,
                                                                  PostBackground::paper, PostBackground::sand};
/// The raw value, the case name.
QString toString(PostBackground background);
std::optional<PostBackground> postBackgroundFromString(const QString& text);
/// "Weiß", "Schwarz", "Papier", "Sand".
QString title(PostBackground background);
/// Red, green and blue in 0…255.
std::array<int, 3> rgb255(PostBackground background);
/// "#RRGGBB" in upper-case hexadecimal.
QString hex(PostBackground background);

enum class PostAspect { portrait, square, landscape };
inline constexpr std::array<PostAspect, 3> allPostAspects{PostAspect::portrait, PostAspect::square,
                                                          PostAspect::landscape};
/// The raw value: "4:5", "1:1", "1.91:1".
QString toString(PostAspect aspect);
std::optional<PostAspect> postAspectFromString(const QString& text);
/// The raw value with a decimal comma: "1,91:1".
QString title(PostAspect aspect);
/// The title and the pixel size: "4:5 · 1080 × 1350".
QString label(PostAspect aspect);
/// 1080 × 1350, 1080 × 1080, 1080 × 566.
PixelSize pixelSize(PostAspect aspect);
/// Width ÷ height of the pixel size (1080 ÷ 566 for landscape).
double ratio(PostAspect aspect);

// ---------------------------------------------------------------------------
// PostPage

/// One page of a post.
class PostPage {
public:
    /// `marginRange`: 0…0.15.
    static constexpr double minMargin = 0;
    static constexpr double maxMargin = 0.15;
    /// `spanRange`: 2…3.
    static constexpr qint64 minSpan = 2;
    static constexpr qint64 maxSpan = 3;

    QList<PostItem> items;
    PostLayoutKind layout = PostLayoutKind::fill;
    PostBackground background = PostBackground::white;

private:
    // Between `background` and `altText`: members compare in declaration
    // order, which is the field order of the record.
    double m_storedMargin = 0;
    qint64 m_storedSpan = 2;

public:
    std::optional<QString> altText;
    QList<PostUserTag> userTags;

    PostPage() = default;
    PostPage(const QList<PostItem>& items, PostLayoutKind layout, PostBackground background = PostBackground::white,
             double margin = 0, qint64 span = 2, const std::optional<QString>& altText = std::nullopt,
             const QList<PostUserTag>& userTags = {});

    /// Border and gap as a fraction of a slide's width, always in 0…0.15.
    double margin() const { return m_storedMargin; }
    void setMargin(double margin);
    /// The slides a panorama covers, always 2 or 3.
    qint64 span() const { return m_storedSpan; }
    void setSpan(qint64 span);

    /// The span for a panorama, else 1.
    qint64 slideCount() const;
    /// Shown as the image alone: a page holding a video, or a `fill` page
    /// without margin and with at most one image.
    bool isPlainImage() const;
    /// The page with another layout; a margin of 0 becomes 0.03 for the
    /// layouts of several images.
    PostPage withLayout(PostLayoutKind layout) const;

    bool operator==(const PostPage&) const = default;
};

size_t qHash(const PostPage& page, size_t seed = 0) noexcept;

/// {"items", "layout", "background"?, "margin"?, "span"?, "altText"?,
/// "userTags"?}: "background" only when not white, "margin" only when not 0,
/// "span" only for a panorama, "userTags" only when not empty. Only "items"
/// is required; every other key falls back to its default.
void writeJson(team::TeamJsonWriter& writer, const PostPage& value);
void to_json(Json& j, const PostPage& page);
void from_json(const Json& j, PostPage& page);

// ---------------------------------------------------------------------------
// PostOptions

class PostOptions {
public:
    /// The location name.
    std::optional<QString> place;

private:
    // Between `place` and `aspect`: members compare in declaration order,
    // which is the field order of the record.
    QStringList m_storedCollaborators;

public:
    PostAspect aspect = PostAspect::portrait;

    PostOptions() = default;
    /// Stores the collaborators normalised.
    PostOptions(const std::optional<QString>& place, const QStringList& collaborators, PostAspect aspect);

    /// Normalised user names, each once, in the order of first appearance.
    const QStringList& collaborators() const { return m_storedCollaborators; }
    void setCollaborators(const QStringList& collaborators);

    bool operator==(const PostOptions&) const = default;
};

size_t qHash(const PostOptions& options, size_t seed = 0) noexcept;

/// {"place"?, "collaborators"?, "aspect"?}: "collaborators" only when not
/// empty, "aspect" only when not portrait. Fails only for a value that is no
/// object; the collaborators read are normalised.
void writeJson(team::TeamJsonWriter& writer, const PostOptions& value);
void to_json(Json& j, const PostOptions& options);
void from_json(const Json& j, PostOptions& options);

} // namespace kelvast::tasks
