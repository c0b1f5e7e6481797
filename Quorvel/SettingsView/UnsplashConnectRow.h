#pragma once

// The settings row that connects an Unsplash user name: "Verbinden …" opens
// a popover with the name field, the optional sign-in and "Verbinden". The
// name is stored cleaned (trimmed, every "@" removed); the numbers are read
// at once when the service can read them.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/PublishService/MakerAccountModel.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/UnsplashService/UnsplashAccountModel.h"

#include <QPointer>
#include <QString>

class QLineEdit;

namespace quorvel {

class UnsplashConnectRow : public PlaceRow {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 320;
    static constexpr int popoverInset = 14;

    UnsplashConnectRow(MakerAccountModel* account, UnsplashAccountModel* unsplash, QWidget* parent = nullptr);

    /// The typed name trimmed of white space and line breaks, every "@"
    /// removed; a space inside stays.
    static QString cleanedName(const QString& draft);

    SettingsButton* connectButton() const { return m_connect; }
    bool connecting() const { return m_popover != nullptr; }
    const QString& draft() const { return m_draft; }
    /// The popover's parts while it is open (null otherwise).
    Popover* popover() const { return m_popover; }
    QLineEdit* nameField() const { return m_field; }
    LinkButton* signInButton() const { return m_signIn; }
    PrimaryButton* confirmButton() const { return m_confirm; }

    /// "Verbinden …": empties the draft and opens the popover.
    void open();
    /// Stores the cleaned name, closes the popover and starts reading the
    /// numbers when the service can; nothing for an empty name.
    void connectName();

signals:
    /// A name was stored.
    void connected();

private:
    void refreshButtons();

    MakerAccountPointer m_account;
    UnsplashAccountPointer m_unsplash;
    SettingsButton* m_connect;
    QString m_draft;
    QPointer<Popover> m_popover;
    QPointer<QLineEdit> m_field;
    QPointer<LinkButton> m_signIn;
    QPointer<PrimaryButton> m_confirm;
};

} // namespace quorvel
