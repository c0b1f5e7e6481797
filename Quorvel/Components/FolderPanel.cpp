#include "Quorvel/Components/FolderPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace quorvel::FolderPanel {

namespace detail_folderpanel {

/// Runs the folder dialog; the folders picked, none when it was cancelled.
QStringList pick(const QString& startFolder, const QString& message, const QString& prompt, bool several,
                 bool canCreateFolders = false)
{
    // On the heap and watched: the sheet under the panel may be closed, and
    // take the panel along, while the panel runs.
    const QPointer<QFileDialog> watched =
        new QFileDialog(QApplication::activeWindow(), QStringLiteral("Quorvel"), startFolder);
    QFileDialog& dialog = *watched;
    dialog.setWindowModality(Qt::WindowModal);
    // Qt's own dialog: it can show the message and hide "new folder".
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Read-only hides "new folder" (and renaming and deleting in the dialog).
    dialog.setOption(QFileDialog::ReadOnly, !canCreateFolders);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (several) {
        // The directory mode picks one folder; its views can take more.
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    if (!message.isEmpty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(message, &dialog);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    const int result = dialog.exec();
    if (!watched)
        return {};
    const std::unique_ptr<QFileDialog> done(watched.data());
    if (result != QDialog::Accepted)
        return {};
    return done->selectedFiles();
}

} // namespace detail_folderpanel

std::optional<QString> show(const Request& panel)
{
    return choose(panel, false);
}

std::optional<QString> choose(const Request& panel, bool canCreateFolders)
{
    const QStringList chosen =
        detail_folderpanel::pick(panel.startFolder, panel.message, panel.prompt, false, canCreateFolders);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

QStringList showSeveral(const Request& panel)
{
    return detail_folderpanel::pick(panel.startFolder, panel.message, panel.prompt, true);
}

} // namespace quorvel::FolderPanel
