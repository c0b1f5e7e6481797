#pragma once

// The rows every settings pane is written in. A row shows a title line
// (with an optional status pill right after the title), grey detail lines
// below it and one control at its trailing edge. The controls of the panes
// are the settings switch, the settings button and the settings menu button;
// `PlaceRow` is the row of a place (a folder or an account).

#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/TextLines.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;

namespace quorvel {

/// The status pill of a row.
struct SettingsStatus {
    QString text;
    StatusPill::Style style = StatusPill::Style::neutral;
    bool operator==(const SettingsStatus&) const = default;
};

/// A grey detail line: the text face at 12, at most two lines, the second
/// cut with "…" when the text needs more.
class SettingsDetailLine : public ClampedText {
    Q_OBJECT
public:
    static constexpr int maximumLines = 2;
    explicit SettingsDetailLine(const QString& text, QWidget* parent = nullptr);
};

/// One row: the label column (title line, detail lines) filling the width,
/// then the trailing control at its own size, 16 apart, centred vertically.
class SettingsRowLayout : public QWidget {
    Q_OBJECT
public:
    /// `lines`: the title first, then one detail line each; `trailing` may
    /// be null (a row without control).
    SettingsRowLayout(const QStringList& lines, const std::optional<SettingsStatus>& status, QWidget* trailing,
                      QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    const QList<SettingsDetailLine*>& detailLines() const { return m_details; }
    /// The pill while the row has a status.
    StatusPill* statusPill() const { return m_pill; }
    QWidget* trailing() const { return m_trailing; }

    void setTitle(const QString& title);
    /// Replaces the detail lines (an empty list shows the title line only).
    void setDetails(const QStringList& details);
    void setStatus(const std::optional<SettingsStatus>& status);

private:
    QWidget* m_labels = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_titleLine = nullptr;
    StatusPill* m_pill = nullptr;
    QList<SettingsDetailLine*> m_details;
    QWidget* m_trailing = nullptr;
};

/// A row whose trailing control is any widget (a menu, a field, a value).
class SettingsLabeledRow : public SettingsRowLayout {
    Q_OBJECT
public:
    SettingsLabeledRow(const QStringList& lines, QWidget* content, QWidget* parent = nullptr)
        : SettingsRowLayout(lines, std::nullopt, content, parent)
    {}
};

/// The small switch of a toggle row: a check box to the keyboard (Space) and
/// to assistive technologies, drawn as a switch.
class SettingsSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Where the knob is drawn now (0 off … 1 on).
    double knobShown() const { return m_knob; }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void follow();
    double m_knob = 0;
    QVariantAnimation m_animation;
};

/// A row with a switch: the title (the switch's accessible name), detail
/// lines, the switch at the trailing edge.
class SettingsToggleRow : public SettingsRowLayout {
    Q_OBJECT
public:
    SettingsToggleRow(const QStringList& lines, bool on, QWidget* parent = nullptr);
    SettingsSwitch* switchButton() const { return m_switch; }
    bool isOn() const;
    void setOn(bool on);

signals:
    void toggled(bool on);

private:
    SettingsSwitch* m_switch;
};

/// The button of every pane: the text face at 12 semibold on one line, ink
/// (red for a destructive one), 10 of padding, 26 high; a rounded rectangle
/// (radius 6) with a hairline inside, paper at rest, the light fill while
/// hovered and enabled, the pressed fill while pressed; 40 % when disabled.
class SettingsButton : public QPushButton {
    Q_OBJECT
public:
    explicit SettingsButton(const QString& title, bool destructive = false, QWidget* parent = nullptr);
    bool isDestructive() const { return m_destructive; }
    bool isHovering() const { return m_hovering; }
    /// The fill the button shows in its current state (the animation target).
    QColor targetFill() const;
    /// The fill drawn right now.
    QColor shownFill() const { return m_shownFill; }
    QColor labelColour() const;
    double opacity() const { return isEnabled() ? 1.0 : 0.4; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void followLook();
    bool m_destructive;
    bool m_hovering = false;
    QColor m_shownFill;
    QVariantAnimation m_fillAnimation;
};

/// A settings button that opens a menu; no menu indicator.
class SettingsMenuButton : public SettingsButton {
    Q_OBJECT
public:
    SettingsMenuButton(const QString& title, QMenu* menu, QWidget* parent = nullptr);
};

/// The row of a place: its title and, unless empty, its detail as the
/// second line, with a status and a trailing control.
class PlaceRow : public SettingsRowLayout {
    Q_OBJECT
public:
    PlaceRow(const QString& title, const QString& detail, const std::optional<SettingsStatus>& status,
             QWidget* trailing, QWidget* parent = nullptr);
    void setDetail(const QString& detail);
};

} // namespace quorvel
