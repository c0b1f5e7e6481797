#pragma once

// Controls that switch between views of one content and show where a page
// stands: the segmented switch with its sliding thumb, the underline tabs
// and the breadcrumb. The chosen option is held by the owner; the controls
// report clicks through `selectionRequested` and show what `setSelection`
// gives them (a control used on its own follows its own clicks too).

#include "Quorvel/Components/PageBarEnvironment.h"

#include <QRectF>
#include <QStringList>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace quorvel {

/// Selection controls over options shown by their labels; an option is
/// identified by its index in the list.
class SelectionControl : public QWidget {
    Q_OBJECT
public:
    explicit SelectionControl(QStringList labels, int selection, QWidget* parent = nullptr);
    const QStringList& labels() const { return m_labels; }
    int selection() const { return m_selection; }
    void setSelection(int index);
    /// New labels for the same options (a count in a title changed).
    void setLabels(const QStringList& labels);
    /// Rectangle of option `index` in widget coordinates.
    virtual QRectF optionRect(int index) const = 0;

signals:
    /// A click on an option (also on the chosen one).
    void selectionRequested(int index);
    void selectionChanged(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    virtual void selectionWillChange(int from, int to)
    {
        (void)from;
        (void)to;
    }
    QStringList m_labels;
    int m_selection;
};

class ViewSegment : public SelectionControl {
    Q_OBJECT
public:
    explicit ViewSegment(QStringList labels, int selection = 0, QWidget* parent = nullptr);
    QRectF optionRect(int index) const override;
    /// The thumb as drawn right now (moves between segments).
    QRectF thumbRect() const { return m_thumb; }
    bool isThumbMoving() const { return m_animation.state() == QAbstractAnimation::Running; }
    int animationDurationMs() const { return m_animation.duration(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionWillChange(int from, int to) override;

private:
    double segmentWidth(int index) const;
    QRectF m_thumb;
    QVariantAnimation m_animation;
};

class UnderlineTabs : public SelectionControl {
    Q_OBJECT
public:
    explicit UnderlineTabs(QStringList labels, int selection = 0, QWidget* parent = nullptr);
    QRectF optionRect(int index) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class Breadcrumb : public QWidget {
    Q_OBJECT
public:
    struct Link {
        QUuid id;
        QString title;
        std::function<void()> action;
    };

    Breadcrumb(QList<Link> links, std::optional<QString> current = std::nullopt, QWidget* parent = nullptr);
    /// Inside a page the crumbs go to the page bar and nothing is drawn here.
    bool isInPage() const { return PageBarEnvironment::of(this) != nullptr; }
    /// The crumbs handed to the page bar.
    QList<PageCrumb> crumbs() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QList<Link> m_links;
    std::optional<QString> m_current;
    bool m_built = false;
};

} // namespace quorvel
