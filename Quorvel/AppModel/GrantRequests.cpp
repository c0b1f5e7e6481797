#include "Quorvel/AppModel/GrantRequests.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"

#include <QPointer>

namespace quorvel {

GrantRequests::GrantRequests(VolumeMonitor& monitor, LibraryStore& library, Protection& protection, QObject* parent)
    : QObject(parent), m_monitorService(&monitor), m_libraryService(&library), m_protection(&protection)
{}

void GrantRequests::setFolderAccess(FolderAccess* access)
{
    m_list.setFolderAccess(access);
    m_library.setFolderAccess(access);
}

QString GrantRequests::cardMessage()
{
    return QStringLiteral("Erlaub Quorvel die Karte. Quorvel liest sie nur, geschrieben wird dort nie.");
}

void GrantRequests::followUp()
{
    m_libraryService->refresh();
    m_protection->startCompare();
    m_monitorService->rescan();
}

bool GrantRequests::requestFolder(const AccessPlace& place)
{
    QPointer<GrantRequests> self(this);
    return m_list
               .ask(place.url, place.explanation(), place.readsOnly(), std::nullopt, true,
                    [self] {
                        if (self)
                            self->followUp();
                    })
               .kind
        == FolderAccess::Answer::Kind::granted;
}

bool GrantRequests::requestCard(const MountedVolume& volume)
{
    QPointer<GrantRequests> self(this);
    return m_list
               .ask(volume.url, cardMessage(), true, FolderAccess::cardGrantKey(volume.uuid, volume.name), true,
                    [self] {
                        if (self)
                            self->followUp();
                    })
               .kind
        == FolderAccess::Answer::Kind::granted;
}

FolderAccess::Answer GrantRequests::requestLibrary()
{
    for (const AccessPlace& place : storedFolderPlaces()) {
        if (place.step != kelvast::FirstStartPlan::Step::library)
            continue;
        QPointer<GrantRequests> self(this);
        return m_library.ask(place.url, place.explanation(), place.readsOnly(), std::nullopt, true, [self] {
            if (self)
                self->followUp();
        });
    }
    return FolderAccess::Answer::cancelled();
}

} // namespace quorvel
