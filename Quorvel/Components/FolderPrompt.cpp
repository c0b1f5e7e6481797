#include "Quorvel/Components/FolderPrompt.h"

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/WindowState/WindowState.h"

namespace quorvel {

FolderPromptModifier::FolderPromptModifier(LibraryPagesModel* model, QObject* parent)
    : NamePrompt(parent), m_model(model)
{
    if (model)
        connect(&model->windowState(), &WindowState::folderPromptChanged, this, &FolderPromptModifier::promptChanged);
}

FolderPrompt FolderPromptModifier::rename(const QUuid& id)
{
    return FolderPrompt{FolderPrompt::Case::rename, id.toString(QUuid::WithoutBraces).toUpper()};
}

std::optional<QUuid> FolderPromptModifier::folderID(const FolderPrompt& prompt)
{
    const QUuid id = QUuid::fromString(prompt.folderID);
    if (id.isNull())
        return std::nullopt;
    return id;
}

void FolderPromptModifier::promptChanged()
{
    // The name of the collection asked for now; empty when it is gone or
    // the prompt closed.
    QString name;
    if (m_model && m_model->windowState().folderPrompt())
        if (const std::optional<QUuid> id = folderID(*m_model->windowState().folderPrompt()))
            if (const kelvast::LogicalFolder* folder = m_model->folders().list().folder(*id))
                name = folder->name;
    setName(name);
}

QDialog* FolderPromptModifier::makeDialog(QWidget* window)
{
    return new FolderPromptDialog(*this, window);
}

void FolderPromptModifier::commit()
{
    if (m_model && m_model->windowState().folderPrompt())
        if (const std::optional<QUuid> id = folderID(*m_model->windowState().folderPrompt()))
            m_model->folders().rename(*id, name());
    if (m_model)
        m_model->windowState().setFolderPrompt(std::nullopt);
    setName(QString());
}

void FolderPromptModifier::cancel()
{
    if (m_model)
        m_model->windowState().setFolderPrompt(std::nullopt);
}

FolderPromptDialog::FolderPromptDialog(FolderPromptModifier& modifier, QWidget* parent)
    : NamePromptDialog(modifier, FolderPromptModifier::title(), FolderPromptModifier::message(),
                       QStringLiteral("Umbenennen"), parent)
{
    setObjectName(QStringLiteral("FolderPromptDialog"));
}

} // namespace quorvel
