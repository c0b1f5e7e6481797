#pragma once

// The step-by-step sheet that creates one assignment: for whom, what, by
// when, with which material and who does it, then a summary card with an
// editable title. It guesses what it can from the draft the presenting page
// prepared (recordings, adventure, template, format) before the user sees
// it, and on "Auftrag anlegen" builds the assignment, takes over the cover,
// crop, platform, project and caption of the draft and stores it through
// the assignment service. Everything the user enters stays in the sheet
// until that call; what is shown is derived from it and from the model each
// time a step is shown. After a successful creation the sheet closes and
// the window opens the new assignment.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/Calendar.h"
#include "core/Trail.h"
#include "core/UsageMode.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/NewAssignmentFlow.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class BigTextField;
class MaterialBrowser;
class MaterialStrip;
class MonthCalendarView;
class QuickDatePicker;
class StepperSheet;
class SuggestionChips;

class NewAssignmentSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 640;
    /// How many known clients the client step offers.
    static constexpr int clientSuggestionCount = 8;

    /// The texts of a format's card (its title is also the summary's).
    struct FormatCard {
        QString title;
        QString detail;
        QString symbol;
    };
    static FormatCard formatCard(kelvast::tasks::AssignmentFormat format);

    NewAssignmentSheet(const ContentPlanFaces& faces, AssignmentDraft draft, QWidget* parent = nullptr);

    /// A fixed clock and calendar (tests); default: now and the system calendar.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    const AssignmentDraft& draft() const { return m_draft; }

    // What the user answered.
    const kelvast::StepTrail& trail() const;
    const std::optional<kelvast::tasks::AssignmentFormat>& format() const { return m_format; }
    const std::optional<QDateTime>& due() const { return m_due; }
    const std::optional<QString>& adventureID() const { return m_adventureID; }
    const QSet<QString>& chosen() const { return m_chosen; }
    const AssignmentScope& scope() const { return m_scope; }
    const std::optional<QString>& assignee() const { return m_assignee; }
    const QString& title() const { return m_title; }
    const QString& client() const { return m_client; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& problem() const { return m_problem; }

    // The operations.
    /// Guesses the format, due date, adventure and scope and sets up the
    /// questions afresh; runs when the sheet is made, before it appears.
    void prepare();
    /// A format card was clicked.
    void select(kelvast::tasks::AssignmentFormat format);
    /// One step on, when the current step may be left.
    void advance();
    void jump(qsizetype index);
    /// Stores the assignment (nothing without a format).
    void create();

    // The answers the controls give.
    /// "client" is answered exactly when the trimmed name is not empty.
    void setClient(const QString& client);
    /// A due date from the quick dates or the calendar (none: without date).
    void setDue(const std::optional<QDateTime>& due);
    void setTitle(const QString& title);
    /// "Ich": the personal store, nobody assigned.
    void chooseMe();
    /// A member's card: that team's store, that member assigned.
    void chooseMember(const QUuid& connection, const QString& email);

    // Derived afresh on every call.
    kelvast::ModeProfile profile() const;
    /// The adventure's title; the last part of the folder when the library
    /// does not know it.
    static QString adventureName(const LibraryReadingsModel* library, const QString& id);
    std::optional<QString> adventureName() const;
    /// The adventure's photos, then its videos, each with kind and rating.
    QList<kelvast::tasks::NewAssignmentFlow::Candidate> adventureCandidates() const;
    /// The draft's recordings, else the chosen ones in the adventure's order.
    QList<kelvast::RelativePath> materialPaths() const;
    /// The client trimmed of blanks and tabs; none when that leaves nothing.
    std::optional<QString> clientValue() const;
    std::optional<QString> personText() const;
    /// The one picture of every format card.
    std::optional<QString> previewImage() const;
    /// The known clients offered, newest first, at most eight.
    QStringList clientSuggestions() const;
    /// The line under the material browser.
    QString materialLine() const;
    QString summaryTitle() const;
    std::optional<QString> summaryLine() const;
    QList<SummaryCard::Row> summaryRows() const;
    /// The position of the first step with that id; none without it.
    std::optional<int> stepIndex(const QString& id) const;

    // The parts, while their step is shown (null otherwise).
    StepperSheet* stepper() const { return m_stepper; }
    BigTextField* clientField() const;
    SuggestionChips* clientChips() const;
    QList<ChoiceCard*> formatCards() const;
    QLabel* adventureNote() const { return m_adventureNote; }
    QuickDatePicker* quickDates() const;
    MonthCalendarView* monthCalendar() const;
    QWidget* dateColumn() const { return m_dateColumn; }
    ChoiceCard* selectionCard() const { return m_selectionCard; }
    MaterialStrip* materialStrip() const;
    MaterialBrowser* materialBrowser() const;
    QLabel* materialLineLabel() const { return m_materialLine; }
    ChoiceCard* meCard() const { return m_meCard; }
    QList<ChoiceCard*> memberCards() const;
    SummaryCard* summaryCard() const { return m_summary; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MemberChoice {
        QPointer<ChoiceCard> card;
        QUuid connection;
        QString email;
    };

    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* makeClient();
    QWidget* makeFormat();
    QWidget* makeWhen();
    QWidget* makeMaterial();
    QWidget* makeWho();
    QWidget* makeSummary();
    void answer(const QString& step, bool answered);
    void refreshFormats();
    void refreshWhen();
    void refreshMaterialLine();
    void refreshWho();
    void refreshProblem();
    std::optional<QDateTime> suggestedDue(kelvast::tasks::AssignmentFormat format) const;
    QDateTime now() const;
    kelvast::Calendar calendar() const;
    bool teamFlag() const;

    ContentPlanFacesPointer m_model;
    AssignmentDraft m_draft;
    std::optional<kelvast::tasks::AssignmentFormat> m_format;
    std::optional<QDateTime> m_due;
    std::optional<QString> m_adventureID;
    QSet<QString> m_chosen;
    AssignmentScope m_scope = AssignmentScope::solo();
    std::optional<QString> m_assignee;
    QString m_title;
    QString m_client;
    bool m_busy = false;
    std::optional<QString> m_problem;
    bool m_appeared = false;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;

    StepperSheet* m_stepper = nullptr;
    QPointer<BigTextField> m_clientField;
    QPointer<SuggestionChips> m_clientChips;
    QList<QPair<kelvast::tasks::AssignmentFormat, QPointer<ChoiceCard>>> m_formatCards;
    QPointer<QLabel> m_adventureNote;
    QPointer<QuickDatePicker> m_quickDates;
    QPointer<MonthCalendarView> m_calendarView;
    QPointer<QWidget> m_dateColumn;
    QPointer<QLabel> m_noDate;
    QPointer<QLabel> m_dateKicker;
    QPointer<QLabel> m_dateText;
    QPointer<QLabel> m_dateRelative;
    QPointer<ChoiceCard> m_selectionCard;
    QPointer<MaterialStrip> m_strip;
    QPointer<MaterialBrowser> m_browser;
    QPointer<QLabel> m_materialLine;
    QPointer<ChoiceCard> m_meCard;
    QList<MemberChoice> m_memberCards;
    QPointer<SummaryCard> m_summary;
};

} // namespace quorvel
