#include "Quorvel/Components/PageBarEnvironment.h"

#include <QWidget>

namespace quorvel {

PageBarEnvironment::PageBarEnvironment(QWidget* page, QString title) : QObject(page), m_title(std::move(title))
{
    setObjectName(QStringLiteral("PageBarEnvironment"));
}

void PageBarEnvironment::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void PageBarEnvironment::publishCrumbs(const QList<PageCrumb>& crumbs)
{
    m_crumbs = crumbs;
    emit crumbsChanged();
}

PageBarEnvironment* PageBarEnvironment::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* env = w->findChild<PageBarEnvironment*>(QString(), Qt::FindDirectChildrenOnly))
            return env;
    return nullptr;
}

std::optional<QString> PageBarEnvironment::barTitle(const QWidget* widget)
{
    if (auto* env = of(widget))
        return env->title();
    return std::nullopt;
}

} // namespace quorvel
