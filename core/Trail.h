#pragma once

// Progress drawn as a trail: a row of marks leading to a summit word. `Trail`
// is what every trail drawing takes; `StepTrail` is the model of the
// step-by-step sheets (questions, answers, position) and turns itself into a
// `Trail` for drawing.

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kelvast {

struct Trail {
    enum class MarkState { done, open, single };
    enum class SidebarSignal { trail, singleCopy, none };

    struct Mark {
        QString title;
        MarkState state = MarkState::open;
        bool operator==(const Mark&) const = default;
    };

    QList<Mark> marks;
    QString summit;

    bool operator==(const Trail&) const = default;

    /// Index of the first mark that is not done; absent when there is none.
    std::optional<qsizetype> next() const;
    /// The same from the mark at `from` on: what comes next for someone who
    /// stands there (a mark left open behind is not next).
    std::optional<qsizetype> next(qsizetype from) const;
    qsizetype doneCount() const;
    /// At least one mark, and every mark done.
    bool isSummitReached() const;
    /// Share of done marks, 0 without marks.
    double summitFill() const;
    /// "Schritt 2 von 3, Auswahl, als Nächstes"; empty outside the marks.
    /// "als Nächstes" goes to `next(from)`.
    QString accessibilityLabel(qsizetype index, qsizetype from = 0) const;
    /// "noch leer", the summit, or "1 von 3 erledigt, als Nächstes …".
    QString accessibilitySummary() const;
    SidebarSignal sidebarSignal(bool isSelected, bool isHovering) const;
};

struct StepTrail {
    struct Step {
        QString id;
        QString mark;
        QString question;
        bool isOptional = false;
        bool operator==(const Step&) const = default;
    };

    QList<Step> steps;
    QString summit;
    /// Index of the current step; equal to the number of steps on the summary page.
    qsizetype position = 0;
    QSet<QString> answered;

    bool operator==(const StepTrail&) const = default;

    StepTrail() = default;
    /// Starts at the step with `startAt` as id, or at the first step.
    StepTrail(QList<Step> steps, QString summit, QSet<QString> answered = {},
              const std::optional<QString>& startAt = std::nullopt);

    /// The step at the position; absent on the summary page.
    std::optional<Step> current() const;
    void answer(const QString& id, bool isAnswered);
    /// Counts the current step as answered (for steps that only need reading).
    void markRead();
    bool isFirst() const;
    bool isSummary() const;
    bool canAdvance() const;
    bool canSkip() const;
    /// "Überspringen" when the step can be skipped, otherwise "Weiter".
    QString advanceTitle() const;
    bool advance();
    bool back();
    /// Jumps to a step (or the summary page at the number of steps); forward
    /// only past steps that are optional or answered.
    bool go(qsizetype target);
    /// Every required step is answered.
    bool canFinish() const;
    Trail trail() const;
    /// "Schritt 2 von 5" or "Zusammenfassung".
    QString progressLabel() const;
    QString accessibilityLabel() const;

private:
    bool isPassable(const Step& step) const;
};

size_t qHash(Trail::MarkState state, size_t seed = 0) noexcept;
size_t qHash(Trail::SidebarSignal signal, size_t seed = 0) noexcept;
size_t qHash(const Trail::Mark& mark, size_t seed = 0) noexcept;
size_t qHash(const Trail& trail, size_t seed = 0) noexcept;
size_t qHash(const StepTrail::Step& step, size_t seed = 0) noexcept;
size_t qHash(const StepTrail& trail, size_t seed = 0) noexcept;

} // namespace kelvast
