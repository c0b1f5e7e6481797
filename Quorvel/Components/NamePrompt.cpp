/*
 * Builds a small window-modal dialog around one text field and keeps its text equal to the name
 * held by a prompt object. Typing flows from the field to the prompt, and `nameChanged` carries
 * changes made elsewhere back into the field. The confirm button ends in `commit`, every rejection
 * in `cancel`.
 */
#include "Quorvel/Components/NamePrompt.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

void NamePrompt::setName(const QString& name)
{
    // An equal name stays silent, which ends the round trip between field and prompt after one
    // pass.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

NamePromptDialog::NamePromptDialog(NamePrompt& prompt, const QString& title, const QString& message,
                                   const QString& confirm, QWidget* parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setMinimumWidth(300);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    m_title = makeLabel(title, Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_message = makeLabel(message, Font::text(11), Palette::ink(), this);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);

    m_field = new QLineEdit(prompt.name(), this);
    m_field->setObjectName(QStringLiteral("name"));
    m_field->setPlaceholderText(QStringLiteral("Name"));
    m_field->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(m_field);

    auto* buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_confirm = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    m_confirm->setDefault(true);
    column->addWidget(buttons);

    QPointer<NamePrompt> owner(&prompt);
    connect(m_field, &QLineEdit::textEdited, &prompt, &NamePrompt::setName);
    connect(&prompt, &NamePrompt::nameChanged, m_field, [this, owner] {
        // While the user types, both texts already match; writing the field again would throw the
        // cursor to its end.
        if (owner && m_field->text() != owner->name())
            m_field->setText(owner->name());
    });
    // `commit` may close or even delete the dialog, so the handler checks that it still exists and
    // is visible before accepting it.
    QPointer<NamePromptDialog> self(this);
    connect(m_confirm, &QPushButton::clicked, &prompt, [owner, self] {
        if (owner)
            owner->commit();
        // Closed also where no sheet table follows the prompt.
        if (self && self->isVisible())
            self->accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button, Escape and closing the window all arrive here through `reject`; `accept` does
    // not emit this signal, so a commit is not followed by a cancel.
    connect(this, &QDialog::rejected, &prompt, [owner] {
        if (owner)
            owner->cancel();
    });
    m_field->setFocus();
}

} // namespace quorvel
