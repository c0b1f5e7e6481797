#include "Quorvel/Handoff/HandoffLinks.h"

#include "Quorvel/Handoff/Handoff.h"

#include "core/GermanFormat.h"

#include <QPointer>

namespace quorvel {

HandoffLinks::HandoffLinks(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

bool HandoffLinks::libraryNeedsAccess() const
{
    return m_links.library.needsAccess();
}

void HandoffLinks::recognizeExports()
{
    QPointer<HandoffLinks> weak(this);
    m_links.assignments.matchExports(std::nullopt, [weak](int count) {
        if (weak && count > 0 && weak->m_links.showToast)
            weak->m_links.showToast(kelvast::GermanFormat::files(count)
                                        + QStringLiteral(" aus dem Export-Ordner erkannt."),
                                    QStringLiteral("checkmark"));
    });
}

QStringList HandoffLinks::handoffFiles(const AssignmentEntry& entry)
{
    return quorvel::materialFiles(entry, *this);
}

QFuture<QString> HandoffLinks::openMaterialInEditor(const AssignmentEntry& entry, const QList<MediaItem>& items)
{
    return quorvel::openInEditor(entry, items, *this);
}

QFuture<QString> HandoffLinks::handOffToEdits(const QStringList& files, const QString& title,
                                              const std::optional<QString>& caption)
{
    return quorvel::handOffToEdits(m_links.editsBridge, files, title, caption);
}

void HandoffLinks::rereadLibrary()
{
    m_links.library.refresh();
}

} // namespace quorvel
