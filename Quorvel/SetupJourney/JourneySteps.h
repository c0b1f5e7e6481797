#pragma once

// The step views the setup's pages show below a step's question: the
// Quorvel account by e-mail code, the first camera card and the pairing of
// the iPhone. Each reads the model and its services and follows them by
// their change signals; moving between steps is left to the host.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kelvast {
class MorvaneAccountModel;
}

namespace quorvel {

class AppModel;
class BigTextField;
class CardSession;
class CodeBoxes;
class JourneyLine;
class JourneyRow;
class LinkButton;

/// Sign-in by e-mail code. The host owns the typed address and code (they
/// survive moving between steps) and decides what a complete code does.
class JourneyAccountStep : public QWidget {
    Q_OBJECT
public:
    enum class Phase { signedIn, codeSent, address };

    JourneyAccountStep(kelvast::MorvaneAccountModel& account, QString email, QString code,
                       std::function<void(const QString& code)> confirm, QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    const QString& email() const { return m_email; }
    const QString& code() const { return m_code; }
    /// Null outside the phase that shows them.
    BigTextField* emailField() const { return m_emailField; }
    CodeBoxes* codeBoxes() const { return m_boxes; }
    LinkButton* resendButton() const { return m_resend; }
    QLabel* problemLabel() const { return m_problem; }

    /// Empties the code and asks for a new one for the pending address.
    void resend();

signals:
    void emailChanged(const QString& email);
    void codeChanged(const QString& code);

private:
    void rebuild();
    void follow();

    QPointer<kelvast::MorvaneAccountModel> m_account;
    QString m_email;
    QString m_code;
    std::function<void(const QString&)> m_confirm;
    Phase m_phase = Phase::address;
    QWidget* m_content = nullptr;
    BigTextField* m_emailField = nullptr;
    CodeBoxes* m_boxes = nullptr;
    LinkButton* m_resend = nullptr;
    QLabel* m_problem = nullptr;
};

/// The first camera card: what it holds that the library lacks.
class JourneyCardStep : public QWidget {
    Q_OBJECT
public:
    JourneyCardStep(CardSession* session, bool isDone, QWidget* parent = nullptr);

    /// "Alles schon in der Bibliothek.", "1 Datei gibt es nur auf der
    /// Karte." or the count with German digit grouping and " Dateien …".
    static QString missingLine(qint64 missing);

    JourneyLine* line() const { return m_line; }
    /// Null without a session.
    JourneyRow* row() const { return m_row; }
    /// Null with a session or once done.
    QWidget* hint() const { return m_hint; }

private:
    void update();

    QPointer<CardSession> m_session;
    JourneyLine* m_line;
    JourneyRow* m_row = nullptr;
    QWidget* m_hint = nullptr;
};

/// The pairing code for the iPhone, and whether the phone has been in touch.
class JourneyPhoneStep : public QWidget {
    Q_OBJECT
public:
    explicit JourneyPhoneStep(AppModel* model, QWidget* parent = nullptr);

    /// The line; the sentence about a synchronised keychain is left out, as
    /// this desktop has none.
    static QString lineText();

    const QString& code() const { return m_code; }
    QLabel* codeLabel() const { return m_codeLabel; }
    QLabel* contactLabel() const { return m_contact; }
    QLabel* contactSymbol() const { return m_symbol; }
    QLabel* problemLabel() const { return m_problem; }
    bool showsContact() const { return m_hasContact; }

    /// Reads the code again (the view does so each time it is shown).
    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateContact();

    QPointer<AppModel> m_model;
    QString m_code;
    QLabel* m_codeLabel;
    QLabel* m_symbol;
    QLabel* m_contact;
    QLabel* m_problem;
    bool m_hasContact = false;
};

} // namespace quorvel
