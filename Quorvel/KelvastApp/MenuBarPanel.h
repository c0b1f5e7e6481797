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
    QLabel* m_status;
};

} // namespace quorvel
