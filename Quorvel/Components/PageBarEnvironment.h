#pragma once

// What a page of the main window offers the views inside it: the title its
// page bar shows, and the place where views publish crumbs for that bar.
// A page creates one `PageBarEnvironment` as a child of its widget; views
// find the nearest one among their ancestors.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

struct PageCrumb {
    QString id;
    QString title;
    std::function<void()> action; ///< empty for the current page
};

class PageBarEnvironment : public QObject {
    Q_OBJECT
public:
    explicit PageBarEnvironment(QWidget* page, QString title = {});
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    const QList<PageCrumb>& crumbs() const { return m_crumbs; }
    void publishCrumbs(const QList<PageCrumb>& crumbs);

    /// The nearest environment of `widget` or of one of its ancestors.
    static PageBarEnvironment* of(const QWidget* widget);
    /// The page bar title seen from `widget`; absent outside a page.
    static std::optional<QString> barTitle(const QWidget* widget);

signals:
    void titleChanged(const QString& title);
    void crumbsChanged();

private:
    QString m_title;
    QList<PageCrumb> m_crumbs;
};

} // namespace quorvel
