#pragma once

// The workspace over all assignments ("Aufträge"): a status board, a list or
// a week calendar of them, narrowed by the filter, the search text, the
// user's own assignments (`mine`) and a team project; the counts of what is
// overdue or due this week, the drafts inbox, "Neuer Auftrag", the team
// posts and the open shot requests. The page owns the workspace state and
// derives its boards anew on every change of the assignment service, the
// team service or the state; the hosted views get the board to show.
//
// Mode, grouping, `mine` and the inbox's state are user defaults shared by
// every instance of the page; a stored text that names no case reads as the
// default and stays as it is until the user chooses. Filter, week and
// project live as long as the page.

#include "Quorvel/BrandService/BrandDraftsModel.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class AssignmentBoardView;
class AssignmentCalendarView;
class AssignmentCard;
class AssignmentFilterBar;
class AssignmentListView;
class AssignmentSearchField;
class CalendarNavigator;
class DraftInboxBarItem;
class DraftInboxView;
class EmptyState;
class GroupingMenu;
class MyTeamPostsSection;
class OpenShotRequests;
class PrimaryButton;
class ProjectPostsSection;
class ProjectStrip;
class RhythmGapLines;
class SecondaryButton;
class UrgencyPills;
class ViewSegment;

/// The three ways the page shows its assignments, in the switch's order.
enum class AssignmentViewMode { board, list, calendar };

inline constexpr std::array<AssignmentViewMode, 3> allAssignmentViewModes{
    AssignmentViewMode::board, AssignmentViewMode::list, AssignmentViewMode::calendar};

/// "board", "list", "calendar": the stored text.
QString toString(AssignmentViewMode mode);
/// Exactly one of the three texts, else absent.
std::optional<AssignmentViewMode> assignmentViewModeFromString(const QString& text);
/// "Board", "Liste", "Kalender".
QString title(AssignmentViewMode mode);

class AssignmentsPage : public QWidget {
    Q_OBJECT
public:
    static const QString modeKey;
    static const QString groupingKey;
    static const QString mineKey;
    static const QString inboxOpenKey;

    /// The stored settings, as the page reads them from the assignment
    /// service.
    AssignmentViewMode storedMode() const;
    kelvast::tasks::AssignmentGrouping storedGrouping() const;
    bool storedMine() const;
    bool storedInboxOpen() const;

    /// `initialProject`: the team project the page opens with (none for the
    /// page of all assignments); it is the page's project from the start and
    /// is applied again each time the page is shown.
    /// The brands and the drafts come from `faces`.
    AssignmentsPage(const ContentPlanFaces& faces, std::optional<QUuid> initialProject, QWidget* parent = nullptr);
    ~AssignmentsPage() override;

    const std::optional<QUuid>& initialProject() const { return m_initialProject; }

    // --- State ---------------------------------------------------------------

    AssignmentViewMode mode() const { return m_mode; }
    kelvast::tasks::AssignmentGrouping grouping() const { return m_grouping; }
    bool mine() const { return m_mine; }
    bool inboxOpen() const { return m_inboxOpen; }
    /// The user's choices: stored, and so seen by every page.
    void setMode(AssignmentViewMode mode);
    void setGrouping(kelvast::tasks::AssignmentGrouping grouping);
    void setMine(bool mine);
    void setInboxOpen(bool open);

    const kelvast::tasks::AssignmentFilter& filter() const { return m_filter; }
    void setFilter(const kelvast::tasks::AssignmentFilter& filter);
    /// The search text of the filter.
    void setSearch(const QString& text);
    int weekOffset() const { return m_weekOffset; }
    void setWeekOffset(int offset);
    const std::optional<QUuid>& project() const { return m_project; }
    void setProject(const std::optional<QUuid>& project);

    // --- Operations ----------------------------------------------------------

    /// Each show: the initial project again, and the adventure another page
    /// left in the service's `openWithAdventure` (taken once, then cleared).
    void applyEntryContext();
    /// Each show: the team connections, then every assignment scope. A page
    /// that has gone by then is skipped; the refresh itself runs on.
    void refreshAll();
    /// "Neuer Auftrag": a draft with a fresh id and only the filter's adventure.
    void startNewAssignment();
    /// The empty filter, `mine` off and no project.
    void resetFilter();
    /// `mine` off.
    void showAllAssignments();

    // --- The boards ----------------------------------------------------------

    /// What the page covers before `mine` and the filter.
    const kelvast::tasks::AssignmentBoard& scopeBoard() const { return m_scope; }
    /// The scope board, or the user's own board while `mine` is on, filtered.
    const kelvast::tasks::AssignmentBoard& shownBoard() const { return m_shown; }

    // --- What it shows -----------------------------------------------------

    ProjectStrip* projectStrip() const { return m_strip; }
    /// The filter bar while the scope board has an assignment; else null.
    AssignmentFilterBar* filterBar() const { return m_filterBar; }
    /// The stretch in the filter bar's place.
    QWidget* headerSpacer() const { return m_spacer; }
    UrgencyPills* urgencyPills() const { return m_pills; }
    PrimaryButton* newAssignmentButton() const { return m_newButton; }
    RhythmGapLines* rhythmLines() const { return m_rhythm; }
    DraftInboxView* draftInbox() const { return m_inbox; }
    /// Whether the inbox belongs on the page now (it fades in and out).
    bool showsInbox() const { return m_showsInbox; }
    QLabel* messageLine() const { return m_message; }
    /// "Noch kein Auftrag.": nothing in scope and no project.
    EmptyState* nothingYet() const { return m_nothingYet; }
    /// The view of the current mode; null in the nothing-yet state.
    QWidget* modeView() const { return m_modeView; }
    AssignmentBoardView* board() const;
    AssignmentListView* listView() const;
    AssignmentCalendarView* calendarView() const;
    /// The board's cards, column by column (none outside board mode).
    QList<AssignmentCard*> cards() const;
    /// The no-match state shown now; null while something matches.
    EmptyState* noMatch() const;
    /// Its button ("Filter zurücksetzen" or "Alle Aufträge zeigen").
    SecondaryButton* noMatchButton() const;
    ProjectPostsSection* projectPosts() const { return m_projectPosts; }
    MyTeamPostsSection* myTeamPosts() const { return m_myPosts; }
    OpenShotRequests* shotRequests() const { return m_shots; }
    /// "Nicht lesbar und übersprungen: …"
    QLabel* unreadableLine() const { return m_unreadable; }

    // The page-bar items.
    AssignmentSearchField* searchField() const { return m_search; }
    /// The "gruppieren" item: the grouping menu, or the week navigator in
    /// calendar mode.
    QWidget* groupingItem() const { return m_groupingItem; }
    GroupingMenu* groupingMenu() const { return m_groupingMenu; }
    CalendarNavigator* calendarNavigator() const { return m_navigator; }
    ViewSegment* modeSwitch() const { return m_modeSwitch; }
    DraftInboxBarItem* inboxBarItem() const { return m_inboxItem; }

    /// How far the current mode view has risen in: 6 on a mode change, 0
    /// under reduce motion.
    double modeViewRise() const { return m_modeRise; }

signals:
    /// The boards or what shows changed.
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readDefaults();
    void followDefault(const QString& key);
    void rebuildProjectParts();
    void rebuildModeView(bool animated);
    void refresh();

    ContentPlanFacesPointer m_model;
    BrandDraftsPointer m_drafts;
    std::optional<QUuid> m_initialProject;

    AssignmentViewMode m_mode = AssignmentViewMode::board;
    kelvast::tasks::AssignmentGrouping m_grouping = kelvast::tasks::AssignmentGrouping::none;
    bool m_mine = false;
    bool m_inboxOpen = false;
    /// The page follows the stored choices while it lives.
    QMetaObject::Connection m_followsChoices;
    kelvast::tasks::AssignmentFilter m_filter;
    int m_weekOffset = 0;
    std::optional<QUuid> m_project;

    kelvast::tasks::AssignmentBoard m_scope;
    kelvast::tasks::AssignmentBoard m_shown;
    bool m_showsInbox = false;
    double m_modeRise = 0;
    /// The project whose strip and posts stand now (and whether its
    /// connection was found).
    std::optional<QUuid> m_builtProject;
    bool m_builtWithConnection = false;
    bool m_built = false;

    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_stripSlot = nullptr;
    QVBoxLayout* m_postsSlot = nullptr;
    QVBoxLayout* m_modeSlot = nullptr;
    ProjectStrip* m_strip = nullptr;
    QWidget* m_header = nullptr;
    AssignmentFilterBar* m_filterBar = nullptr;
    QWidget* m_spacer = nullptr;
    UrgencyPills* m_pills = nullptr;
    PrimaryButton* m_newButton = nullptr;
    RhythmGapLines* m_rhythm = nullptr;
    DraftInboxView* m_inbox = nullptr;
    QLabel* m_message = nullptr;
    EmptyState* m_nothingYet = nullptr;
    QWidget* m_modeView = nullptr;
    EmptyState* m_noMatchMine = nullptr;
    SecondaryButton* m_showAllButton = nullptr;
    EmptyState* m_noMatchFilter = nullptr;
    SecondaryButton* m_resetButton = nullptr;
    ProjectPostsSection* m_projectPosts = nullptr;
    MyTeamPostsSection* m_myPosts = nullptr;
    OpenShotRequests* m_shots = nullptr;
    QLabel* m_unreadable = nullptr;

    AssignmentSearchField* m_search = nullptr;
    QWidget* m_groupingItem = nullptr;
    GroupingMenu* m_groupingMenu = nullptr;
    CalendarNavigator* m_navigator = nullptr;
    ViewSegment* m_modeSwitch = nullptr;
    DraftInboxBarItem* m_inboxItem = nullptr;
};

} // namespace quorvel
