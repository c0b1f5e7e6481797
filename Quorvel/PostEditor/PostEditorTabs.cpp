#include "Quorvel/PostEditor/PostEditorTabs.h"

#include "Quorvel/PostEditor/PostEditorSession.h"

namespace quorvel {

PostEditorTextTab::PostEditorTextTab(PostEditorSession* session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("postEditorTextTab"));
}

PostEditorMoreTab::PostEditorMoreTab(PostEditorSession* session,
                                     const std::optional<kelvast::tasks::BrandProfile>& brand, QWidget* parent)
    : QWidget(parent), m_session(session), m_brand(brand)
{
    setObjectName(QStringLiteral("postEditorMoreTab"));
}

} // namespace quorvel
