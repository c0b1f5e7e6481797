/*
 * Gives widgets that draw their own elements a tree that assistive technology can walk. The
 * installed factory chooses the interface for a widget: a hidden one, a container, or none, which
 * leaves the choice to Qt. The container makes its children on demand and keeps them by index,
 * while each child asks the widget again for its element whenever it is queried, so no element
 * data is stored. The factory has to be installed before Qt makes a widget's interface; adoption
 * drops one of another kind that was made earlier.
 */
#include "Quorvel/Design/PaintedAccessibility.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace quorvel {

namespace detail_paintedaccessibility {

// The cast goes sideways from QWidget to the mixin, so it needs the complete object: while the
// QWidget base is being constructed or destroyed it gives null, as for a widget without the mixin.
// Callers handle that null.
PaintedElements* elementsOf(QWidget* widget)
{
    return widget ? dynamic_cast<PaintedElements*>(widget) : nullptr;
}

/// One painted element, read live from its widget by index.
class ElementInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementInterface(QWidget* widget, qsizetype index) : m_widget(widget), m_index(index) {}

    // Turns false once the widget is gone or its list no longer reaches this index; the interface
    // itself stays registered until its container is destroyed.
    bool isValid() const override { return element().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_widget && m_widget->window() ? m_widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_widget ? QAccessible::queryAccessibleInterface(m_widget.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const auto e = element();
        if (!e)
            return {};
        switch (t) {
        case QAccessible::Name:
            return e->name;
        case QAccessible::Help:
            return e->help;
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const auto e = element();
        if (!e || !m_widget)
            return {};
        // Rounds outwards so the whole element is covered: x 10.4 with width 20.2 becomes x 10
        // with width 21.
        const QRect local = e->rect.toAlignedRect();
        return {m_widget->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override
    {
        const auto e = element();
        return e ? e->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const auto e = element();
        if (!e || !m_widget) {
            s.invalid = true;
            return s;
        }
        s.invisible = !m_widget->isVisible();
        s.disabled = !e->enabled || !m_widget->isEnabled();
        s.selectable = e->pressable;
        s.selected = e->selected;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        const auto e = element();
        if (e && e->pressable && e->enabled)
            return {pressAction()};
        return {};
    }
    void doAction(const QString& name) override
    {
        const auto e = element();
        // The element is checked again here because it may have been disabled or removed since the
        // client read the action names.
        if (!e || !e->pressable || !e->enabled || name != pressAction())
            return;
        if (auto* elements = elementsOf(m_widget.data()))
            elements->pressAccessibleElement(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Fetches the widget's whole list and returns a copy of one entry, so callers fetch once and
    // work on that copy. The list can shrink after this interface was made: index 4 with three
    // elements left gives nothing.
    std::optional<PaintedElement> element() const
    {
        auto* elements = elementsOf(m_widget.data());
        if (!elements)
            return std::nullopt;
        const QList<PaintedElement> all = elements->accessibleElements();
        if (m_index < 0 || m_index >= all.size())
            return std::nullopt;
        return all[m_index];
    }

    QPointer<QWidget> m_widget;
    qsizetype m_index;
};

/// The painting widget: its own name, role and value, its elements as children.
class ContainerInterface : public QAccessibleWidget {
public:
    // Dereferences the cast unchecked, so it must only be constructed for a widget that has the
    // mixin; the factory tests this first.
    explicit ContainerInterface(QWidget* widget) : QAccessibleWidget(widget, elementsOf(widget)->accessibleRole()) {}
    // The child interfaces were registered by this container and belong to no QObject, so they are
    // removed here by their ids.
    ~ContainerInterface() override
    {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override
    {
        auto* elements = elementsOf(widget());
        return elements ? elements->accessibleRole() : QAccessible::Grouping;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            auto* elements = elementsOf(widget());
            return elements ? elements->accessibleValue() : QString();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* elements = elementsOf(widget()); elements && elements->isAccessiblySelected())
            s.selected = true;
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (auto* elements = elementsOf(widget()); elements && elements->isAccessiblyAdjustable())
            names << increaseAction() << decreaseAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        auto* elements = elementsOf(widget());
        // Only the direction is passed on, 1 or -1; the size of a step is up to the widget. Other
        // actions go to the base class.
        if (elements && elements->isAccessiblyAdjustable() && (name == increaseAction() || name == decreaseAction())) {
            elements->adjustAccessibleValue(name == increaseAction() ? 1 : -1);
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    // Counts painted elements alone, read afresh; QWidget children of the widget are not listed by
    // this interface.
    int childCount() const override { return int(elementList().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Handing out the registered interface again keeps a child's identity stable between calls
        // and avoids a second registration for the same index.
        if (const auto found = m_children.constFind(index); found != m_children.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* element = new ElementInterface(widget(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(element));
        return element;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it) {
            // An interface cached for an index that has since dropped off the end is still found
            // here, but reports -1 because it is no longer a child.
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates, while element rects are relative to the widget.
        // Where rects overlap, the earliest element in the list wins.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const QList<PaintedElement> all = elementList();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].rect.contains(local))
                return child(int(i));
        }
        return nullptr;
    }

private:
    QList<PaintedElement> elementList() const
    {
        auto* elements = elementsOf(widget());
        return elements ? elements->accessibleElements() : QList<PaintedElement>();
    }

    // Index to registered id, filled by the const child(). Entries are kept when the list shrinks
    // and serve the same index again if it grows back.
    mutable QHash<int, QAccessible::Id> m_children;
};

const char* const hiddenProperty = "quorvelHiddenFromAccessibility";

/// A decorative widget: invisible to assistive technologies, with nothing
/// inside.
class HiddenInterface : public QAccessibleWidget {
public:
    explicit HiddenInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Tested before the mixin, so a painted widget marked as hidden is hidden together with its
    // elements. The mark is read when an interface is made, not when the mark changes.
    if (widget && widget->property(hiddenProperty).toBool())
        return new HiddenInterface(widget);
    // Null lets Qt go on to its other factories, so ordinary widgets keep their standard
    // interfaces. Objects that are not widgets end here too.
    if (!elementsOf(widget))
        return nullptr;
    return new ContainerInterface(widget);
}

} // namespace detail_paintedaccessibility

void adoptPaintedAccessibility(QWidget* widget)
{
    // Qt makes and keeps a widget's interface at the first accessibility
    // event, also while no assistive technology listens.
    if (!widget)
        return;
    // The query returns the cached interface or makes one. A container is kept; another kind is
    // deleted, so that the next query asks the factory again, now with the mixin in place. Called
    // from a constructor, this therefore belongs in the body of the class that has the mixin.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<detail_paintedaccessibility::ContainerInterface*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installPaintedAccessibility()
{
    // The static initialiser runs once per process, so each widget's constructor can call this
    // without installing the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(detail_paintedaccessibility::factory);
        return true;
    }();
    (void)installed;
}

void hideFromAccessibility(QWidget* widget)
{
    // Set the mark before anything asks for the widget's interface, since one that Qt has already
    // cached is not replaced here.
    installPaintedAccessibility();
    if (widget)
        widget->setProperty(detail_paintedaccessibility::hiddenProperty, true);
}

bool isHiddenFromAccessibility(const QWidget* widget)
{
    return widget && widget->property(detail_paintedaccessibility::hiddenProperty).toBool();
}

void paintedElementsChanged(QWidget* widget)
{
    // Without an active client there is nobody to tell, and nothing goes stale: the elements are
    // read from the widget at the next query. With one, the reorder event announces that the
    // children changed.
    if (!widget || !QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

} // namespace quorvel
