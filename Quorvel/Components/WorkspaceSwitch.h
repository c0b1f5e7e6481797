#pragma once

// The workspace switch of the window toolbar: one painted segment per
// workspace the usage mode offers ("Medien", "Social"), in the profile's
// order, with a pill behind the active one that slides on a change. The
// active segment always follows the active workspace it is given; a press
// sets the workspace.

#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "core/UsageMode.h"

#include <QList>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class WorkspaceSwitch : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    /// What the switch reads and sets: the workspaces offered and the active
    /// one, setting the workspace, and following the changes of the
    /// workspace and of the usage mode while `context` lives. Without them
    /// the switch shows "Medien" alone and a press does nothing.
    struct Source {
        /// The workspaces the usage mode offers, in its profile's order.
        std::function<QList<kelvast::Workspace>()> workspaces;
        std::function<kelvast::Workspace()> activeWorkspace;
        std::function<void(kelvast::Workspace)> setWorkspace;
        std::function<void(QObject* context, std::function<void()> changed)> connectWorkspaceChanges;
        std::function<void(QObject* context, std::function<void()> changed)> connectUsageModeChanges;
    };

    explicit WorkspaceSwitch(Source source, QWidget* parent = nullptr);

    static QString title(kelvast::Workspace workspace);
    static QString symbol(kelvast::Workspace workspace);
    static QString help(kelvast::Workspace workspace);

    /// The segments, in the order of the usage mode's profile.
    QList<kelvast::Workspace> workspaces() const;
    kelvast::Workspace active() const;
    QRectF segmentRect(qsizetype index) const;
    /// The pill as drawn now (between two segments while it slides).
    QRectF pillRect() const { return m_pill; }
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    /// The curve of the last slide: the quick spring, or the 0.2 s ease-in-out
    /// when reduce motion was on at the press.
    const Curve& lastCurve() const { return m_lastCurve; }
    /// Presses segment `index` (as a click does).
    void press(qsizetype index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype index) override { press(index); }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    double segmentWidth(qsizetype index) const;
    qsizetype segmentAt(const QPointF& point) const;
    Source m_source;
    QRectF m_pill;
    QRectF m_pillFrom;
    QRectF m_pillTo;
    QVariantAnimation m_slide;
    Curve m_lastCurve;
    std::optional<Curve> m_pressCurve;
};

} // namespace quorvel
