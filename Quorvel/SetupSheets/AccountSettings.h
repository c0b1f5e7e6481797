#pragma once

// Signing in to the Quorvel-Konto: a two-step sheet (the address, then the
// six-digit code from the mail) with a summary. There is no password; a new
// address gets its account with the first code. Every request, rule and
// error text belongs to the account model: the sheet shows its state, calls
// it and moves the trail. The typed address and code live only as long as
// the sheet.

#include "Quorvel/PublishService/MakerAccountModel.h"
#include "core/Trail.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class BigTextField;
class ChoiceCard;
class CodeBoxes;
class StepperSheet;
class SummaryCard;

/// The address step: the large field, "Code schicken" and the hint.
/// Sending waits for the model; `sent` runs once the code went out.
class AccountEmailStep : public QWidget {
    Q_OBJECT
public:
    AccountEmailStep(MakerAccountModel* account, const QString& email, bool isPrimary, std::function<void()> sent,
                     QWidget* parent = nullptr);

    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    BigTextField* field() const { return m_field; }
    QAbstractButton* sendButton() const { return m_send; }
    QLabel* hint() const { return m_hint; }
    /// The button and Return: asks for a code while the button is enabled.
    void send();

signals:
    void emailChanged(const QString& email);

private:
    void follow();

    MakerAccountPointer m_account;
    QString m_email;
    std::function<void()> m_sent;
    BigTextField* m_field = nullptr;
    QAbstractButton* m_send = nullptr;
    QLabel* m_hint = nullptr;
};

/// The code step: where the code went, the code boxes and the resend link;
/// the card "Angemeldet" once the account got signed in meanwhile.
class AccountCodeStep : public QWidget {
    Q_OBJECT
public:
    AccountCodeStep(MakerAccountModel* account, const QString& code, std::function<void()> signedIn,
                    QWidget* parent = nullptr);

    /// "Wir haben ihn an <Adresse> geschickt."
    static QString sentLine(const std::optional<QString>& pendingEmail);

    const QString& code() const { return m_code; }
    /// The owner's new code; the boxes show it.
    void setCode(const QString& code);
    /// Null while signed in.
    QLabel* sentLabel() const { return m_line; }
    CodeBoxes* boxes() const { return m_boxes; }
    QAbstractButton* resendButton() const { return m_resend; }
    /// Only while signed in.
    ChoiceCard* signedInCard() const { return m_card; }
    /// A complete code from the boxes: signs in with it.
    void confirm(const QString& code);
    /// "Neuen Code schicken".
    void resend();

signals:
    void codeChanged(const QString& code);

private:
    void rebuild();
    void follow();
    void changeCode(const QString& code);

    MakerAccountPointer m_account;
    QString m_code;
    std::function<void()> m_signedIn;
    bool m_showsSignedIn = false;
    QWidget* m_content = nullptr;
    QLabel* m_line = nullptr;
    CodeBoxes* m_boxes = nullptr;
    QAbstractButton* m_resend = nullptr;
    ChoiceCard* m_card = nullptr;
};

/// The summary: the signed-in address (or "Quorvel-Konto") on a summary card.
class AccountSummary : public QWidget {
    Q_OBJECT
public:
    explicit AccountSummary(MakerAccountModel* account, QWidget* parent = nullptr);
    SummaryCard* card() const { return m_card; }
    /// The card's title.
    QString title() const;

private:
    void rebuild();

    MakerAccountPointer m_account;
    SummaryCard* m_card = nullptr;
    QString m_title;
};

class AccountSetupSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double sheetWidth = 780;
    static constexpr double sheetHeight = 560;

    /// `account` may be null (no model yet): the sheet then only closes.
    AccountSetupSheet(MakerAccountModel* account, std::function<void()> dismiss, QWidget* parent = nullptr);

    StepperSheet* stepper() const { return m_stepper; }
    const kelvast::StepTrail& trail() const { return m_trail; }
    /// The address and the code as typed.
    const QString& email() const { return m_email; }
    const QString& code() const { return m_code; }
    /// The page shown now, when it is of that kind.
    AccountEmailStep* emailStep() const;
    AccountCodeStep* codeStep() const;
    AccountSummary* summary() const;

    /// The frame's finish ("Fertig") and cancel ("Abbrechen").
    void finish();
    void cancel();

private:
    QWidget* page(const std::optional<kelvast::StepTrail::Step>& step);
    /// Takes a trail the frame moved to and answers a move back to the
    /// address.
    void moved(const kelvast::StepTrail& trail);
    void showTrail(const kelvast::StepTrail& trail);
    /// Marks the step answered and moves one step on.
    void answerAndAdvance(const QString& id);
    void follow();
    void leave() const;

    MakerAccountPointer m_account;
    std::function<void()> m_dismiss;
    kelvast::StepTrail m_trail;
    QString m_email;
    QString m_code;
    StepperSheet* m_stepper = nullptr;
};

} // namespace quorvel
