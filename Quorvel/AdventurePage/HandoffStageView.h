#pragma once

// The hand-off stage of an adventure: a title that counts the assignments
// still waiting for their finished files, a notice line and their list.
// While it is on screen it asks the assignment service to match newly
// exported files to the adventure's assignments, at once and then 15 s
// after each match has ended, and says how many files it recognised.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace quorvel {

class StageAssignmentList;

class HandoffStageView : public QWidget {
    Q_OBJECT
public:
    /// The pause between the end of one match and the next.
    static constexpr int watchPause = 15'000;

    HandoffStageView(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent = nullptr);
    const kelvast::Trip& trip() const { return m_trip; }
    /// Shows another adventure (its own watch and no notice), or the same
    /// one in its current state.
    void setTrip(kelvast::Trip trip);

    /// The adventure's entries still to hand off, furthest along first.
    static QList<AssignmentEntry> handoffEntries(const QList<AssignmentEntry>& entries);
    /// "Eine Datei aus dem Export-Ordner erkannt." or "<n> Dateien …"; none for 0.
    static std::optional<QString> matchNotice(int count);

    QLabel* title() const { return m_title; }
    /// Hidden while there is no notice.
    QLabel* notice() const { return m_notice; }
    const std::optional<QString>& message() const { return m_message; }
    StageAssignmentList* list() const { return m_list; }
    /// The pause of the export watch: running while the page waits for its
    /// next match.
    QTimer* pauseTimer() const { return m_pause; }
    /// Waits the pause and then calls `resume`; the 15 s timer by default.
    /// A resume of a watch stopped meanwhile does nothing.
    using Pause = std::function<void(std::function<void()> resume)>;
    void setPause(Pause pause) { m_customPause = std::move(pause); }
    /// A match is asked and not answered yet.
    bool isMatching() const { return m_matching; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void report(const QString& text);
    void startWatch();
    void stopWatch();
    void match();

    AdventureFacesPointer m_model;
    kelvast::Trip m_trip;
    std::optional<QString> m_message;
    QLabel* m_title = nullptr;
    QLabel* m_notice = nullptr;
    StageAssignmentList* m_list = nullptr;
    QTimer* m_pause = nullptr;
    Pause m_customPause;
    /// Counts the watches started; an answer of an earlier one is dropped.
    quint64 m_watch = 0;
    bool m_watching = false;
    bool m_matching = false;
};

} // namespace quorvel
