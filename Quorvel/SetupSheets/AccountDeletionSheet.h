#pragma once

// Deleting the Quorvel-Konto: two pages to read (what goes, what stays),
// then a summary where the user confirms once more and the request runs.
// Deleting the account never touches a recording, the library or the
// ratings, and the texts say so. Every failure arrives as an outcome of
// the account model, stays on the summary in red and is announced; nothing
// is retried by itself. While the request runs the sheet cannot be
// dismissed.

#include "KelvastCloud/AccountDeletionClient.h"
#include "Quorvel/PublishService/MakerAccountModel.h"
#include "core/AccountDeletion.h"
#include "core/Trail.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPropertyAnimation;

namespace quorvel {

class ChoiceCard;
class StepperSheet;

/// Summary points (symbol, title, detail) on one rounded panel, a hairline
/// between two rows; each row reads as one element.
class DeletionPoints : public QWidget {
    Q_OBJECT
public:
    explicit DeletionPoints(QList<kelvast::AccountDeletion::Point> points, QWidget* parent = nullptr);
    const QList<kelvast::AccountDeletion::Point>& points() const { return m_points; }
    /// One widget per point, in order.
    const QList<QWidget*>& rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<kelvast::AccountDeletion::Point> m_points;
    QList<QWidget*> m_rows;
};

class AccountDeletionSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double sheetWidth = 780;
    static constexpr double sheetHeight = 620;

    /// `signIn` replaces this sheet with the sign-in sheet; `account` may
    /// be null (no model yet): the sheet then only shows its pages.
    AccountDeletionSheet(MakerAccountModel* account, kelvast::AccountDeletion deletion, std::function<void()> signIn,
                         std::function<void()> dismiss, QWidget* parent = nullptr);

    /// The two points shown once the account is gone.
    static QList<kelvast::AccountDeletion::Point> resultPoints(const QString& email);

    const kelvast::AccountDeletion& deletion() const { return m_deletion; }
    StepperSheet* stepper() const { return m_stepper; }
    const kelvast::StepTrail& trail() const { return m_trail; }
    bool isConfirmed() const { return m_confirmed; }
    const std::optional<kelvast::AccountDeletionOutcome>& outcome() const { return m_outcome; }
    bool isDeleted() const { return m_outcome == kelvast::AccountDeletionOutcome::deleted; }
    /// The deletion request runs (the account model is busy).
    bool isBusy() const;

    /// The page shown now: the points of a reading step or of the result.
    DeletionPoints* shownPoints() const;
    /// On the summary before the deletion; null elsewhere.
    ChoiceCard* confirmCard() const;
    /// The red message of a failed request; null without one.
    QLabel* messageLabel() const;
    /// "Neu anmelden …", only after an expired sign-in.
    QAbstractButton* signInButton() const;
    /// The animation that brought in the last outcome; null before one.
    QPropertyAnimation* outcomeAnimation() const;

    /// The frame's finish: closes after the deletion, else sends the request.
    void finish();
    /// "Neu anmelden …": signs out, then opens the sign-in sheet.
    void signInAgain();

private:
    QWidget* page(const std::optional<kelvast::StepTrail::Step>& step);
    /// Every move of the frame: refused while the request runs; a new
    /// position counts as read.
    void move(const kelvast::StepTrail& next);
    void toggleConfirmed();
    void setOutcome(kelvast::AccountDeletionOutcome outcome);
    /// Fills the summary page for the current outcome.
    void fillSummary();
    /// The red message of a failed request, with "Neu anmelden …" after an
    /// expired sign-in; null for none.
    QWidget* messageBlock(QWidget* parent);
    /// Brings `widget` in with the step-change spring.
    void fadeIn(QWidget* widget);
    /// The frame, the card and the dismissal follow the state.
    void follow();

    MakerAccountPointer m_account;
    kelvast::AccountDeletion m_deletion;
    std::function<void()> m_signIn;
    std::function<void()> m_dismiss;
    kelvast::StepTrail m_trail;
    bool m_confirmed = false;
    std::optional<kelvast::AccountDeletionOutcome> m_outcome;
    StepperSheet* m_stepper = nullptr;
    // The summary page and its parts, while the frame shows them.
    QPointer<QWidget> m_summary;
    QPointer<QWidget> m_summaryContent;
    QPointer<ChoiceCard> m_card;
    QPointer<QWidget> m_messageBlock;
    QPointer<QLabel> m_message;
    QPointer<QAbstractButton> m_signInButton;
    QPointer<QPropertyAnimation> m_outcomeAnimation;
};

} // namespace quorvel
