#pragma once

// The inspector's text and more tabs. They stand in for the caption editor
// and the tab of alt text, collaborators, place, time and user tags; both
// work on the editor's session like the rest of the inspector.

#include "tasks/Brand.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace quorvel {

class PostEditorSession;

/// Caption and hashtags of the post.
class PostEditorTextTab : public QWidget {
    Q_OBJECT
public:
    explicit PostEditorTextTab(PostEditorSession* session, QWidget* parent = nullptr);

private:
    QPointer<PostEditorSession> m_session;
};

/// Alt text, collaborators, place, time and user tags of the selected page.
class PostEditorMoreTab : public QWidget {
    Q_OBJECT
public:
    PostEditorMoreTab(PostEditorSession* session, const std::optional<kelvast::tasks::BrandProfile>& brand,
                      QWidget* parent = nullptr);

private:
    QPointer<PostEditorSession> m_session;
    std::optional<kelvast::tasks::BrandProfile> m_brand;
};

} // namespace quorvel
