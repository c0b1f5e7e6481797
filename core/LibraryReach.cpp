#include "core/LibraryReach.h"

namespace kelvast {

LibraryReach libraryreach::fromNeedsAccess(bool needsAccess)
{
    return needsAccess ? LibraryReach::locked : LibraryReach::unplugged;
}

QString sentence(LibraryReach reach)
{
    switch (reach) {
    case LibraryReach::unplugged:
        return QStringLiteral("Die SSD ist nicht angesteckt.");
    case LibraryReach::locked:
        return QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.");
    }
    return {};
}

std::optional<QString> allowTitle(LibraryReach reach)
{
    if (reach == LibraryReach::locked)
        return QStringLiteral("Zugriff erlauben …");
    return std::nullopt;
}

QString previewNote(LibraryReach reach)
{
    switch (reach) {
    case LibraryReach::unplugged:
        return QStringLiteral("Kleine Vorschau, die SSD ist nicht angesteckt.");
    case LibraryReach::locked:
        return QStringLiteral("Kleine Vorschau, Quorvel darf die Bibliothek noch nicht lesen.");
    }
    return {};
}

QString missingFiles(LibraryReach reach)
{
    return sentence(reach) + QStringLiteral(" Die Verweise bleiben, bis du sie selbst entfernst.");
}

QString fetchHint(LibraryReach reach)
{
    switch (reach) {
    case LibraryReach::unplugged:
        return QStringLiteral("Holen geht, wenn die SSD mit der Bibliothek angesteckt ist.");
    case LibraryReach::locked:
        return QStringLiteral("Holen geht, sobald Quorvel die Bibliothek lesen darf. Erlaub sie auf „Heute“.");
    }
    return {};
}

} // namespace kelvast
