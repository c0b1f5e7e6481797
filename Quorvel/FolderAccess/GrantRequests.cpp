#include "Quorvel/FolderAccess/GrantRequests.h"

#include <QPointer>

namespace quorvel {

GrantRequests::GrantRequests(std::function<void()> followUp, QObject* parent)
    : QObject(parent), m_followUp(std::move(followUp))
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
    if (m_followUp)
        m_followUp();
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

bool GrantRequests::requestCard(const QString& url, const std::optional<QString>& uuid, const QString& name)
{
    QPointer<GrantRequests> self(this);
    return m_list
               .ask(url, cardMessage(), true, FolderAccess::cardGrantKey(uuid, name), true,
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
