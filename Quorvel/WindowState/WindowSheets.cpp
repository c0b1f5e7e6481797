/*
 * Gives the window's sheets and prompts their text ids, equality and hashes. Each type first tells
 * its cases apart and then looks only at the payload that case uses, so leftover values in other
 * fields do not matter. Equality and hash of a type must keep using the same fields, or equal
 * values could land in different places of a hash container.
 */
#include "Quorvel/WindowState/WindowSheets.h"

#include "core/Json.h"

#include <QHashFunctions>

namespace quorvel {

QString toString(HelpSheet sheet)
{
    switch (sheet) {
    case HelpSheet::tour:
        return QStringLiteral("tour");
    case HelpSheet::whatsNew:
        return QStringLiteral("whatsNew");
    case HelpSheet::shortcuts:
        return QStringLiteral("shortcuts");
    }
    return {};
}

std::optional<HelpSheet> helpSheet::fromString(const QString& rawValue)
{
    // Goes through toString, so the names are spelled once and the match is exact, case included.
    // A new sheet must join this list, or its name reads back as none.
    for (const HelpSheet sheet : {HelpSheet::tour, HelpSheet::whatsNew, HelpSheet::shortcuts})
        if (toString(sheet) == rawValue)
            return sheet;
    return std::nullopt;
}

QString ProjectPrompt::id() const
{
    if (which == Case::rename)
        return QStringLiteral("rename-") + kelvast::json::uuidText(project);
    // Only the number of paths enters the id, not the paths: without a parent and with three paths
    // it is "create-oben-3".
    return QStringLiteral("create-") + (parent ? kelvast::json::uuidText(*parent) : QStringLiteral("oben"))
        + QLatin1Char('-') + QString::number(paths.size());
}

bool ProjectPrompt::operator==(const ProjectPrompt& other) const
{
    if (which != other.which)
        return false;
    if (which == Case::rename)
        return project == other.project;
    // Compares the paths themselves, so this is finer than id(): two prompts with different paths
    // but the same count share an id and are still unequal.
    return parent == other.parent && paths == other.paths;
}

size_t qHash(const ProjectPrompt& prompt, size_t seed) noexcept
{
    if (prompt.which == ProjectPrompt::Case::rename)
        return qHashMulti(seed, 1, prompt.project);
    // The leading 0 marks a create prompt, as 1 marks a rename. The second number says whether a
    // parent follows, which keeps no parent apart from a parent with a null UUID.
    seed = prompt.parent ? qHashMulti(seed, 0, 1, *prompt.parent) : qHashMulti(seed, 0, 0);
    seed = qHashMulti(seed, prompt.paths.size());
    for (const QString& path : prompt.paths)
        seed = qHashMulti(seed, path);
    return seed;
}

QString ProjectPickerRequest::id() const
{
    return kelvast::json::uuidText(project);
}

size_t qHash(const ProjectPickerRequest& request, size_t seed) noexcept
{
    return qHash(request.project, seed);
}

QUuid CollectionSheet::collection() const
{
    // Gives a null UUID when the text is not one; id() relies on that to choose its fallback.
    return QUuid::fromString(collectionID.trimmed());
}

QString CollectionSheet::id() const
{
    switch (which) {
    case Case::create:
        return QStringLiteral("new");
    case Case::newManual:
        return QStringLiteral("manual-") + QString::number(adding.size());
    case Case::edit: {
        const QUuid uuid = collection();
        // Brings different spellings of one UUID to the same text: braces, outer spaces and lower
        // case vanish. Other text is only put in upper case, so " abc" becomes " ABC" with its
        // space kept. Being upper case, an edit id cannot equal "new" or a "manual-" id.
        return uuid.isNull() ? collectionID.toUpper() : uuid.toString(QUuid::WithoutBraces).toUpper();
    }
    }
    return {};
}

bool CollectionSheet::operator==(const CollectionSheet& other) const
{
    if (which != other.which)
        return false;
    switch (which) {
    case Case::create:
        return true;
    case Case::newManual:
        return adding == other.adding;
    case Case::edit:
        // Compares the normalised ids, so two spellings of one collection are equal; the hash
        // below uses id() for the same reason.
        return id() == other.id();
    }
    return true;
}

size_t qHash(const CollectionSheet& sheet, size_t seed) noexcept
{
    // The case's number first ("new" 0, "newManual" 1, "edit" 2), then the payload.
    switch (sheet.which) {
    case CollectionSheet::Case::create:
        return ::qHash(0, seed);
    case CollectionSheet::Case::newManual: {
        size_t hash = ::qHash(1, seed);
        hash = ::qHash(sheet.adding.size(), hash);
        for (const QString& path : sheet.adding)
            hash = ::qHash(path, hash);
        return hash;
    }
    case CollectionSheet::Case::edit:
        return ::qHash(sheet.id(), ::qHash(2, seed));
    }
    return seed;
}

QList<SetupSheet> SetupSheet::plainCases()
{
    // Nine of the twelve cases: useAsBackup, newTeam and newCloudTarget are not in it, so a loop
    // over this list does not meet them.
    return {library(), backup(),        oneDrive(),   exportFolder(), edits(),
            account(), deleteAccount(), workTarget(), routing()};
}

QString SetupSheet::id() const
{
    switch (which) {
    case Case::library:
        return QStringLiteral("library");
    case Case::backup:
        return QStringLiteral("backup");
    case Case::useAsBackup:
        // The dash stays even when the drive is empty, so this id differs from the plain "backup".
        return QStringLiteral("backup-") + drive;
    case Case::oneDrive:
        return QStringLiteral("onedrive");
    case Case::exportFolder:
        return QStringLiteral("export");
    case Case::edits:
        return QStringLiteral("edits");
    case Case::account:
        return QStringLiteral("account");
    case Case::deleteAccount:
        return QStringLiteral("delete-account");
    case Case::workTarget:
        return QStringLiteral("work-target");
    case Case::routing:
        return QStringLiteral("routing");
    case Case::newTeam:
        return QStringLiteral("new-team");
    case Case::newCloudTarget:
        return QStringLiteral("cloud-target-") + kelvast::toString(provider)
            + (iCloud ? QStringLiteral("-true") : QStringLiteral("-false"));
    }
    return {};
}

bool SetupSheet::operator==(const SetupSheet& other) const
{
    if (which != other.which)
        return false;
    if (which == Case::useAsBackup)
        return drive == other.drive;
    if (which == Case::newCloudTarget)
        return provider == other.provider && iCloud == other.iCloud;
    return true;
}

size_t qHash(const SetupSheet& sheet, size_t seed) noexcept
{
    // Cases without a payload are hashed by their number alone, matching the equality above. For a
    // cloud target, provider and flag are packed into one number: provider 3 gives 6 without
    // iCloud and 7 with it, so no two pairs share one.
    size_t hash = ::qHash(int(sheet.which), seed);
    if (sheet.which == SetupSheet::Case::useAsBackup)
        hash = ::qHash(sheet.drive, hash);
    else if (sheet.which == SetupSheet::Case::newCloudTarget)
        hash = ::qHash(int(sheet.provider) * 2 + (sheet.iCloud ? 1 : 0), hash);
    return hash;
}

} // namespace quorvel
