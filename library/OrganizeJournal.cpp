#include "library/OrganizeJournal.h"

#include "files/Posix.h"
#include "library/OrganizeCleanupFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace kelvast::OrganizeJournal {

namespace detail_OrganizeJournal {

using OrganizeCleanup::Action;
using OrganizeCleanup::Done;
using OrganizeCleanup::Skipped;

bool present(const QString& path)
{
    return OrganizeCleanup::ownAttributes(path).has_value();
}

std::optional<Caller> callerFrom(const std::string& text)
{
    for (const Caller caller : {Caller::run, Caller::merge, Caller::sweep})
        if (toString(caller).toStdString() == text)
            return caller;
    return std::nullopt;
}

Json textList(const QStringList& list)
{
    Json array = Json::array();
    for (const QString& text : list)
        array.push_back(text.toStdString());
    return array;
}

QStringList textsOf(const Json& value)
{
    QStringList list;
    if (value.is_array())
        for (const Json& entry : value)
            if (entry.is_string())
                list.append(QString::fromStdString(entry.get<std::string>()));
    return list;
}

Done doneRecord(const Action& action, const QString& original, const QString& now)
{
    Done done;
    done.action = action;
    done.original = original;
    done.now = now;
    return done;
}

/// `path` relative to `folder`, or absent when it does not lie below it.
std::optional<QString> below(const QString& path, const QString& folder)
{
    const QString base = OrganizeCleanup::standardized(folder);
    const QString clean = OrganizeCleanup::standardized(path);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!clean.startsWith(prefix) || clean.size() == prefix.size())
        return std::nullopt;
    return clean.mid(prefix.size());
}

/// Whether a move's record tells a move that happened: its item at the new
/// place and no longer at the old one (two spellings of one name: both).
bool moveHappened(const Done& done)
{
    if (!present(done.now))
        return false;
    return !present(done.original) || OrganizeCleanup::sameFileInFolder(done.original, done.now);
}

/// Removes our own partial copy (file or folder), never through a link.
bool removePartial(const QString& partial)
{
    const std::optional<OrganizeCleanup::Attributes> attributes = OrganizeCleanup::ownAttributes(partial);
    if (!attributes)
        return false;
    if (attributes->isFolder && !attributes->isLink)
        return QDir(partial).removeRecursively();
    return QFile::remove(partial);
}

/// Whether a folder still holds a file the merge would have moved.
bool holdsFiles(const QString& folder)
{
    const std::optional<OrganizeCleanup::Attributes> attributes = OrganizeCleanup::ownAttributes(folder);
    if (!attributes || !attributes->isFolder || attributes->isLink)
        return false;
    return !OrganizeCleanup::isEffectivelyEmpty(folder);
}

} // namespace detail_OrganizeJournal

using namespace detail_OrganizeJournal;

QString toString(Caller caller)
{
    switch (caller) {
    case Caller::run:
        return QStringLiteral("run");
    case Caller::merge:
        return QStringLiteral("merge");
    case Caller::sweep:
        return QStringLiteral("sweep");
    }
    return QStringLiteral("run");
}

QString untoldReason()
{
    return QStringLiteral("Quorvel wurde beendet, bevor das klar war. Es ist nichts daran geändert.");
}

QString notRunReason()
{
    return QStringLiteral("Quorvel wurde vorher beendet; das ist nicht mehr gelaufen.");
}

QString transferCopyStaysReason()
{
    return QStringLiteral(
        "Quorvel wurde beendet, bevor das Original in den Papierkorb kam. Die geprüfte Kopie bleibt.");
}

// ---- writing -----------------------------------------------------------------

Writer::Writer(const QString& path, const Header& header) : m_journal(path, 100)
{
    m_journal.setFlushInterval(std::chrono::seconds(1));
    Json record = {{"record", "header"},
                   {"date", json::isoString(header.date).toStdString()},
                   {"dateMs", header.date.toMSecsSinceEpoch()},
                   {"caller", toString(header.caller).toStdString()},
                   {"protected", textList(header.protectedPaths)},
                   {"volumes", textList(header.volumes)}};
    if (header.library)
        record["library"] = header.library->toStdString();
    if (header.startScore)
        record["startScore"] = *header.startScore;
    write(record, true);
}

void Writer::write(const Json& record, bool sync)
{
    m_journal.appendRecord(record, sync);
    ++m_records;
}

OrganizeCleanup::JournalSink Writer::sink()
{
    OrganizeCleanup::JournalSink sink;
    sink.list = [this](const QList<Action>& actions) {
        m_first = m_listed;
        m_listed += qint64(actions.size());
        m_current = m_first - 1;
        m_list = actions;
        Json list = Json::array();
        for (const Action& action : actions)
            list.push_back(action.toJson());
        write({{"record", "list"}, {"first", m_first}, {"actions", std::move(list)}}, true);
    };
    sink.begin = [this](qint64 index) {
        m_current = m_first + index;
        // A move's own record comes before it moves and begins it.
        if (index >= 0 && index < qint64(m_list.size()) && m_list.at(index).kind == Action::Kind::move)
            return;
        write({{"record", "begin"}, {"index", m_current}});
    };
    sink.step = [this](const QString& from, const QString& to) {
        // On the medium before the change: a copy written file by file is
        // slow beside one flush, and its record names the partial to remove.
        write({{"record", "step"}, {"index", m_current}, {"from", from.toStdString()}, {"to", to.toStdString()}}, true);
    };
    sink.done = [this](const Done& done) {
        const qint64 index = m_current - m_first;
        if (index >= 0 && index < qint64(m_list.size()) && done.action == m_list.at(index) && !done.files
            && !done.copied && !done.sources && !done.copy) {
            // The listed action itself: its record names it by index.
            Json record = {{"record", "moved"},
                           {"index", m_current},
                           {"from", done.original.toStdString()},
                           {"to", done.now.toStdString()}};
            if (done.created)
                record["created"] = textList(*done.created);
            write(record);
            return;
        }
        write({{"record", "done"}, {"index", m_current}, {"done", done.toJson()}});
    };
    sink.skipped = [this](const Skipped& skipped) {
        // A skipped action of the list that was never begun: its index is
        // found by its identity in the recovery.
        write({{"record", "skipped"}, {"index", m_current}, {"skipped", skipped.toJson()}});
    };
    return sink;
}

void Writer::end()
{
    m_journal.flush();
    write({{"record", "end"}}, true);
}

void markEnded(const QString& path)
{
    if (!present(path))
        return;
    try {
        OrganizeCleanup::DoneJournal journal(path);
        journal.appendRecord({{"record", "end"}}, true);
    } catch (const std::exception&) {
    }
}

// ---- reading -----------------------------------------------------------------

Contents read(const QString& path)
{
    Contents contents;
    for (const Json& line : OrganizeCleanup::DoneJournal::lines(path)) {
        try {
            const auto kind = line.find("record");
            if (kind == line.end() || !kind->is_string()) {
                // A bare done entry of an older journal.
                if (std::optional<Done> done = OrganizeCleanup::DoneJournal::doneOf(line))
                    contents.done.append({-1, std::move(*done)});
                continue;
            }
            const std::string record = kind->get<std::string>();
            if (record == "header") {
                Header header;
                if (const auto ms = line.find("dateMs"); ms != line.end() && ms->is_number_integer())
                    header.date = QDateTime::fromMSecsSinceEpoch(ms->get<qint64>(), Qt::UTC);
                else
                    header.date = json::decodeIso(line.at("date"));
                if (const auto caller = line.find("caller"); caller != line.end() && caller->is_string())
                    header.caller = callerFrom(caller->get<std::string>()).value_or(Caller::run);
                if (const auto library = line.find("library"); library != line.end() && library->is_string())
                    header.library = QString::fromStdString(library->get<std::string>());
                header.protectedPaths = textsOf(line.value("protected", Json::array()));
                header.volumes = textsOf(line.value("volumes", Json::array()));
                if (const auto score = line.find("startScore"); score != line.end() && score->is_number_integer())
                    header.startScore = score->get<qint64>();
                contents.header = header;
            } else if (record == "list") {
                const qint64 first = line.at("first").get<qint64>();
                QList<Action> actions;
                for (const Json& action : line.at("actions"))
                    actions.append(Action::fromJson(action));
                // Lists follow each other; a list out of place is damage.
                if (first != qint64(contents.actions.size()))
                    continue;
                contents.actions.append(actions);
            } else if (record == "begin") {
                contents.begun.append(line.at("index").get<qint64>());
            } else if (record == "step") {
                contents.steps.append(Step{line.at("index").get<qint64>(),
                                           QString::fromStdString(line.at("from").get<std::string>()),
                                           QString::fromStdString(line.at("to").get<std::string>())});
            } else if (record == "moved") {
                const qint64 index = line.at("index").get<qint64>();
                if (index < 0 || index >= qint64(contents.actions.size()))
                    continue;
                Done done;
                done.action = contents.actions.at(index);
                done.original = QString::fromStdString(line.at("from").get<std::string>());
                done.now = QString::fromStdString(line.at("to").get<std::string>());
                if (const auto created = line.find("created"); created != line.end())
                    done.created = textsOf(*created);
                contents.done.append({index, std::move(done)});
            } else if (record == "done") {
                contents.done.append({line.at("index").get<qint64>(), Done::fromJson(line.at("done"))});
            } else if (record == "skipped") {
                contents.skipped.append({line.at("index").get<qint64>(), Skipped::fromJson(line.at("skipped"))});
            } else if (record == "end") {
                contents.ended = true;
            }
        } catch (const std::exception&) {
            continue; // an unreadable record
        }
    }
    return contents;
}

// ---- recovery ----------------------------------------------------------------

bool placesPresent(const Contents& contents)
{
    if (contents.header && contents.header->library && !OrganizeCleanup::isFolder(*contents.header->library))
        return false;
    const QStringList volumes = contents.header ? contents.header->volumes : QStringList();
    QSet<QString> roots;
    for (const Action& action : contents.actions) {
        roots.insert(action.place);
        if (action.targetPlace)
            roots.insert(*action.targetPlace);
        if (action.keepPlace)
            roots.insert(*action.keepPlace);
    }
    for (const QString& root : std::as_const(roots)) {
        if (!OrganizeCleanup::isFolder(root))
            return false;
        const QString clean = OrganizeCleanup::standardized(root);
        for (const QString& volume : volumes) {
            const QString top = OrganizeCleanup::standardized(volume);
            if ((clean == top || clean.startsWith(top + QLatin1Char('/'))) && !OrganizeCleanup::isMountRoot(top))
                return false;
        }
    }
    return true;
}

namespace detail_OrganizeJournal {

/// The journal's records by the index of the action they belong to, and
/// how far the run got.
struct RecordsByAction {
    QMap<qint64, QList<Done>> done;
    QMap<qint64, QList<Step>> steps;
    QMap<qint64, QList<Skipped>> skipped;
    /// The actions that began: those with a begin record and every move
    /// with a result record.
    QSet<qint64> begun;
    /// The highest index any record names; -1 for none.
    qint64 reached = -1;
};

/// Sorts the records of `contents` by their action. A skipped entry of an
/// action that never began carries the index of the one begun before it:
/// it is matched to its action by identity, among the actions after that
/// one.
RecordsByAction sortedRecords(const Contents& contents)
{
    RecordsByAction sorted;
    sorted.begun = QSet<qint64>(contents.begun.cbegin(), contents.begun.cend());
    for (const auto& [index, done] : contents.done) {
        sorted.done[index].append(done);
        sorted.reached = std::max(sorted.reached, index);
        // A move's record begins it.
        if (index >= 0 && index < qint64(contents.actions.size())
            && contents.actions.at(index).kind == Action::Kind::move)
            sorted.begun.insert(index);
    }
    for (const Step& step : contents.steps) {
        sorted.steps[step.index].append(step);
        sorted.reached = std::max(sorted.reached, step.index);
    }
    for (const qint64 index : contents.begun)
        sorted.reached = std::max(sorted.reached, index);
    QList<std::pair<qint64, Skipped>> unplaced;
    for (const auto& [index, skipped] : contents.skipped) {
        if (index >= 0 && index < qint64(contents.actions.size()) && contents.actions.at(index) == skipped.action)
            sorted.skipped[index].append(skipped);
        else
            unplaced.append({index, skipped});
    }
    for (const auto& [index, skipped] : unplaced) {
        for (qint64 i = std::max<qint64>(index + 1, 0); i < qint64(contents.actions.size()); ++i) {
            if (!sorted.begun.contains(i) && !sorted.skipped.contains(i) && contents.actions.at(i) == skipped.action) {
                sorted.skipped[i].append(skipped);
                sorted.reached = std::max(sorted.reached, i);
                break;
            }
        }
    }
    return sorted;
}

/// The result records of `action` whose change reached the disk. A move
/// killed between making its folders and moving leaves them empty: they are
/// ours (the record names them), and only an empty folder is removed.
QList<Done> happenedOf(const Action& action, const QList<Done>& records)
{
    QList<Done> happened;
    for (const Done& done : records) {
        if (done.action.kind != Action::Kind::move || moveHappened(done)) {
            happened.append(done);
            continue;
        }
        QStringList created = done.created.value_or(QStringList());
        std::reverse(created.begin(), created.end());
        for (const QString& folder : std::as_const(created)) {
            const std::optional<OrganizeCleanup::Attributes> attributes = OrganizeCleanup::ownAttributes(folder);
            if (below(folder, action.place) && attributes && attributes->isFolder && !attributes->isLink)
                QDir().rmdir(folder);
        }
    }
    return happened;
}

/// An action whose result is told from the disk, with what the journal
/// holds of it.
struct Untold {
    const Action& action;
    /// Where the action's item lay before it.
    QString source;
    /// Its result records, and those whose change reached the disk.
    const QList<Done>& records;
    const QList<Done>& happened;
    const QList<Step>& steps;
    bool begun = false;
    /// A later action is named, or the run ended.
    bool over = false;
};

/// Where the item that lay at a path lies in the Trash now; absent when it
/// is not there.
using InTrash = std::function<std::optional<QString>(const QString& original)>;

/// A move or merge: by where its items are; a merge's twins sent to the
/// Trash whose record was not written count as done.
void tellMove(const Untold& untold, const InTrash& inTrash, OrganizeCleanup::Outcome& outcome)
{
    const Action& action = untold.action;
    const QString& source = untold.source;
    const QString target = OrganizeCleanup::appended(action.place, action.target.value_or(QString()));
    const bool merges = action.merges.value_or(false);
    QSet<QString> recordedTwins;
    for (const Done& done : untold.records)
        if (done.action.kind == Action::Kind::trashDuplicate)
            recordedTwins.insert(done.original);
    outcome.done.append(untold.happened);
    for (const Step& step : untold.steps) {
        if (!step.to.isEmpty() || recordedTwins.contains(step.from) || present(step.from))
            continue;
        const std::optional<QString> trashed = inTrash(step.from);
        const std::optional<QString> relative = below(step.from, source);
        if (!trashed || !relative) {
            outcome.skipped.append(Skipped{action, untoldReason()});
            continue;
        }
        Action duplicate;
        duplicate.kind = Action::Kind::trashDuplicate;
        duplicate.place = action.place;
        duplicate.path = action.path + QLatin1Char('/') + *relative;
        duplicate.keep = action.target.value_or(QString()) + QLatin1Char('/') + *relative;
        outcome.done.append(doneRecord(duplicate, step.from, *trashed));
    }
    if (merges && !untold.records.isEmpty()) {
        if (holdsFiles(source))
            outcome.skipped.append(Skipped{action, notRunReason()});
        return;
    }
    if (!untold.happened.isEmpty())
        return;
    if (present(source)) {
        // Recorded but not made, or never reached.
        outcome.skipped.append(Skipped{action, notRunReason()});
        return;
    }
    // No record of it reached the disk: the item tells where it is.
    const std::optional<OrganizeCleanup::Attributes> moved = OrganizeCleanup::ownAttributes(target);
    if (untold.records.isEmpty() && moved && !moved->isLink && !merges) {
        outcome.done.append(doneRecord(action, source, target));
        return;
    }
    outcome.skipped.append(Skipped{action, untoldReason()});
}

/// A step to the Trash: by the Trash.
void tellTrash(const Untold& untold, const InTrash& inTrash, OrganizeCleanup::Outcome& outcome)
{
    if (!untold.happened.isEmpty()) {
        outcome.done.append(untold.happened);
        return;
    }
    if (present(untold.source)) {
        outcome.skipped.append(Skipped{untold.action, notRunReason()});
        return;
    }
    if (const std::optional<QString> trashed = inTrash(untold.source)) {
        outcome.done.append(doneRecord(untold.action, untold.source, *trashed));
        return;
    }
    outcome.skipped.append(Skipped{untold.action, untoldReason()});
}

/// A copy: by the SHA-256 of its finished files; the partials the journal
/// names go.
void tellCopy(const Untold& untold, Recovered& recovered)
{
    OrganizeCleanup::Outcome& outcome = recovered.outcome;
    const Action& action = untold.action;
    if (!untold.happened.isEmpty()) {
        outcome.done.append(untold.happened);
        return;
    }
    const QString destination =
        OrganizeCleanup::appended(action.targetPlace.value_or(QString()), action.target.value_or(QString()));
    Done done = doneRecord(action, untold.source, destination);
    QStringList copied;
    QStringList sources;
    for (const Step& step : untold.steps) {
        const QString partial = OrganizeCleanup::partialName(step.to);
        if (removePartial(partial))
            recovered.partialsRemoved.append(partial);
        const std::optional<QString> relative = below(step.to, destination);
        const std::optional<QString> sourceRelative = below(step.from, untold.source);
        if (!relative || !sourceRelative || !present(step.to))
            continue;
        const std::optional<QString> digest = OrganizeCleanup::contentDigest(step.to);
        if (!digest || OrganizeCleanup::contentDigest(step.from) != digest)
            continue;
        copied.append(*relative);
        sources.append(*sourceRelative);
    }
    if (copied.isEmpty()) {
        outcome.skipped.append(Skipped{action, untold.begun ? untoldReason() : notRunReason()});
        return;
    }
    done.files = qint64(copied.size());
    done.copied = copied;
    done.sources = sources;
    outcome.done.append(std::move(done));
    if (untold.begun && !untold.over)
        outcome.skipped.append(Skipped{action, notRunReason()});
}

/// A transfer: by its copy and the Trash; the partial the journal names
/// goes.
void tellTransfer(const Untold& untold, const InTrash& inTrash, Recovered& recovered)
{
    OrganizeCleanup::Outcome& outcome = recovered.outcome;
    const Action& action = untold.action;
    const QString destination =
        OrganizeCleanup::appended(action.targetPlace.value_or(QString()), action.target.value_or(QString()));
    const QString partial = OrganizeCleanup::partialName(destination);
    const bool named = std::any_of(untold.steps.cbegin(), untold.steps.cend(),
                                   [&](const Step& step) { return step.to == destination; });
    if (named && removePartial(partial))
        recovered.partialsRemoved.append(partial);
    if (!untold.happened.isEmpty()) {
        outcome.done.append(untold.happened);
        return;
    }
    if (present(untold.source)) {
        outcome.skipped.append(
            Skipped{action, named && present(destination) ? transferCopyStaysReason() : notRunReason()});
        return;
    }
    const std::optional<QString> trashed = inTrash(untold.source);
    if (trashed && present(destination)) {
        Done done = doneRecord(action, untold.source, *trashed);
        done.copy = destination;
        outcome.done.append(std::move(done));
        return;
    }
    outcome.skipped.append(Skipped{action, untoldReason()});
}

/// A note: only by its records.
void tellNote(const Untold& untold, OrganizeCleanup::Outcome& outcome)
{
    if (!untold.happened.isEmpty()) {
        outcome.done.append(untold.happened);
        return;
    }
    outcome.skipped.append(Skipped{untold.action, untold.begun ? untoldReason() : notRunReason()});
}

} // namespace detail_OrganizeJournal

Recovered recover(const Contents& contents, const TrashFinder& findInTrash)
{
    Recovered recovered;
    OrganizeCleanup::Outcome& outcome = recovered.outcome;
    outcome.date = contents.header ? contents.header->date : QDateTime::currentDateTimeUtc();
    const QDateTime since = outcome.date;
    const InTrash inTrash = [&](const QString& original) -> std::optional<QString> {
        return findInTrash ? findInTrash(original, since) : std::nullopt;
    };

    const RecordsByAction sorted = sortedRecords(contents);
    for (qint64 i = 0; i < qint64(contents.actions.size()); ++i) {
        const Action& action = contents.actions.at(i);
        const QList<Done> records = sorted.done.value(i);
        const QList<Skipped> skipped = sorted.skipped.value(i);
        const bool begun = sorted.begun.contains(i);
        // An action is over once a later one is named, or the run ended.
        const bool over = i < sorted.reached || contents.ended;
        const QList<Done> happened = happenedOf(action, records);

        if (over && (begun || !skipped.isEmpty())) {
            outcome.done.append(happened);
            outcome.skipped.append(skipped);
            continue;
        }
        if (!begun && !skipped.isEmpty()) {
            outcome.skipped.append(skipped);
            continue;
        }

        // Told from the disk.
        const QList<Step> steps = sorted.steps.value(i);
        const Untold untold{
            action, OrganizeCleanup::appended(action.place, action.path), records, happened, steps, begun, over};
        switch (action.kind) {
        case Action::Kind::move:
            tellMove(untold, inTrash, outcome);
            break;
        case Action::Kind::trash:
        case Action::Kind::trashDuplicate:
            tellTrash(untold, inTrash, outcome);
            break;
        case Action::Kind::copy:
            tellCopy(untold, recovered);
            break;
        case Action::Kind::transfer:
            tellTransfer(untold, inTrash, recovered);
            break;
        case Action::Kind::note:
            tellNote(untold, outcome);
            break;
        }
    }
    return recovered;
}

} // namespace kelvast::OrganizeJournal
