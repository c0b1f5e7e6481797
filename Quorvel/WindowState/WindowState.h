#pragma once

// The window-wide interface state that is not stored: the open sheets and
// prompts, the viewer, the grid's selection, the sidebar's choice, the toast.
// One change signal per property; a write that changes nothing notifies
// nobody. The central model owns the one instance and hands it to the views,
// which read and write it without the rest of the model; the media grid and
// its selection bar see only their part of it (`GridWindowModel`), the
// library's pages theirs (`LibraryWindowModel`), the sidebar asks it through
// `SidebarPrompts`, the today page opens its sheets through
// `TodayWindowModel`, the onboarding and the settings panes theirs through
// `SetupWindowModel`, the adventure page its viewer and merge sheet through
// `AdventureWindowModel`, the planning views their prompts through
// `PlanWindowModel`.

#include "Quorvel/WindowState/AdventureWindowModel.h"
#include "Quorvel/WindowState/GridWindowModel.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "Quorvel/WindowState/PlanWindowModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SetupWindowModel.h"
#include "Quorvel/WindowState/SidebarPrompts.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/TodayWindowModel.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "core/SetupJourney.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class WindowState : public QObject,
                    public GridWindowModel,
                    public LibraryWindowModel,
                    public SidebarPrompts,
                    public TodayWindowModel,
                    public SetupWindowModel,
                    public AdventureWindowModel,
                    public PlanWindowModel,
                    public SelectionRequestModel {
    Q_OBJECT
public:
    explicit WindowState(QObject* parent = nullptr);

    const std::optional<CollectionSheet>& collectionSheet() const { return m_collectionSheet; }
    void setCollectionSheet(const std::optional<CollectionSheet>& sheet) override
    {
        assign(m_collectionSheet, sheet, &WindowState::collectionSheetChanged);
    }
    bool showsNewAdventure() const { return m_showsNewAdventure; }
    void setShowsNewAdventure(bool shows) override
    {
        assign(m_showsNewAdventure, shows, &WindowState::showsNewAdventureChanged);
    }
    const std::optional<kelvast::Trip>& mergeSource() const { return m_mergeSource; }
    void setMergeSource(const std::optional<kelvast::Trip>& trip) override
    {
        assign(m_mergeSource, trip, &WindowState::mergeSourceChanged);
    }
    const std::optional<SetupSheet>& setupSheet() const { return m_setupSheet; }
    void setSetupSheet(const std::optional<SetupSheet>& sheet) override
    {
        assign(m_setupSheet, sheet, &WindowState::setupSheetChanged);
    }
    const std::optional<FolderPrompt>& folderPrompt() const override { return m_folderPrompt; }
    void setFolderPrompt(const std::optional<FolderPrompt>& prompt) override
    {
        assign(m_folderPrompt, prompt, &WindowState::folderPromptChanged);
    }
    void connectFolderPromptChanges(QObject* context, std::function<void()> changed) override
    {
        connect(this, &WindowState::folderPromptChanged, context, std::move(changed));
    }
    QObject* gridWindowObject() override { return this; }
    QObject* selectionRequestObject() override { return this; }
    QObject* libraryWindowObject() override { return this; }
    QObject* todayWindowObject() override { return this; }
    QObject* setupWindowObject() override { return this; }
    QObject* adventureWindowObject() override { return this; }
    QObject* planWindowObject() override { return this; }
    const std::optional<ViewerState>& viewer() const override { return m_viewer; }
    /// Refuses a state without a current item (no items, or an index outside them).
    void setViewer(const std::optional<ViewerState>& viewer) override
    {
        if (viewer && (viewer->index < 0 || viewer->index >= viewer->items.size()))
            return;
        assign(m_viewer, viewer, &WindowState::viewerChanged);
    }
    const QSet<QString>& gridSelection() const override { return m_gridSelection; }
    void setGridSelection(const QSet<QString>& selection) override
    {
        assign(m_gridSelection, selection, &WindowState::gridSelectionChanged);
    }
    void connectGridSelectionChanges(QObject* context, std::function<void()> changed) override
    {
        connect(this, &WindowState::gridSelectionChanged, context, std::move(changed));
    }
    const std::optional<SelectionInfo>& selectionInfo() const { return m_selectionInfo; }
    void setSelectionInfo(const std::optional<SelectionInfo>& info) override
    {
        assign(m_selectionInfo, info, &WindowState::selectionInfoChanged);
    }
    /// The recordings the inspector shows: the viewer's current item while
    /// the viewer is open (none when its index lies outside its items), else
    /// the grid's selected items, else none. Follows `inspectedItemsChanged`.
    QList<MediaItem> inspectedItems() const override;
    void connectInspectedItemsChanges(QObject* context, std::function<void()> changed) override
    {
        connect(this, &WindowState::inspectedItemsChanged, context, std::move(changed));
    }
    qint64 zoomableGrids() const override { return m_zoomableGrids; }
    void setZoomableGrids(qint64 count) override { assign(m_zoomableGrids, count, &WindowState::zoomableGridsChanged); }
    void setSelectionActions(CoverAction setCover, RemoveAction removeFromFolder) override
    {
        m_setCover = std::move(setCover);
        m_removeFromFolder = std::move(removeFromFolder);
    }
    CoverAction selectionCoverAction() const override { return m_setCover; }
    RemoveAction selectionRemoveAction() const override { return m_removeFromFolder; }
    const std::optional<ProjectPrompt>& projectPrompt() const override { return m_projectPrompt; }
    void setProjectPrompt(const std::optional<ProjectPrompt>& prompt) override
    {
        assign(m_projectPrompt, prompt, &WindowState::projectPromptChanged);
    }
    const std::optional<ProjectPickerRequest>& projectMediaPicker() const { return m_projectMediaPicker; }
    void setProjectMediaPicker(const std::optional<ProjectPickerRequest>& request) override
    {
        assign(m_projectMediaPicker, request, &WindowState::projectMediaPickerChanged);
    }
    /// A navigation request; the main window takes it as its selection and clears it.
    const std::optional<SidebarSelection>& requestedSelection() const { return m_requestedSelection; }
    void setRequestedSelection(const std::optional<SidebarSelection>& selection) override
    {
        assign(m_requestedSelection, selection, &WindowState::requestedSelectionChanged);
    }
    bool showsSyncDetails() const { return m_showsSyncDetails; }
    void setShowsSyncDetails(bool shows) override
    {
        assign(m_showsSyncDetails, shows, &WindowState::showsSyncDetailsChanged);
    }
    bool showsDepartureCheck() const { return m_showsDepartureCheck; }
    void setShowsDepartureCheck(bool shows)
    {
        assign(m_showsDepartureCheck, shows, &WindowState::showsDepartureCheckChanged);
    }
    bool showsNightUpload() const { return m_showsNightUpload; }
    void setShowsNightUpload(bool shows) override
    {
        assign(m_showsNightUpload, shows, &WindowState::showsNightUploadChanged);
    }
    const std::optional<WorkbenchDeviceRequest>& workbenchUntrusted() const { return m_workbenchUntrusted; }
    void setWorkbenchUntrusted(const std::optional<WorkbenchDeviceRequest>& request)
    {
        assign(m_workbenchUntrusted, request, &WindowState::workbenchUntrustedChanged);
    }
    bool showsPhonePairing() const { return m_showsPhonePairing; }
    void setShowsPhonePairing(bool shows) override
    {
        assign(m_showsPhonePairing, shows, &WindowState::showsPhonePairingChanged);
    }
    bool showsSetup() const { return m_showsSetup; }
    void setShowsSetup(bool shows) override { assign(m_showsSetup, shows, &WindowState::showsSetupChanged); }
    const std::optional<kelvast::SetupJourney::Step>& setupFocus() const { return m_setupFocus; }
    void setSetupFocus(const std::optional<kelvast::SetupJourney::Step>& step) override
    {
        assign(m_setupFocus, step, &WindowState::setupFocusChanged);
    }
    void connectProjectPromptChanges(QObject* context, std::function<void()> changed) override;
    std::optional<kelvast::SetupJourney::Step> takeSetupFocus() override
    {
        const std::optional<kelvast::SetupJourney::Step> focus = m_setupFocus;
        setSetupFocus(std::nullopt);
        return focus;
    }
    /// What the sidebar shows now. Every write is told to `chosen` after the
    /// change signal, also a write of the same choice again.
    const std::optional<SidebarSelection>& currentSelection() const override { return m_currentSelection; }
    void setCurrentSelection(const std::optional<SidebarSelection>& selection);
    std::function<void(const std::optional<SidebarSelection>&)> chosen;
    const std::optional<Toast>& toast() const { return m_toast; }
    void setToast(const std::optional<Toast>& toast) { assign(m_toast, toast, &WindowState::toastChanged); }
    const std::optional<HelpSheet>& helpSheet() const { return m_helpSheet; }
    void setHelpSheet(const std::optional<HelpSheet>& sheet)
    {
        assign(m_helpSheet, sheet, &WindowState::helpSheetChanged);
    }

signals:
    void collectionSheetChanged();
    void showsNewAdventureChanged();
    void mergeSourceChanged();
    void setupSheetChanged();
    void folderPromptChanged();
    void viewerChanged();
    void gridSelectionChanged();
    void selectionInfoChanged();
    /// The viewer or the selection changed, and with them possibly `inspectedItems`.
    void inspectedItemsChanged();
    void zoomableGridsChanged();
    void projectPromptChanged();
    void projectMediaPickerChanged();
    void requestedSelectionChanged();
    void showsSyncDetailsChanged();
    void showsDepartureCheckChanged();
    void showsNightUploadChanged();
    void workbenchUntrustedChanged();
    void showsPhonePairingChanged();
    void showsSetupChanged();
    void setupFocusChanged();
    void currentSelectionChanged();
    void toastChanged();
    void helpSheetChanged();

private:
    template <typename T> void assign(T& member, const T& value, void (WindowState::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }

    std::optional<CollectionSheet> m_collectionSheet;
    bool m_showsNewAdventure = false;
    std::optional<kelvast::Trip> m_mergeSource;
    std::optional<SetupSheet> m_setupSheet;
    std::optional<FolderPrompt> m_folderPrompt;
    std::optional<ViewerState> m_viewer;
    QSet<QString> m_gridSelection;
    std::optional<SelectionInfo> m_selectionInfo;
    qint64 m_zoomableGrids = 0;
    CoverAction m_setCover;
    RemoveAction m_removeFromFolder;
    std::optional<ProjectPrompt> m_projectPrompt;
    std::optional<ProjectPickerRequest> m_projectMediaPicker;
    std::optional<SidebarSelection> m_requestedSelection;
    bool m_showsSyncDetails = false;
    bool m_showsDepartureCheck = false;
    bool m_showsNightUpload = false;
    std::optional<WorkbenchDeviceRequest> m_workbenchUntrusted;
    bool m_showsPhonePairing = false;
    bool m_showsSetup = false;
    std::optional<kelvast::SetupJourney::Step> m_setupFocus;
    std::optional<SidebarSelection> m_currentSelection = SidebarSelection::today();
    std::optional<Toast> m_toast;
    std::optional<HelpSheet> m_helpSheet;
};

} // namespace quorvel
