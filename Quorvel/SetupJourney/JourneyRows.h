#pragma once

// The rows the setup's checklist and step pages are made of:
// `JourneySummaryRow`, one step of the checklist with its state, which
// jumps to the step when clicked; `JourneyRow`, a title and detail with a
// control at the end that shows something is in place; `JourneyLine`, the
// explanatory sentence at the top of a step page.

#include "core/SetupJourney.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class StatusPill;

class JourneySummaryRow : public QAbstractButton {
    Q_OBJECT
public:
    static QString pillText(kelvast::SetupJourney::State state);
    static std::optional<QString> pillSymbol(kelvast::SetupJourney::State state);

    /// `action` runs when the row is clicked.
    JourneySummaryRow(const QString& title, kelvast::SetupJourney::State state, std::function<void()> action,
                      QWidget* parent = nullptr);

    kelvast::SetupJourney::State state() const { return m_state; }
    bool isHovering() const { return m_hovering; }
    QLabel* titleLabel() const { return m_title; }
    StatusPill* pill() const { return m_pill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool hovering);

    kelvast::SetupJourney::State m_state;
    std::function<void()> m_action;
    bool m_hovering = false;
    QLabel* m_title;
    StatusPill* m_pill;
};

class JourneyRow : public QWidget {
    Q_OBJECT
public:
    /// `trailing` is taken into the row (it may be null). Callers cap the width.
    JourneyRow(const QString& title, const std::optional<QString>& detail, QWidget* trailing,
               QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    /// None without a detail.
    QLabel* detailLabel() const { return m_detail; }
    QWidget* trailing() const { return m_trailing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_detail = nullptr;
    QWidget* m_trailing;
};

class JourneyLine : public QLabel {
    Q_OBJECT
public:
    static constexpr int maximumLineWidth = 560;
    explicit JourneyLine(const QString& text, QWidget* parent = nullptr);
};

} // namespace quorvel
