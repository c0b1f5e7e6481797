#pragma once

// The Unsplash account in the general pane, between the accounts and
// "Unterwegs": for users whose work is stock photography or who named an
// Unsplash user, one row that connects the name, or shows it with its
// state, "Öffnen …" and a menu to sign out or disconnect, each after a
// question. Otherwise the section is absent.

#include "Quorvel/PublishService/MakerAccountModel.h"
#include "Quorvel/UnsplashService/UnsplashAccountModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QMessageBox;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class PlaceRow;
class SettingsButton;
class SettingsSection;
class UnsplashConnectRow;

class UnsplashSection : public QWidget {
    Q_OBJECT
public:
    UnsplashSection(WorkingModeModel* model, MakerAccountModel* account, UnsplashAccountModel* unsplash,
                    QWidget* parent = nullptr);

    WorkingModeModel* model() const;
    UnsplashAccountModel* unsplash() const;
    /// The disconnect and sign-out questions; both closed at first.
    bool confirmsDisconnect() const { return m_confirmsDisconnect; }
    bool confirmsSignOut() const { return m_confirmsSignOut; }

    /// Stock work or a user name: the section is shown.
    static bool isShown(WorkingModeModel* model, UnsplashAccountModel* unsplash);
    /// The connected row's detail: "@name" and the state, or the missing key.
    static QString connectedDetail(const UnsplashAccountModel& unsplash);

    SettingsSection* section() const { return m_section; }
    /// The connected row and its parts (null while not connected).
    PlaceRow* connectedRow() const { return m_connected; }
    SettingsButton* openButton() const { return m_open; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }
    UnsplashConnectRow* connectRow() const { return m_connect; }
    /// The open question, if any.
    QMessageBox* question() const { return m_question; }

    void askSignOut();
    void askDisconnect();

private:
    void rebuild();
    void refreshDetail();
    void fillMenu();

    WorkingModePointer m_model;
    MakerAccountPointer m_account;
    UnsplashAccountPointer m_unsplash;
    QVBoxLayout* m_layout;
    SettingsSection* m_section = nullptr;
    PlaceRow* m_connected = nullptr;
    SettingsButton* m_open = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
    UnsplashConnectRow* m_connect = nullptr;
    QPointer<QMessageBox> m_question;
    bool m_confirmsDisconnect = false;
    bool m_confirmsSignOut = false;
};

} // namespace quorvel
