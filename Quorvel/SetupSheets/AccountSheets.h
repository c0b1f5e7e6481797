#pragma once

// The maker account's sign-in, its deletion and the work target, as far as
// the setup sheets open them: each names what it is for and closes; the
// deletion lists what goes and what stays and offers the sign-in, which
// opens in its place. Their settings panes fill them in.

#include "core/AccountDeletion.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

/// The frame the three share: a heading, the content, "Schließen".
class AccountSheetFrame : public QWidget {
    Q_OBJECT
public:
    QLabel* titleLabel() const { return m_title; }
    QAbstractButton* closeButton() const { return m_close; }

protected:
    AccountSheetFrame(const QString& title, std::function<void()> dismiss, QWidget* parent);
    /// Adds a widget above the buttons.
    void addContent(QWidget* widget);
    /// Adds a button beside "Schließen".
    void addAction(QAbstractButton* button);

private:
    std::function<void()> m_dismiss;
    QLabel* m_title = nullptr;
    QAbstractButton* m_close = nullptr;
    QVBoxLayout* m_content = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

class AccountSetupSheet : public AccountSheetFrame {
    Q_OBJECT
public:
    explicit AccountSetupSheet(std::function<void()> dismiss, QWidget* parent = nullptr);
};

class AccountDeletionSheet : public AccountSheetFrame {
    Q_OBJECT
public:
    AccountDeletionSheet(kelvast::AccountDeletion deletion, std::function<void()> signIn,
                         std::function<void()> dismiss, QWidget* parent = nullptr);
    const kelvast::AccountDeletion& deletion() const { return m_deletion; }
    QAbstractButton* signInButton() const { return m_signIn; }

private:
    kelvast::AccountDeletion m_deletion;
    QAbstractButton* m_signIn = nullptr;
};

class WorkTargetSheet : public AccountSheetFrame {
    Q_OBJECT
public:
    explicit WorkTargetSheet(std::function<void()> dismiss, QWidget* parent = nullptr);
};

} // namespace quorvel
