#include "Quorvel/AccessRequests/FilePanel.h"

#include "Quorvel/FolderAccess/OnlyThisFile.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace quorvel::FilePanel {

std::unique_ptr<QFileDialog> make(const FolderAccess::FilePanel& panel, QWidget* parent)
{
    const QFileInfo wanted(panel.file);
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Quorvel"), wanted.path());
    // Qt's own dialog: it takes the filter, shows the message and hides "new folder".
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    dialog->setProxyModel(new OnlyThisFile(panel.file, dialog.get()));
    dialog->selectFile(wanted.fileName());
    if (!panel.message.isEmpty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* label = new QLabel(panel.message, dialog.get());
            label->setObjectName(QStringLiteral("filePanelMessage"));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    return dialog;
}

std::optional<QString> show(const FolderAccess::FilePanel& panel)
{
    std::unique_ptr<QFileDialog> dialog = make(panel, QApplication::activeWindow());
    dialog->setWindowModality(Qt::WindowModal);
    const QPointer<QFileDialog> guard(dialog.get());
    const int result = dialog->exec();
    if (!guard) {
        // The window under it went and took the panel along.
        (void)dialog.release();
        return std::nullopt;
    }
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace quorvel::FilePanel
