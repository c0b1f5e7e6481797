#pragma once

// The small step-by-step sheet that plans an assignment's post in Edits:
// when it goes online (a quick day lands on the home hour at home) and its
// text (written, or taken from a suggestion built from the adventure and
// the material), then a summary. On "In Edits planen" both are stored on
// the assignment as one undoable change, the assignment's files, title and
// text go to Edits, and the presenter receives the hand-off's sentence.
// That runs to its end also when the sheet is closed meanwhile.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/Calendar.h"
#include "core/Trail.h"

#include <QDateTime>
#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quorvel {

class StepperSheet;

class PlanInEditsSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 640;
    /// How many characters of the text the summary shows.
    static constexpr int summaryTextLength = 80;

    /// Receives the hand-off's sentence.
    using Report = std::function<void(const QString& message)>;
    /// Gives files (absolute paths), the title and the text to Edits and
    /// answers with the sentence for the user.
    using HandOff =
        std::function<QFuture<QString>(const QStringList& files, const QString& title, const QString& caption)>;

    /// For the assignment as it is now.
    PlanInEditsSheet(const ContentPlanFaces& faces, AssignmentEntry entry, Report report, QWidget* parent = nullptr);

    /// The clock and the calendar whose zone is this computer's (tests);
    /// default: now and the system's calendar.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);
    /// The home zone (tests); default: the workflow store's, read when used.
    void setHomeTimeZone(std::optional<QTimeZone> zone);
    /// Another way to Edits (tests); default: the model's Edits hand-off.
    void setHandOff(HandOff handOff);

    const AssignmentEntry& entry() const { return m_entry; }
    const kelvast::StepTrail& trail() const;
    const std::optional<QDateTime>& postAt() const { return m_postAt; }
    const QString& caption() const { return m_caption; }
    /// The plan is being stored and handed off.
    bool isBusy() const { return m_busy; }

    // The answers the controls give.
    void setPostAt(const std::optional<QDateTime>& postAt);
    void setCaption(const QString& caption);
    /// "Caption-Vorschlag übernehmen".
    void takeSuggestion();
    /// Moves the trail to a step (the summary's change link).
    void jump(qsizetype index);
    /// Stores, hands off, reports and closes ("In Edits planen"); nothing
    /// while it runs already.
    void plan();

    // Derived afresh on every call.
    /// "homeHour" when it lies from 6 to 23, else 19.
    static int homeHour();
    QTimeZone homeTimeZone() const;
    QTimeZone localTimeZone() const;
    /// A quick day's moment: that day here, at the home hour at home.
    QDateTime adjust(const QDateTime& picked, const QTimeZone& home) const;
    /// A first text from the title, the adventure, the material's devices
    /// and its earliest capture date.
    QString suggestedCaption() const;
    /// The files the hand-off gets.
    QStringList materialFiles() const;
    /// "online " and the post time; none without a date.
    std::optional<QString> onlineText() const;
    QList<SummaryCard::Row> summaryRows() const;

    // The parts, while their step is shown (null otherwise).
    StepperSheet* stepper() const { return m_stepper; }
    QuickDatePicker* picker() const { return m_picker; }
    QLabel* onlineLabel() const { return m_online; }
    QPlainTextEdit* editor() const { return m_editor; }
    SecondaryButton* suggestionButton() const { return m_suggest; }
    SummaryCard* summaryCard() const { return m_summary; }

private:
    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* makeWhen();
    QWidget* makeText();
    QWidget* makeSummary();
    void answer(const QString& step, bool answered);
    void refreshWhen();
    void refreshText();
    QDateTime now() const;

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    Report m_report;
    HandOff m_handOff;
    std::optional<QDateTime> m_postAt;
    QString m_caption;
    bool m_busy = false;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    std::optional<QTimeZone> m_home;

    StepperSheet* m_stepper = nullptr;
    QPointer<QuickDatePicker> m_picker;
    QPointer<QLabel> m_online;
    QPointer<QPlainTextEdit> m_editor;
    QPointer<SecondaryButton> m_suggest;
    QPointer<SummaryCard> m_summary;
};

} // namespace quorvel
