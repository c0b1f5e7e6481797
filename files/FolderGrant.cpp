#include "files/FolderGrant.h"

#include "core/Unicode.h"
#include "platform/Defaults.h"

#include <QStringList>

namespace kelvast {

std::optional<QByteArray> DefaultsGrantStore::load(const QString& key)
{
    return m_defaults.data(defaultsKey(key));
}

void DefaultsGrantStore::save(const std::optional<QByteArray>& bytes, const QString& key)
{
    if (bytes)
        m_defaults.setData(defaultsKey(key), *bytes);
    else
        m_defaults.remove(defaultsKey(key));
}

QString FolderGrant::Problem::message() const
{
    return QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen.");
}

QString FolderGrant::normalForm(const QString& path)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.back() != QLatin1String(".."))
                kept.pop_back();
            else if (!absolute)
                kept.push_back(piece);
            // Above the root there is nothing: "/.." is "/".
            continue;
        }
        kept.push_back(piece);
    }
    const QString joined = kept.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined;
}

FolderGrant::Pick FolderGrant::judge(const QString& picked, const QString& wanted)
{
    const QString pickedForm = unicode::nfc(normalForm(picked));
    const QString wantedForm = unicode::nfc(normalForm(wanted));
    if (pickedForm == QLatin1String("/"))
        return Pick::root;
    if (pickedForm == wantedForm)
        return Pick::exact;
    if (wantedForm.startsWith(pickedForm + QLatin1Char('/')))
        return Pick::covers;
    return Pick::different;
}

void FolderGrant::remember(const QString& folder, const QString& key, bool readOnly) const
{
    if (normalForm(folder) == QLatin1String("/"))
        throw Problem(Problem::Case::root);
    const QByteArray bytes = m_bookmarks->bookmark(folder, readOnly);
    m_store->save(bytes, key);
}

void FolderGrant::forget(const QString& key) const
{
    m_store->save(std::nullopt, key);
}

FolderGrant::Resolution FolderGrant::resolve(const QString& key, const QString& expectedPath, bool readOnly) const
{
    const std::optional<QByteArray> bytes = m_store->load(key);
    if (!bytes)
        return Resolution::missing();
    FolderBookmarks::Resolved resolved;
    try {
        resolved = m_bookmarks->resolve(*bytes);
    } catch (const std::exception&) {
        return Resolution::unreachable();
    }
    const Pick verdict = judge(resolved.path, expectedPath);
    if (verdict == Pick::different || verdict == Pick::root)
        return Resolution::elsewhere(resolved.path);
    if (resolved.isStale) {
        try {
            m_store->save(m_bookmarks->bookmark(resolved.path, readOnly), key);
        } catch (const std::exception&) {
            // The old bytes stay; they still lead to the right folder.
        }
    }
    return Resolution::granted(resolved.path);
}

QString toString(FolderGrant::Pick pick)
{
    switch (pick) {
    case FolderGrant::Pick::exact:
        return QStringLiteral("exact");
    case FolderGrant::Pick::covers:
        return QStringLiteral("covers");
    case FolderGrant::Pick::different:
        return QStringLiteral("different");
    case FolderGrant::Pick::root:
        return QStringLiteral("root");
    }
    return {};
}

} // namespace kelvast
