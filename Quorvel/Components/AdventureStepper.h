#pragma once

// The row of steps under an adventure page's header: one step per stage of
// the adventure's trail, then the summit, on a capsule. Each step shows a
// small glyph of its state and its title; the chosen step sits on a white
// thumb that slides from step to step, and thin connectors fill green as the
// stages are done. A click on a step (or its accessible press action)
// reports the step's index; the summit can be chosen only once it is
// reached or while it is the chosen step. The stepper keeps no state of its
// own apart from the pointer's hover.
//
// Its size is its ideal one, every title whole. Given less (a narrow window
// beside the inspector), it takes its compact form: the steps that are
// neither chosen nor next show their glyph alone, their title stays in the
// hover help and the accessible name. That compact width is its minimum.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/PaintedButtons.h"
#include "core/Trail.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

class QPainter;

namespace quorvel {

/// The small glyph of one step.
struct StepGlyph {
    struct Mark {
        kelvast::Trail::MarkState state = kelvast::Trail::MarkState::open;
        bool isNext = false;
        bool operator==(const Mark&) const = default;
    };
    struct Summit {
        double fill = 0; ///< share of done marks, 0 … 1
        bool reached = false;
        bool operator==(const Summit&) const = default;
    };
    using Kind = std::variant<Mark, Summit>;

    Kind kind;
    double side = 16;

    /// Draws the glyph centred on `centre`.
    void paint(QPainter& painter, const QPointF& centre) const;
};

size_t qHash(const StepGlyph::Mark& mark, size_t seed = 0) noexcept;
size_t qHash(const StepGlyph::Summit& summit, size_t seed = 0) noexcept;
/// The case (0 for a mark, 1 for the summit), its payload and its flag.
size_t qHash(const StepGlyph::Kind& kind, size_t seed = 0) noexcept;

class AdventureStepper : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    /// `selected`: the chosen step, the number of marks for the summit.
    /// `shortcuts`: per step index the shortcut its help text names (none,
    /// or no entry, for a step without one). `onSelect` gets the index of a
    /// chosen step.
    AdventureStepper(kelvast::Trail trail, qsizetype selected, QList<std::optional<QString>> shortcuts,
                     std::function<void(qsizetype)> onSelect, QWidget* parent = nullptr);

    const kelvast::Trail& trail() const { return m_trail; }
    qsizetype selected() const { return m_selected; }
    /// The page's new trail: connectors and glyphs follow with the gentle spring.
    void setTrail(const kelvast::Trail& trail);
    /// The page's new choice: the thumb slides there with the smooth spring.
    void setSelected(qsizetype selected);
    void setShortcuts(const QList<std::optional<QString>>& shortcuts);

    /// Steps: the marks, then the summit.
    qsizetype stepCount() const { return m_trail.marks.size() + 1; }
    QRectF stepRect(qsizetype index) const;
    QRectF glyphRect(qsizetype index) const;
    StepGlyph::Kind glyphKind(qsizetype index) const;
    bool isStepEnabled(qsizetype index) const;
    /// Drawn in ink: the chosen step, and the next mark.
    bool isEmphasised(qsizetype index) const;
    QColor titleColour(qsizetype index) const;
    QFont titleFont(qsizetype index) const;
    /// The step's opacity: 0.7 while pressed, 0.55 when disabled, else 1.
    double stepOpacity(qsizetype index) const;
    /// The title, and " (shortcut)" when there is one for the step.
    QString helpText(qsizetype index) const;
    /// Connectors: before each mark but the first, and before the summit.
    qsizetype connectorCount() const;
    QRectF connectorRect(qsizetype index) const;
    bool isConnectorDone(qsizetype index) const;
    /// The filled share of a connector as drawn.
    double connectorFill(qsizetype index) const;
    /// The thumb as drawn; empty when no step is chosen.
    QRectF thumbRect() const;
    bool isThumbMoving() const { return m_thumbAnimation.state() == QAbstractAnimation::Running; }
    int lastThumbMs() const { return m_lastThumbMs; }
    int lastTrailMs() const { return m_lastTrailMs; }
    std::optional<qsizetype> hoveredStep() const { return m_buttons->hovered(); }
    /// The hover wash of a step as drawn (0 … 1).
    double hoverWash(qsizetype index) const { return m_buttons->wash(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// Whether the steps are placed in the compact form (the widget was
    /// given less than its ideal width).
    bool isCompact() const;
    /// Whether step `index` draws its title: always, but in the compact
    /// form only the chosen and the next step.
    bool showsTitle(qsizetype index) const;

    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype index) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Placement {
        QList<QRectF> steps;
        QList<QRectF> connectors; ///< the drawn capsules
        QSizeF size;
    };
    const Placement& placement() const;
    const Placement& placement(bool compact) const;
    void invalidatePlacement();
    std::optional<qsizetype> stepAt(const QPointF& position) const;
    void select(qsizetype index);
    double trailProgress() const;
    QString title(qsizetype index) const;

    kelvast::Trail m_trail;
    qsizetype m_selected;
    QList<std::optional<QString>> m_shortcuts;
    std::function<void(qsizetype)> m_onSelect;
    mutable std::optional<Placement> m_placement;
    mutable std::optional<Placement> m_compactPlacement;
    bool m_painted = false;

    // Trail changes: connector fills and replaced glyphs.
    QVariantAnimation m_trailAnimation;
    QList<double> m_fillFrom;
    QList<std::optional<StepGlyph::Kind>> m_glyphFrom;
    int m_lastTrailMs = 0;

    // The thumb.
    QVariantAnimation m_thumbAnimation;
    int m_lastThumbMs = 0;

    // Hover, press and click of the steps.
    PaintedButtons* m_buttons = nullptr;
};

} // namespace quorvel
