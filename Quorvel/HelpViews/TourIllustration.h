#pragma once

// The small animated drawing at the top of each tour page: in three steps it
// shows what the page is about (a card secured twice, photos getting stars
// and a reject, assignment cards moving across a board, a clip landing in
// several collections, a hand-off to the editing programs). It shows no real
// data: every label is a fixed example. One widget, painted with QPainter,
// hidden from accessibility.
//
// The sequence starts when the drawing first comes on screen: under reduce
// motion it shows its last step at once and nothing moves; otherwise steps
// 1, 2 and 3 follow 0.45 s apart, each animated with the gentle spring, or
// with the 0.2 s ease-in-out when reduce motion is on at that moment. A
// drawing that goes off screen before the end takes the remaining steps at
// once. It plays once; a new drawing starts again from step 0.

#include "Quorvel/HelpViews/TourPage.h"

#include <QList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>

namespace quorvel {

class TourIllustration : public QWidget {
    Q_OBJECT
public:
    /// The time between two steps.
    static constexpr int stepIntervalMs = 450;
    static constexpr int lastStep = 3;

    explicit TourIllustration(TourPage::Kind kind, QWidget* parent = nullptr);

    TourPage::Kind kind() const { return m_kind; }
    /// How far the sequence has advanced, 0 ... 3 (the step being drawn
    /// towards while it animates).
    int step() const { return m_step; }
    /// Whether a step is still moving on screen.
    bool isMoving() const;
    /// Duration of the last step's animation (0 before the first).
    int lastStepDurationMs() const { return m_lastDurationMs; }
    /// For tests: the time between two steps (before the drawing is shown).
    void setStepInterval(int ms) { m_interval = ms; }

    /// The board drawing's cards at the current step (three until step 3,
    /// four from it) and the heights of its three columns.
    int cardCount() const;
    QList<double> columnHeights() const;

    QSize sizeHint() const override { return {480, 190}; }

signals:
    void stepChanged(int step);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// Every value that moves in a drawing, per element (opacities, fills,
    /// the sliding card's way), as it stands at one step.
    using Scene = std::array<double, 10>;
    static Scene sceneAt(TourPage::Kind kind, int step);
    Scene shownScene() const;
    void advance();
    void jumpTo(int step);

    void paintSecure(QPainter& painter, const Scene& scene) const;
    void paintSelect(QPainter& painter, const Scene& scene) const;
    void paintAssignments(QPainter& painter, const Scene& scene) const;
    void paintOrganize(QPainter& painter, const Scene& scene) const;
    void paintHandoff(QPainter& painter, const Scene& scene) const;

    TourPage::Kind m_kind;
    int m_step = 0;
    int m_interval = stepIntervalMs;
    int m_lastDurationMs = 0;
    bool m_started = false;
    Scene m_from{};
    Scene m_to{};
    double m_progress = 1;
    QTimer m_timer;
    QVariantAnimation m_animation;
};

} // namespace quorvel
