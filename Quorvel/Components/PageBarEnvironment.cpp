#include "Quorvel/Components/PageBarEnvironment.h"

#include <QEvent>
#include <QTimer>

namespace quorvel {

namespace detail_pagebarenvironment {

bool hasOwnEnvironment(const QWidget* widget)
{
    return widget->findChild<PageBarEnvironment*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

/// Depth first: the children in order (each subtree whole), then the
/// widget's own contributions. A nested page keeps its values for itself.
void collect(const QWidget* widget, QList<PageBarKey::Value>& values)
{
    const QObjectList& children = widget->children();
    for (QObject* child : children) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !childWidget->isWindow() && !hasOwnEnvironment(childWidget))
            collect(childWidget, values);
    }
    for (QObject* child : children)
        if (auto* contribution = qobject_cast<PageBarContribution*>(child))
            values.append(contribution->value());
}

} // namespace detail_pagebarenvironment

PageBarKey::Value PageBarKey::reduce(const QList<Value>& values)
{
    Value result;
    for (const Value& value : values) {
        if (value.crumbs)
            result.crumbs = value.crumbs;
        result.items.append(value.items);
    }
    return result;
}

PageBarContribution::PageBarContribution(QWidget* owner, PageBarKey::Value value)
    : QObject(owner), m_value(std::move(value))
{
    owner->installEventFilter(this);
    notify();
}

PageBarContribution::~PageBarContribution()
{
    for (const PageBarKey::Item& item : std::as_const(m_value.items))
        delete item.view.data();
    if (m_environment)
        m_environment->scheduleChange();
}

void PageBarContribution::setCrumbs(const std::optional<QList<PageCrumb>>& crumbs)
{
    m_value.crumbs = crumbs;
    notify();
}

void PageBarContribution::addItem(const QString& id, QWidget* view)
{
    if (view) {
        // Kept out of sight until the bar takes it.
        view->setParent(owner());
        view->hide();
    }
    m_value.items.append({id, view});
    notify();
}

bool PageBarContribution::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        notify();
    return QObject::eventFilter(watched, event);
}

void PageBarContribution::notify()
{
    auto* environment = PageBarEnvironment::of(owner());
    if (m_environment && m_environment != environment)
        m_environment->scheduleChange();
    m_environment = environment;
    if (environment)
        environment->scheduleChange();
}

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

PageBarKey::Value PageBarEnvironment::combined() const
{
    QList<PageBarKey::Value> values;
    detail_pagebarenvironment::collect(page(), values);
    return PageBarKey::reduce(values);
}

void PageBarEnvironment::scheduleChange()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        emit crumbsChanged();
    });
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

void pageBarItem(QWidget* content, const QString& id, QWidget* view)
{
    auto* contribution = new PageBarContribution(content);
    contribution->addItem(id, view);
}

} // namespace quorvel
