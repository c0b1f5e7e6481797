#pragma once

// The bar below the picture of the large viewer: back and forward through
// the viewer's list, the reject button and five stars, and a one-line hint
// over the bottom centre. Without a library key the middle reads "Erst
// gesichert lässt sich bewerten." instead of the rating.
//
// The bar keeps no state: the viewer hands it the values and is called
// back with -1/+1 (`step`) and -1 or 1 to 5 (`rate`); what they do is the
// viewer's. A star whose fill changes pulses briefly, never under reduce
// motion.

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;

namespace quorvel {

class ToolbarIconButton;

/// One star of the footer: "star.fill" in ink when filled, else "star" in
/// the secondary text colour; `scale` is its pulse.
class StarButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double symbolSize = 22;

    StarButton(int stars, QWidget* parent = nullptr);
    int stars() const { return m_stars; }
    bool isFilled() const { return m_filled; }
    void setFilled(bool filled);
    /// A short growth and return of the symbol.
    void pulse();
    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }
    QString symbol() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_stars;
    bool m_filled = false;
    QVariantAnimation m_pulse;
};

class ViewerFooter : public QWidget {
    Q_OBJECT
public:
    struct Values {
        /// 1 to 5 stars, -1 reject, none without a rating.
        std::optional<qint64> rating;
        /// The item has a library key.
        bool canRate = false;
        bool canStepBack = false;
        bool canStepForward = false;
        QString hint;
        bool showsHint = false;
        bool operator==(const Values&) const = default;
    };

    static constexpr double buttonSize = 30;

    explicit ViewerFooter(QWidget* parent = nullptr);

    void setValues(const Values& values);
    const Values& values() const { return m_values; }

    /// Called with -1 (back) or +1 (forward).
    std::function<void(int)> step;
    /// Called with 1 to 5 for stars, -1 for reject.
    std::function<void(int)> rate;

    /// "1 Stern (Taste 1) · <hint>", "3 Sterne (Taste 3) · <hint>".
    static QString starTooltip(int stars, const QString& hint);
    /// "1 Stern", "3 Sterne".
    static QString starName(int stars);
    /// 26 when the item can be rated and the hint is on, else 14.
    static int bottomMargin(const Values& values);
    /// Whether the hint line is drawn: rated item, hint on, hint not empty.
    static bool showsHintLine(const Values& values);

    // The parts, for checks.
    ToolbarIconButton* backButton() const { return m_back; }
    ToolbarIconButton* forwardButton() const { return m_forward; }
    ToolbarIconButton* rejectButton() const { return m_reject; }
    const QList<StarButton*>& stars() const { return m_stars; }
    /// "Erst gesichert lässt sich bewerten."
    QLabel* note() const { return m_note; }
    QLabel* hintLabel() const { return m_hint; }
    /// The hint line's opacity target: 1 while shown, 0 while hidden.
    bool hintShown() const { return m_hintShown; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHint();
    void showHint(bool shown);

    Values m_values;
    bool m_first = true;
    ToolbarIconButton* m_back;
    ToolbarIconButton* m_forward;
    ToolbarIconButton* m_reject;
    QWidget* m_rating;
    QList<StarButton*> m_stars;
    QLabel* m_note;
    QLabel* m_hint;
    QGraphicsOpacityEffect* m_hintOpacity;
    QVariantAnimation m_hintFade;
    bool m_hintShown = false;
};

} // namespace quorvel
