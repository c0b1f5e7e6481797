#pragma once

// Adventures planned before any recording exists.
//
// `NewAdventureSheet` asks step by step where the trip goes, when, and (where
// the usage profile has the team area) whether a team works on it; at the
// summary it makes the adventure's folders in the library through the
// planned-adventure store, records it, sends the window to it and, for a
// team, hands over to the team-project connection. What the user enters
// lives in the sheet until that one call; everything shown is derived from
// it and from the model each time it is shown.
//
// `PreparedAdventurePage` is the page of such an adventure while its folder
// has no recordings: its name, planned period and the still open stage
// trail, the card that could be backed up right into it, its assignments,
// and the page-bar menu "Bearbeiten" (show the folder in the file manager,
// connect a team project, take it off the list).

#include "Quorvel/CardRoad/CardInReachModel.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/OrganizeStores/AdventurePlansModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "core/Calendar.h"
#include "core/Trail.h"
#include "core/UsageMode.h"
#include "library/AdventurePlanner.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QMenu;
class QMessageBox;

namespace quorvel {

class AdventureAssignmentsSection;
class MediaPageHeader;
class PageBarButton;
class PrimaryButton;
class StatusPill;
class StepperSheet;
class TrailView;

class NewAdventureSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 640;

    NewAdventureSheet(const AdventureFaces& faces, AdventurePlansModel* plans, QWidget* parent = nullptr);

    /// A fixed clock and calendar (tests); default: now and the system calendar.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    // What the user entered.
    const QString& title() const { return m_title; }
    const std::optional<QDateTime>& start() const { return m_start; }
    const std::optional<QDateTime>& end() const { return m_end; }
    bool team() const { return m_team; }
    /// The last failure of this sheet; once set it stays until the sheet closes.
    const std::optional<QString>& problem() const { return m_problem; }

    /// A new title: "where" counts as answered exactly when the title makes
    /// a folder name.
    void setTitle(const QString& title);
    /// A new period; "when" counts as answered exactly when it has a start.
    void setPeriod(std::optional<QDateTime> start, std::optional<QDateTime> end);
    void setTeam(bool team);

    // Derived afresh on every call.
    /// The folders of the adventure in the library; none without a library
    /// folder or for a title that makes no folder name.
    std::optional<kelvast::AdventurePlan> plan() const;
    kelvast::NewAdventure newAdventure() const;
    /// The year of the start, or of today.
    int year() const;
    /// "Ordner", "Zeitraum" and "Team", each with the step it belongs to.
    QList<SummaryCard::Row> summaryRows() const;
    /// Titles of earlier years' adventures, then stage names; at most six.
    QStringList suggestions() const;
    /// Why the library cannot be reached, while it is offline.
    std::optional<QString> libraryProblem() const;
    /// The access action is offered (offline, a grant missing, no problem yet).
    bool offersAccess() const;
    /// "Zugriff erlauben …": asks for the missing grant; its answer becomes the problem.
    void allowAccess();
    /// The finish: plans, records, selects and closes; a failure stays as the problem.
    void create();

    StepperSheet* stepper() const { return m_stepper; }
    /// The step's controls while that step is shown; null otherwise.
    BigTextField* nameField() const { return m_nameField; }
    SuggestionChips* suggestionChips() const { return m_chips; }
    QuickRangePicker* rangePicker() const { return m_rangePicker; }
    QLabel* rangeLabel() const { return m_rangeLabel; }
    ChoiceCard* aloneCard() const { return m_alone; }
    ChoiceCard* teamCard() const { return m_teamCard; }
    SummaryCard* summaryCard() const { return m_summary; }
    /// The red note of files in the way; null when none.
    QLabel* blockedNote() const { return m_blocked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* makeWhere();
    void fillSuggestions();
    QWidget* makeWhen();
    QWidget* makeTeam();
    QWidget* makeSummit();
    void fillSummit();
    void answer(const QString& step, bool answered);
    void submitName();
    void setProblem(const QString& problem);
    void refreshProblem();
    void refreshRange();
    QDateTime now() const;
    kelvast::Calendar calendar() const;
    kelvast::ModeProfile profile() const;

    AdventureFacesPointer m_model;
    /// The library's readings the adventure surface hands out.
    LibraryReadingsPointer m_library;
    AdventurePlansPointer m_plans;
    QString m_title;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    bool m_team = false;
    std::optional<QString> m_problem;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;

    StepperSheet* m_stepper = nullptr;
    QPointer<BigTextField> m_nameField;
    QPointer<QWidget> m_suggestionBlock;
    QPointer<SuggestionChips> m_chips;
    QPointer<QuickRangePicker> m_rangePicker;
    QPointer<QLabel> m_rangeLabel;
    QPointer<ChoiceCard> m_alone;
    QPointer<ChoiceCard> m_teamCard;
    QPointer<QWidget> m_summit;
    QPointer<SummaryCard> m_summary;
    QPointer<QLabel> m_blocked;
};

class PreparedAdventurePage : public QWidget {
    Q_OBJECT
public:
    PreparedAdventurePage(const AdventureFaces& faces, AdventurePlansModel* plans, CardInReachModel* cards,
                          kelvast::PlannedAdventure adventure, QWidget* parent = nullptr);
    const kelvast::PlannedAdventure& adventure() const { return m_adventure; }

    /// One open mark per stage the profile shows, titled as the profile
    /// names it, up to the profile's summit word.
    static kelvast::Trail stageTrail(const kelvast::ModeProfile& profile);
    /// "Eine Datei darauf", "1.234 Dateien darauf".
    static QString filesOnCard(qsizetype count);
    /// The adventure's folder on disk, built inside the library folder;
    /// none without a library folder or for a folder that would leave it.
    static std::optional<QString> folderOnDisk(const LibraryReadingsModel& library, const QString& folder);

    MediaPageHeader* header() const { return m_header; }
    StatusPill* emptyPill() const { return m_emptyPill; }
    TrailView* trailView() const { return m_trail; }
    /// Row while the header and the trail fit side by side, column otherwise.
    bool headerIsRow() const;
    /// The card row ("Sicherung") and its parts; the count and the button
    /// only while a card is plugged in.
    QWidget* cardRow() const { return m_cardRow; }
    StatusPill* cardPill() const { return m_cardPill; }
    QLabel* cardFiles() const { return m_cardFiles; }
    PrimaryButton* secureButton() const { return m_secure; }
    AdventureAssignmentsSection* assignmentsSection() const { return m_assignments; }
    /// "Bearbeiten" in the page bar.
    PageBarButton* editButton() const { return m_edit; }

    /// The card offered: the first of the model's card order; null without one.
    std::optional<CardInReachModel::CardInReach> cardInReach() const;
    /// The entries of "Bearbeiten" as they are now, into `menu`.
    void fillEditMenu(QMenu& menu);
    /// "Im Finder zeigen": reveals the folder in the file manager.
    void reveal();
    /// "Team verbinden …" is offered: planned with a team and no connection yet.
    bool offersTeamConnection() const;
    void connectTeam();
    /// "Aus der Liste nehmen …": the confirmation, open over the window.
    QMessageBox* askToForget();
    /// "Hierher sichern": the card's import goes into this adventure.
    void secureHere();

private:
    void refreshCard();

    AdventureFacesPointer m_model;
    LibraryReadingsPointer m_library;
    AdventurePlansPointer m_plans;
    CardInReachPointer m_cards;
    kelvast::PlannedAdventure m_adventure;
    MediaPageHeader* m_header = nullptr;
    StatusPill* m_emptyPill = nullptr;
    TrailView* m_trail = nullptr;
    QWidget* m_headerFit = nullptr;
    QWidget* m_cardRow = nullptr;
    StatusPill* m_cardPill = nullptr;
    QLabel* m_cardFiles = nullptr;
    PrimaryButton* m_secure = nullptr;
    AdventureAssignmentsSection* m_assignments = nullptr;
    PageBarButton* m_edit = nullptr;
};

} // namespace quorvel
