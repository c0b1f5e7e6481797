#pragma once

// The small step-by-step sheet that records a shot wish for an assignment:
// what is still missing, optionally where to take it, then a summary. On
// "Wunsch anlegen" the wish is written as a file of its own into the store
// of the assignment's scope, off the GUI thread, and joins the assignment
// service's list of shot wishes, so every list of open wishes shows it at
// once. While a write runs the finish button stays disabled, so one press
// stores one wish; a write that is still under way when the sheet closes
// completes and the wish is listed all the same.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "core/Trail.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class StepperSheet;

class ShotWishSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 560;
    /// The fixed chips of the "what" step, in their order.
    static QStringList wishSuggestions();

    /// For the assignment's adventure (its folder path; none without one)
    /// and the scope whose store takes the wish.
    ShotWishSheet(const ContentPlanFaces& faces, std::optional<QString> adventureID, AssignmentScope scope,
                  QWidget* parent = nullptr);

    /// The clock of the wish's creation time (tests); default: now.
    void setClock(std::function<QDateTime()> now);

    const std::optional<QString>& adventureID() const { return m_adventureID; }
    const AssignmentScope& scope() const { return m_scope; }
    const kelvast::StepTrail& trail() const;
    const QString& text() const { return m_text; }
    const QString& place() const { return m_place; }
    /// The last failure, as the frame shows it.
    const std::optional<QString>& problem() const { return m_problem; }
    /// A creation is under way.
    bool isCreating() const { return m_creating; }

    // The answers the controls give.
    void setText(const QString& text);
    void setPlace(const QString& place);
    /// Return in the field of the current step.
    void submit();
    /// Moves the trail to a step (the summary's change links).
    void jump(qsizetype index);
    /// Writes the wish ("Wunsch anlegen"); nothing while a creation runs.
    void create();

    // Derived afresh on every call.
    /// The distinct stage names of the adventure's recordings; none without
    /// adventure or when the library does not know it.
    QStringList placeSuggestions() const;
    /// "Für den nächsten Drehtag", with " in " and the adventure's title
    /// (or its folder path when the library does not know it).
    QString summaryLine() const;
    QList<SummaryCard::Row> summaryRows() const;
    /// Text with something left once spaces and tabs are trimmed off.
    static bool isAnswer(const QString& text);

    // The parts, while their step is shown (null otherwise).
    StepperSheet* stepper() const { return m_stepper; }
    BigTextField* field() const { return m_field; }
    SuggestionChips* chips() const { return m_chips; }
    SummaryCard* summaryCard() const { return m_summary; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* makeField(const QString& prompt, const QString& value, const QStringList& chips, bool forWhat);
    QWidget* makeSummary();
    void answer(const QString& step, bool answered);
    void refreshFrame();
    QDateTime now() const;

    ContentPlanFacesPointer m_model;
    std::optional<QString> m_adventureID;
    AssignmentScope m_scope;
    QString m_text;
    QString m_place;
    std::optional<QString> m_problem;
    bool m_creating = false;
    std::function<QDateTime()> m_now;

    StepperSheet* m_stepper = nullptr;
    QPointer<BigTextField> m_field;
    QPointer<SuggestionChips> m_chips;
    QPointer<SummaryCard> m_summary;
};

} // namespace quorvel
