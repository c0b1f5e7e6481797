#pragma once

// The tray icon and its small panel: the state line, and the ways to the
// main window, the settings and quitting.

#include <QPointer>
#include <QWidget>

class QLabel;

namespace quorvel {

class AppModel;

class MenuBarPanel : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarPanel(AppModel* model, QWidget* parent = nullptr);

    void refresh();

signals:
    void showMainWindow();
    void showSettings();
    void quitRequested();

private:
    QPointer<AppModel> m_model;
    QLabel* m_status;
};

} // namespace quorvel
