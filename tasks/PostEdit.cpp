/*
 * Works out edits to a post's pages: dividing one post in two, joining two posts, and changing the
 * layout of one page or of all single-image pages. The functions take their input as const and
 * return new values, so a thrown PostEditError leaves the caller's records as they were. split and
 * merge run all their checks before building anything and report the first one that fails. Both
 * return a pair of assignments that belong together: storing only one half would lose pages or
 * show them twice.
 */
#include "tasks/PostEdit.h"

#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast::tasks {

namespace detail_post_edit {

// Images one page of the layout holds. setLayout uses it as its step width, so it must be at least
// 1 for the loop there to advance.
qint64 capacity(PostLayoutKind layout)
{
    return imageCount(layout);
}

} // namespace detail_post_edit

PostEditError PostEditError::tooManyPages(qint64 slides)
{
    PostEditError error(Case::tooManyPages);
    error.m_slides = slides;
    return error;
}

PostEditError PostEditError::released(const QString& title)
{
    PostEditError error(Case::released);
    error.m_title = title;
    return error;
}

// The slide count is used only by tooManyPages and the title only by released. The title is joined
// on rather than passed through arg, so a "%1" inside it stays as typed.
QString PostEditError::errorDescription() const
{
    switch (m_case) {
    case Case::emptySelection:
        return QStringLiteral("Wähl erst die Seiten, die ein eigener Post werden.");
    case Case::nothingLeft:
        return QStringLiteral("Mindestens eine Seite bleibt im Post.");
    case Case::samePost:
        return QStringLiteral("Ein Post lässt sich nicht mit sich selbst zusammenlegen.");
    case Case::tooManyPages:
        return QStringLiteral("Zusammen wären es %1 Seiten, Instagram erlaubt %2.")
            .arg(m_slides)
            .arg(PostEdit::maxSlides);
    case Case::released:
        return QStringLiteral("„") + m_title + QStringLiteral("“ ist freigegeben. Nimm erst die Freigabe zurück.");
    case Case::otherBrand:
        return QStringLiteral("Die beiden Posts gehören zu verschiedenen Marken.");
    case Case::reel:
        return QStringLiteral("Ein Reel ist ein Video für sich und lässt sich nicht zusammenlegen.");
    }
    return {};
}

bool PostEditError::operator==(const PostEditError& other) const
{
    return m_case == other.m_case && m_slides == other.m_slides && m_title == other.m_title;
}

size_t qHash(const PostEditError& error, size_t seed) noexcept
{
    return qHashMulti(seed, int(error.errorCase()), error.slides(), error.title());
}

// Positions outside the post and repeats in the selection are ignored: for a post of three pages,
// {2, 0, 2, 7} becomes {0, 2}, so page 1 stays and the other two move.
PostEdit::Split PostEdit::split(const Assignment& post, const QList<qint64>& pages, const QUuid& newID,
                                const QDateTime& now)
{
    QList<qint64> chosen;
    for (qint64 index : pages)
        if (index >= 0 && index < post.postPages.size() && !chosen.contains(index))
            chosen.push_back(index);
    std::sort(chosen.begin(), chosen.end());
    // Tested before the size comparison, because for a post without pages both sizes are 0 and the
    // wrong error would be thrown. That comparison in turn relies on the positions being distinct.
    if (chosen.isEmpty())
        throw PostEditError::emptySelection();
    if (chosen.size() == post.postPages.size())
        throw PostEditError::nothingLeft();
    if (post.isReleased())
        throw PostEditError::released(post.title);

    Assignment kept = post;
    kept.postPages.clear();
    QList<PostPage> moved;
    // Walks the post, not the selection, so both halves keep the page order of the original
    // however the pages were picked.
    for (qsizetype i = 0; i < post.postPages.size(); ++i)
        (chosen.contains(i) ? moved : kept.postPages).push_back(post.postPages[i]);
    kept.fitPostFormat();

    // The second half is a new record under newID that takes over only the fields named here; the
    // first half keeps its id, title and date.
    Assignment part(newID, post.title + QStringLiteral(" · Teil 2"), AssignmentFormat::carousel, now);
    part.status = AssignmentStatus::planned;
    part.platform = post.platform;
    part.brandID = post.brandID;
    part.projectID = post.projectID;
    part.caption = post.caption;
    part.setPillar(post.pillar());
    part.postOptions = post.postOptions;
    // The second half is due 86400 seconds, 24 hours, after the first.
    if (post.postAt)
        part.postAt = post.postAt->addSecs(86400);
    part.postPages = moved;
    part.fitPostFormat();
    return {std::move(kept), std::move(part)};
}

// The first post survives with its own id, title and date, and the pages of the other are appended
// behind its own.
PostEdit::Merge PostEdit::merge(const Assignment& post, const Assignment& other, const QDateTime& now)
{
    if (post.id == other.id)
        throw PostEditError::samePost();
    if (post.format == AssignmentFormat::reel || other.format == AssignmentFormat::reel)
        throw PostEditError::reel();
    if (post.isReleased())
        throw PostEditError::released(post.title);
    if (other.isReleased())
        throw PostEditError::released(other.title);
    if (post.brandID != other.brandID)
        throw PostEditError::otherBrand();
    // The limit applies to slides as postSlideCount counts them, not to the number of pages; a sum
    // of exactly maxSlides still passes.
    const qint64 slides = post.postSlideCount() + other.postSlideCount();
    if (slides > maxSlides)
        throw PostEditError::tooManyPages(slides);

    Assignment merged = post;
    merged.postPages += other.postPages;
    if (unicode::trimmed(post.caption).isEmpty())
        merged.caption = other.caption;
    if (other.postOptions) {
        const PostOptions base =
            post.postOptions.value_or(PostOptions(std::nullopt, QStringList(), other.postOptions->aspect));
        const bool basePlace = base.place && !unicode::trimmedSpaces(*base.place).isEmpty();
        merged.postOptions = PostOptions(basePlace ? base.place : other.postOptions->place,
                                         base.collaborators() + other.postOptions->collaborators(), base.aspect);
    }
    merged.fitPostFormat();

    // Only marked as deleted, with its pages left in; isPlanPost excludes such a record, so the
    // pages do not appear twice in the plan.
    Assignment removed = other;
    removed.deletedAt = now;
    return {std::move(merged), std::move(removed)};
}

// No image is dropped when the new layout holds fewer: the rest goes onto pages inserted right
// behind. Five images with a capacity of two give pages of 2, 2 and 1, and the positions of later
// pages move up by two. An index out of range returns the list unchanged.
QList<PostPage> PostEdit::setLayout(PostLayoutKind layout, qint64 index, const QList<PostPage>& pages)
{
    if (index < 0 || index >= pages.size())
        return pages;
    const qint64 c = detail_post_edit::capacity(layout);
    const PostPage& old = pages[index];
    PostPage page = old.withLayout(layout);
    page.items = old.items.mid(0, c);

    QList<PostPage> result = pages.mid(0, index);
    result.push_back(page);
    for (qsizetype start = c; start < old.items.size(); start += c) {
        const QList<PostItem> chunk = old.items.mid(start, c);
        // Only a completely filled overflow page repeats the layout; a shorter rest, and any
        // overflow of a panorama, uses fill.
        const PostLayoutKind chunkLayout =
            chunk.size() == c && layout != PostLayoutKind::panorama ? layout : PostLayoutKind::fill;
        result.push_back(PostPage(chunk, chunkLayout, page.background, page.margin()));
    }
    result += pages.mid(index + 1);
    return result;
}

// Changes only pages laid out as fill or framed and moves no images between pages, so the number
// and positions of the pages stay the same, unlike in setLayout.
QList<PostPage> PostEdit::setLayoutForAll(PostLayoutKind layout, const QList<PostPage>& pages)
{
    QList<PostPage> result;
    result.reserve(pages.size());
    for (const PostPage& page : pages) {
        const bool single = page.layout == PostLayoutKind::fill || page.layout == PostLayoutKind::framed;
        result.push_back(single ? page.withLayout(layout) : page);
    }
    return result;
}

} // namespace kelvast::tasks
