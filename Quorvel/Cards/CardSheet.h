#pragma once

// The card sheet: the window-modal sheet in which the user follows one
// inserted camera card from the first comparison to "Die Karte ist frei.".
// It decides nothing about the card: it draws the card's `CardSheetState`,
// re-read whenever a store it depends on changes, and hands the kind of the
// pressed button to one dispatcher (`perform`). Esc and "Schließen" only
// close the sheet; an import or content check goes on (only "Abbrechen"
// stops them).
//
// Parts: `CardSheetContent` (the layout of one state), `CardChecklist` (the
// three-tick box) and, in the content's destination area, the destination
// line and the destination rows.

#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/CardRoad/CardSheetState.h"
#include "Quorvel/Cards/CardReportView.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/WindowState/WindowSheets.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class CardSession;
class CardTargets;
class DestinationLine;
class ProgressTrack;
class ActivitySpinner;
class StatusPill;
class TrailView;

/// The securing checklist: its rows in a paper box and the footnote.
class CardChecklist : public QWidget {
    Q_OBJECT
public:
    explicit CardChecklist(QWidget* parent = nullptr);
    void setItems(const QList<CardSheetState::ChecklistItem>& items);
    const QList<CardSheetState::ChecklistItem>& items() const { return m_items; }
    /// The row widgets, in order.
    QList<QWidget*> rows() const { return m_rows; }
    QLabel* footnote() const { return m_footnote; }

    static QString footnoteText();

private:
    QList<CardSheetState::ChecklistItem> m_items;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_boxLayout = nullptr;
    QList<QWidget*> m_rows;
    QLabel* m_footnote = nullptr;
};

/// The layout of one card state: header, body, destination area and footer.
class CardSheetContent : public QWidget {
    Q_OBJECT
public:
    explicit CardSheetContent(QWidget* parent = nullptr);

    void setState(const CardSheetState& state);
    const CardSheetState& state() const { return m_state; }
    /// Where the destination line and rows go (each with 16 above).
    QVBoxLayout* destinationLayout() const { return m_destination; }

    /// "frei", "sichert" or "noch nicht frei" and its pill style.
    static std::pair<QString, int> pillOf(const CardSheetState& state);

    // The parts, for tests.
    QLabel* kickerLabel() const { return m_kicker; }
    StatusPill* statusPill() const { return m_pill; }
    QAbstractButton* closeButton() const { return m_close; }
    TrailView* trailView() const { return m_trail; }
    QLabel* sentenceLabel() const { return m_sentence; }
    QLabel* detailLabel() const { return m_detail; }
    QWidget* problemRow() const { return m_problemRow; }
    QLabel* problemLabel() const { return m_problem; }
    ProgressTrack* progressTrack() const { return m_progress; }
    ActivitySpinner* spinner() const { return m_spinner; }
    CardChecklist* checklist() const { return m_checklist; }
    QAbstractButton* reportLink() const { return m_report; }
    /// The action button shown now, or null.
    QAbstractButton* actionButton() const { return m_action; }

signals:
    void closeRequested();
    void performRequested(CardSheetState::Action::Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setAction(const std::optional<CardSheetState::Action>& action);

    CardSheetState m_state;
    bool m_hasState = false;
    QLabel* m_kicker = nullptr;
    StatusPill* m_pill = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QAbstractButton* m_close = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_footer = nullptr;
    TrailView* m_trail = nullptr;
    QWidget* m_trailBox = nullptr;
    QLabel* m_sentence = nullptr;
    QLabel* m_detail = nullptr;
    QWidget* m_problemRow = nullptr;
    QLabel* m_problem = nullptr;
    QWidget* m_progressBox = nullptr;
    ProgressTrack* m_progress = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QWidget* m_checklistBox = nullptr;
    CardChecklist* m_checklist = nullptr;
    QVBoxLayout* m_destination = nullptr;
    QAbstractButton* m_report = nullptr;
    QHBoxLayout* m_footerRow = nullptr;
    QAbstractButton* m_action = nullptr;
    std::optional<CardSheetState::Action> m_shownAction;
};

class CardSheet : public QDialog {
    Q_OBJECT
public:
    struct Environment {
        StepEnvironment setup;
        CardReportView::Environment report;
        static Environment standard();
    };

    /// `setup` holds the surfaces the setup sheets opened from the sheet are
    /// built on.
    CardSheet(CardRoadModel* model, CardSessionModel* sessions, const SetupFaces& setup, CardSession* session,
              QWidget* parent = nullptr, Environment environment = Environment::standard());
    ~CardSheet() override;

    CardSession* session() const { return m_session; }
    /// The state drawn now.
    const CardSheetState& state() const { return m_content->state(); }
    CardSheetContent* content() const { return m_content; }
    DestinationLine* destinationLine() const { return m_line; }
    CardTargets* targets() const { return m_targets; }

    /// Carries out a button's kind.
    void perform(CardSheetState::Action::Kind kind);
    /// Reads the card's state now (the sheet also does it on every change).
    void refresh();

    /// The open setup sheet's case and its presentation, or nothing.
    const std::optional<SetupSheet>& setup() const { return m_setup; }
    SetupSheetDialog* setupDialog() const { return m_setupDialog; }
    /// The open report sheet, or null.
    CardReportView* reportView() const { return m_reportView; }
    void setSetup(const std::optional<SetupSheet>& setup);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void scheduleRefresh();
    void watch();
    void showReport();

    CardRoadPointer m_model;
    CardSessionModelPointer m_sessions;
    SetupPointer m_setupModel;
    CardSessionPointer m_session;
    Environment m_environment;
    CardSheetContent* m_content = nullptr;
    DestinationLine* m_line = nullptr;
    CardTargets* m_targets = nullptr;
    std::optional<SetupSheet> m_setup;
    QPointer<SetupSheetDialog> m_setupDialog;
    QPointer<CardReportView> m_reportView;
    bool m_refreshPending = false;
};

} // namespace quorvel
