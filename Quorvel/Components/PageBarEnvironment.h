#pragma once

// What a page of the main window offers the views inside it: the title its
// page bar shows (`barTitle`), and the collector of what views inside hand
// up to that bar (`PageBarKey`): crumbs that replace the bar's own, and bar
// items. A page creates one `PageBarEnvironment` as a child of its widget;
// views find the nearest one among their ancestors.
//
// Views contribute through a `PageBarContribution`, a child object of the
// contributing widget. The environment combines the contributions of its
// page's widget tree depth first, in the order of the children (earlier
// siblings first, a widget's subtree before the widget's own contributions,
// several contributions of one widget in the order they were made): crumbs
// that are present replace the crumbs gathered so far, items are appended.
// A contribution leaves the bar when its widget is destroyed.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

struct PageCrumb {
    QString id;
    QString title;
    std::function<void()> action; ///< empty: not clickable
};

struct PageBarKey {
    struct Item {
        QString id;
        QPointer<QWidget> view;
    };
    struct Value {
        /// Absent: the bar keeps its own crumbs.
        std::optional<QList<PageCrumb>> crumbs;
        QList<Item> items;
    };
    /// Folds the values in tree order: present crumbs replace, items append.
    static Value reduce(const QList<Value>& values);
};

class PageBarEnvironment;

/// One widget's part of the page bar value; owned by that widget.
class PageBarContribution : public QObject {
    Q_OBJECT
public:
    explicit PageBarContribution(QWidget* owner, PageBarKey::Value value = {});
    ~PageBarContribution() override;
    QWidget* owner() const { return static_cast<QWidget*>(parent()); }
    const PageBarKey::Value& value() const { return m_value; }
    void setCrumbs(const std::optional<QList<PageCrumb>>& crumbs);
    /// Appends an item; the contribution owns its view until the bar shows it,
    /// and the view goes with the contribution.
    void addItem(const QString& id, QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notify();
    PageBarKey::Value m_value;
    QPointer<PageBarEnvironment> m_environment;
};

class PageBarEnvironment : public QObject {
    Q_OBJECT
public:
    explicit PageBarEnvironment(QWidget* page, QString title = {});
    QWidget* page() const { return static_cast<QWidget*>(parent()); }
    /// The title of the page's last own crumb; empty, never absent, inside a page.
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    /// The combined value of every contribution inside the page, computed now.
    PageBarKey::Value combined() const;
    /// The combined crumbs; empty when no contribution has any.
    QList<PageCrumb> crumbs() const { return combined().crumbs.value_or(QList<PageCrumb>{}); }
    /// Tells the bar, once per turn of the event loop, that the value may
    /// have changed.
    void scheduleChange();

    /// The nearest environment of `widget` or of one of its ancestors.
    static PageBarEnvironment* of(const QWidget* widget);
    /// The page bar title seen from `widget`; absent outside a page.
    static std::optional<QString> barTitle(const QWidget* widget);

signals:
    void titleChanged(const QString& title);
    /// The combined value may have changed (queued, coalesced).
    void crumbsChanged();

private:
    QString m_title;
    bool m_pending = false;
};

/// Adds a bar item with the id and view to the page bar from `content` (the
/// `pageBarItem` of a page's content). Several calls on one widget add their
/// items in call order.
void pageBarItem(QWidget* content, const QString& id, QWidget* view);

} // namespace quorvel
