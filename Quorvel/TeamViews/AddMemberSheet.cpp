/*
 * Collects an address, an optional name and a role in a stepper frame, then starts one add
 * operation on the team model. The members hold the answers, and the pages are views made anew
 * from them by makeContent() whenever the frame asks for a step. Each setter stores its value
 * first, brings a shown field into line and then updates what depends on it. The frame's trail
 * records which steps are answered and so decides whether the user may move on.
 */
#include "Quorvel/TeamViews/AddMemberSheet.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "core/RunDetached.h"
#include "team/TeamSetup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_addmembersheet {
const QString memberEmailStep = QStringLiteral("email");
const QString memberRoleStep = QStringLiteral("role");
const QString memberEmailEdit = QStringLiteral("memberEmailEdit");

QVBoxLayout* memberColumn(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The position lets a summary row name the step it belongs to; an id missing from the trail gives
// none.
std::optional<int> memberStepIndex(const kelvast::StepTrail& trail, const QString& id)
{
    for (qsizetype i = 0; i < trail.steps.size(); ++i)
        if (trail.steps[i].id == id)
            return int(i);
    return std::nullopt;
}
} // namespace detail_addmembersheet

using namespace detail_addmembersheet;

AddMemberSheet::AddMemberSheet(TeamProjectsModel* team, kelvast::team::TeamConnection connection, QWidget* parent)
    : QDialog(parent), m_team(team), m_connection(std::move(connection))
{
    setObjectName(QStringLiteral("AddMemberSheet"));
    setWindowTitle(QStringLiteral("Mitglied hinzufügen"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the dialog's size to its content's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The role is preset, so its step starts answered.
    const kelvast::StepTrail trail(kelvast::team::setup::memberSteps(), QStringLiteral("Fertig"), {memberRoleStep});
    // The frame asks for its first page while it is still being constructed, when m_stepper is
    // null. The address page can be built then, but the summary cannot, as it reads the trail
    // through m_stepper.
    m_stepper = new StepperSheet(
        QStringLiteral("Mitglied in ") + m_connection.projectName, trail, QStringLiteral("Hinzufügen"),
        QStringLiteral("Passt das so?"), sheetWidth, sheetHeight,
        [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &QDialog::reject);
    connect(m_stepper, &StepperSheet::finishRequested, this, &AddMemberSheet::add);
}

const kelvast::StepTrail& AddMemberSheet::trail() const
{
    return m_stepper->trail();
}

QString AddMemberSheet::normalizedEmail() const
{
    return kelvast::team::TeamMember::normalized(m_email);
}

QString AddMemberSheet::shownName() const
{
    // A typed "  Kim " shows as "Kim"; a name of blanks counts as empty and falls back to the one
    // made from the address.
    const QString typed = m_name.trimmed();
    return typed.isEmpty() ? kelvast::team::setup::nameFromEmail(normalizedEmail()) : typed;
}

kelvast::team::TeamRole AddMemberSheet::roleToUse() const
{
    return m_role.value_or(kelvast::team::TeamRole::editor);
}

QList<SummaryCard::Row> AddMemberSheet::summaryRows() const
{
    // The dash stays when the role matches none of the choices.
    QString title = QStringLiteral("–");
    for (const kelvast::team::setup::RoleChoice& choice : kelvast::team::setup::roles())
        if (m_role && choice.role == *m_role)
            title = choice.title;
    return {{QStringLiteral("Rolle"), title, memberStepIndex(m_stepper->trail(), memberRoleStep)}};
}

QList<ChoiceCard*> AddMemberSheet::roleCards() const
{
    QList<ChoiceCard*> cards;
    for (const QPointer<ChoiceCard>& card : m_roleCards)
        if (card)
            cards.append(card);
    return cards;
}

void AddMemberSheet::setEmail(const QString& email)
{
    m_email = email;
    // When the call comes from typing, the field holds this text already and is left alone; the
    // write is for calls from elsewhere.
    if (m_emailField && m_emailField->text() != email)
        m_emailField->setText(email);
    kelvast::StepTrail next = m_stepper->trail();
    // Judged again on each edit, so an address that becomes invalid closes its step again. m_email
    // must be set before, because normalizedEmail() reads it.
    next.answer(memberEmailStep, kelvast::team::setup::isAddress(normalizedEmail()));
    if (!(next == m_stepper->trail()))
        m_stepper->setTrail(next);
    refreshNameRow();
}

void AddMemberSheet::setName(const QString& name)
{
    m_name = name;
    if (m_nameField && m_nameField->text() != name)
        m_nameField->setText(name);
    refreshNameRow();
}

void AddMemberSheet::chooseRole(kelvast::team::TeamRole role)
{
    m_role = role;
    const QList<kelvast::team::setup::RoleChoice> choices = kelvast::team::setup::roles();
    // Cards and choices are matched by position, which holds because makeRole() appends one card
    // per entry of roles() in the same order. Off the role page the card list is empty and the
    // loop does nothing.
    for (qsizetype i = 0; i < m_roleCards.size() && i < choices.size(); ++i)
        if (m_roleCards[i])
            m_roleCards[i]->setSelected(choices[i].role == role);
    kelvast::StepTrail next = m_stepper->trail();
    next.answer(memberRoleStep, true);
    if (!(next == m_stepper->trail()))
        m_stepper->setTrail(next);
}

void AddMemberSheet::submitAddress()
{
    // The frame's own step change runs with the step spring (the short
    // ease-in-out under reduce motion); a step that may not be left stays.
    if (m_stepper->trail().canAdvance())
        m_stepper->advance();
}

void AddMemberSheet::add()
{
    if (!m_team)
        return;
    const QString email = normalizedEmail();
    const QString name = shownName();
    const kelvast::team::TeamRole role = roleToUse();
    // The service receives the outcome whether or not the sheet is still
    // there; the sheet closes once the operation has returned.
    QPointer<AddMemberSheet> sheet = this;
    // The model's object is the context here, not the sheet, and the callback reaches the sheet
    // through a weak pointer. The future's outcome is not read: accept() follows in either case.
    kelvast::whenFinished(m_team.object(), m_team->addMember(email, name, role, m_connection),
                          [sheet](const QFuture<void>&) {
                              if (sheet)
                                  sheet->accept();
                          });
}

QWidget* AddMemberSheet::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    // The pointers are cleared before the new page is built, so setters and refreshNameRow() skip
    // parts that are not shown instead of writing to an earlier page.
    m_emailField.clear();
    m_nameRow.clear();
    m_nameField.clear();
    m_avatar.clear();
    m_roleCards.clear();
    m_summary.clear();
    if (!step)
        return makeSummary();
    if (step->id == memberEmailStep)
        return makeAddress();
    return makeRole();
}

QWidget* AddMemberSheet::makeAddress()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = memberColumn(page, 16);
    // Seeded from m_email, so coming back to this step shows the earlier answer.
    auto* field = new BigTextField(QStringLiteral("name@example.com"), m_email, 30, {}, page);
    field->setMaximumWidth(520);
    field->field()->setObjectName(memberEmailEdit);
    field->field()->installEventFilter(this);
    connect(field, &BigTextField::textEdited, this, &AddMemberSheet::setEmail);
    layout->addWidget(field);
    m_emailField = field;

    auto* row = new QWidget(page);
    row->setObjectName(QStringLiteral("nameRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    auto* name = new QLineEdit(m_name, row);
    name->setObjectName(QStringLiteral("memberName"));
    name->setFont(Font::text(17, Font::Weight::semibold));
    name->setMaximumWidth(260);
    // textEdited fires for typing but not for setText(), so the write in setName() does not come
    // back here.
    connect(name, &QLineEdit::textEdited, this, &AddMemberSheet::setName);
    rowLayout->addWidget(name);
    rowLayout->addStretch(1);
    layout->addWidget(row);
    m_nameRow = row;
    m_nameField = name;
    layout->addStretch(1);
    // Must come after m_nameRow and m_nameField are set. It hides the row unless the stored
    // address is valid already.
    refreshNameRow();
    return page;
}

void AddMemberSheet::refreshNameRow()
{
    if (!m_nameRow)
        return;
    const QString email = normalizedEmail();
    const bool valid = kelvast::team::setup::isAddress(email);
    m_nameRow->setVisible(valid);
    if (!valid)
        return;
    // The avatar shows the person as they would join.
    auto* layout = static_cast<QHBoxLayout*>(m_nameRow->layout());
    // The avatar takes its member in the constructor, so a change of name or address means a new
    // one. The old one is deleted at once, and index 0 below keeps its successor in front of the
    // name field.
    if (m_avatar) {
        layout->removeWidget(m_avatar);
        delete m_avatar;
    }
    auto* avatar = new MemberAvatar(
        kelvast::team::TeamMember(email, shownName(), roleToUse(), kelvast::team::MemberStatus::joined), 34, m_nameRow);
    layout->insertWidget(0, avatar);
    m_avatar = avatar;
    // The placeholder shows the name that shownName() falls back to while nothing is typed.
    if (m_nameField)
        m_nameField->setPlaceholderText(kelvast::team::setup::nameFromEmail(m_email));
}

QWidget* AddMemberSheet::makeRole()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = memberColumn(page, 16);
    auto* holder = new QWidget(page);
    auto* grid = new ChoiceGrid(240, holder);
    for (const kelvast::team::setup::RoleChoice& choice : kelvast::team::setup::roles()) {
        auto* card =
            new ChoiceCard(choice.title, choice.detail, choice.symbol, m_role == choice.role, 0, nullptr, holder);
        card->setObjectName(kelvast::team::toString(choice.role));
        const kelvast::team::TeamRole role = choice.role;
        connect(card, &QAbstractButton::clicked, this, [this, role] { chooseRole(role); });
        grid->addWidget(card);
        // The order of appending matters: chooseRole() pairs these cards with roles() by index.
        m_roleCards.append(card);
    }
    layout->addWidget(holder);
    layout->addStretch(1);
    return page;
}

QWidget* AddMemberSheet::makeSummary()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = memberColumn(page, 16);
    // The title is not editable here, hence the empty optional; a click on the role row jumps back
    // to its step.
    auto* card = new SummaryCard(
        shownName(), normalizedEmail(), QStringLiteral("person.crop.circle.badge.plus"), summaryRows(),
        [this](int step) { m_stepper->jump(step); }, std::nullopt, page);
    card->setObjectName(QStringLiteral("summary"));
    layout->addWidget(card);
    layout->addStretch(1);
    m_summary = card;
    return page;
}

bool AddMemberSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the address field is the field's own: it moves on only as
    // the address allows, and never reaches the frame's forward button.
    if (event->type() == QEvent::KeyPress && watched->objectName() == memberEmailEdit) {
        // The cast holds because the event type was tested as KeyPress above. Both Return and the
        // keypad's Enter count, and the event is consumed even when the step stays.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submitAddress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quorvel
