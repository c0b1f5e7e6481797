#pragma once

// The "Stand" section of the organize page, shown once the page knows the
// state of an organized library: when it was last cleaned up and last
// checked, whether the organized drive is plugged in, the log of checks and
// runs below, and the undo of the last cleanup. The undo button sits in the
// page bar (item "rueckgaengig"); the sentence an undo answers is written
// under the lines in green and hides the button.
//
// The view follows the watcher (a running check), the history store (the
// log) and the volume monitor (the drive line). Of its own it keeps only
// the cleanup its button would undo, loaded each time it is shown, and the
// sentence of an undo.

#include "Quorvel/Components/PageBar.h"
#include "Quorvel/OrganizeRun/OrganizeFactsModel.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeStand.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class OrganizeHistoryLog;
class OrganizeStatusRow;
class PageBarContribution;
class StatusPill;

class OrganizeStandView : public QWidget {
    Q_OBJECT
public:
    /// One state line.
    struct Row {
        QString title;
        QString value;
        bool ok = false;
        std::optional<QString> detail;
        bool operator==(const Row&) const = default;
    };

    /// The parts of the model the view reads and calls.
    struct Sources {
        /// The drives plugged in, the history, the running check and the
        /// last cleanup with its undo.
        OrganizeFactsPointer facts;
    };

    /// The width of the label column of the state lines.
    static constexpr double titleWidth = 140;

    OrganizeStandView(Sources sources, const kelvast::OrganizeStand& stand, bool watches,
                      OrganizeCleanupLog::Access access, const std::optional<QString>& library,
                      QWidget* parent = nullptr);
    ~OrganizeStandView() override;

    void setStand(const kelvast::OrganizeStand& stand);
    void setWatches(bool watches);
    void setLibrary(const std::optional<QString>& library);

    /// The state lines of a stand: last run, last check ("noch nicht" when
    /// there is neither and no drive), and the drive, plugged in when one of
    /// `mountedPaths` is its root.
    static QList<Row> rows(const kelvast::OrganizeStand& stand, bool watches, const QStringList& mountedPaths,
                           const QTimeZone& timeZone = QTimeZone::systemTimeZone());
    /// The lines as shown now.
    QList<Row> rows() const;
    /// The paths of the volume monitor's volumes, cleaned as the drive line
    /// compares them.
    QStringList mountedPaths() const;
    /// "Prüft gerade" while the watcher checks, else "Überwachung" while
    /// watching, else none.
    std::optional<QString> statePillText() const;

    /// Looks the last cleanup up again (each time the view is shown).
    void loadLastCleanup();
    /// Takes the last cleanup back: asks for access, undoes it and, when a
    /// sentence comes back, shows it and drops the button. Nothing while no
    /// cleanup is loaded or an undo runs.
    void undo();

    const std::optional<kelvast::OrganizeCleanup::Outcome>& lastCleanup() const { return m_lastCleanup; }
    const std::optional<QString>& undoMessage() const { return m_undoMessage; }
    bool isUndoing() const { return m_undoing; }

    StatusPill* statePill() const { return m_pill; }
    QList<OrganizeStatusRow*> statusRows() const;
    QLabel* undoMessageLabel() const { return m_message; }
    OrganizeHistoryLog* historyLog() const { return m_log; }
    /// The page bar's undo button; null while there is nothing to undo.
    PageBarButton* undoButton() const { return m_undoButton; }

    static QString undoHelp();

signals:
    /// An undo answered its sentence.
    void undone(const QString& sentence);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshRows();
    void refreshPill();
    void refreshLog();
    void refreshUndo();

    Sources m_sources;
    kelvast::OrganizeStand m_stand;
    bool m_watches;
    OrganizeCleanupLog::Access m_access;
    std::optional<QString> m_library;
    std::optional<kelvast::OrganizeCleanup::Outcome> m_lastCleanup;
    std::optional<QString> m_undoMessage;
    bool m_undoing = false;

    StatusPill* m_pill = nullptr;
    QWidget* m_rowsBlock = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QLabel* m_message = nullptr;
    OrganizeHistoryLog* m_log = nullptr;
    PageBarContribution* m_undoItem = nullptr;
    QPointer<PageBarButton> m_undoButton;
};

} // namespace quorvel
