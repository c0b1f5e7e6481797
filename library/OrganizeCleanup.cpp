#include "library/OrganizeCleanup.h"

#include "core/KelvastError.h"
#include "core/Saturating.h"
#include "files/FolderWalk.h"
#include "files/Posix.h"
#include "library/OrganizeCleanupFiles.h"

#include <QFile>

namespace kelvast::OrganizeCleanup {

namespace detail_OrganizeCleanup {

template <typename T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

const QList<Action::Kind>& allKinds()
{
    static const QList<Action::Kind> kinds{Action::Kind::trash, Action::Kind::trashDuplicate, Action::Kind::move,
                                           Action::Kind::copy,  Action::Kind::transfer,       Action::Kind::note};
    return kinds;
}

// Readers of the stored form: a wrongly typed value throws; optional keys
// give absent when missing or null.
QString requiredText(const Json& object, const char* key)
{
    return json::required(object, key).get<QString>();
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    if (const Json* value = json::optionalMember(object, key))
        return value->get<QString>();
    return std::nullopt;
}

std::optional<QStringList> optionalTexts(const Json& object, const char* key)
{
    if (const Json* value = json::optionalMember(object, key))
        return value->get<QStringList>();
    return std::nullopt;
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QString::fromUtf8(key));
    return value->get<bool>();
}

template <typename T> void putOptional(Json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = *value;
}

template <typename T> QList<T> decodedList(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: ") + QString::fromUtf8(key));
    QList<T> result;
    result.reserve(qsizetype(value.size()));
    for (const Json& element : value)
        result.push_back(T::fromJson(element));
    return result;
}

template <typename T> Json encodedList(const QList<T>& list)
{
    Json result = Json::array();
    for (const T& element : list)
        result.push_back(element.toJson());
    return result;
}

// One entry of the byte count: regular files add their size, everything
// else 0; after `limit` entries nothing more is looked at or entered.
class ByteCounter : public FolderWalk::Visitor {
public:
    explicit ByteCounter(qint64 limit) : m_limit(limit) {}

    qint64 sum = 0;

    bool listed(FolderWalk::Folder&, int) override { return !full(); }
    bool look(const FolderWalk::Folder&, std::size_t) override { return take(); }
    void found(const FolderWalk::Folder&, std::size_t, const FolderWalk::Finding& finding) override
    {
        if (finding.kind == FolderWalk::Found::file && finding.info.st_size > 0)
            sum = addSizes(sum, qint64(finding.info.st_size));
    }

private:
    bool full() const { return m_seen >= m_limit; }
    bool take()
    {
        if (full())
            return false;
        ++m_seen;
        return true;
    }

    qint64 m_limit = 0;
    qint64 m_seen = 0;
};

} // namespace detail_OrganizeCleanup

QString relativePath(const QString& item, const QString& root)
{
    QString itemPath = standardized(item);
    const QString rootPath = standardized(root);
    const QString prefix = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    // "/private/var", "/private/tmp" and "/private/etc" are also reached as
    // "/var", "/tmp" and "/etc" where the system keeps them below /private;
    // an item and a root written the two ways still meet.
    const QLatin1String privateFolder("/private");
    if (!itemPath.startsWith(prefix) && itemPath.startsWith(privateFolder + prefix))
        itemPath = itemPath.sliced(privateFolder.size());
    if (!itemPath.startsWith(prefix) && rootPath.startsWith(privateFolder)
        && (privateFolder + itemPath).startsWith(prefix))
        itemPath = privateFolder + itemPath;
    if (itemPath.startsWith(prefix))
        return itemPath.sliced(prefix.size());
    return itemPath.startsWith(QLatin1Char('/')) ? itemPath.sliced(1) : itemPath;
}

QSet<QString> stemVariants(const QString& stem)
{
    const QString lower = stem.toLower();
    QSet<QString> variants{lower};
    if (lower.startsWith(QLatin1String("lrv_"))) {
        const QString rest = lower.sliced(4);
        QString replaced = rest;
        replaced.replace(QLatin1String("_01_"), QLatin1String("_00_"));
        variants.insert(QStringLiteral("vid_") + replaced);
        variants.insert(QStringLiteral("vid_") + rest);
    }
    if (lower.startsWith(QLatin1String("gl"))) {
        const QString rest = lower.sliced(2);
        variants.insert(QStringLiteral("gx") + rest);
        variants.insert(QStringLiteral("gh") + rest);
    }
    return variants;
}

qint64 addSizes(qint64 a, qint64 b)
{
    return saturatingAdd(a, b);
}

QString toString(Action::Kind kind)
{
    switch (kind) {
    case Action::Kind::trash:
        return QStringLiteral("trash");
    case Action::Kind::trashDuplicate:
        return QStringLiteral("trashDuplicate");
    case Action::Kind::move:
        return QStringLiteral("move");
    case Action::Kind::copy:
        return QStringLiteral("copy");
    case Action::Kind::transfer:
        return QStringLiteral("transfer");
    case Action::Kind::note:
        return QStringLiteral("note");
    }
    return QStringLiteral("trash");
}

std::optional<Action::Kind> kindFromString(const QString& rawValue)
{
    for (const Action::Kind kind : detail_OrganizeCleanup::allKinds())
        if (toString(kind) == rawValue)
            return kind;
    return std::nullopt;
}

QString Action::id() const
{
    return toString(kind) + QLatin1Char('|') + place + QLatin1Char('|') + path;
}

size_t qHash(const Action& action, size_t seed)
{
    using detail_OrganizeCleanup::hashOptional;
    seed = qHashMulti(seed, action.kind, action.place, action.path);
    seed = hashOptional(action.target, seed);
    seed = hashOptional(action.keep, seed);
    seed = hashOptional(action.keepPlace, seed);
    seed = hashOptional(action.targetPlace, seed);
    seed = hashOptional(action.junk, seed);
    seed = qHashMulti(seed, action.bytes);
    seed = hashOptional(action.except, seed);
    seed = hashOptional(action.merges, seed);
    seed = hashOptional(action.sameToTrash, seed);
    seed = hashOptional(action.note, seed);
    return hashOptional(action.targetVolume, seed);
}

Json Action::toJson() const
{
    using detail_OrganizeCleanup::putOptional;
    Json result = Json::object();
    result["kind"] = toString(kind);
    result["place"] = place;
    result["path"] = path;
    putOptional(result, "target", target);
    putOptional(result, "keep", keep);
    putOptional(result, "keepPlace", keepPlace);
    putOptional(result, "targetPlace", targetPlace);
    if (junk)
        result["junk"] = OrganizeJunk::toString(*junk);
    result["bytes"] = bytes;
    putOptional(result, "except", except);
    putOptional(result, "merges", merges);
    putOptional(result, "sameToTrash", sameToTrash);
    putOptional(result, "note", note);
    putOptional(result, "targetVolume", targetVolume);
    return result;
}

Action Action::fromJson(const Json& value)
{
    using namespace detail_OrganizeCleanup;
    Action action;
    const QString kindText = requiredText(value, "kind");
    const std::optional<Kind> parsedKind = kindFromString(kindText);
    if (!parsedKind)
        throw DecodingError(QStringLiteral("Unbekannte Art eines Schritts: ") + kindText);
    action.kind = *parsedKind;
    action.place = requiredText(value, "place");
    action.path = requiredText(value, "path");
    action.target = optionalText(value, "target");
    action.keep = optionalText(value, "keep");
    action.keepPlace = optionalText(value, "keepPlace");
    action.targetPlace = optionalText(value, "targetPlace");
    if (const std::optional<QString> junkText = optionalText(value, "junk")) {
        action.junk = OrganizeJunk::kindFromString(*junkText);
        if (!action.junk)
            throw DecodingError(QStringLiteral("Unbekannte Art von Datenmüll: ") + *junkText);
    }
    action.bytes = json::decodeInt64(json::required(value, "bytes"));
    action.except = optionalTexts(value, "except");
    action.merges = optionalBool(value, "merges");
    action.sameToTrash = optionalBool(value, "sameToTrash");
    action.note = optionalText(value, "note");
    action.targetVolume = optionalText(value, "targetVolume");
    return action;
}

size_t qHash(const Done& done, size_t seed)
{
    using detail_OrganizeCleanup::hashOptional;
    seed = qHashMulti(seed, done.action, done.original, done.now);
    seed = hashOptional(done.files, seed);
    seed = hashOptional(done.copied, seed);
    seed = hashOptional(done.sources, seed);
    seed = hashOptional(done.copy, seed);
    return hashOptional(done.created, seed);
}

Json Done::toJson() const
{
    using detail_OrganizeCleanup::putOptional;
    Json result = Json::object();
    result["action"] = action.toJson();
    result["original"] = original;
    result["now"] = now;
    putOptional(result, "files", files);
    putOptional(result, "copied", copied);
    putOptional(result, "sources", sources);
    putOptional(result, "copy", copy);
    putOptional(result, "created", created);
    return result;
}

Done Done::fromJson(const Json& value)
{
    using namespace detail_OrganizeCleanup;
    Done done;
    done.action = Action::fromJson(json::required(value, "action"));
    done.original = requiredText(value, "original");
    done.now = requiredText(value, "now");
    if (const Json* files = json::optionalMember(value, "files"))
        done.files = json::decodeInt64(*files);
    done.copied = optionalTexts(value, "copied");
    done.sources = optionalTexts(value, "sources");
    done.copy = optionalText(value, "copy");
    done.created = optionalTexts(value, "created");
    return done;
}

size_t qHash(const Skipped& skipped, size_t seed)
{
    return qHashMulti(seed, skipped.action, skipped.reason);
}

Json Skipped::toJson() const
{
    Json result = Json::object();
    result["action"] = action.toJson();
    result["reason"] = reason;
    return result;
}

Skipped Skipped::fromJson(const Json& value)
{
    Skipped skipped;
    skipped.action = Action::fromJson(json::required(value, "action"));
    skipped.reason = detail_OrganizeCleanup::requiredText(value, "reason");
    return skipped;
}

void Outcome::add(const Outcome& other)
{
    // `other` may be this outcome itself: take its lists before growing ours.
    const QList<Done> otherDone = other.done;
    const QList<Skipped> otherSkipped = other.skipped;
    done.append(otherDone);
    skipped.append(otherSkipped);
}

qint64 Outcome::bytes() const
{
    qint64 sum = 0;
    for (const Done& entry : done)
        if (entry.action.kind != Action::Kind::move && entry.action.kind != Action::Kind::transfer)
            sum = addSizes(sum, entry.action.bytes);
    return sum;
}

size_t qHash(const Outcome& outcome, size_t seed)
{
    return qHashMulti(seed, outcome.date, outcome.done, outcome.skipped);
}

Json Outcome::toJson() const
{
    Json result = Json::object();
    result["date"] = json::isoString(date);
    result["done"] = detail_OrganizeCleanup::encodedList(done);
    result["skipped"] = detail_OrganizeCleanup::encodedList(skipped);
    return result;
}

Outcome Outcome::fromJson(const Json& value)
{
    Outcome outcome;
    outcome.date = json::decodeIso(json::required(value, "date"));
    outcome.done = detail_OrganizeCleanup::decodedList<Done>(value, "done");
    outcome.skipped = detail_OrganizeCleanup::decodedList<Skipped>(value, "skipped");
    return outcome;
}

const QSet<OrganizeJunk::Kind>& trashableJunk()
{
    using OrganizeJunk::Kind;
    static const QSet<Kind> kinds{Kind::resolveCache,     Kind::editorCache,      Kind::lightroomPreviews,
                                  Kind::cameraProxies,    Kind::lightroomBackups, Kind::installers,
                                  Kind::partialDownloads, Kind::emptyFolders};
    return kinds;
}

} // namespace kelvast::OrganizeCleanup

namespace kelvast {

qint64 folderBytes(const QString& folder, qint64 limit)
{
    const int fd = FolderWalk::openStart(QFile::encodeName(folder).constData());
    if (fd < 0)
        return 0;
    OrganizeCleanup::detail_OrganizeCleanup::ByteCounter counter(limit);
    const int error = FolderWalk::walk(fd, counter);
    posix::close(fd);
    return error == 0 ? counter.sum : 0;
}

} // namespace kelvast
