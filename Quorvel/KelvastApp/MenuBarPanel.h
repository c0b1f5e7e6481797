#pragma once

// The tray icon and its small panel: the app-wide status (sentence, detail,
// progress and its one button, the same as the today page's status), and the
// ways to the main window, the settings and quitting.

#include "glance/MenuBarStatus.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class AppModel;
class ProgressTrack;
class TodayWatch;

class MenuBarPanel : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarPanel(AppModel* model, QWidget* parent = nullptr);

    /// Reads the status from the model again (the model's changes do so
    /// while the panel is open).
    void refresh();
    /// How often the status was read.
    int refreshCount() const { return m_refreshes; }

    QString sentence() const;
    QString detail() const;
    /// The detail is a problem (drawn in the alert colour).
    bool showsProblem() const { return m_problem; }
    /// The progress shown; absent when no bar shows.
    std::optional<double> progress() const;
    /// The status button and the step it runs.
    QAbstractButton* statusButton() const { return m_button; }
    kelvast::MenuBarStatus::Step step() const { return m_step; }

    /// Where the panel opens: beside the tray icon (`icon`; where the tray
    /// does not tell it, a point at the cursor), below it when the icon sits
    /// in the upper half of the screen area `room`, above it otherwise, so
    /// the panel never covers its own icon; centred on the icon and kept
    /// inside `room`.
    static QPoint position(const QRect& icon, const QPoint& cursor, const QSize& panel, const QRect& room);

signals:
    void showMainWindow();
    void showSettings();
    void quitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AppModel> m_model;
    TodayWatch* m_watch = nullptr;
    QLabel* m_status;
    QLabel* m_detail;
    ProgressTrack* m_track;
    QAbstractButton* m_button;
    kelvast::MenuBarStatus::Step m_step = kelvast::MenuBarStatus::Step::showToday;
    bool m_problem = false;
    int m_refreshes = 0;
};

} // namespace quorvel
