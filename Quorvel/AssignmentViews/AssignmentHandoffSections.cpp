#include "Quorvel/AssignmentViews/AssignmentHandoffSections.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/AssignmentDocumentRows.h"
#include "Quorvel/AssignmentViews/AssignmentHandoffButtons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/TeamViews/TeamSharing.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

HandoffSection::HandoffSection(AppModel* model, AssignmentEntry entry, QWidget* parent)
    : DetailGroup(QStringLiteral("Übergeben"), nullptr, new QWidget, parent), m_model(model),
      m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("handoffSection"));
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_messageLine = makeLabel(QString(), Font::text(12), Palette::inkMuted(), content());
    m_messageLine->setObjectName(QStringLiteral("handoffAnswer"));
    m_messageLine->setWordWrap(true);
    m_messageLine->hide();
    column->addWidget(m_messageLine);
    if (model) {
        m_finished = new FinishedFilesRow(*model, m_entry.assignment.id, content());
        column->addWidget(m_finished);
        m_teamLink = new TeamShareLink(model, m_entry, content());
        column->addWidget(m_teamLink, 0, Qt::AlignLeading);
        QPointer<AppModel> toasts(model);
        m_edits = new OpenInEditsButton(
            model, m_entry, false,
            [toasts](const QString& message) {
                if (toasts)
                    toasts->showToast(message, QStringLiteral("paperplane"));
            },
            content());
        column->addWidget(m_edits, 0, Qt::AlignLeading);
    }
    refresh();
}

void HandoffSection::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

void HandoffSection::refresh()
{
    if (!m_model)
        return;
    if (m_teamLink)
        m_teamLink->setEntry(m_entry);
    if (m_edits)
        m_edits->setEntry(m_entry);
    // The next step offers the editor hand-off itself; the section then
    // leaves its own button out.
    const bool offered =
        m_model->nextAction(m_entry) == kelvast::tasks::AssignmentDocument::NextAction::openInEditor;
    if (offered) {
        if (m_editor) {
            setAccessory(nullptr);
            m_editor = nullptr;
        }
        return;
    }
    if (m_editor) {
        m_editor->setEntry(m_entry);
        return;
    }
    QPointer<HandoffSection> self(this);
    m_editor = new OpenInEditorButton(m_model, m_entry, false, [self](const QString& message) {
        if (self)
            self->setMessage(message);
    });
    setAccessory(m_editor);
}

void HandoffSection::setMessage(const QString& message)
{
    m_message = message;
    m_messageLine->setText(message);
    m_messageLine->setVisible(!message.isEmpty());
}

PublishSection::PublishSection(AppModel* model, AssignmentEntry entry, std::function<void()> showCaption,
                               QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(std::move(entry)), m_showCaption(std::move(showCaption))
{
    setObjectName(QStringLiteral("publishSection"));
    // Nothing to show yet, so it takes no room in the column.
    hide();
}

} // namespace quorvel
