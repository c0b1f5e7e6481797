#pragma once

// The page of the stage "Auswählen" of one adventure: a header with the
// count of unrated files and the review button, a row of filter chips with
// their counts and the zoom control, a tool row (shown day, kind, device,
// the burst switch with its explanation, the hidden burst members) and the
// content of the chosen filter: the media grid, the reject suggestions, the
// edited versions or an empty state.
//
// The page keeps only its own view state (filter, kind, whether the burst
// explanation is open); everything it shows comes from
// `kelvast::SelectStage::derive` over a snapshot of the adventure and the
// stores it follows, taken again at most once per turn of the event loop
// after any of them tells a change. While it is shown it runs two pieces of
// background work for the adventure's folder: the reject analysis and the
// aesthetic scoring of burst photos (`BurstScoring`).

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/EditedStore/EditedVersionsModel.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/RejectService/RejectSuggestionsModel.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "library/TripCatalog.h"
#include "workflow/SelectStage.h"

#include <QAbstractButton>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class DevicePicker;
class EditedPairsView;
class EmptyState;
class GridZoomControl;
class LinkButton;
class MediaGrid;
class Popover;
class QuickChip;
class RejectStackSection;
class SecondaryButton;

/// Scores the photos of an adventure's bursts in the background: their
/// 220-pixel thumbnails come from the thumbnail cache, the scores
/// (`kelvast::AestheticScore`) are computed on the thread pool, and they go
/// into the workflow store every 20 and at the end. Cancelling drops what
/// was not merged yet (fewer than 20); a photo without thumbnail gets no
/// score, so the next run takes it up again. Lives on the GUI thread; the
/// work never touches a widget.
class BurstScoring : public QObject {
    Q_OBJECT
public:
    /// At most this many photos per run, and a merge after every this many scores.
    static constexpr qsizetype runLimit = 400;
    static constexpr qsizetype mergeEvery = 20;
    static constexpr double thumbnailSide = 220;

    BurstScoring(AdventureModel* model, LibraryReadingsModel* library, WorkflowReadingsModel* workflow,
                 QObject* parent = nullptr);
    ~BurstScoring() override;

    /// The photos of the multi bursts, in burst order, without a score yet;
    /// the first 400 of them.
    static QStringList candidates(const QList<QStringList>& multiBursts, const QHash<QString, float>& scored);
    /// Cancels a running run and starts one over the bursts; ends at once
    /// without a library folder or without candidates.
    void start(const QList<QStringList>& multiBursts);
    void cancel();
    bool isRunning() const { return bool(m_run); }

signals:
    /// A run ended (also one that had nothing to do), not when cancelled.
    void finished();

private:
    struct Run;
    void request(const std::shared_ptr<Run>& run);
    void scored(const std::shared_ptr<Run>& run, const QString& path, std::optional<float> score);

    AdventurePointer m_model;
    LibraryReadingsPointer m_library;
    WorkflowReadingsPointer m_workflow;
    std::shared_ptr<Run> m_run;
};

/// The content of the burst explanation popover.
class BurstExplanation : public QWidget {
    Q_OBJECT
public:
    explicit BurstExplanation(const QString& line, QWidget* parent = nullptr);
    QString line() const;
    void setLine(const QString& line);
    /// The four texts, in order.
    QList<QLabel*> texts() const { return m_texts; }
    /// The third text, with the platform's word for the image analysis.
    static QString bestShotText();

private:
    QList<QLabel*> m_texts;
};

/// A filter chip: the chip look with the filter's name and its count in
/// the figures face at 0.7 opacity; the day chip uses it with a trailing
/// "xmark" instead of a count.
class SelectChip : public QAbstractButton {
    Q_OBJECT
public:
    SelectChip(const QString& title, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    /// The count shown after the title; none shows none.
    void setCount(std::optional<qsizetype> count);
    const QString& countText() const { return m_count; }
    /// A symbol after the title (empty: none).
    void setTrailingSymbol(const QString& symbol);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_selected = false;
    bool m_hovering = false;
    QString m_count;
    QString m_symbol;
};

class SelectStageView : public QWidget {
    Q_OBJECT
public:
    using Filter = kelvast::SelectStage::Filter;
    using Kind = kelvast::SelectStage::Kind;

    /// The stage reads the adventure page's surface and hands the grid, its
    /// zoom control and the edited pairs theirs; the pairs show the versions
    /// `edited` knows, and the reject suggestions it counts, starts and shows
    /// come from `rejects`.
    SelectStageView(const MediaGridFaces& grid, const AdventureFaces& adventure, EditedVersionsModel* edited,
                    RejectSuggestionsModel* rejects, kelvast::Trip trip, QWidget* parent = nullptr);
    ~SelectStageView() override;

    const kelvast::Trip& trip() const { return m_trip; }
    /// Another state of the adventure; a new folder restarts the background work.
    void setTrip(const kelvast::Trip& trip);

    /// "bestOfBurstOnly" of the user defaults (true without the key), one
    /// switch for every adventure.
    static QString bestOfBurstOnlyKey();
    static bool bestOfBurstOnly();
    static void setBestOfBurstOnly(bool on);

    Filter filter() const { return m_filter; }
    /// Sets the filter, animated; a new filter builds a new grid.
    void setFilter(Filter filter);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool explainsBursts() const { return m_explainsBursts; }
    void setExplainsBursts(bool explains);

    /// What the page shows now (derived at the last refresh).
    const kelvast::SelectStage::Derived& derived() const { return m_derived; }
    /// The snapshot of the adventure and the stores the page derives from.
    kelvast::SelectStage::Snapshot snapshot() const;
    /// The header button's action: the viewer on the review order (else the
    /// shown files) at the first of them; false when there is nothing.
    bool review();
    /// "Alle zeigen" of the empty state: filter, kind, day and device reset.
    void showEverything();
    /// Derives again now (tests; the page itself waits for the next turn).
    void refreshNow();

    QLabel* titleLabel() const { return m_title; }
    LinkButton* reviewButton() const { return m_review; }
    /// The chips shown, in order.
    QList<SelectChip*> chips() const;
    SelectChip* chip(Filter filter) const;
    GridZoomControl* zoomControl() const { return m_zoom; }
    SelectChip* dayChip() const { return m_dayChip; }
    QComboBox* kindBox() const { return m_kindBox; }
    /// Shown only with device options.
    DevicePicker* devicePicker() const { return m_devices; }
    QWidget* burstSwitch() const { return m_burstRow; }
    QCheckBox* burstCheckBox() const { return m_burstBox; }
    QAbstractButton* burstHelpButton() const { return m_burstHelp; }
    Popover* burstPopover() const { return m_popover.data(); }
    BurstExplanation* burstExplanation() const { return m_explanation.data(); }
    QWidget* hiddenLine() const { return m_hiddenRow; }
    QLabel* hiddenLabel() const { return m_hiddenLabel; }
    LinkButton* showHiddenButton() const { return m_showHidden; }
    /// The content: exactly one of these is present at a time.
    RejectStackSection* rejectStack() const { return m_rejects; }
    EditedPairsView* editedPairs() const { return m_edited; }
    MediaGrid* grid() const { return m_grid; }
    EmptyState* emptyState() const { return m_empty; }
    SecondaryButton* emptyButton() const { return m_emptyButton; }
    /// How many grids the page has built (a new one for each filter).
    int gridsBuilt() const { return m_gridsBuilt; }
    /// The fade of the content after an animated change.
    const QVariantAnimation& contentFade() const { return m_fade; }
    BurstScoring& scoring() const { return *m_scoring; }
    /// The reject analysis started for the shown folder; none while hidden.
    const QFuture<void>& rejectAnalysis() const { return m_analysis; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildFilterRow(QVBoxLayout* column);
    void buildToolRow(QVBoxLayout* column);
    /// Derives again at the next turn of the event loop (once however many
    /// changes come in until then).
    void scheduleRefresh();
    void refresh();
    void showChips();
    void showTools(const QHash<kelvast::RelativePath, QString>& naming);
    /// The merged device name of each recording of the adventure.
    QHash<kelvast::RelativePath, QString> deviceNaming() const;
    kelvast::SelectStage::Snapshot snapshot(const QHash<kelvast::RelativePath, QString>& naming) const;
    void showContent();
    void clearContent();
    /// Runs the change and fades the content in with the smooth spring.
    void animated(const std::function<void()>& change);
    void startWork();
    void stopWork();
    QList<kelvast::LibraryFile> filesOf(const QStringList& paths) const;

    AdventurePointer m_model;
    /// The library's readings and the adventures' covers.
    AdventureFacesPointer m_faces;
    RatingReadingsPointer m_ratings;
    WorkflowReadingsPointer m_workflow;
    AdventureWindowPointer m_window;
    MediaGridFacesPointer m_gridModel;
    EditedVersionsPointer m_editedVersions;
    RejectSuggestionsPointer m_rejectSuggestions;
    kelvast::Trip m_trip;
    Filter m_filter = Filter::all;
    Kind m_kind = Kind::all;
    bool m_explainsBursts = false;
    kelvast::SelectStage::Derived m_derived;
    bool m_refreshPending = false;
    /// Suggestions or a running analysis at the last refresh.
    bool m_showsSuggestions = false;
    bool m_working = false;
    QString m_workFolder;

    QLabel* m_title = nullptr;
    LinkButton* m_review = nullptr;
    QScrollArea* m_chipScroll = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    QList<SelectChip*> m_chips;
    GridZoomControl* m_zoom = nullptr;
    QHBoxLayout* m_toolRow = nullptr;
    SelectChip* m_dayChip = nullptr;
    QComboBox* m_kindBox = nullptr;
    DevicePicker* m_devices = nullptr;
    QWidget* m_burstRow = nullptr;
    QCheckBox* m_burstBox = nullptr;
    QAbstractButton* m_burstHelp = nullptr;
    QPointer<Popover> m_popover;
    QPointer<BurstExplanation> m_explanation;
    QWidget* m_hiddenRow = nullptr;
    QLabel* m_hiddenLabel = nullptr;
    LinkButton* m_showHidden = nullptr;

    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
    RejectStackSection* m_rejects = nullptr;
    EditedPairsView* m_edited = nullptr;
    MediaGrid* m_grid = nullptr;
    std::optional<Filter> m_gridFilter;
    EmptyState* m_empty = nullptr;
    QString m_emptyTitle;
    SecondaryButton* m_emptyButton = nullptr;
    int m_gridsBuilt = 0;
    QVariantAnimation m_fade;

    BurstScoring* m_scoring = nullptr;
    QFuture<void> m_analysis;
};

} // namespace quorvel
