/*
 * Keeps two records that only the change ids join: the changes still unconfirmed, and the ids
 * listed under each file on the drive. A pending change counts as unwritten exactly when no file
 * lists its id. Changes come in through `record` or `adopt`, `wrote` notes the file that holds
 * them, and they leave through `confirm` or, while no file lists them, through `undo`. The free
 * functions at the end build the German lines from the values passed to them and touch no outbox.
 */
#include "tasks/WorkbenchOutbox.h"

#include "tasks/WorkbenchExchangeForm.h"

#include "core/GermanFormat.h"
#include "core/Json.h"
#include "core/PlatformWords.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kelvast::tasks::WorkbenchExchange {

namespace detail_workbench_outbox {

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

// Compares by code point where `QString` itself compares UTF-16 units: U+1F600 is stored as a pair
// beginning with 0xD83D and would otherwise come before U+FF01.
void sortPlain(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
}

void writeFiles(team::TeamJsonWriter& writer, const QMap<QString, QList<QUuid>>& files)
{
    // Keys sorted by their UTF-8 bytes, as the exchange form sorts keys;
    // the map's own order is by UTF-16 units.
    std::vector<std::pair<std::string, const QList<QUuid>*>> members;
    members.reserve(size_t(files.size()));
    // The pointers lead into `files`, which stays unchanged until the writing is done, so no id
    // list is copied.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        members.emplace_back(it.key().toStdString(), &it.value());
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    writer.beginObject();
    for (const auto& [name, ids] : members) {
        writer.key(name);
        writer.beginArray();
        for (const QUuid& id : *ids)
            writer.uuid(id);
        writer.endArray();
    }
    writer.endObject();
}

/// The words for one changed item, by kind.
struct ChangedNote {
    // Only a reference: the visitor must not outlive the title, which `note` ensures by using it
    // within one expression.
    const QString& title;

    QString operator()(const Change::Status& c) const { return quoted(title) + QStringLiteral(" · ") + label(c.to); }
    QString operator()(const Change::Accept&) const { return quoted(title) + QStringLiteral(" angenommen"); }
    // The change carries the page's own title, which stands without quotation marks before the
    // quoted assignment: Notizen in „Aufsatz“.
    QString operator()(const Change::Page& c) const { return c.title + QStringLiteral(" in ") + quoted(title); }
    QString operator()(const Change::Task& c) const
    {
        return quoted(title) + QStringLiteral(": Punkt ")
            + (c.done ? QStringLiteral("abgehakt") : QStringLiteral("wieder offen"));
    }
    QString operator()(const Change::AcceptDraft&) const
    {
        return QStringLiteral("Entwurf ") + quoted(title) + QStringLiteral(" angenommen");
    }
    QString operator()(const Change::RejectDraft&) const
    {
        return QStringLiteral("Entwurf ") + quoted(title) + QStringLiteral(" abgelehnt");
    }
};

} // namespace detail_workbench_outbox

QSet<QUuid> Outbox::written() const
{
    QSet<QUuid> ids;
    for (const QList<QUuid>& listed : files)
        for (const QUuid& id : listed)
            ids.insert(id);
    return ids;
}

QList<InboxChange> Outbox::unwritten() const
{
    // Collected once before the loop, since `written` walks all file lists on each call.
    const QSet<QUuid> inFiles = written();
    QList<InboxChange> result;
    for (const InboxChange& change : pending)
        if (!inFiles.contains(change.id))
            result.append(change);
    return result;
}

InboxChange Outbox::record(const Change& change, const QDateTime& at)
{
    InboxChange recorded{QUuid::createUuid(), at, change};
    pending.append(recorded);
    return recorded;
}

void Outbox::adopt(const InboxChange& change)
{
    // Only the id decides: a held change with the same id stays as it is, even if the other one
    // differs in content or time.
    const bool known = std::any_of(pending.cbegin(), pending.cend(),
                                   [&change](const InboxChange& held) { return held.id == change.id; });
    if (!known)
        pending.append(change);
}

bool Outbox::undo(const QUuid& id)
{
    // A change listed under a file may already have been read from the drive, so dropping the
    // local record would not take it back. Once `forget` has dropped the file's entry, the id can
    // be undone again.
    if (written().contains(id))
        return false;
    const auto found =
        std::find_if(pending.begin(), pending.end(), [&id](const InboxChange& held) { return held.id == id; });
    if (found == pending.end())
        return false;
    pending.erase(found);
    return true;
}

void Outbox::wrote(const QList<QUuid>& ids, const QString& file)
{
    // An empty list must not be stored: `confirm` asks whether all ids of a file are confirmed,
    // which holds for no ids at all, and would report the file as finished at once.
    if (!ids.isEmpty())
        files.insert(file, ids);
}

QStringList Outbox::confirm(const QSet<QString>& confirmed)
{
    // Pending changes and files are settled apart from each other. If a file holds A and B and
    // only A is confirmed, A leaves `pending` while the file keeps both ids. The file goes only
    // when a single call confirms A and B together, as earlier confirmations are not remembered
    // here.
    pending.removeIf([&confirmed](const InboxChange& held) { return confirmed.contains(json::uuidText(held.id)); });
    QStringList done;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const bool all = std::all_of(it.value().cbegin(), it.value().cend(),
                                     [&confirmed](const QUuid& id) { return confirmed.contains(json::uuidText(id)); });
        if (all)
            done.append(it.key());
    }
    detail_workbench_outbox::sortPlain(done);
    // Removed after the walk, because erasing from the map inside the loop would invalidate its
    // iterator.
    for (const QString& name : std::as_const(done))
        files.remove(name);
    return done;
}

void Outbox::forget(const QString& file)
{
    files.remove(file);
}

QStringList Outbox::forgetAllFiles()
{
    QStringList names = files.keys();
    // `keys` comes in the map's UTF-16 order, so the names need sorting again.
    detail_workbench_outbox::sortPlain(names);
    files.clear();
    return names;
}

QByteArray Outbox::encode() const
{
    team::TeamJsonWriter writer = form::writer();
    writer.beginObject();
    writer.key("files");
    detail_workbench_outbox::writeFiles(writer, files);
    writer.key("pending");
    writer.beginArray();
    for (const InboxChange& change : pending)
        writeJson(writer, change);
    writer.endArray();
    writer.endObject();
    return writer.take();
}

Outbox Outbox::decode(const QByteArray& bytes)
{
    const Json root = form::parse(bytes);
    json::requireObject(root);
    // Filled as a local value, so a throw halfway leaves the caller without a partial outbox. File
    // ids without a pending change are accepted: a partly confirmed file has them.
    Outbox outbox;
    const Json& files = json::required(root, "files");
    json::requireObject(files);
    for (auto it = files.begin(); it != files.end(); ++it) {
        form::requireArray(it.value());
        QList<QUuid> ids;
        ids.reserve(qsizetype(it.value().size()));
        for (const Json& id : it.value())
            ids.append(json::decodeUuid(id));
        outbox.files.insert(QString::fromStdString(it.key()), ids);
    }
    const Json& pending = json::required(root, "pending");
    form::requireArray(pending);
    for (const Json& change : pending)
        outbox.pending.append(InboxChange::read(change));
    return outbox;
}

size_t qHash(const Outbox& outbox, size_t seed) noexcept
{
    seed = qHashMulti(seed, outbox.pending);
    // The map is walked in key order, so equal outboxes feed the same sequence whatever the order
    // of insertion.
    for (auto it = outbox.files.cbegin(); it != outbox.files.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

std::optional<QString> note(const Change& change, const Outcome& outcome, const QString& title)
{
    using namespace detail_workbench_outbox;
    switch (outcome.kind) {
    case Outcome::Kind::changed:
        // The alternative held by the change picks the overload; a new kind of change does not
        // compile until `ChangedNote` has words for it.
        return std::visit(ChangedNote{title}, change.kind);
    case Outcome::Kind::conflict:
        return quoted(title) + QStringLiteral(": an beiden Geräten geschrieben, die iPhone-Fassung liegt als ")
            + quoted(outcome.title) + QStringLiteral(" daneben");
    case Outcome::Kind::unchanged:
    case Outcome::Kind::stale:
        break;
    }
    return std::nullopt;
}

std::optional<QString> summary(const QStringList& titles)
{
    if (titles.isEmpty())
        return std::nullopt;
    // Two titles at most are named, the rest counted: three give "A, B und eine weitere
    // Änderung.", five give "A, B und 3 weitere Änderungen."
    const QString head = titles.mid(0, 2).join(QStringLiteral(", "));
    QString tail;
    if (titles.size() == 3)
        tail = QStringLiteral(" und eine weitere Änderung");
    else if (titles.size() > 3)
        tail =
            QStringLiteral(" und ") + GermanFormat::number(titles.size() - 2) + QStringLiteral(" weitere Änderungen");
    return QStringLiteral("Vom iPhone übernommen: ") + head + tail + u'.';
}

std::optional<QString> syncLine(qint64 pending, qint64 unwritten, bool confirmed)
{
    // Unwritten changes take precedence: with 5 pending and 2 of them unwritten, the line speaks
    // of the 2 only. `confirmed` matters only when both counts are zero.
    if (unwritten == 1)
        return QStringLiteral("Eine Änderung wartet, bis die SSD steckt.");
    if (unwritten >= 2)
        return GermanFormat::number(unwritten) + QStringLiteral(" Änderungen warten, bis die SSD steckt.");
    const QString computer = PlatformWords::word(QStringLiteral("Mac"));
    const QString onDrive = QStringLiteral(" auf der SSD · der ") + computer
        + QStringLiteral(" übernimmt sie, sobald die SSD am ") + computer + QStringLiteral(" steckt.");
    if (pending == 1)
        return QStringLiteral("Eine Änderung") + onDrive;
    if (pending >= 2)
        return GermanFormat::number(pending) + QStringLiteral(" Änderungen") + onDrive;
    if (confirmed)
        return QStringLiteral("Der ") + computer + QStringLiteral(" hat deine Änderungen übernommen.");
    return std::nullopt;
}

} // namespace kelvast::tasks::WorkbenchExchange
