#pragma once

// A whole card or tile acting as one button: its content at opacity 0.8
// while pressed, the shared focus ring (outside the tile, drawn in its
// parent) while it has keyboard focus, no hover effect and no scale.

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

class QVBoxLayout;

namespace quorvel {

class FocusRing;

class TileButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TileButton(double cornerRadius = 12, QWidget* parent = nullptr);
    /// The layout the caller fills with the tile's content.
    QVBoxLayout* contentLayout() const { return m_layout; }
    double cornerRadius() const { return m_radius; }
    /// 0.8 while pressed, 1 otherwise (the animation target).
    double contentOpacity() const { return isDown() ? 0.8 : 1.0; }
    bool showsFocusRing() const { return m_ringEnabled && hasFocus(); }
    /// Switches the focus ring off (tiles that mark focus themselves, or
    /// none); on by default.
    void setShowsFocusRing(bool shows);
    FocusRing* focusRing() const { return m_focusRing; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyOpacity();
    double m_radius;
    QVBoxLayout* m_layout;
    QPointer<FocusRing> m_focusRing;
    QVariantAnimation m_opacity;
    bool m_ringEnabled = true;
};

} // namespace quorvel
