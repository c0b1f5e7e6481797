#pragma once

// The post editor's view state, shared by the page strip, the inspector and
// the editor's sheets: the working copy of the post, the selected page, the
// inspector's tab and apply-to-all switch, the selected user tag and the
// sheet that is open. Every panel reads and writes this one object; none
// keeps a copy of the post.

#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

struct ContentPlanFaces;

/// The inspector's tabs, in the order of its tab switch.
enum class PostEditorTab { image, text, more };
QString toString(PostEditorTab tab);
QString title(PostEditorTab tab);

/// What a picked export image is for: one image place of a page, or a new
/// page.
struct PickTarget {
    enum class Kind { slot, page };
    Kind kind = Kind::page;
    qint64 page = 0;
    qint64 slot = 0;

    static PickTarget newPage() { return {}; }
    static PickTarget imageSlot(qint64 page, qint64 slot) { return {Kind::slot, page, slot}; }
    /// "page", or "slot-<page>-<slot>".
    QString id() const;

    bool operator==(const PickTarget&) const = default;
};

class PostEditorSession : public QObject {
    Q_OBJECT
public:
    /// The stored post as the assignment service holds it now; none when it
    /// is gone.
    using StoredPost = std::function<std::optional<kelvast::tasks::Assignment>()>;

    explicit PostEditorSession(StoredPost stored, QObject* parent = nullptr);
    /// The session over the post with this identifier in the model's
    /// assignment service.
    static StoredPost storedIn(const ContentPlanFaces& faces, const QUuid& id);

    std::optional<kelvast::tasks::Assignment> stored() const;
    /// Makes the stored post the working copy (none when it is gone).
    void load();

    const std::optional<kelvast::tasks::Assignment>& draft() const { return m_draft; }
    void setDraft(const std::optional<kelvast::tasks::Assignment>& draft);

    /// The working copy; without one the stored post; without that a new
    /// empty post. Writing replaces the working copy.
    kelvast::tasks::Assignment post() const;
    void setPost(const kelvast::tasks::Assignment& post);

    /// The working copy's page at `selection`, if there is one.
    std::optional<kelvast::tasks::PostPage> currentPage() const;
    /// `currentPage`, or a blank page.
    kelvast::tasks::PostPage page() const;
    /// Replaces the page at `selection`; ignored without a working copy or
    /// outside the pages.
    void setPage(const kelvast::tasks::PostPage& page);

    /// A release under way or a posted post: nothing may change.
    bool locked() const;

    qint64 selection() const { return m_selection; }
    /// A new value also clears the selected user tag.
    void setSelection(qint64 selection);
    PostEditorTab tab() const { return m_tab; }
    void setTab(PostEditorTab tab);
    bool applyToAll() const { return m_applyToAll; }
    void setApplyToAll(bool on);
    const std::optional<qint64>& selectedTag() const { return m_selectedTag; }
    void setSelectedTag(const std::optional<qint64>& tag);

    const std::optional<PickTarget>& picking() const { return m_picking; }
    void setPicking(const std::optional<PickTarget>& target);
    bool splitting() const { return m_splitting; }
    void setSplitting(bool shown);
    bool merging() const { return m_merging; }
    void setMerging(bool shown);

    /// Puts a picked export where the target says: a new page after the
    /// last (selected), or the image of a slot; then refits the format.
    void pick(const kelvast::tasks::ExportRef& ref, const PickTarget& target);

signals:
    void changed();

private:
    StoredPost m_stored;
    std::optional<kelvast::tasks::Assignment> m_draft;
    qint64 m_selection = 0;
    PostEditorTab m_tab = PostEditorTab::image;
    bool m_applyToAll = true;
    std::optional<qint64> m_selectedTag;
    std::optional<PickTarget> m_picking;
    bool m_splitting = false;
    bool m_merging = false;
};

} // namespace quorvel
