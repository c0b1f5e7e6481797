#pragma once

// The page of one campaign project: where it sits in the tree (breadcrumb),
// its subprojects, the assignments linked to it or to one of its
// subprojects, and the recordings it references. Everything shown is
// derived in one pass (`ProjectPage::derive`) whenever the project store,
// the assignment service, the library or the copy counts tell a change; the
// page keeps the result until the next change. The pass indexes the whole
// library, so it runs on the thread pool, and the newest request wins; until
// the first result arrives the blocks say nothing. It changes nothing itself:
// its controls set requests on the model, and the grid's removal goes
// through the undoable `ContentPlanModel::removeFromProject`.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "library/CampaignProject.h"
#include "library/CollectionRule.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class QCheckBox;
class QMenu;
class QVBoxLayout;

namespace quorvel {

class CampaignSectionHeader;
class DataTableRow;
class EmptyState;
class LinkButton;
class MediaGrid;
class PageBarButton;
class PrimaryButton;
class StatusPill;

class ProjectPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString removeTitle = QStringLiteral("Aus Projekt entfernen");
    static inline const QString noAssignmentsText = QStringLiteral("Noch kein Auftrag in diesem Projekt.");
    static inline const QString emptyTitle = QStringLiteral("Noch keine Medien im Projekt.");
    static inline const QString emptyDetail =
        QStringLiteral("Am Bild „Zu Projekt hinzufügen“ oder Aufnahmen auf das Projekt links ziehen. Nur Verweise.");
    static inline const QString missingHelp = QStringLiteral("SSD nicht angesteckt oder Datei umbenannt");

    /// Everything the page shows, derived from the stores in one pass.
    struct Derived {
        /// Live direct children, by name.
        QList<kelvast::CampaignProject> subprojects;
        /// The project and all its live descendants.
        QSet<QUuid> treeIDs;
        /// Linked to one of the tree ids, neither archived nor in the trash;
        /// by due date, the undated last, ties in the service's order.
        QList<AssignmentEntry> assignments;
        bool subprojectsIncluded = false;
        QList<kelvast::RelativePath> references;
        QList<MediaItem> media;
        qint64 missing = 0;
    };
    /// `folder` is the library folder (none: no media, every reference
    /// missing); `context` supplies the library files and copy counts.
    static Derived derive(const kelvast::CampaignProjectList& list, const QUuid& project, bool includesSubprojects,
                          const QList<AssignmentEntry>& entries, const kelvast::CollectionContext& context,
                          const std::optional<QString>& folder);
    /// The open assignments of a subproject and its live descendants: not
    /// posted, not archived (the trash mark is not consulted).
    static qint64 openCount(const kelvast::CampaignProjectList& list, const QList<AssignmentEntry>& entries,
                            const QUuid& project);
    /// "" for 0, "1 Verweis ohne Datei", "<n> Verweise ohne Datei".
    static QString missingText(qint64 count);
    /// "1 Unterprojekt", "<n> Unterprojekte".
    static QString subprojectsText(qint64 count);
    /// "<UUID>-true" / "<UUID>-false".
    static QString gridIdentity(const QUuid& project, bool subprojectsIncluded);
    /// A new draft that carries only the project.
    static AssignmentDraft newDraft(const QUuid& project);

    /// `includesSubprojects` is the stored setting "projectIncludesSubprojects".
    /// The page reads the planning surfaces and hands the grid its own.
    ProjectPage(const ContentPlanFaces& faces, const MediaGridFaces& grid, kelvast::CampaignProject project,
                bool includesSubprojects, QWidget* parent = nullptr);

    const kelvast::CampaignProject& project() const { return m_project; }
    bool includesSubprojects() const { return m_includesSubprojects; }
    /// Toggles the setting (stored for all project pages).
    void setIncludesSubprojects(bool includes);
    const Derived& derived() const { return m_derived; }
    /// A recomputation of the derived values is running on the pool.
    bool isComputing() const { return m_computing; }

    /// The ancestors' names, top first, and the project's own name.
    const QStringList& crumbTitles() const { return m_crumbTitles; }
    /// Navigates to the ancestor at `index` of the breadcrumb's links.
    void openCrumb(int index);

    QWidget* subprojectsBlock() const { return m_subBlock; }
    CampaignSectionHeader* subprojectsHeader() const { return m_subHeader; }
    LinkButton* newSubprojectButton() const { return m_newSub; }
    const QList<DataTableRow*>& subprojectRows() const { return m_subRows; }
    CampaignSectionHeader* assignmentsHeader() const { return m_assignHeader; }
    LinkButton* allAssignmentsButton() const { return m_allAssignments; }
    const QList<DataTableRow*>& assignmentRows() const { return m_assignRows; }
    QWidget* noAssignmentsLabel() const { return m_noAssignments; }
    CampaignSectionHeader* mediaHeader() const { return m_mediaHeader; }
    QCheckBox* subprojectsCheckbox() const { return m_withSubs; }
    PrimaryButton* addMediaButton() const { return m_addMedia; }
    StatusPill* missingPill() const { return m_missing; }
    MediaGrid* grid() const { return m_grid; }
    const QString& shownGridIdentity() const { return m_gridIdentity; }
    EmptyState* emptyState() const { return m_empty; }
    /// The page-bar items "auftrag" and "mehr".
    PageBarButton* newAssignmentButton() const { return m_newAssignment; }
    PageBarButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_moreMenu; }

    /// Removes the media, as references, from this project.
    void removeMedia(const QList<MediaItem>& media);

signals:
    /// The newest recomputation has arrived and is shown.
    void derivedChanged();

private:
    void scheduleRefresh();
    void refresh();
    void showBreadcrumb();
    void showDerived();
    void showSubprojects();
    void showAssignments();
    void showMedia();

    ContentPlanFacesPointer m_model;
    MediaGridFacesPointer m_gridModel;
    kelvast::CampaignProject m_project;
    bool m_includesSubprojects;
    bool m_refreshPending = false;
    quint64 m_request = 0;
    bool m_computing = false;
    Derived m_derived;
    QStringList m_crumbTitles;
    QList<QUuid> m_crumbIDs;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_crumb = nullptr;
    QWidget* m_subBlock = nullptr;
    QVBoxLayout* m_subRowsLayout = nullptr;
    CampaignSectionHeader* m_subHeader = nullptr;
    LinkButton* m_newSub = nullptr;
    QList<DataTableRow*> m_subRows;
    QVBoxLayout* m_assignRowsLayout = nullptr;
    CampaignSectionHeader* m_assignHeader = nullptr;
    LinkButton* m_allAssignments = nullptr;
    QList<DataTableRow*> m_assignRows;
    QWidget* m_noAssignments = nullptr;
    QVBoxLayout* m_mediaColumn = nullptr;
    CampaignSectionHeader* m_mediaHeader = nullptr;
    QCheckBox* m_withSubs = nullptr;
    PrimaryButton* m_addMedia = nullptr;
    StatusPill* m_missing = nullptr;
    MediaGrid* m_grid = nullptr;
    QString m_gridIdentity;
    EmptyState* m_empty = nullptr;
    PageBarButton* m_newAssignment = nullptr;
    PageBarButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
};

} // namespace quorvel
