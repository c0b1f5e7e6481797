/*
 * Shows one setup sheet at a time in a window-modal dialog that follows an optional held by the
 * opener. presentSetupSheet() creates, updates or drops the dialog, present() swaps the content
 * made by the process-wide builder, and closing writes none back through the stored function. A
 * content's open call only writes the optional; the next content appears once the opener hands
 * that value in again.
 */
#include "Quorvel/SetupSteps/SetupSheetDialog.h"

#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Palette.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_setupsheetdialog {

SetupSheetDialog::ContentBuilder& builder()
{
    static SetupSheetDialog::ContentBuilder installed;
    return installed;
}

} // namespace detail_setupsheetdialog

void SetupSheetDialog::setContentBuilder(ContentBuilder builder)
{
    detail_setupsheetdialog::builder() = std::move(builder);
}

bool SetupSheetDialog::hasContentBuilder()
{
    return bool(detail_setupsheetdialog::builder());
}

SetupSheetDialog::SetupSheetDialog(const SetupFaces& faces, Write write, QWidget* parent, StepEnvironment environment)
    : QDialog(parent), m_faces(faces), m_write(std::move(write)), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("SetupSheetDialog"));
    setWindowModality(Qt::WindowModal);
    // The light scheme, with the accent as the controls' tint.
    QPalette palette = AppLook::palette();
    palette.setColor(QPalette::Highlight, Palette::accent());
    palette.setColor(QPalette::Link, Palette::accent());
    setPalette(palette);
    setProperty("tinted", true);
    Palette::fillWithPaper(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Closed in any way: the opener's optional goes back to none.
    connect(this, &QDialog::finished, this, [this] {
        // Cleared before the write, so sheet() already reads none when the opener reacts.
        m_sheet.reset();
        if (m_write)
            m_write(std::nullopt);
    });
}

void SetupSheetDialog::present(const SetupSheet& sheet)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // Only ids are compared: a value with the same id but other details is not taken over, and
    // m_sheet keeps the earlier one.
    if (m_sheet && m_sheet->id() == sheet.id())
        return;
    m_sheet = sheet;
    if (m_content) {
        m_layout->removeWidget(m_content);
        // The old content may be the caller, asking for its successor from a click handler, so it
        // is hidden now and deleted only when control is back in the event loop.
        m_content->hide();
        m_content->deleteLater();
        m_content.clear();
    }
    const ContentBuilder& build = detail_setupsheetdialog::builder();
    if (!build)
        return;
    // The content may keep these functions longer than the dialog lives; the guarded pointer then
    // turns them into no-ops.
    QPointer<SetupSheetDialog> self(this);
    Context context{sheet,
                    [self](const SetupSheet& next) {
                        if (self && self->m_write)
                            self->m_write(next);
                    },
                    [self] {
                        // accept() does not pass through reject(), so the content can close the
                        // sheet even while dismissal is disabled.
                        if (self)
                            self->accept();
                    },
                    m_faces.faces(), m_environment};
    m_content = build(context, this);
    ++m_built;
    if (m_content) {
        m_layout->addWidget(m_content);
        m_content->show();
        setWindowTitle(m_content->windowTitle());
        adjustSize();
    }
}

bool SetupSheetDialog::isDismissDisabled() const
{
    if (!m_content)
        return false;
    if (m_content->property(dismissDisabledProperty).toBool())
        return true;
    const QList<QWidget*> inside = m_content->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(),
                       [](const QWidget* widget) { return widget->property(dismissDisabledProperty).toBool(); });
}

void SetupSheetDialog::reject()
{
    if (isDismissDisabled())
        return;
    QDialog::reject();
}

void SetupSheetDialog::closeEvent(QCloseEvent* event)
{
    if (isDismissDisabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void presentSetupSheet(QPointer<SetupSheetDialog>& slot, const std::optional<SetupSheet>& value,
                       const SetupFaces& faces, QWidget* opener, SetupSheetDialog::Write write,
                       const StepEnvironment& environment)
{
    if (!value) {
        if (slot) {
            SetupSheetDialog* dialog = slot;
            slot.clear();
            // Drops the finished handler, so this close does not write none back to an optional
            // that already holds it.
            dialog->disconnect();
            dialog->hide();
            dialog->deleteLater();
        }
        return;
    }
    // faces, write and environment count only when a dialog is created; an existing one keeps
    // those it began with.
    if (slot) {
        slot->present(*value);
        return;
    }
    auto* dialog = new SetupSheetDialog(faces, std::move(write), opener ? opener->window() : nullptr, environment);
    slot = dialog;
    dialog->present(*value);
    if (opener)
        AppLook::attachSheet(dialog, opener->window());
    dialog->open();
}

} // namespace quorvel
