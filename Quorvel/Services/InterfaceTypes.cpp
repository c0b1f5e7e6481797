/*
 * Gives the interface's media items and sheet requests their identity: readable ids, equality and
 * hashes. A `MediaItem` keeps its longer texts in a shared record; one made from a `Folder` stores
 * just its path and borrows a record the folder prepared, and the accessors work out url, name and
 * rating key from the two. In the types with a `which`, that case selects the payload that `id()`,
 * `operator==` and `qHash` look at. Equality and hash must change together, or equal values would
 * hash apart.
 */
#include "Quorvel/Services/InterfaceTypes.h"

#include "core/Json.h"

#include <QHashFunctions>

namespace quorvel {

// Prepares one record for each mix of video and date, so that the folder's items need none of
// their own. In `kind`, 1 stands for a video and 2 for a date: kind 3 carries both flags.
MediaItem::Folder::Folder(const QString& folder)
{
    const QString prefix = folder + QLatin1Char('/');
    for (std::size_t kind = 0; kind < m_texts.size(); ++kind) {
        auto texts = new Texts;
        texts->url = prefix;
        texts->flags = libraryFlag | (kind & 1 ? isVideoFlag : 0) | (kind & 2 ? dateFlag : 0);
        m_texts[kind].reset(texts);
    }
}

MediaItem::MediaItem(QString id, QString url, QString name, bool isVideo, std::optional<QDateTime> date, bool alert,
                     std::optional<QString> ratingKey)
    : m_id(std::move(id)), m_date(date.value_or(QDateTime()))
{
    auto texts = new Texts;
    texts->url = std::move(url);
    texts->name = std::move(name);
    texts->ratingKey = std::move(ratingKey);
    // `value_or` only copied from `date`, so it still tells here whether one was given.
    texts->flags = (isVideo ? isVideoFlag : 0) | (alert ? alertFlag : 0) | (date ? dateFlag : 0);
    m_texts.reset(texts);
}

// The index must use the same bits as the `Folder` constructor: an undated video takes record 1, a
// dated item that is no video takes record 2. None of these records has the alert flag.
MediaItem::MediaItem(const Folder& folder, QString path, bool isVideo, const std::optional<QDateTime>& date)
    : m_id(std::move(path)), m_texts(folder.m_texts[(isVideo ? 1 : 0) | (date ? 2 : 0)]),
      m_date(date ? *date : QDateTime())
{}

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
    // A new sheet must join this list as well as `toString`, or its text could not be read back.
    // The match is exact, so other casing finds nothing.
    for (const HelpSheet sheet : {HelpSheet::tour, HelpSheet::whatsNew, HelpSheet::shortcuts})
        if (toString(sheet) == rawValue)
            return sheet;
    return std::nullopt;
}

QString MediaItem::url() const
{
    if (!m_texts)
        return {};
    // A library record holds the folder with its slash: "/media/" and the id "Rom/a.jpg" give
    // "/media/Rom/a.jpg".
    return m_texts->flags & libraryFlag ? m_texts->url + m_id : m_texts->url;
}

QString MediaItem::name() const
{
    // Without a slash `lastIndexOf` gives -1, so the cut starts at 0 and the whole id is the name.
    if (flags() & libraryFlag)
        return m_id.mid(m_id.lastIndexOf(QLatin1Char('/')) + 1);
    return m_texts ? m_texts->name : QString();
}

std::optional<QDateTime> MediaItem::date() const
{
    // The flag decides, not the validity of `m_date`: a date that was given but is invalid still
    // counts as present.
    if (flags() & dateFlag)
        return m_date;
    return std::nullopt;
}

std::optional<QString> MediaItem::ratingKey() const
{
    if (flags() & libraryFlag)
        return m_id;
    return m_texts ? m_texts->ratingKey : std::nullopt;
}

bool operator==(const MediaItem& a, const MediaItem& b)
{
    // `libraryFlag` is left out on purpose of the comparison: a library item equals a separately
    // built one when all they show is the same.
    constexpr quint8 shown = MediaItem::isVideoFlag | MediaItem::alertFlag | MediaItem::dateFlag;
    const quint8 flags = a.flags();
    if ((flags & shown) != (b.flags() & shown) || a.m_id != b.m_id)
        return false;
    if ((flags & MediaItem::dateFlag) && a.m_date != b.m_date)
        return false;
    // Made with the same texts: the same fields.
    if (a.m_texts == b.m_texts)
        return true;
    // Two library items with one id: the same name and key, and the same url
    // exactly when their folders are the same.
    if (flags & b.flags() & MediaItem::libraryFlag)
        return a.m_texts->url == b.m_texts->url;
    // The accessors also cope with an item that has no record, so one side may lack it here.
    return a.url() == b.url() && a.name() == b.name() && a.ratingKey() == b.ratingKey();
}

size_t qHash(const MediaItem& item, size_t seed) noexcept
{
    // An absent date or key hashes apart from every present one.
    const std::optional<QDateTime> date = item.date();
    const std::optional<QString> ratingKey = item.ratingKey();
    // Hashes what the accessors return, not how it is stored, so equal items from the two
    // constructors get equal hashes.
    return qHashMulti(seed, item.id(), item.url(), item.name(), item.isVideo(), date.has_value(),
                      date.value_or(QDateTime()), item.alert(), ratingKey.has_value(), ratingKey.value_or(QString()));
}

QString ProjectPrompt::id() const
{
    if (which == Case::rename)
        return QStringLiteral("rename-") + kelvast::json::uuidText(project);
    // Three paths without a parent give "create-oben-3". Only the number of paths enters the id,
    // so prompts with different paths can share an id and still be unequal.
    return QStringLiteral("create-") + (parent ? kelvast::json::uuidText(*parent) : QStringLiteral("oben"))
        + QLatin1Char('-') + QString::number(paths.size());
}

bool ProjectPrompt::operator==(const ProjectPrompt& other) const
{
    if (which != other.which)
        return false;
    if (which == Case::rename)
        return project == other.project;
    return parent == other.parent && paths == other.paths;
}

size_t qHash(const ProjectPrompt& prompt, size_t seed) noexcept
{
    if (prompt.which == ProjectPrompt::Case::rename)
        return qHashMulti(seed, 1, prompt.project);
    // The first number is the case (0 here, 1 for a rename), the second tells whether a parent
    // follows. A null parent id thus stays apart from no parent.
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
    // Text that is no UUID gives the null UUID, which `id()` checks for.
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
        // Brings the spellings of one UUID together: braces, outer blanks and letter case drop
        // out. Other text is only put in capitals, with its blanks kept.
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
        // Compares the normalised ids, so two spellings of one UUID are the same sheet; the hash
        // uses `id()` for the same reason.
        return id() == other.id();
    }
    return true;
}

size_t qHash(const CollectionSheet& sheet, size_t seed) noexcept
{
    // The case's number first ("new" 0, "newManual" 1, "edit" 2), then the payload.
    switch (sheet.which) {
    // The `::` is needed: the overloads in this namespace hide Qt's, and a plain int brings no
    // namespace of its own to search.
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

// The cases that need a drive or a provider are left out, and so is `newTeam`.
QList<SetupSheet> SetupSheet::plainCases()
{
    return {library(), backup(), oneDrive(), exportFolder(), edits(), account(), deleteAccount(), workTarget(),
            routing()};
}

QString SetupSheet::id() const
{
    switch (which) {
    case Case::library:
        return QStringLiteral("library");
    case Case::backup:
        return QStringLiteral("backup");
    case Case::useAsBackup:
        // The hyphen keeps this id apart from plain "backup", even when `drive` is empty.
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
    size_t hash = ::qHash(int(sheet.which), seed);
    if (sheet.which == SetupSheet::Case::useAsBackup)
        hash = ::qHash(sheet.drive, hash);
    else if (sheet.which == SetupSheet::Case::newCloudTarget)
        hash = ::qHash(int(sheet.provider) * 2 + (sheet.iCloud ? 1 : 0), hash);
    // Cases without a payload are told apart by their number alone. For a cloud target the
    // provider is doubled to free the lowest bit for `iCloud`: provider 3 gives 6 without it and 7
    // with it.
    return hash;
}

} // namespace quorvel
