/*
 * Keeps a working copy of one post apart from the stored one and reports state changes through the
 * single signal `changed`. load() copies the stored post into the draft; page edits read the
 * draft, replace one page and hand the whole post to setDraft(). The setters return early on an
 * equal value, so a listener that writes the same state back starts no loop. The stored post is
 * fetched anew on each use, and locked() judges that one, not the draft.
 */
#include "Quorvel/PostEditor/PostEditorSession.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "tasks/PostRelease.h"

#include <QDateTime>

namespace quorvel {

QString toString(PostEditorTab tab)
{
    switch (tab) {
    case PostEditorTab::image:
        return QStringLiteral("image");
    case PostEditorTab::text:
        return QStringLiteral("text");
    case PostEditorTab::more:
        return QStringLiteral("more");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new tab is not handled above.
    return {};
}

QString title(PostEditorTab tab)
{
    switch (tab) {
    case PostEditorTab::image:
        return QStringLiteral("Bild");
    case PostEditorTab::text:
        return QStringLiteral("Text");
    case PostEditorTab::more:
        return QStringLiteral("Mehr");
    }
    return {};
}

QString PickTarget::id() const
{
    // The page and slot numbers of a page target do not enter its id. imageSlot(2, 1) gives
    // "slot-2-1".
    if (kind == Kind::page)
        return QStringLiteral("page");
    return QStringLiteral("slot-") + QString::number(page) + QLatin1Char('-') + QString::number(slot);
}

PostEditorSession::PostEditorSession(StoredPost stored, QObject* parent) : QObject(parent), m_stored(std::move(stored))
{}

PostEditorSession::StoredPost PostEditorSession::storedIn(const ContentPlanFaces& faces, const QUuid& id)
{
    // The returned function holds this pointer and a copy of the id, not the `faces` reference, so
    // it can be called after this method returns. It tests the pointer and looks the entry up on
    // each call.
    AssignmentReadingsPointer guarded(faces.assignments);
    return [guarded, id]() -> std::optional<kelvast::tasks::Assignment> {
        if (!guarded)
            return std::nullopt;
        const std::optional<AssignmentEntry> entry = guarded->entry(id);
        if (!entry)
            return std::nullopt;
        return entry->assignment;
    };
}

std::optional<kelvast::tasks::Assignment> PostEditorSession::stored() const
{
    // Calling an empty std::function throws, so a session built without one reports no stored
    // post.
    return m_stored ? m_stored() : std::nullopt;
}

void PostEditorSession::load()
{
    setDraft(stored());
}

void PostEditorSession::setDraft(const std::optional<kelvast::tasks::Assignment>& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    emit changed();
}

kelvast::tasks::Assignment PostEditorSession::post() const
{
    if (m_draft)
        return *m_draft;
    if (std::optional<kelvast::tasks::Assignment> post = stored())
        return *post;
    // Each call that gets here creates a new identifier and time. The result is not kept, so a
    // caller that needs the same post again must hand it to setPost().
    return kelvast::tasks::Assignment(QUuid::createUuid(), QString(), kelvast::tasks::AssignmentFormat::photo,
                                      QDateTime::currentDateTimeUtc());
}

void PostEditorSession::setPost(const kelvast::tasks::Assignment& post)
{
    setDraft(post);
}

std::optional<kelvast::tasks::PostPage> PostEditorSession::currentPage() const
{
    // setSelection() takes any number and a new draft may have fewer pages, so the range is
    // checked at each read.
    if (!m_draft || m_selection < 0 || m_selection >= m_draft->postPages.size())
        return std::nullopt;
    return m_draft->postPages.at(m_selection);
}

kelvast::tasks::PostPage PostEditorSession::page() const
{
    if (std::optional<kelvast::tasks::PostPage> page = currentPage())
        return *page;
    return kelvast::tasks::PostPage({}, kelvast::tasks::PostLayoutKind::fill, kelvast::tasks::PostBackground::white, 0,
                                    2);
}

void PostEditorSession::setPage(const kelvast::tasks::PostPage& page)
{
    if (!currentPage())
        return;
    // The change is made on a copy because setDraft() compares with m_draft. Editing m_draft in
    // place would make both equal and suppress the signal.
    kelvast::tasks::Assignment post = *m_draft;
    post.postPages[m_selection] = page;
    setDraft(post);
}

bool PostEditorSession::locked() const
{
    const std::optional<kelvast::tasks::Assignment> post = stored();
    if (!post)
        return false;
    // An active release locks the post whatever its status; without one only `posted` does.
    if (post->release && kelvast::tasks::isActive(post->release->state))
        return true;
    return post->status == kelvast::tasks::AssignmentStatus::posted;
}

void PostEditorSession::setSelection(qint64 selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    // The tag is an index into the tags of one page and means nothing on another.
    m_selectedTag.reset();
    emit changed();
}

void PostEditorSession::setTab(PostEditorTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit changed();
}

void PostEditorSession::setApplyToAll(bool on)
{
    if (on == m_applyToAll)
        return;
    m_applyToAll = on;
    emit changed();
}

void PostEditorSession::setSelectedTag(const std::optional<qint64>& tag)
{
    if (tag == m_selectedTag)
        return;
    m_selectedTag = tag;
    emit changed();
}

void PostEditorSession::setPicking(const std::optional<PickTarget>& target)
{
    if (target == m_picking)
        return;
    m_picking = target;
    emit changed();
}

void PostEditorSession::setSplitting(bool shown)
{
    if (shown == m_splitting)
        return;
    m_splitting = shown;
    emit changed();
}

void PostEditorSession::setMerging(bool shown)
{
    if (shown == m_merging)
        return;
    m_merging = shown;
    emit changed();
}

void PostEditorSession::pick(const kelvast::tasks::ExportRef& ref, const PickTarget& target)
{
    using kelvast::tasks::PostLayoutKind;
    if (!m_draft)
        return;
    kelvast::tasks::Assignment post = *m_draft;
    const kelvast::tasks::PostItem item{ref, kelvast::tasks::PostFocus(0.5, 0.5)};
    std::optional<qint64> select;
    if (target.kind == PickTarget::Kind::page) {
        kelvast::tasks::PostPage page({item}, PostLayoutKind::fill, kelvast::tasks::PostBackground::white, 0, 2);
        // The new page follows the look of the selected one. A layout other than fill or framed is
        // not taken over, and the page stays at fill.
        if (const std::optional<kelvast::tasks::PostPage> current = currentPage()) {
            page.background = current->background;
            page.setMargin(current->margin());
            if (current->layout == PostLayoutKind::fill || current->layout == PostLayoutKind::framed)
                page.layout = current->layout;
        }
        // Read before the append, the count is the new page's index: with three pages it is 3.
        select = post.postPages.size();
        post.postPages.append(page);
    } else {
        if (target.page < 0 || target.page >= post.postPages.size())
            return;
        QList<kelvast::tasks::PostItem>& items = post.postPages[target.page].items;
        // A slot past the filled ones appends, so items has no gaps: with one item, a pick for
        // slot 2 lands at index 1.
        if (target.slot >= 0 && target.slot < items.size())
            items[target.slot] = item;
        else
            items.append(item);
    }
    post.fitPostFormat();
    {
        // One notice for the whole pick.
        const QSignalBlocker quiet(this);
        // setSelection() would send its own signal here. The blocker's scope must end before the
        // emit below, or that one would be swallowed too.
        m_draft = post;
        if (select)
            setSelection(*select);
    }
    emit changed();
}

} // namespace quorvel
