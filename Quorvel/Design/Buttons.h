#pragma once

// The button styles of the design system. `ButtonChrome` owns hover
// tracking, the press scale, disabled dimming and their animation; the
// primary, secondary and toolbar buttons only supply their look for
// (hovered, pressed). Link buttons draw plain coloured text.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QVariantAnimation>

class QMenu;

namespace quorvel {

/// What one state of a chrome button looks like.
struct ButtonLook {
    QColor fill;
    QColor outline; ///< 1 pt inside the shape; clear for none
    QColor label;
    bool operator==(const ButtonLook&) const = default;
};

struct PrimaryButtonStyle {
    static constexpr double disabledOpacity = 0.4;
    static ButtonLook look(bool hovered, bool pressed);
    static QFont font();
};

struct SecondaryButtonStyle {
    static constexpr double disabledOpacity = 0.45;
    static ButtonLook look(bool hovered, bool pressed);
    static QFont font();
};

struct ToolbarIconButtonStyle {
    static constexpr double disabledOpacity = 0.4;
    static ButtonLook look(bool hovered, bool pressed, bool isSelected, const QColor& tint);
    static QFont font();
};

/// Base of the three chrome buttons.
class ButtonChrome : public QAbstractButton {
    Q_OBJECT
public:
    explicit ButtonChrome(double disabledOpacity, QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    /// `isHovering` and enabled: a disabled button never shows hover.
    bool showsHover() const { return m_hovering && isEnabled(); }
    /// The look for the current state (the animation target).
    virtual ButtonLook currentLook() const = 0;
    /// 1 when enabled, else the style's disabled opacity.
    double opacity() const { return isEnabled() ? 1.0 : m_disabledOpacity; }
    /// 0.97 while pressed unless reduce motion is on; 1 otherwise.
    double scale() const;
    /// The fill being drawn right now (follows `currentLook` with the quick spring).
    QColor shownFill() const { return m_shownFill; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    /// Shape and label of the concrete style, inside `rect` (already scaled).
    virtual void paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look) = 0;
    void lookChanged();

private:
    double m_disabledOpacity;
    bool m_hovering = false;
    QColor m_shownFill;
    QVariantAnimation m_fillAnimation;
};

/// The one dark call to action: capsule 40 high, label inset 20.
class PrimaryButton : public ButtonChrome {
    Q_OBJECT
public:
    explicit PrimaryButton(const QString& title, QWidget* parent = nullptr);
    ButtonLook currentLook() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look) override;
};

/// Outlined capsule 34 high; the label is never truncated.
class SecondaryButton : public ButtonChrome {
    Q_OBJECT
public:
    explicit SecondaryButton(const QString& title, QWidget* parent = nullptr);
    ButtonLook currentLook() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look) override;
};

/// Square icon button; the title is only the accessible name.
class ToolbarIconButton : public ButtonChrome {
    Q_OBJECT
public:
    ToolbarIconButton(const QString& symbol, const QString& title, double size = 28, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setTint(const QColor& tint);
    ButtonLook currentLook() const override;
    QSize sizeHint() const override;

protected:
    void paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look) override;

private:
    QString m_symbol;
    double m_size;
    bool m_selected = false;
    QColor m_tint;
};

/// A toolbar icon button that opens its menu at once when pressed, below
/// itself, without an indicator.
class ToolbarMenuButton : public ToolbarIconButton {
    Q_OBJECT
public:
    ToolbarMenuButton(const QString& symbol, const QString& title, QMenu* menu, double size = 28,
                      QWidget* parent = nullptr);
    QMenu* menu() const { return m_menu; }

private:
    QMenu* m_menu;
};

/// A text link: `accent` (or `alert` when destructive), 0.6 opacity while
/// pressed, 0.4 when disabled; pointing-hand pointer; no hover effect.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title, bool destructive = false, QWidget* parent = nullptr);
    bool isDestructive() const { return m_destructive; }
    QColor labelColour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_destructive;
};

} // namespace quorvel
