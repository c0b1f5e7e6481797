/*
 * Puts the two handoff actions of an assignment behind buttons that are enabled only while there
 * is something to hand over. One passes the material to an editing program, stays busy until the
 * asynchronous answer arrives and then reports its text. The other opens a planning sheet, with a
 * connect dialog in front of it when the key is missing. Both take new data through setEntry,
 * refresh on folder changes when a plan is present, and check their conditions again on a click,
 * since the model or the files may have changed since the last refresh.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"

#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffViews.h"
#include "Quorvel/AssignmentViews/Detail/PlanInEditsSheet.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/EditsBridge/EditsConnectionModel.h"
#include "Quorvel/Handoff/AssignmentHandoffModel.h"
#include "Quorvel/Handoff/Handoff.h"
#include "Quorvel/SetupSteps/EditsConnectSheet.h"
#include "core/RunDetached.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_assignmenthandoffbuttons {

// Without margins the owner is exactly as large as its button, so the wrapper adds no visible
// space.
void placeAlone(QWidget* owner, QWidget* button)
{
    auto* box = new QVBoxLayout(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(button);
}

} // namespace detail_assignmenthandoffbuttons

// ---- OpenInEditorButton ------------------------------------------------------

OpenInEditorButton::OpenInEditorButton(const ContentPlanFaces& faces, AssignmentEntry entry, bool primary,
                                       Report report, QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry)), m_primary(primary), m_report(std::move(report))
{
    setObjectName(QStringLiteral("openInEditorButton"));
    m_button = kindOfButton(primary, QString(), this);
    m_button->setObjectName(QStringLiteral("handoffButton"));
    detail_assignmenthandoffbuttons::placeAlone(this, m_button);
    connect(m_button, &QAbstractButton::clicked, this, &OpenInEditorButton::handOff);
    // Without a plan nothing is subscribed; the button then refreshes only through setEntry and
    // its own handoff.
    if (faces.plan)
        faces.library->connectFolderChanges(this, [this] { refresh(); });
    refresh();
}

// The items and the format decide the program through handoffEditor; every answer other than
// davinci gets the second name.
QString OpenInEditorButton::title(const QList<MediaItem>& items, kelvast::tasks::AssignmentFormat format)
{
    const EditorApp app = handoffEditor(items, format);
    const QString program = app == EditorApp::davinci ? QStringLiteral("DaVinci") : QStringLiteral("Lightroom");
    return QStringLiteral("In ") + program + QStringLiteral(" öffnen");
}

void OpenInEditorButton::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

// The busy text wins over the title, so a setEntry or folder change during a handoff does not
// enable the button early. Without a model the item list is empty, which disables the button and
// shows the hint about missing material.
void OpenInEditorButton::refresh()
{
    const QList<MediaItem> items = m_model ? m_model.display()->materialItems(m_entry) : QList<MediaItem>();
    m_button->setText(m_busy ? QStringLiteral("Öffne …") : title(items, m_entry.assignment.format));
    m_button->setEnabled(!m_busy && !items.isEmpty());
    m_button->setToolTip(items.isEmpty() ? QStringLiteral("Der Auftrag hat noch kein Material.")
                                         : QStringLiteral("Öffnet das Material, verändert nichts."));
    // The texts differ in length, so the layout has to ask for the size again.
    m_button->updateGeometry();
}

// Every early return comes before m_busy is set, because only the finished answer resets it; a
// return after that point would leave the button disabled. m_opener, when set, takes the place of
// the handoff model, so either one is enough.
void OpenInEditorButton::handOff()
{
    if (!m_model || m_busy)
        return;
    const QList<MediaItem> items = m_model.display()->materialItems(m_entry);
    if (items.isEmpty())
        return;
    AssignmentHandoffModel* handoff = m_model.handoff();
    if (!m_opener && !handoff)
        return;
    m_busy = true;
    refresh();
    const QFuture<QString> answer = m_opener ? m_opener(m_entry, items) : handoff->openMaterialInEditor(m_entry, items);
    QPointer<OpenInEditorButton> self(this);
    // The answer comes back on the model; the button only while it is still there.
    kelvast::whenFinished(m_model.object(), answer, [self](const QFuture<QString>& done) {
        if (!self)
            return;
        self->m_busy = false;
        self->refresh();
        // A future that was cancelled or failed can finish without a result, and result() needs
        // one. Busy has already ended by then, so the button becomes usable again in that case
        // too, only without a report.
        if (done.resultCount() > 0 && self->m_report)
            self->m_report(done.result());
    });
}

// ---- OpenInEditsButton -------------------------------------------------------

OpenInEditsButton::OpenInEditsButton(const ContentPlanFaces& faces, AssignmentEntry entry, bool primary, Report report,
                                     QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry)), m_primary(primary), m_report(std::move(report))
{
    setObjectName(QStringLiteral("openInEditsButton"));
    m_button = kindOfButton(primary, QStringLiteral("In Edits planen"), this);
    m_button->setObjectName(QStringLiteral("planInEditsButton"));
    detail_assignmenthandoffbuttons::placeAlone(this, m_button);
    connect(m_button, &QAbstractButton::clicked, this, &OpenInEditsButton::press);
    if (faces.plan) {
        faces.workflow->connectExportFolderChanges(this, [this] { refresh(); });
        faces.library->connectFolderChanges(this, [this] { refresh(); });
    }
    refresh();
}

// Refreshes even for an equal entry. The new entry is not passed on to a sheet that is already
// open; openSheet looks up the current one when it creates a sheet.
void OpenInEditsButton::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
    refresh();
}

void OpenInEditsButton::refresh()
{
    AssignmentHandoffModel* handoff = m_model.handoff();
    m_button->setEnabled(handoff && !handoff->handoffFiles(m_entry).isEmpty());
}

// Chooses the first dialog. With a key the planning sheet opens at once, and without a key it also
// opens when the app is not found. Only an installed app without a key leads to the connect
// dialog. While either dialog is up, another press does nothing.
void OpenInEditsButton::press()
{
    AssignmentHandoffModel* handoff = m_model.handoff();
    if (!handoff || m_sheet || m_connect)
        return;
    if (handoff->handoffFiles(m_entry).isEmpty())
        return;
    // The planning sheet itself tells when Edits is missing.
    const bool installed = (m_locator ? m_locator() : editsAppURL()).has_value();
    if (hasEditsKey() || !installed)
        openSheet();
    else
        openConnect();
}

void OpenInEditsButton::openConnect()
{
    EditsConnectionModel* edits = m_model.edits();
    if (!edits)
        return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("editsConnectDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto* box = new QVBoxLayout(dialog);
    box->setContentsMargins(0, 0, 0, 0);
    // The sheet keeps the dismiss callback, so it goes through a guarded pointer in case the
    // dialog is already gone.
    QPointer<QDialog> closing(dialog);
    const auto dismiss = [closing] {
        if (closing)
            closing->accept();
    };
    auto* sheet = new EditsConnectSheet(edits, dismiss, dialog);
    box->addWidget(sheet);
    dialog->setWindowTitle(sheet->windowTitle());
    dialog->resize(int(EditsConnectSheet::width), int(EditsConnectSheet::height));
    m_connect = dialog;
    m_connectSheet = sheet;
    QPointer<OpenInEditsButton> self(this);
    // Planning follows only once the key is known.
    connect(dialog, &QDialog::finished, this, [self] {
        if (!self || !self->m_model)
            return;
        if (self->hasEditsKey())
            self->openSheet();
    });
    dialog->open();
}

// Without a connection model this counts as having no key.
bool OpenInEditsButton::hasEditsKey() const
{
    EditsConnectionModel* edits = m_model.edits();
    return edits && !edits->editsToken().isEmpty();
}

EditsConnectSheet* OpenInEditsButton::connectSheet() const
{
    return m_connectSheet;
}

PlanInEditsSheet* OpenInEditsButton::planSheet() const
{
    return m_sheet;
}

// Returns the sheet that is already open instead of stacking a second one, and null without a
// model.
PlanInEditsSheet* OpenInEditsButton::openSheet()
{
    if (!m_model)
        return nullptr;
    if (m_sheet)
        return m_sheet;
    // The sheet plans the assignment as it is now.
    const AssignmentEntry entry = m_model.assignments()->entry(m_entry.assignment.id).value_or(m_entry);
    QPointer<OpenInEditsButton> self(this);
    auto* sheet = new PlanInEditsSheet(
        m_model.faces(), entry,
        [self](const QString& message) {
            // The sheet may outlive the button, and an empty message is not worth a report.
            if (self && self->m_report && !message.isEmpty())
                self->m_report(message);
        },
        window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    // open() returns at once, unlike exec(), so the caller gets the sheet while it is showing. It
    // deletes itself on closing, so the returned pointer must not be kept beyond that.
    sheet->open();
    return sheet;
}

} // namespace quorvel
