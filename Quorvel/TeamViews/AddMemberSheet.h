#pragma once

// The small step-by-step sheet that invites one more person into a
// connected team project: the address (with the name shown for the person),
// then the role, then a summary. "Hinzufügen" hands the answers to the team
// service's add operation and closes the sheet when that returns, whatever
// its outcome: the service tells it in its message. Cancelling writes
// nothing.

#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/Team/TeamProjectsModel.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "core/Trail.h"
#include "team/TeamConnection.h"
#include "team/TeamProject.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <optional>

namespace quorvel {

class StepperSheet;

class AddMemberSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 560;

    AddMemberSheet(TeamProjectsModel* team, kelvast::team::TeamConnection connection, QWidget* parent = nullptr);

    const kelvast::team::TeamConnection& connection() const { return m_connection; }
    const kelvast::StepTrail& trail() const;
    const QString& email() const { return m_email; }
    const QString& name() const { return m_name; }
    const std::optional<kelvast::team::TeamRole>& role() const { return m_role; }

    // Derived afresh on every call.
    /// The address trimmed of blanks and line breaks, in lower case.
    QString normalizedEmail() const;
    /// The typed name trimmed; the name made from the address when that is empty.
    QString shownName() const;
    kelvast::team::TeamRole roleToUse() const;
    QList<SummaryCard::Row> summaryRows() const;

    // What the controls do.
    void setEmail(const QString& email);
    void setName(const QString& name);
    void chooseRole(kelvast::team::TeamRole role);
    /// Return in the address field: one step on when the step is answered.
    void submitAddress();
    /// The finish button: starts one add operation with the answers as they are now.
    void add();

    // The parts, while their step is shown (null otherwise).
    StepperSheet* stepper() const { return m_stepper; }
    BigTextField* emailField() const { return m_emailField; }
    QWidget* nameRow() const { return m_nameRow; }
    QLineEdit* nameField() const { return m_nameField; }
    MemberAvatar* avatar() const { return m_avatar; }
    QList<ChoiceCard*> roleCards() const;
    SummaryCard* summaryCard() const { return m_summary; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* makeAddress();
    QWidget* makeRole();
    QWidget* makeSummary();
    void refreshNameRow();

    TeamProjectsPointer m_team;
    kelvast::team::TeamConnection m_connection;
    QString m_email;
    QString m_name;
    std::optional<kelvast::team::TeamRole> m_role = kelvast::team::TeamRole::editor;

    StepperSheet* m_stepper = nullptr;
    QPointer<BigTextField> m_emailField;
    QPointer<QWidget> m_nameRow;
    QPointer<QLineEdit> m_nameField;
    QPointer<MemberAvatar> m_avatar;
    QList<QPointer<ChoiceCard>> m_roleCards;
    QPointer<SummaryCard> m_summary;
};

} // namespace quorvel
