#include "Quorvel/Components/FolderPrompt.h"

namespace quorvel {

FolderPromptModifier::FolderPromptModifier(Source source, QObject* parent)
    : NamePrompt(parent), m_source(std::move(source))
{
    if (m_source.connectChanges)
        m_source.connectChanges(this, [this] { promptChanged(); });
}

void FolderPromptModifier::promptChanged()
{
    // The name of the collection asked for now; empty when it is gone or
    // the prompt closed.
    setName(m_source.promptedName ? m_source.promptedName() : QString());
}

QDialog* FolderPromptModifier::makeDialog(QWidget* window)
{
    return new FolderPromptDialog(*this, window);
}

void FolderPromptModifier::commit()
{
    if (m_source.rename)
        m_source.rename(name());
    if (m_source.close)
        m_source.close();
    setName(QString());
}

void FolderPromptModifier::cancel()
{
    if (m_source.close)
        m_source.close();
}

FolderPromptDialog::FolderPromptDialog(FolderPromptModifier& modifier, QWidget* parent)
    : NamePromptDialog(modifier, FolderPromptModifier::title(), FolderPromptModifier::message(),
                       QStringLiteral("Umbenennen"), parent)
{
    setObjectName(QStringLiteral("FolderPromptDialog"));
}

} // namespace quorvel
