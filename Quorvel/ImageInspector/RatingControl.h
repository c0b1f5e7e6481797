#pragma once
// The inspector's rating row: five stars and "Ausschuss" for the recordings
// the inspector shows. It shows the rating they all share (none when they
// differ) and hands every change to the model's undoable rating; it writes
// nothing itself. Operable by mouse, by the arrows, "0" to "5" and "x" while
// focused, and by the accessibility increase and decrease actions.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/Ratings/RatingReadingsModel.h"

#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace quorvel {

class FocusRing;

class RatingControl : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    /// `keys` are the rating keys of the shown recordings; `ratings` tells
    /// their ratings in force.
    RatingControl(const LibraryPagesFaces& model, RatingReadingsModel* ratings, QStringList keys,
                  QWidget* parent = nullptr);
    ~RatingControl() override;
    void setKeys(const QStringList& keys);
    const QStringList& keys() const { return m_keys; }

    /// The one effective rating all keys share (none, -1 or 1 … 5); none
    /// when they differ or there are no keys.
    std::optional<qint64> current() const;
    /// "ohne", "Ausschuss", "1 Stern" or "<n> Sterne".
    static QString spoken(std::optional<qint64> rating);
    /// The rating a star's click, the reject button, an arrow (±1), a
    /// character or the adjust action (±1) gives from `current`; absent
    /// when nothing changes (a value inside means "set it", also to none).
    static std::optional<std::optional<qint64>> afterStar(std::optional<qint64> current, int star);
    static std::optional<qint64> afterReject(std::optional<qint64> current);
    static std::optional<std::optional<qint64>> afterArrow(std::optional<qint64> current, int step);
    static std::optional<std::optional<qint64>> afterCharacter(std::optional<qint64> current, QChar character);
    static std::optional<std::optional<qint64>> afterAdjust(std::optional<qint64> current, int step);

    /// Where star `n` (1 … 5) and the reject button lie.
    QRectF starRect(int star) const;
    QRectF rejectRect() const;
    /// The short scale pulse of the stars after a change is playing.
    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }
    FocusRing* focusRing() const { return m_ring; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype index) override;
    QString accessibleValue() const override { return spoken(current()); }
    bool isAccessiblyAdjustable() const override { return true; }
    void adjustAccessibleValue(int step) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// Hands the rating to the model for the inspected items.
    void rate(std::optional<qint64> rating);
    /// Follows the ratings store: repaints and pulses when the shown rating changed.
    void follow();
    /// 0 for none, -1 or 1 … 5 at the press: the element under `point`.
    std::optional<int> hit(const QPointF& point) const;

    LibraryFacesPointer m_model;
    RatingReadingsPointer m_ratings;
    QStringList m_keys;
    std::optional<qint64> m_shown;
    FocusRing* m_ring;
    QVariantAnimation m_pulse;
    double m_scale = 1;
    std::optional<int> m_pressed;
};

} // namespace quorvel
