#pragma once

// The sheet "Über Nacht hochladen": where the night run is prepared and
// started, watched while it goes and its report acknowledged. It keeps no
// state of its own: the run log of the night run service chooses the face
// (no log: the checklist before the run; a log without outcome: the running
// run, also while paused; a finished log: the report), every change of the
// service or of the stores the check reads redraws it, and every button
// calls the service, the protection controller or the model. Closing it in
// any way leaves the run going.

#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/Today/NightUploadViews.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

/// The checklist before a run, its figures and "Jetzt starten".
class NightPreflight : public QWidget {
    Q_OBJECT
public:
    NightPreflight(const TodayFaces& faces, std::function<void()> close, QWidget* parent = nullptr);
    ~NightPreflight() override;
    /// Computes the check anew and builds the content from it.
    void rebuild();
    /// Builds the content for `check` (absent: not compared yet) while the
    /// protection controller is idle or busy.
    void present(const std::optional<kelvast::NightCheck>& check, bool idle);
    /// The check shown; absent while the library has not been compared.
    const std::optional<kelvast::NightCheck>& check() const { return m_check; }
    /// The library name the check was asked for ("Die SSD" without a folder).
    const QString& libraryName() const { return m_libraryName; }
    NightSheetBody* body() const { return m_body; }
    QAbstractButton* closeButton() const { return m_close; }
    /// "Jetzt starten" or "Jetzt vergleichen"; none when neither shows.
    QAbstractButton* actionButton() const { return m_action; }
    /// How often the OneDrive order check was renewed by this face.
    int refreshes() const { return m_refreshes; }
    /// The refresh running now, if any.
    bool isRefreshing() const { return m_refreshing; }

private:
    void startRefresh();
    TodayFacesPointer m_model;
    std::function<void()> m_closeSheet;
    QVBoxLayout* m_column;
    NightSheetBody* m_body = nullptr;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_action = nullptr;
    std::optional<kelvast::NightCheck> m_check;
    QString m_libraryName;
    int m_refreshes = 0;
    /// Counts the refreshes, so an answer for an older one is dropped.
    int m_refreshGeneration = 0;
    bool m_refreshing = false;
};

/// The running run: figures, progress, activity, events and the controls.
class NightRunning : public QWidget {
    Q_OBJECT
public:
    NightRunning(const TodayFaces& faces, kelvast::NightLog log, std::function<void()> close,
                 QWidget* parent = nullptr);
    /// Moves the figures, the track and the activity line.
    void updateFigures();
    /// Follows the run log in place: a new event renews the event list,
    /// the figures move as in `updateFigures`.
    void setLog(const kelvast::NightLog& log);
    /// Whether the face was built for a paused run.
    bool isPaused() const { return m_paused; }
    const kelvast::NightLog& log() const { return m_log; }
    KPIStrip* figures() const { return m_figures; }
    ProgressTrack* track() const { return m_track; }
    QLabel* activity() const { return m_activity; }
    QLabel* activitySymbol() const { return m_activitySymbol; }
    QLabel* hint() const { return m_hint; }
    NightEvents* events() const { return m_events; }
    /// "Pause bis …" with its menu; none while paused.
    QToolButton* pauseMenuButton() const { return m_pauseMenu; }
    QMenu* pauseMenu() const { return m_menu; }
    QAbstractButton* stopButton() const { return m_stop; }
    /// The Escape button: "Schließen, läuft weiter" or, paused, "Schließen".
    QAbstractButton* closeButton() const { return m_close; }
    /// "Jetzt weiter" while paused; none otherwise.
    QAbstractButton* resumeButton() const { return m_resume; }
    /// Shown while the run waits for a new OneDrive sign-in.
    QAbstractButton* signInButton() const { return m_signIn; }
    QTimer& timer() { return m_timer; }

signals:
    /// Once per second while the face shows.
    void ticked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TodayFacesPointer m_model;
    kelvast::NightLog m_log;
    bool m_paused = false;
    KPIStrip* m_figures = nullptr;
    ProgressTrack* m_track = nullptr;
    QLabel* m_activity = nullptr;
    QLabel* m_activitySymbol = nullptr;
    QAbstractButton* m_signIn = nullptr;
    QLabel* m_hint = nullptr;
    NightEvents* m_events = nullptr;
    /// The column holding the event list.
    QVBoxLayout* m_content = nullptr;
    QToolButton* m_pauseMenu = nullptr;
    QMenu* m_menu = nullptr;
    QAbstractButton* m_stop = nullptr;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_resume = nullptr;
    QTimer m_timer;
};

/// The report of a finished run.
class NightReport : public QWidget {
    Q_OBJECT
public:
    /// Failed names listed before the rest row.
    static constexpr qsizetype shownNames = 8;
    NightReport(const TodayFaces& faces, kelvast::NightLog log, std::function<void()> close, QWidget* parent = nullptr);
    const kelvast::NightLog& log() const { return m_log; }
    QLabel* headline() const { return m_headline; }
    QLabel* detail() const { return m_detail; }
    /// The failed names' rows, the rest row included; none without failed names.
    NightRows* failed() const { return m_failed; }
    NightEvents* events() const { return m_events; }
    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* readButton() const { return m_read; }

private:
    kelvast::NightLog m_log;
    QLabel* m_headline;
    QLabel* m_detail;
    NightRows* m_failed = nullptr;
    NightEvents* m_events = nullptr;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_read = nullptr;
};

class NightUploadSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 560;
    enum class Face { preflight, running, report };

    explicit NightUploadSheet(const TodayFaces& faces, QWidget* parent = nullptr);

    /// Reads the log again: the pill, and the face in place (a new face when
    /// the log calls for another one or the pause state turned).
    void refresh();

    Face face() const { return m_face; }
    NightSheetHeader* header() const { return m_header; }
    /// The face shown now (one of the three).
    NightPreflight* preflight() const { return qobject_cast<NightPreflight*>(m_shown); }
    NightRunning* running() const { return qobject_cast<NightRunning*>(m_shown); }
    NightReport* report() const { return qobject_cast<NightReport*>(m_shown); }
    /// How often a face was built.
    int facesBuilt() const { return m_facesBuilt; }
    /// Takes the height the face needs at the sheet's width.
    void fit();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showFace(QWidget* face);
    TodayFacesPointer m_model;
    NightSheetHeader* m_header;
    QVBoxLayout* m_column;
    QWidget* m_shown = nullptr;
    Face m_face = Face::preflight;
    int m_facesBuilt = 0;
};

} // namespace quorvel
