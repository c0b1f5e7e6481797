/*
 * Maps a setup case to the widget that handles it and wraps that widget, without margins, in a
 * view that takes over its window title. The choice falls once, during construction: build() reads
 * the case, the faces and the step environment, and the widget it returns stays for the life of
 * the view. Another case is therefore requested through open(), which hands it to the opener
 * instead of rebuilding anything here. install() makes the setup dialog create one such view per
 * presentation from its context.
 */
#include "Quorvel/SetupSheets/SetupSheetView.h"

#include "KelvastCloud/MorvaneAccountModel.h"
#include "Quorvel/CloudTargetViews/NewCloudTargetSheet.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/SetupSheets/AccountDeletionSheet.h"
#include "Quorvel/SetupSheets/AccountSettings.h"
#include "Quorvel/SetupSheets/AccountSheets.h"
#include "Quorvel/SetupSheets/PlaceSetupSheets.h"
#include "Quorvel/SetupSteps/EditsConnectSheet.h"
#include "Quorvel/SetupSteps/RoutingSheet.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/TeamViews/TeamSettings.h"

#include <QCoreApplication>
#include <QThread>
#include <QVBoxLayout>

namespace quorvel {

SetupSheetView::SetupSheetView(SetupSheet sheet, Open open, std::function<void()> dismiss, const SetupFaces& faces,
                               QWidget* parent, StepEnvironment environment)
    : QWidget(parent), m_sheet(std::move(sheet)), m_open(std::move(open)), m_dismiss(std::move(dismiss)),
      m_model(faces), m_environment(std::move(environment))
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    setObjectName(QStringLiteral("SetupSheetView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // build() reads the case, the model and the environment, so it can run only after the
    // initialiser list has filled them.
    m_shown = build();
    layout->addWidget(m_shown);
    // The title is copied once. A sheet has to set its own title while it is being constructed; a
    // later change would not reach this view.
    setWindowTitle(m_shown->windowTitle());
}

void SetupSheetView::open(const SetupSheet& next) const
{
    if (m_open)
        m_open(next);
}

QWidget* SetupSheetView::build()
{
    // m_dismiss is looked up when the callback runs, and when it is empty, closing does nothing.
    const auto dismiss = [this] {
        if (m_dismiss)
            m_dismiss();
    };
    using Case = SetupSheet::Case;
    switch (m_sheet.which) {
    case Case::library:
        return new LibrarySetupSheet(m_model.faces(), dismiss, this, m_environment);
    case Case::backup:
        return new BackupSetupSheet(m_model.faces(), dismiss, std::nullopt, this, m_environment);
    case Case::useAsBackup:
        // Same sheet as for the plain backup case. Only the drive path differs: here the disk
        // named by the case is offered, there none is.
        return new BackupSetupSheet(m_model.faces(), dismiss, m_sheet.drive, this, m_environment);
    case Case::oneDrive:
        return new OneDriveSetupSheet(m_model.faces(), dismiss, this);
    case Case::exportFolder:
        return new ExportFolderSheet(m_model.faces(), dismiss, this, m_environment);
    case Case::edits:
        return new EditsConnectSheet(m_model.edits(), dismiss, this);
    case Case::account:
        return new AccountSetupSheet(m_model.account(), dismiss, this);
    case Case::deleteAccount: {
        // What goes and what stays, for the account signed in now; signing
        // in again swaps to the sign-in sheet in the same presentation.
        MakerAccountModel* account = m_model.account();
        // Without an account model, or without a known address, the deletion text is built from an
        // empty string.
        const QString email = account ? account->accountReading().email.value_or(QString()) : QString();
        return new AccountDeletionSheet(
            account, kelvast::AccountDeletion(email), [this] { open(SetupSheet::account()); }, dismiss, this);
    }
    case Case::workTarget:
        return new WorkTargetSheet(m_model.faces(), dismiss, this);
    case Case::routing: {
        auto* routing = new RoutingSheet(m_model.routing(), this);
        routing->setWindowTitle(QStringLiteral("Was wohin"));
        // This sheet takes no dismiss callback and reports closing by signal, so it is wired to
        // the same lambda here.
        connect(routing, &RoutingSheet::dismissRequested, this, dismiss);
        return routing;
    }
    case Case::newTeam: {
        // A team starts in the team pane: the work account signs in there and
        // the first team project is connected; "Fertig" closes the sheet.
        auto* sheet = new QWidget(this);
        sheet->setWindowTitle(QStringLiteral("Team"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(0, 0, 0, 16);
        column->addWidget(new TeamSettings(m_model.faces(), sheet), 1);
        auto* done = new PrimaryButton(QStringLiteral("Fertig"), sheet);
        done->setObjectName(QStringLiteral("done"));
        connect(done, &QAbstractButton::clicked, this, dismiss);
        column->addWidget(done, 0, Qt::AlignRight);
        return sheet;
    }
    case Case::newCloudTarget: {
        auto* target = new NewCloudTargetSheet(m_sheet.provider, m_sheet.iCloud, m_model.faces(), this);
        target->setWindowTitle(QStringLiteral("Weiteres Ziel"));
        connect(target, &NewCloudTargetSheet::dismissRequested, this, dismiss);
        return target;
    }
    }
    // Reached when the case matches no label. An empty widget keeps the constructor working, which
    // dereferences the result for its title.
    return new QWidget(this);
}

void SetupSheetView::install()
{
    SetupSheetDialog::setContentBuilder([](const SetupSheetDialog::Context& context, QWidget* parent) -> QWidget* {
        return new SetupSheetView(context.sheet, context.open, context.dismiss, context.faces, parent,
                                  context.environment);
    });
}

} // namespace quorvel
