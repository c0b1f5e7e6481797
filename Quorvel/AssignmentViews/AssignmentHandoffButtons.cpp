#include "Quorvel/AssignmentViews/AssignmentHandoffButtons.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/PlanInEditsSheet.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/Handoff/Handoff.h"
#include "core/MediaKind.h"
#include "core/RunDetached.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_assignmenthandoffbuttons {

QAbstractButton* makeButton(bool primary, const QString& title, QWidget* parent)
{
    if (primary)
        return new PrimaryButton(title, parent);
    return new SecondaryButton(title, parent);
}

void placeAlone(QWidget* owner, QWidget* button)
{
    auto* box = new QVBoxLayout(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(button);
}

} // namespace detail_assignmenthandoffbuttons

// ---- OpenInEditorButton ------------------------------------------------------

OpenInEditorButton::OpenInEditorButton(AppModel* model, AssignmentEntry entry, bool primary, Report report,
                                       QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(std::move(entry)), m_primary(primary), m_report(std::move(report))
{
    setObjectName(QStringLiteral("openInEditorButton"));
    m_button = detail_assignmenthandoffbuttons::makeButton(primary, QString(), this);
    m_button->setObjectName(QStringLiteral("handoffButton"));
    detail_assignmenthandoffbuttons::placeAlone(this, m_button);
    connect(m_button, &QAbstractButton::clicked, this, &OpenInEditorButton::handOff);
    refresh();
}

QList<MediaItem> OpenInEditorButton::items(const AssignmentEntry& entry, HandoffModel& model)
{
    QList<MediaItem> items;
    for (const QString& path : materialFiles(entry, model)) {
        const QFileInfo file(path);
        const bool isVideo = kelvast::mediakind::fromFileExtension(file.suffix()) == kelvast::MediaKind::video;
        items.append(MediaItem(path, path, file.fileName(), isVideo));
    }
    return items;
}

void OpenInEditorButton::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

void OpenInEditorButton::refresh()
{
    if (!m_model)
        return;
    const EditorApp app = handoffEditor(items(m_entry, *m_model), m_entry.assignment.format);
    m_button->setText(QStringLiteral("In ") + label(app) + QStringLiteral(" öffnen"));
    m_button->setEnabled(!m_busy);
    m_button->updateGeometry();
}

void OpenInEditorButton::handOff()
{
    if (!m_model || m_busy)
        return;
    m_busy = true;
    refresh();
    QPointer<OpenInEditorButton> self(this);
    // The answer comes back on the model; the button only while it is still there.
    kelvast::whenFinished(m_model.data(), openInEditor(m_entry, items(m_entry, *m_model), *m_model),
                          [self](const QFuture<QString>& answer) {
                              if (!self)
                                  return;
                              self->m_busy = false;
                              self->refresh();
                              if (answer.resultCount() > 0 && self->m_report)
                                  self->m_report(answer.result());
                          });
}

// ---- OpenInEditsButton -------------------------------------------------------

OpenInEditsButton::OpenInEditsButton(AppModel* model, AssignmentEntry entry, bool primary, Report report,
                                     QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(std::move(entry)), m_primary(primary), m_report(std::move(report))
{
    setObjectName(QStringLiteral("openInEditsButton"));
    m_button =
        detail_assignmenthandoffbuttons::makeButton(primary, QStringLiteral("In Edits planen …"), this);
    m_button->setObjectName(QStringLiteral("planInEditsButton"));
    detail_assignmenthandoffbuttons::placeAlone(this, m_button);
    connect(m_button, &QAbstractButton::clicked, this, &OpenInEditsButton::openSheet);
}

void OpenInEditsButton::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
}

bool OpenInEditsButton::isPlanning() const
{
    return !m_sheet.isNull();
}

PlanInEditsSheet* OpenInEditsButton::openSheet()
{
    if (!m_model)
        return nullptr;
    if (m_sheet)
        return m_sheet;
    // The sheet plans the assignment as it is now.
    const AssignmentEntry entry = m_model->assignments().entry(m_entry.assignment.id).value_or(m_entry);
    QPointer<OpenInEditsButton> self(this);
    auto* sheet = new PlanInEditsSheet(
        m_model, entry,
        [self](const QString& message) {
            if (self && self->m_report && !message.isEmpty())
                self->m_report(message);
        },
        window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

} // namespace quorvel
