#pragma once

// The Quorvel-Konto in the settings: signed in, a row with the address and
// "Abmelden …" (after a question) and a row that leads to deleting the
// account; signed out, one row with "Anmelden …". The rows follow the
// account model's state; signing in and deleting happen in setup sheets,
// which the row's owner opens.

#include "Quorvel/PublishService/MakerAccountModel.h"
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QMessageBox;

namespace quorvel {

class PlaceRow;
class SettingsRowFrame;

class AccountRow : public QWidget {
    Q_OBJECT
public:
    /// `signIn` and `deleteAccount` open the sign-in and the deletion sheet.
    AccountRow(MakerAccountModel* account, std::function<void()> signIn, std::function<void()> deleteAccount,
               QWidget* parent = nullptr);

    /// "Vom Quorvel-Konto abmelden?"
    static QString signOutQuestion();

    /// The account's row, in either form.
    PlaceRow* accountPlace() const { return m_accountRow; }
    /// "Konto löschen"; null while signed out.
    PlaceRow* deletionPlace() const { return m_deletionRow; }
    /// "Anmelden …" or "Abmelden …", by the form shown.
    QAbstractButton* signInButton() const { return m_signIn; }
    QAbstractButton* signOutButton() const { return m_signOut; }
    QAbstractButton* deleteButton() const { return m_delete; }
    /// The rows shown now (one or two).
    int rowCount() const { return int(m_frames.size()); }

    /// Shows the sign-out question; choosing "Abmelden" signs out.
    void askSignOut();
    bool confirmsSignOut() const;
    QMessageBox* signOutDialog() const;

private:
    void follow();
    void rebuild();

    MakerAccountPointer m_account;
    std::function<void()> m_signInAction;
    std::function<void()> m_deleteAction;
    std::optional<QString> m_shownEmail;
    bool m_built = false;
    QList<SettingsRowFrame*> m_frames;
    PlaceRow* m_accountRow = nullptr;
    PlaceRow* m_deletionRow = nullptr;
    QAbstractButton* m_signIn = nullptr;
    QAbstractButton* m_signOut = nullptr;
    QAbstractButton* m_delete = nullptr;
    QPointer<QMessageBox> m_question;
};

} // namespace quorvel
