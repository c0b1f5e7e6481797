#include "Quorvel/Components/DeleteFolderDialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace quorvel {

DeleteFolderDialog::DeleteFolderDialog(Remove remove, QWidget* owner)
    : QObject(owner), m_removal(std::move(remove)), m_owner(owner)
{}

DeleteFolderDialog::~DeleteFolderDialog()
{
    if (m_box) {
        m_box->disconnect(this);
        m_box->deleteLater();
    }
}

QString DeleteFolderDialog::title(const std::optional<kelvast::LogicalFolder>& folder)
{
    return QStringLiteral("„") + (folder ? folder->name : QString()) + QStringLiteral("“ entfernen?");
}

QString DeleteFolderDialog::message()
{
    return QStringLiteral("Nur die Sammlung und ihre Verweise verschwinden. Alle Aufnahmen bleiben, wo sie sind.");
}

void DeleteFolderDialog::setDeleting(const std::optional<kelvast::LogicalFolder>& folder)
{
    closeBox();
    const bool changed = m_deleting != folder;
    m_deleting = folder;
    if (folder) {
        QWidget* window = m_owner ? m_owner->window() : nullptr;
        auto* box = new QMessageBox(window);
        box->setObjectName(QStringLiteral("DeleteFolderDialog"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->setIcon(QMessageBox::Warning);
        box->setTextFormat(Qt::PlainText);
        box->setText(title(folder));
        box->setInformativeText(message());
        QPushButton* remove = box->addButton(QStringLiteral("Sammlung entfernen"), QMessageBox::DestructiveRole);
        box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
        connect(box, &QMessageBox::finished, this, [this, box, remove] {
            if (box != m_box)
                return;
            if (box->clickedButton() == remove)
                confirm();
            else
                setDeleting(std::nullopt);
        });
        m_box = box;
        m_remove = remove;
        box->open();
    }
    if (changed)
        emit deletingChanged();
}

void DeleteFolderDialog::confirm()
{
    // Closed first: the view that owns this dialog may go with the collection.
    const std::optional<kelvast::LogicalFolder> folder = m_deleting;
    const Remove remove = m_removal;
    setDeleting(std::nullopt);
    if (folder && remove)
        remove(folder->id);
}

void DeleteFolderDialog::closeBox()
{
    QMessageBox* box = m_box;
    m_box = nullptr;
    m_remove = nullptr;
    if (box) {
        box->disconnect(this);
        box->close();
    }
}

} // namespace quorvel
