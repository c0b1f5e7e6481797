#pragma once

// The sheet "iPhone koppeln": the pairing code the phone companion needs,
// copied to the clipboard as a secret and renewed after a confirmation; and
// the small texts the setup journey and the settings share with it (the
// keychain problem, the last contact with the phone).
//
// The code is a secret: this sheet shows it and copies it when asked;
// nothing here logs it or writes it anywhere but through the keychain of
// the application model, reached through its setup surface.

#include "Quorvel/WorkbenchBridge/PhonePairingModel.h"
#include "core/Calendar.h"
#include "platform/Clipboard.h"

#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class PhonePairingSheet : public QDialog {
    Q_OBJECT
public:
    struct Environment {
        std::function<QDateTime()> now;
        /// How the concealed copy schedules its clearing (a timer by default).
        kelvast::platform::Clipboard::Schedule clearing;
        static Environment standard();
    };

    explicit PhonePairingSheet(PhonePairingModel* model, QWidget* parent = nullptr,
                               Environment environment = Environment::standard());

    /// The status in words ("Kein Schlüsselbund-Dienst erreichbar …"), then
    /// "Bis die Schlüsselverwaltung wieder lesbar ist, …".
    static QString keychainProblem(std::int32_t status);
    /// "Noch nichts vom iPhone", or "Zuletzt vom iPhone: " and the time
    /// label of the date ("09:05" today, else "03.11., 09:05").
    static QString lastContactLine(const std::optional<QDateTime>& date, const QDateTime& now,
                                   const kelvast::Calendar& calendar = kelvast::Calendar::system());
    /// "Code" and the characters of the code, each after a single space.
    static QString spelled(const QString& code);

    /// Reads the key from the model: its code in display form (empty without
    /// one) and the keychain problem of the last failure.
    void load();
    /// Copies the shown code concealed and marks it copied.
    void copy();
    /// Asks whether to make a new code.
    void askRenew();
    /// Makes a new code (the confirmed renewal).
    void renew();

    const QString& code() const { return m_code; }
    const std::optional<QString>& problem() const { return m_problem; }
    bool copied() const { return m_copied; }

    QLabel* codeLabel() const { return m_codeLabel; }
    QLabel* problemLabel() const { return m_problemLabel; }
    QLabel* contactLabel() const { return m_contactLabel; }
    QAbstractButton* renewButton() const { return m_renew; }
    QAbstractButton* doneButton() const { return m_done; }
    QAbstractButton* copyButton() const { return m_copy; }
    /// The renewal question while it is shown.
    QMessageBox* confirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent* event) override;
    /// Return presses the copy button while it is enabled.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    PhonePairingPointer m_model;
    Environment m_environment;
    bool m_copied = false;
    QString m_code;
    std::optional<QString> m_problem;
    bool m_hasKey = false;

    QLabel* m_codeLabel = nullptr;
    QWidget* m_problemRow = nullptr;
    QLabel* m_problemLabel = nullptr;
    QWidget* m_contactRow = nullptr;
    QLabel* m_contactSymbol = nullptr;
    QLabel* m_contactLabel = nullptr;
    QAbstractButton* m_renew = nullptr;
    QAbstractButton* m_done = nullptr;
    QAbstractButton* m_copy = nullptr;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace quorvel
