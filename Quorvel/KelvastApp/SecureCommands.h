#pragma once

// The three card-backup commands "Sichern", "Pause" and "Karte zeigen" with
// their shortcuts, as actions a window or a menu shows. Their enabled states
// follow the model's coalesced status changes.

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace quorvel {

class AppModel;
class TodayWatch;

class SecureCommands : public QObject {
    Q_OBJECT
public:
    explicit SecureCommands(AppModel* model, QObject* parent = nullptr);

    /// "Sichern": runs the step the status shows now (the tray panel's button).
    QAction* secure() const { return m_secure; }
    /// "Pause": only while the protection copies.
    QAction* pause() const { return m_pause; }
    /// "Karte zeigen": the importing card's sheet, else the first card's,
    /// else the access prompt of the first card that may not be read yet.
    QAction* showCard() const { return m_showCard; }
    /// The three actions, in menu order.
    QList<QAction*> actions() const;

    /// Reads the enabled states again.
    void refresh();

private:
    void runSecure();
    void runPause();
    void runShowCard();

    QPointer<AppModel> m_model;
    TodayWatch* m_watch = nullptr;
    QAction* m_secure = nullptr;
    QAction* m_pause = nullptr;
    QAction* m_showCard = nullptr;
};

} // namespace quorvel
