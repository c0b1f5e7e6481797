#pragma once

// Small status graphics: the logo-shaped status mark that fills up with
// colour when the state improves, the thin progress track, the small
// activity ring, the station dot with its pie, and the wordmark.

#include "core/StationState.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

struct MarkState {
    enum class Kind { logo, copies, empty, filling };
    Kind kind = Kind::logo;
    int count = 0; ///< for `copies`
    double fraction = 0; ///< for `filling`

    static MarkState logo() { return {Kind::logo, 0, 0}; }
    static MarkState copies(int n) { return {Kind::copies, n, 0}; }
    static MarkState empty() { return {Kind::empty, 0, 0}; }
    static MarkState filling(double f) { return {Kind::filling, 0, f}; }

    /// `ok` for two or more copies and for filling, `signal` for one copy or
    /// none, `rule` for empty, `inkStrong` for the logo.
    QColor tint() const;
    /// "", "noch nichts", "gibt es nur einmal", "sicher, 3 geprüfte Kopien",
    /// "sichert, 43 Prozent".
    QString accessibilityValue() const;
    bool operator==(const MarkState&) const = default;
};

/// "MorvaneMarkSmall" below 32, else "MorvaneMark".
QString markImageName(double size);

/// Draws the status mark in `square` as the widget shows it: `state`'s tint
/// over the bottom `fill` share (0 ... 1) of the mark and, while a rise is
/// under way, `previous`'s tint under all of it. For `filling` the mark is
/// `rule` with `ok` over the bottom `fill` share.
void paintStatusMark(QPainter& painter, const QRectF& square, const MarkState& state, double fill = 1,
                     const std::optional<MarkState>& previous = std::nullopt);

class StatusMark : public QWidget {
    Q_OBJECT
public:
    explicit StatusMark(MarkState state = MarkState::logo(), double size = 32, QWidget* parent = nullptr);

    MarkState state() const { return m_state; }
    void setState(const MarkState& state);
    double markSize() const { return m_size; }
    /// The state being filled over during a rise.
    std::optional<MarkState> previous() const { return m_previous; }
    /// How much of the mark, from the bottom, shows the current tint (the
    /// value drawn right now).
    double fill() const { return m_fill; }
    /// Stages of the running (or last) rise; 0 when the last change did not rise.
    int stages() const { return m_stages; }
    bool isRising() const { return m_running; }
    /// The animation of the current stage of a rise (each stage ends at its
    /// share of the mark).
    const QVariantAnimation& riseAnimation() const { return m_animation; }
    /// Moves the drawing up (negative) or down, for the gentle breathing.
    void setVerticalOffset(double offset);
    double verticalOffset() const { return m_offset; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void runStage(int stage, int generation);
    MarkState m_state;
    double m_size;
    std::optional<MarkState> m_previous;
    double m_fill = 1;
    double m_offset = 0;
    double m_fillingShown = 0;
    int m_stages = 0;
    int m_generation = 0;
    bool m_running = false;
    QVariantAnimation m_animation;
    QVariantAnimation m_fillingAnimation;
};

/// A 4 pt capsule track in `rule` with the fraction filled in `fill`.
class ProgressTrack : public QWidget {
    Q_OBJECT
public:
    explicit ProgressTrack(double fraction = 0, QColor fill = {}, QWidget* parent = nullptr);
    /// Moves the fill to `fraction`. A track that is not on screen, or whose
    /// fill falls back, shows the start of a new run: it takes the fraction at
    /// once instead of sweeping down from where the last run ended.
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    /// The fraction drawn now (on its way to `fraction` while it moves).
    double shownFraction() const { return m_shown; }
    /// The fraction drawn: clamped to 0 ... 1.
    double clampedFraction() const;
    QColor fillColour() const { return m_fill; }
    /// Width of the filled part for a track `width` wide (at rest).
    double filledWidth(double width) const { return width * clampedFraction(); }
    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    double m_shown;
    QColor m_fill;
    QVariantAnimation m_animation;
};

/// A small indeterminate activity ring.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(double side = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    double m_side;
    int m_angle = 0;
    int m_timer = 0;
};

/// Outline of a pie slice from straight up, clockwise, of `fraction` × 360°.
QPainterPath pieSlice(const QRectF& rect, double fraction);

/// Draws the station dot of `state` filling `circle`.
void paintStationDot(QPainter& painter, const QRectF& circle, const kelvast::StationState& state);

class StationDot : public QWidget {
    Q_OBJECT
public:
    explicit StationDot(kelvast::StationState state = kelvast::StationState::complete(), double size = 10,
                        QWidget* parent = nullptr);
    void setState(const kelvast::StationState& state);
    kelvast::StationState state() const { return m_state; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::StationState m_state;
    double m_size;
};

/// The logo mark and "quorvel" in Fragment Mono, optionally with the
/// edition suffix.
class Wordmark : public QWidget {
    Q_OBJECT
public:
    static inline const QString name = QStringLiteral("quorvel");
    static inline const QString editionSuffix = QStringLiteral(".app");

    explicit Wordmark(bool showsApp = false, bool isCompact = false, QWidget* parent = nullptr);
    double scale() const { return m_compact ? 0.84 : 1.0; }
    QString text() const { return m_showsApp ? name + editionSuffix : name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showsApp;
    bool m_compact;
};

} // namespace quorvel
