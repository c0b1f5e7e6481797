#include "Quorvel/Components/FolderPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace quorvel::FolderPanel {

std::optional<QString> show(const FolderAccess::Panel& panel)
{
    // On the heap and watched: the sheet under the panel may be closed, and
    // take the panel along, while the panel runs.
    const QPointer<QFileDialog> watched =
        new QFileDialog(QApplication::activeWindow(), QStringLiteral("Quorvel"), panel.startFolder);
    QFileDialog& dialog = *watched;
    dialog.setWindowModality(Qt::WindowModal);
    // Qt's own dialog: it can show the message and hide "new folder".
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    if (!panel.message.isEmpty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(panel.message, &dialog);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    const int result = dialog.exec();
    if (!watched)
        return std::nullopt;
    const std::unique_ptr<QFileDialog> done(watched.data());
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = done->selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace quorvel::FolderPanel
