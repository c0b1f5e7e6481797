/*
 * Words the two kinds of store error for the user and holds the size check for data to be written.
 */
#include "team/TeamMetadataStore.h"

namespace kelvast::team {

QString TeamStoreError::message() const
{
    switch (m_kind) {
    case Kind::conflict:
        break;
    case Kind::tooLarge:
        return QStringLiteral("Der Eintrag wäre größer als 2 MiB und wird nicht gespeichert.");
    }
    return QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal.");
}

void TeamMetadataStore::checkSize(const QByteArray& data, const QString& path)
{
    // Exactly 2,097,152 bytes still pass; 2,097,153 throw.
    if (data.size() > fileSizeLimit)
        throw TeamStoreError::tooLarge(path);
}

} // namespace kelvast::team
