/*
 * Holds the stage table, the operations on a portfolio's entries and the portfolio's JSON form.
 * Most changes to one entry take the same path: a copy comes from `entry` or `taken`, is altered,
 * and goes back through `update`, which finds its place by path. Reading passes the bytes through
 * `fromJson` and `entryFrom`, where one faulty entry rejects the whole file, and `read` turns the
 * decoding errors into a `LoadProblem`. Writing goes the other way through `entryJson` and
 * `toJson`.
 */
#include "unsplash/UnsplashPortfolio.h"

#include "files/CacheFile.h"
#include "unsplash/UnsplashStoredJson.h"

#include <QFileInfo>

#include <algorithm>

namespace kelvast::unsplash {

namespace detail_UnsplashPortfolio {

// `raw` is the text stored in the file, `label` the one for display. Both are read as Latin-1.
struct StateRow {
    UnsplashPortfolioState state;
    const char* raw;
    const char* label;
};

// The rows must follow the order of the enumerators, because `row` takes the enumerator's number
// as index: `submitted` is 2 and finds the third row. Changing a raw text makes files that already
// contain it undecodable.
constexpr StateRow stateRows[] = {
    {UnsplashPortfolioState::candidate, "candidate", "Kandidat"},
    {UnsplashPortfolioState::prepared, "prepared", "Bereitgestellt"},
    {UnsplashPortfolioState::submitted, "submitted", "Eingereicht"},
    {UnsplashPortfolioState::online, "online", "Online"},
};

const StateRow& row(UnsplashPortfolioState state)
{
    return stateRows[std::size_t(state)];
}

Json dateText(const QDateTime& date)
{
    return detail_UnsplashStoredJson::wholeSecondDate(date);
}

/// Only the form the file is written in: UTC, whole seconds, "Z".
QDateTime strictDate(const Json& value)
{
    return detail_UnsplashStoredJson::strictWholeSecondDate(value);
}

// None only when `optionalMember` finds nothing; whatever it finds has to pass `strictDate`.
std::optional<QDateTime> optionalDate(const Json& object, const char* key)
{
    const Json* member = json::optionalMember(object, key);
    return member ? std::optional<QDateTime>(strictDate(*member)) : std::nullopt;
}

// An empty text in the file stays a set value and does not become none.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* member = json::optionalMember(object, key);
    return member ? std::optional<QString>(member->get<QString>()) : std::nullopt;
}

// The braces yield a JSON object because each element is a pair that begins with a text. These
// five members are written even when empty.
Json entryJson(const UnsplashPortfolioEntry& entry)
{
    Json json{
        {"path", entry.path},
        {"state", unsplashPortfolioState::rawValue(entry.state)},
        {"metadata", entry.metadata.toJson()},
        {"markedAt", dateText(entry.markedAt)},
        {"confirmedChecks", entry.confirmedChecks},
    };
    // Optional values are left out when unset, which `optionalDate` and `optionalText` read back
    // as none.
    if (entry.preparedAt)
        json["preparedAt"] = dateText(*entry.preparedAt);
    if (entry.preparedFile)
        json["preparedFile"] = *entry.preparedFile;
    if (entry.submittedAt)
        json["submittedAt"] = dateText(*entry.submittedAt);
    if (entry.photoID)
        json["photoID"] = *entry.photoID;
    if (entry.metadataSentAt)
        json["metadataSentAt"] = dateText(*entry.metadataSentAt);
    return json;
}

// Path, stage and `markedAt` must be present. Without metadata or checks the entry keeps its empty
// defaults.
UnsplashPortfolioEntry entryFrom(const Json& json)
{
    json::requireObject(json);
    UnsplashPortfolioEntry entry;
    entry.path = json::required(json, "path").get<RelativePath>();
    const QString state = json::required(json, "state").get<QString>();
    const auto known = unsplashPortfolioState::fromRawValue(state);
    // Falling back to `candidate` here would let the next save overwrite the stage that was
    // stored.
    if (!known)
        throw DecodingError(QStringLiteral("Unbekannte Stufe: ") + state);
    entry.state = *known;
    if (const Json* metadata = json::optionalMember(json, "metadata"))
        entry.metadata = UnsplashPhotoMetadata::fromJson(*metadata);
    entry.markedAt = strictDate(json::required(json, "markedAt"));
    entry.preparedAt = optionalDate(json, "preparedAt");
    entry.preparedFile = optionalText(json, "preparedFile");
    entry.submittedAt = optionalDate(json, "submittedAt");
    entry.photoID = optionalText(json, "photoID");
    entry.metadataSentAt = optionalDate(json, "metadataSentAt");
    if (const Json* checks = json::optionalMember(json, "confirmedChecks"))
        entry.confirmedChecks = checks->get<QStringList>();
    return entry;
}

} // namespace detail_UnsplashPortfolio

namespace unsplashPortfolioState {

QString rawValue(UnsplashPortfolioState state)
{
    return QString::fromLatin1(detail_UnsplashPortfolio::row(state).raw);
}

// The comparison is exact, including case: "online" is found, the label "Online" is not.
std::optional<UnsplashPortfolioState> fromRawValue(const QString& raw)
{
    for (const auto& row : detail_UnsplashPortfolio::stateRows) {
        if (raw == QLatin1String(row.raw))
            return row.state;
    }
    return std::nullopt;
}

QString label(UnsplashPortfolioState state)
{
    return QString::fromLatin1(detail_UnsplashPortfolio::row(state).label);
}

std::optional<UnsplashPortfolioState> next(UnsplashPortfolioState state)
{
    // Keeps the addition within the enumerators: `submitted` (2) gives 3, `online`, but 3 + 1
    // would name no stage.
    if (state == UnsplashPortfolioState::online)
        return std::nullopt;
    return UnsplashPortfolioState(int(state) + 1);
}

} // namespace unsplashPortfolioState

// The stage is not set here; it comes from the field's default, `candidate`.
UnsplashPortfolioEntry UnsplashPortfolioEntry::fresh(const RelativePath& path, const QDateTime& at)
{
    UnsplashPortfolioEntry entry;
    entry.path = path;
    entry.markedAt = at;
    return entry;
}

// The `setMetadata` that takes a photo id clears `metadataSentAt` and so can make this true;
// `markMetadataSent` makes it false again.
bool UnsplashPortfolioEntry::hasPendingMetadata() const
{
    return state == UnsplashPortfolioState::online && photoID && !metadataSentAt && !metadata.isEmpty();
}

// The answer is a copy, so altering it has no effect on the portfolio until it is passed to
// `update`.
std::optional<UnsplashPortfolioEntry> UnsplashPortfolio::entry(const RelativePath& path) const
{
    for (const UnsplashPortfolioEntry& candidate : entries) {
        if (candidate.path == path)
            return candidate;
    }
    return std::nullopt;
}

QList<UnsplashPortfolioEntry> UnsplashPortfolio::entriesIn(UnsplashPortfolioState state) const
{
    QList<UnsplashPortfolioEntry> result;
    for (const UnsplashPortfolioEntry& candidate : entries) {
        if (candidate.state == state)
            result.append(candidate);
    }
    return result;
}

// A new entry is not in the list yet; the caller has to hand it to `update`.
UnsplashPortfolioEntry UnsplashPortfolio::taken(const RelativePath& path, const QDateTime& at) const
{
    return entry(path).value_or(UnsplashPortfolioEntry::fresh(path, at));
}

// Marking a path again keeps its stage, its texts and the first `markedAt`.
void UnsplashPortfolio::mark(const RelativePath& path, const QDateTime& at)
{
    if (!entry(path))
        entries.append(UnsplashPortfolioEntry::fresh(path, at));
}

// Goes through the whole list, so several entries with this path go at once, whereas `update`
// touches only the first.
void UnsplashPortfolio::unmark(const RelativePath& path)
{
    entries.removeIf([&](const UnsplashPortfolioEntry& candidate) {
        return candidate.path == path && candidate.state != UnsplashPortfolioState::online;
    });
}

// Replacing in place keeps the entry's position in the list. The stage is not compared with the
// old one, so a caller can also move an entry back.
void UnsplashPortfolio::update(const UnsplashPortfolioEntry& changed)
{
    for (UnsplashPortfolioEntry& candidate : entries) {
        if (candidate.path == changed.path) {
            candidate = changed;
            return;
        }
    }
    entries.append(changed);
}

// Stage, photo id and `metadataSentAt` stay as they are; a path without an entry becomes a
// candidate with these texts.
void UnsplashPortfolio::setMetadata(const UnsplashPhotoMetadata& metadata, const RelativePath& path,
                                    const QDateTime& at)
{
    UnsplashPortfolioEntry changed = taken(path, at);
    changed.metadata = metadata;
    update(changed);
}

// Works from any stage and also for a path without an entry, which goes straight to online. The
// preparation and submission dates are not filled in, so an online entry may lack both.
void UnsplashPortfolio::setMetadata(const UnsplashPhotoMetadata& metadata, const RelativePath& path,
                                    const QString& photoID, const QDateTime& at)
{
    UnsplashPortfolioEntry changed = taken(path, at);
    changed.metadata = metadata;
    changed.state = UnsplashPortfolioState::online;
    changed.photoID = photoID;
    changed.metadataSentAt.reset();
    update(changed);
}

void UnsplashPortfolio::setCheck(const QString& id, bool confirmed, const RelativePath& path)
{
    std::optional<UnsplashPortfolioEntry> changed = entry(path);
    if (!changed)
        return;
    if (confirmed)
        changed->confirmedChecks.append(id);
    else
        changed->confirmedChecks.removeAll(id);
    // `std::unique` removes only neighbouring duplicates, so sorting has to come first. Confirming
    // "a" when "a", "c" are stored gives "a", "c", "a", then sorted "a", "a", "c", and finally
    // "a", "c".
    std::sort(changed->confirmedChecks.begin(), changed->confirmedChecks.end());
    changed->confirmedChecks.erase(std::unique(changed->confirmedChecks.begin(), changed->confirmedChecks.end()),
                                   changed->confirmedChecks.end());
    update(*changed);
}

// The first obstacle found decides the verdict: no paths, then the license, then blocked paths,
// then open ones. With paths A, B, C, A blocked and only C ready, A is collected as blocked and A
// and B as open; the answer is `blocked` with A alone. The entries themselves are not consulted,
// and a path that is both blocked and ready counts as blocked.
UnsplashPreparation UnsplashPortfolio::preparation(const QList<RelativePath>& paths, const QSet<RelativePath>& ready,
                                                   const QSet<RelativePath>& blocked) const
{
    using Kind = UnsplashPreparation::Kind;
    if (paths.isEmpty())
        return {Kind::nothingReady, {}};
    if (!licenseConfirmedAt)
        return {Kind::needsLicense, {}};
    QList<RelativePath> blockedPaths;
    QList<RelativePath> openPaths;
    for (const RelativePath& path : paths) {
        if (blocked.contains(path))
            blockedPaths.append(path);
        if (!ready.contains(path))
            openPaths.append(path);
    }
    if (!blockedPaths.isEmpty())
        return {Kind::blocked, blockedPaths};
    if (!openPaths.isEmpty())
        return {Kind::open, openPaths};
    return {Kind::ready, paths};
}

void UnsplashPortfolio::markPrepared(const RelativePath& path, const QString& file, const QDateTime& at)
{
    UnsplashPortfolioEntry changed = taken(path, at);
    // An entry already submitted or online keeps its stage when another copy is prepared; only the
    // date and file change.
    if (changed.state == UnsplashPortfolioState::candidate)
        changed.state = UnsplashPortfolioState::prepared;
    changed.preparedAt = at;
    changed.preparedFile = file;
    update(changed);
}

// A candidate may skip `prepared`. An online entry keeps its stage but still receives a submission
// date if it had none.
void UnsplashPortfolio::markSubmitted(const RelativePath& path, const QDateTime& at)
{
    UnsplashPortfolioEntry changed = taken(path, at);
    if (changed.state != UnsplashPortfolioState::online)
        changed.state = UnsplashPortfolioState::submitted;
    if (!changed.submittedAt)
        changed.submittedAt = at;
    update(changed);
}

void UnsplashPortfolio::markMetadataSent(const RelativePath& path, const QDateTime& at)
{
    std::optional<UnsplashPortfolioEntry> changed = entry(path);
    if (!changed)
        return;
    changed->metadataSentAt = at;
    update(*changed);
}

// A match whose path has no entry is ignored and adds none. If two matches share a path, the path
// is listed once, but the later match's photo id remains.
QList<RelativePath> UnsplashPortfolio::apply(const QList<UnsplashMatch>& matches)
{
    QList<RelativePath> wentOnline;
    for (const UnsplashMatch& match : matches) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const UnsplashPortfolioEntry& e) { return e.path == match.path; });
        if (found == entries.end())
            continue;
        // Has to be asked before the stage is set below; afterwards each entry would already look
        // online and nothing would be listed.
        if (found->state != UnsplashPortfolioState::online)
            wentOnline.append(found->path);
        found->state = UnsplashPortfolioState::online;
        found->photoID = match.photoID;
    }
    return wentOnline;
}

// `allCases` sets the order of the parts, and stages without entries are skipped. One candidate
// and three submitted photos give "1 Kandidat · 3 eingereicht"; only the candidates need a
// separate singular.
QString UnsplashPortfolio::summary() const
{
    QStringList parts;
    for (UnsplashPortfolioState state : unsplashPortfolioState::allCases) {
        const qsizetype count = std::count_if(entries.begin(), entries.end(),
                                              [&](const UnsplashPortfolioEntry& e) { return e.state == state; });
        if (count == 0)
            continue;
        const QString number = QString::number(count);
        switch (state) {
        case UnsplashPortfolioState::candidate:
            parts.append(count == 1 ? QStringLiteral("1 Kandidat") : number + QStringLiteral(" Kandidaten"));
            break;
        case UnsplashPortfolioState::prepared:
            parts.append(number + QStringLiteral(" bereitgestellt"));
            break;
        case UnsplashPortfolioState::submitted:
            parts.append(number + QStringLiteral(" eingereicht"));
            break;
        case UnsplashPortfolioState::online:
            parts.append(number + QStringLiteral(" online"));
            break;
        }
    }
    if (parts.isEmpty())
        return QStringLiteral("Noch nichts für Unsplash markiert");
    return parts.join(QStringLiteral(" · "));
}

// The list is written even when empty, because `fromJson` requires it, and in entry order, which
// therefore survives saving.
Json UnsplashPortfolio::toJson() const
{
    Json list = Json::array();
    for (const UnsplashPortfolioEntry& entry : entries)
        list.push_back(detail_UnsplashPortfolio::entryJson(entry));
    Json json{{"entries", std::move(list)}};
    if (licenseConfirmedAt)
        json["licenseConfirmedAt"] = detail_UnsplashPortfolio::dateText(*licenseConfirmedAt);
    return json;
}

UnsplashPortfolio UnsplashPortfolio::fromJson(const Json& json)
{
    json::requireObject(json);
    const Json& list = json::required(json, "entries");
    // Looping over a JSON object would visit its values, so anything but an array is rejected
    // first.
    if (!list.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: entries"));
    UnsplashPortfolio portfolio;
    for (const Json& entry : list)
        portfolio.entries.append(detail_UnsplashPortfolio::entryFrom(entry));
    portfolio.licenseConfirmedAt = detail_UnsplashPortfolio::optionalDate(json, "licenseConfirmedAt");
    return portfolio;
}

std::variant<UnsplashPortfolio, UnsplashPortfolio::LoadProblem> UnsplashPortfolio::read(const QString& path,
                                                                                        qint64 limit)
{
    const QFileInfo info(path);
    // `exists` follows links and is false for a link whose target is gone. The second test sends
    // such a link on to the read instead of reporting `missing`.
    if (!info.exists() && !info.isSymLink())
        return LoadProblem::missing;
    bool tooLarge = false;
    const std::optional<QByteArray> bytes = cachefile::read(path, limit, &tooLarge);
    // Asked before the bytes, so that a file over the limit is not reported as unreadable.
    if (tooLarge)
        return LoadProblem::tooLarge;
    if (!bytes)
        return LoadProblem::unreadable;
    // `DecodingError` comes from the checks here, `Json::exception` from the JSON library, for
    // example on a value of the wrong type. Both handlers are empty and fall through to
    // `unreadable`; other exceptions reach the caller.
    try {
        return fromJson(json::parse(*bytes));
    } catch (const DecodingError&) {
    } catch (const Json::exception&) {
    }
    return LoadProblem::unreadable;
}

// Uses the default size limit and drops the reason for a failure; callers that need it use `read`.
std::optional<UnsplashPortfolio> UnsplashPortfolio::load(const QString& path)
{
    auto result = read(path);
    if (auto* portfolio = std::get_if<UnsplashPortfolio>(&result))
        return std::move(*portfolio);
    return std::nullopt;
}

// The text is complete before `cachefile::write` starts, so an error while building it cannot
// touch the file.
void UnsplashPortfolio::save(const QString& path) const
{
    cachefile::write(path, json::pretty(toJson()));
}

} // namespace kelvast::unsplash
