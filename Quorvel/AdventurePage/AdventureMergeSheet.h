#pragma once

// The sheet in which the user merges one adventure (the source) into
// another: choose the target (a suggestion is preselected), read the plan
// in sentences and, on request, file by file, confirm, start, watch the
// progress, read the result and, when needed, undo. It never starts while
// Quorvel copies, the night run organizes, a card is imported or an editing
// program that may hold the files is running.
//
// One `AdventureMergeModel` per opening. Closing the sheet does not stop a
// running merge: the run holds the model until it has recorded its result.

#include "Quorvel/AdventurePage/AdventureMergeModel.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/OrganizeStores/LibraryMoveModel.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QTimer;
class QVBoxLayout;

namespace quorvel {

class ActivitySpinner;
class LinkButton;
class PrimaryButton;

class AdventureMergeSheet : public QDialog {
    Q_OBJECT
public:
    /// The editing programs that are running; read off the GUI thread.
    using Editors = std::function<QStringList()>;

    /// Over the adventure surface and the library's readings beside it.
    AdventureMergeSheet(const AdventureFaces& faces, LibraryMoveModel* run, const kelvast::Trip& source,
                        QWidget* parent = nullptr);
    ~AdventureMergeSheet() override;

    static constexpr int sheetWidth = 520;

    AdventureMergeModel& merge() { return *m_merge; }
    const std::shared_ptr<AdventureMergeModel>& mergeModel() const { return m_merge; }

    /// The title of the chosen target adventure; empty without one.
    QString targetTitle() const;
    /// "gleiche Tage", "1 Tag daneben", "<n> Tage daneben" (up to 7) or empty.
    static QString gapText(const std::optional<qint64>& gap);
    /// "Alle 1 Datei zeigen", "Alle 1.234 Dateien zeigen".
    static QString showAllText(const kelvast::AdventureMerge::Plan& plan);
    /// The headline of the result face.
    QString resultHeadline() const;
    /// The start rule: confirmed, planned, a plan that is not empty, no
    /// editing program running, not busy.
    bool canStart() const;
    /// Quorvel copies, the night run organizes or a card is imported.
    bool isBusy() const;
    const QStringList& runningEditors() const { return m_editors; }
    bool showsList() const { return m_showsList; }
    void setShowsList(bool shows);

    /// The editing programs' reading; reads at once and every 2 s.
    void setEditors(Editors editors);

    // ---- parts, for tests --------------------------------------------------------
    QComboBox* targetPicker() const { return m_picker; }
    QLabel* subtitle() const { return m_subtitle; }
    QLabel* headline() const { return m_headline; }
    QWidget* planBlock() const { return m_planBlock; }
    QWidget* planningRow() const { return m_planningRow; }
    QStringList bullets() const;
    LinkButton* listToggle() const { return m_listToggle; }
    QListView* fileList() const { return m_list; }
    QLabel* busyWarning() const { return m_busyWarning; }
    QLabel* editorWarning() const { return m_editorWarning; }
    QCheckBox* confirmation() const { return m_confirm; }
    QLabel* progressLine() const { return m_progress; }
    QLabel* resultLine() const { return m_result; }
    QLabel* leftLine() const { return m_leftTitle; }
    QStringList leftRows() const;
    QLabel* undoneLine() const { return m_undone; }
    LinkButton* cancelButton() const { return m_cancel; }
    PrimaryButton* startButton() const { return m_start; }
    LinkButton* undoButton() const { return m_undo; }
    PrimaryButton* doneButton() const { return m_done; }

    /// Closes with "Fertig": shows the merged adventure unless it was undone.
    void finishSheet();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fillPicker();
    void selectTarget();
    void targetChosen(int index);
    void planTarget();
    void refresh();
    void fillPlanCard();
    void fillResult();
    void refreshStart();
    void readEditors();
    /// The list's animation ended: a closed list goes.
    void listSettled();
    /// Takes the height of the content.
    void fit();

    AdventureFacesPointer m_model;
    LibraryReadingsPointer m_library;
    LibraryMovePointer m_run;
    std::shared_ptr<AdventureMergeModel> m_merge;
    bool m_showsList = false;
    /// `fit` runs from a layout request; its own resizes make no new one.
    bool m_fitting = false;
    QStringList m_editors;
    Editors m_readEditors;
    quint64 m_editorRequest = 0;
    QTimer* m_editorTimer = nullptr;
    /// What the plan card was last filled from.
    QString m_planCardKey;

    QLabel* m_subtitle = nullptr;
    QWidget* m_choosingFace = nullptr;
    QComboBox* m_picker = nullptr;
    QWidget* m_planningRow = nullptr;
    QWidget* m_planBlock = nullptr;
    QLabel* m_headline = nullptr;
    QWidget* m_bullets = nullptr;
    QVBoxLayout* m_bulletColumn = nullptr;
    LinkButton* m_listToggle = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_busyWarning = nullptr;
    QLabel* m_editorWarning = nullptr;
    QCheckBox* m_confirm = nullptr;
    QWidget* m_runningFace = nullptr;
    QLabel* m_progress = nullptr;
    QWidget* m_resultFace = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_leftTitle = nullptr;
    QWidget* m_leftRows = nullptr;
    QVBoxLayout* m_leftColumn = nullptr;
    QLabel* m_undone = nullptr;
    LinkButton* m_cancel = nullptr;
    PrimaryButton* m_start = nullptr;
    LinkButton* m_undo = nullptr;
    PrimaryButton* m_done = nullptr;
};

} // namespace quorvel
