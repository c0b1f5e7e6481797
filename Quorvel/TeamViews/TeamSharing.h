#pragma once

// Handing an assignment to a team project: the one-line link an assignment
// shows ("Mit dem Team teilen …" while no team post carries it, "Im Team: "
// and the post's state once one does), and the step sheet that asks for the
// project, the person and the due date and then shares the assignment's
// material as a new team post through the team service.
//
// Both read the team, assignment and library state through the model and
// follow their change signals. The share itself runs in the team service;
// its outcome continues on the services and reaches the sheet only while the
// sheet is still there.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/Trail.h"
#include "tasks/AssignmentFormat.h"
#include "team/TeamConnection.h"
#include "team/TeamProject.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

class QuickDatePicker;
class ShareToTeamSheet;
class StepperSheet;

/// The assignment's team line. Without a team post: "Mit dem Team teilen …",
/// disabled for a delivery or an assignment without material, opening the
/// sheet. With one: "Im Team: " and the post's state word, its tooltip
/// naming the project and the person responsible; a click shows the
/// project's team page.
class TeamShareLink : public LinkButton {
    Q_OBJECT
public:
    TeamShareLink(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);

    const AssignmentEntry& entry() const { return m_entry; }
    /// Takes the assignment as it is now (the link also follows the
    /// assignment service's entries by the assignment's id).
    void setEntry(const AssignmentEntry& entry);
    /// The team post that carries the assignment was found.
    bool showsTeamPost() const { return m_showsPost; }
    /// The sharing sheet is shown.
    bool isSharing() const { return !m_sheet.isNull(); }
    ShareToTeamSheet* sheet() const { return m_sheet; }

    /// What a click does: opens the sheet over the window, or shows the
    /// team page of the post's project. The sheet, when one was opened.
    ShareToTeamSheet* activate();

    /// "<project>, zuständig: <name>"; "noch niemand" without a member.
    static QString responsibleText(const QString& projectName, const std::optional<kelvast::team::TeamMember>& member);

private:
    void refresh();
    void followEntries();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    bool m_showsPost = false;
    std::optional<QUuid> m_postConnection;
    QPointer<ShareToTeamSheet> m_sheet;
};

/// The step sheet that shares an assignment into a team project. Window
/// modal; each opening makes a new sheet, prepared from the connections and
/// the assignment as they are then: the project preselected, the steps, the
/// assignment's due date, and the team service's message cleared.
class ShareToTeamSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 600;

    ShareToTeamSheet(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);

    /// The new team post's platforms: Instagram and TikTok for a reel,
    /// Instagram for everything else.
    static QList<kelvast::team::TeamPlatform> platforms(kelvast::tasks::AssignmentFormat format);
    /// "Eine Datei teilen" for one file, else "<n> Dateien teilen".
    static QString finishTitle(qsizetype files);
    /// The library's problem line: only while the library is away (no
    /// folder, or its disk offline); none while it is scanned or ready.
    static std::optional<QString> libraryProblem(LibraryReadingsModel::State state, bool needsAccess);

    const AssignmentEntry& entry() const { return m_entry; }
    const kelvast::StepTrail& trail() const;
    const std::optional<QUuid>& connectionID() const { return m_connectionID; }
    const std::optional<QString>& assignee() const { return m_assignee; }
    const std::optional<QDateTime>& due() const { return m_due; }
    bool isBusy() const { return m_busy; }
    /// The sentence the access request left; none before one.
    const std::optional<QString>& problem() const { return m_problem; }
    /// What the problem line shows now, and whether "Zugriff erlauben …" is offered.
    std::optional<QString> shownProblem() const;
    bool offersAccess() const;
    QString kicker() const;
    /// The title of the finish button, from the material as the sheet was prepared.
    QString finishTitle() const;
    /// The index of the "who" step in the trail.
    qsizetype whoIndex() const;
    /// The summary card's second line and rows as they stand now.
    std::optional<QString> summaryLine() const;
    QList<SummaryCard::Row> summaryRows() const;

    /// The answers, as the cards and the date picker give them.
    void chooseProject(const QUuid& connectionID);
    void chooseMember(const QString& email);
    void setDue(const std::optional<QDateTime>& due);
    /// "Zugriff erlauben …": asks for the library's folder and keeps the refusal.
    void allowAccess();
    /// Shares the assignment; nothing without a connection or while a share runs.
    void finish();
    void cancel();

    StepperSheet* stepper() const { return m_stepper; }
    /// The controls of the step shown now; empty or null on other steps.
    QList<ChoiceCard*> projectCards() const;
    QList<ChoiceCard*> memberCards() const;
    QuickDatePicker* datePicker() const;
    SummaryCard* summaryCard() const { return m_summary; }

private:
    struct Card {
        QPointer<ChoiceCard> card;
        QString key;
    };

    /// Preselects the project and takes the due date; the trail to open with.
    kelvast::StepTrail prepared();
    QWidget* stepContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* projectStep();
    QWidget* whoStep();
    QWidget* dueStep();
    QWidget* summaryStep();
    void fillMembers();
    void fillSummary();
    void refreshSelection();
    void refreshProblem();
    void changeTrail(const std::function<void(kelvast::StepTrail&)>& change);
    void endShare(bool shared);
    std::optional<kelvast::team::TeamConnection> chosenConnection() const;
    QList<kelvast::team::TeamMember> chosenMembers() const;

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    std::optional<QUuid> m_connectionID;
    std::optional<QString> m_assignee;
    std::optional<QDateTime> m_due;
    bool m_busy = false;
    std::optional<QString> m_problem;
    /// Why the last share failed, as the team service told it.
    std::optional<QString> m_shareFailure;
    qsizetype m_files = 0;
    kelvast::StepTrail m_preparedTrail;

    StepperSheet* m_stepper = nullptr;
    QList<Card> m_projectCards;
    QList<Card> m_memberCards;
    QPointer<QWidget> m_memberHolder;
    QPointer<QuickDatePicker> m_datePicker;
    QPointer<QWidget> m_summaryPage;
    QPointer<SummaryCard> m_summary;
};

} // namespace quorvel
