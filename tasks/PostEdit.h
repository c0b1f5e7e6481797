#pragma once

// Operations on posts as a whole: splitting pages off into a new post,
// merging two posts, and changing page layouts so that the images fit.

#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include "core/KelvastError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace kelvast::tasks {

/// A refused split or merge, with the sentence the user sees. Equal when
/// case and payload are equal.
class PostEditError : public ErrorBase<PostEditError> {
public:
    enum class Case { emptySelection, nothingLeft, samePost, tooManyPages, released, otherBrand, reel };

    static PostEditError emptySelection() { return PostEditError(Case::emptySelection); }
    static PostEditError nothingLeft() { return PostEditError(Case::nothingLeft); }
    static PostEditError samePost() { return PostEditError(Case::samePost); }
    static PostEditError tooManyPages(qint64 slides);
    static PostEditError released(const QString& title);
    static PostEditError otherBrand() { return PostEditError(Case::otherBrand); }
    static PostEditError reel() { return PostEditError(Case::reel); }

    Case errorCase() const { return m_case; }
    /// The slide count of `tooManyPages`.
    qint64 slides() const { return m_slides; }
    /// The post title of `released`.
    const QString& title() const { return m_title; }

    /// The German sentence of the case.
    QString errorDescription() const;
    QString message() const override { return errorDescription(); }

    bool operator==(const PostEditError& other) const;

private:
    explicit PostEditError(Case errorCase) : m_case(errorCase) {}

    Case m_case;
    qint64 m_slides = 0;
    QString m_title;
};

size_t qHash(const PostEditError& error, size_t seed = 0) noexcept;

namespace PostEdit {

/// The most slides one Instagram post may have.
inline constexpr qint64 maxSlides = 10;

struct Split {
    /// The post with the pages that stay; it keeps its id.
    Assignment kept;
    /// The new post with the selected pages.
    Assignment newPost;
};

/// Moves the pages at `pages` (zero-based; indices outside the post are
/// ignored) into a new post " · Teil 2" one day later. Throws PostEditError
/// (emptySelection, nothingLeft, released).
Split split(const Assignment& post, const QList<qint64>& pages, const QUuid& newID, const QDateTime& now);

struct Merge {
    /// `post` with the other post's pages appended.
    Assignment merged;
    /// The other post, marked deleted at `now`.
    Assignment removed;
};

/// Appends the pages of `other` to `post`. Throws PostEditError, checked in
/// this order: samePost, reel, released (`post`, then `other`), otherBrand,
/// tooManyPages.
Merge merge(const Assignment& post, const Assignment& other, const QDateTime& now);

/// Page `index` gets `layout` and keeps as many images as the layout holds;
/// the rest move to new pages directly after it. An invalid index changes
/// nothing.
QList<PostPage> setLayout(PostLayoutKind layout, qint64 index, const QList<PostPage>& pages);

/// Every `fill` or `framed` page gets `layout`; images are not moved and
/// other pages stay as they are.
QList<PostPage> setLayoutForAll(PostLayoutKind layout, const QList<PostPage>& pages);

} // namespace PostEdit

} // namespace kelvast::tasks
