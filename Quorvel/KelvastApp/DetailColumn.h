#pragma once

// The second column of the main window: it turns the selection into exactly
// one page inside the page chrome, with the bar's symbol and crumbs for that
// selection, and shows `NotFound` when the selected record is gone. Around
// the page: the raised card on the window's `well`, the floating selection
// bar, the inspector as a collapsible trailing pane, and the window toolbar
// items (workspace switch, inspector toggle, the way back from an
// assignment). Everything is derived from the selection and the model; a page
// is replaced only when its kind or identity changes.

#include "Quorvel/AppModel/LibraryServices.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/MediaGrid/FloatingSelectionBar.h"
#include "Quorvel/Team/TeamService.h"
#include "core/LibraryFile.h"
#include "core/UsageMode.h"
#include "ingest/CardReleaseBook.h"
#include "library/AdventurePlanner.h"
#include "library/CampaignProject.h"
#include "library/LogicalFolder.h"
#include "library/SmartCollection.h"
#include "library/TripCatalog.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QSplitter;
class QToolBar;

namespace quorvel {

class AppModel;
class WorkspaceSwitch;
class ImageInspector;

/// The records the detail column looks up, each anew on every build; by
/// default the model's stores and services.
struct DetailRecords {
    std::function<std::optional<kelvast::Trip>(const QString& folder)> trip;
    std::function<std::optional<kelvast::PlannedAdventure>(const QString& folder)> plannedAdventure;
    std::function<std::optional<kelvast::SmartCollection>(const QUuid& id)> collection;
    std::function<std::optional<kelvast::LogicalFolder>(const QUuid& id)> folder;
    /// Only projects that are not deleted.
    std::function<std::optional<kelvast::CampaignProject>(const QUuid& id)> project;
    std::function<std::optional<kelvast::team::TeamConnection>(const QUuid& id)> teamConnection;
    std::function<std::optional<AssignmentEntry>(const QUuid& id)> assignment;

    static DetailRecords of(AppModel& model);
};

/// Which page a selection shows, with what it needs to build it.
struct DetailPage {
    enum class Kind {
        today,
        adventure,
        preparedAdventure,
        collection,
        folder,
        project,
        teamAssignments,
        assignments,
        assignmentDetail,
        postPlan,
        organize,
        notFound
    };
    Kind kind = Kind::today;
    /// The page's view identity; empty for pages without one.
    QString identity;
    bool showsOfflineBanner = false;
    std::optional<int> width;
    /// The sentence of a `NotFound` page.
    QString notFoundTitle;

    std::optional<kelvast::Trip> trip;
    std::optional<kelvast::PlannedAdventure> plannedAdventure;
    std::optional<kelvast::SmartCollection> collection;
    std::optional<kelvast::LogicalFolder> folder;
    std::optional<kelvast::CampaignProject> project;
    /// The team project or the assignment.
    std::optional<QUuid> id;

    /// The page for a selection (absent counts as `today`).
    static DetailPage forSelection(const std::optional<SidebarSelection>& selection, const DetailRecords& records);
    /// The bar's symbol and crumbs for a selection; `toAssignments` is the
    /// action of the "Aufträge" crumb of an assignment.
    static PageBarContent barContent(const std::optional<SidebarSelection>& selection, const DetailRecords& records,
                                     const kelvast::ModeProfile::Words& words,
                                     const std::function<void()>& toAssignments);
    /// The selections whose pages have the inspector column.
    static bool hasInspector(const std::optional<SidebarSelection>& selection);
};

/// The page body for a record that is gone: the sentence and "Zu Heute".
class NotFound : public QWidget {
    Q_OBJECT
public:
    NotFound(AppModel* model, const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QAbstractButton* todayButton() const { return m_today; }

private:
    QString m_title;
    QAbstractButton* m_today;
};

class DetailColumn : public QWidget {
    Q_OBJECT
public:
    /// The stored setting handed to the project page.
    static bool projectIncludesSubprojects();

    DetailColumn(AppModel* model, std::optional<DetailRecords> records = std::nullopt, QWidget* parent = nullptr);

    /// The root view's selection; absent is shown as `today`.
    void setSelection(const std::optional<SidebarSelection>& selection);
    const std::optional<SidebarSelection>& selection() const { return m_selection; }
    /// Sets the root view's selection (the "Aufträge" crumb, "Alle Aufträge").
    std::function<void(const std::optional<SidebarSelection>&)> setSelectionRequested;

    /// Looks every record up again and updates the page, the bar and the items.
    void refresh();

    Page* page() const { return m_page; }
    const DetailPage& shownPage() const { return m_shown; }
    /// The window toolbar items; the window adds the toolbar.
    QToolBar* toolbar() const { return m_toolbar; }
    WorkspaceSwitch* workspaceSwitch() const { return m_switch; }
    QAction* workspaceSwitchAction() const { return m_switchAction; }
    /// The inspector toggle, on every page (the main menu shows it too).
    QAction* inspectorAction() const { return m_inspectorAction; }
    /// The toolbar's button of the toggle: only on the inspector's pages.
    QAction* inspectorButton() const { return m_inspectorButton; }
    QAction* allAssignmentsAction() const { return m_backAction; }
    /// The inspector pane; shown only on inspector pages while the model asks for it.
    ImageInspector* inspector() const { return m_inspector; }
    bool isInspectorShown() const;
    QSplitter* splitter() const { return m_split; }
    /// The selection bar; made here when no selection has needed it yet.
    FloatingSelectionBar* selectionBar();
    /// Whether the selection bar is wanted now (it fades in and out).
    bool showsSelectionBar() const { return m_selectionBarWanted; }
    /// How often a page widget was made (tests: a page of the same kind and
    /// identity is kept).
    int pagesMade() const { return m_pagesMade; }

    static QString inspectorHelp(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent(const DetailPage& page);
    QWidget* makeToday(AppModel* model);
    void updateInspector();
    void updateToolbar();
    void updateSelectionBar();
    void placeSelectionBar();
    void maskPage();
    void select(const SidebarSelection& selection);

    QPointer<AppModel> m_model;
    DetailRecords m_records;
    std::optional<SidebarSelection> m_selection = SidebarSelection::today();
    DetailPage m_shown;
    bool m_hasPage = false;
    int m_pagesMade = 0;
    QSplitter* m_split;
    QWidget* m_card;
    Page* m_page = nullptr;
    ImageInspector* m_inspector;
    /// Made when a selection first needs it.
    FloatingSelectionBar* m_selectionBar = nullptr;
    bool m_selectionBarWanted = false;
    QToolBar* m_toolbar;
    WorkspaceSwitch* m_switch;
    QAction* m_switchAction;
    QAction* m_inspectorAction;
    QAction* m_inspectorButton;
    QAction* m_backAction;
};

} // namespace quorvel
