#include "library/OrganizePlanner.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/Saturating.h"
#include "library/OrganizeKind.h"
#include "library/OrganizeName.h"

#include <QStringList>

#include <utility>

namespace kelvast {

namespace detail_OrganizePlanner {

using Main = OrganizeFolder::Main;
using ID = OrganizeTemplate::ID;

// The calendar the survey takes file years in, so month and day agree with
// the folder's year.
const Calendar& berlin()
{
    static const Calendar calendar = [] {
        std::optional<Calendar> zone = Calendar::create(QStringLiteral("Europe/Berlin"));
        return zone ? std::move(*zone) : Calendar::system();
    }();
    return calendar;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Target, reason and review flag of one folder.
struct Placement {
    QString target;
    QString reason;
    bool review = false;
};

// The date pieces of a folder's target: the year (or "Ohne Jahr"), year and
// month, year, month and day, the month and day taken from the earliest
// file. Worked out only for the templates that name months or days.
struct DateNames {
    QString year;
    QString yearMonth;
    QString day;
};

DateNames dateNames(const OrganizeFolder& folder, const std::optional<int>& year, bool withMonth)
{
    DateNames names;
    names.year = year ? QString::number(*year) : QStringLiteral("Ohne Jahr");
    names.yearMonth = names.year;
    names.day = names.year;
    if (withMonth && folder.first)
        if (const std::optional<Calendar::Components> parts = berlin().components(*folder.first)) {
            names.yearMonth = names.year + QLatin1Char('-') + twoDigits(parts->month);
            names.day = names.yearMonth + QLatin1Char('-') + twoDigits(parts->day);
        }
    return names;
}

Placement byContent(const OrganizeFolder& folder, const std::optional<int>& year, Main main, ID templateId)
{
    if (folder.path.isEmpty())
        return {QStringLiteral("Eingang/Lose Dateien"), QStringLiteral("Lose Dateien in der obersten Ebene"), true};
    const QString title = folder.title();
    if (main == Main::other || main == Main::empty)
        return {QStringLiteral("Eingang/") + title, QStringLiteral("Keine Aufnahmen, du entscheidest"), true};
    if (main == Main::lightroom) {
        switch (templateId) {
        case ID::kelvast:
            return {QStringLiteral("Lightroom"), QStringLiteral("Lightroom-Katalog, gehört nicht in die Bibliothek"),
                    true};
        case ID::davinci:
            return {QStringLiteral("Lightroom"), QStringLiteral("Lightroom-Katalog, kein Schnittprojekt"), true};
        case ID::lightroom:
            return {QStringLiteral("Lightroom/Katalog"), QStringLiteral("Katalog getrennt von den Fotos"), false};
        case ID::ssd:
            return {QStringLiteral("Lightroom/Katalog"), QStringLiteral("Kataloge in Lightroom"), false};
        }
    }

    const bool withMonth = templateId == ID::davinci || templateId == ID::lightroom;
    const DateNames date = dateNames(folder, year, withMonth);
    const QString slash = QStringLiteral("/");
    const QString space = QStringLiteral(" ");
    const QString yearTitle = date.year + slash + title;
    switch (templateId) {
    case ID::kelvast:
        if (main == Main::davinci)
            return {QStringLiteral("Projekte/") + yearTitle,
                    QStringLiteral("DaVinci-Projekt, gehört nicht in die Bibliothek"), true};
        return {yearTitle, QStringLiteral("Aufnahmen: Jahr und Abenteuer"), false};
    case ID::davinci: {
        const QString project = QStringLiteral("Projekte/") + date.year + slash + date.yearMonth + space + title;
        if (main == Main::photos)
            return {project + QStringLiteral("/01 Footage"), QStringLiteral("Fotos für ein Projekt"), true};
        return {project, QStringLiteral("Projekt nach Jahr und Monat"), false};
    }
    case ID::lightroom:
        if (main == Main::video)
            return {QStringLiteral("Videos/") + yearTitle, QStringLiteral("Videos verwaltet Lightroom nur am Rand"),
                    true};
        if (main == Main::davinci)
            return {QStringLiteral("Projekte/") + yearTitle,
                    QStringLiteral("DaVinci-Projekt, gehört nicht zu den Fotos"), true};
        return {QStringLiteral("Fotos/") + date.year + slash + date.day + space + title,
                QStringLiteral("Fotos nach Jahr und Tag"), false};
    case ID::ssd:
        if (main == Main::video || main == Main::davinci)
            return {QStringLiteral("Projekte/") + yearTitle, QStringLiteral("Schnitt und Videos in Projekte"), false};
        return {QStringLiteral("Bibliothek/") + yearTitle, QStringLiteral("Aufnahmen in die Bibliothek"), false};
    }
    return {};
}

// Whether "preset" stands in the text in any mix of ASCII cases. Only ASCII
// letters lower-case to the letters of "preset", so a path without them
// needs no lower-casing.
bool mentionsPreset(const QString& text)
{
    static constexpr char16_t word[] = u"preset";
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, last = text.size() - 6; i <= last; ++i) {
        // `| 0x20` folds exactly the upper-case ASCII letter onto its lower case.
        qsizetype k = 0;
        while (k < 6 && char16_t(data[i + k] | 0x20) == word[k])
            ++k;
        if (k == 6)
            return true;
    }
    return false;
}

// Presets go to the Lightroom area of the layouts that have one, unless
// they already lie there; elsewhere they stay. Absent for other folders.
std::optional<QString> presetTarget(const OrganizeFolder& folder, ID templateId)
{
    if (folder.path.isEmpty() || !mentionsPreset(folder.path))
        return std::nullopt;
    const QString lowerPath = organizekind::lowered(folder.path);
    if (!lowerPath.contains(QLatin1String("preset")))
        return std::nullopt;
    if ((templateId == ID::lightroom || templateId == ID::ssd)
        && !lowerPath.startsWith(QLatin1String("lightroom/presets")))
        return QStringLiteral("Lightroom/Presets/") + folder.name();
    return folder.path;
}

int auxiliaryFiles(const OrganizeFolder& folder)
{
    return folder.count(
        {OrganizeKind::davinciCache, OrganizeKind::lightroomPreviews, OrganizeKind::proxy, OrganizeKind::sidecar});
}

// A folder whose entries all are helper files (or that has none).
bool holdsOnlyHelpers(const OrganizeFolder& folder)
{
    if (folder.count({OrganizeKind::lightroomCatalog, OrganizeKind::davinciProject, OrganizeKind::davinciArchive,
                      OrganizeKind::rawPhoto, OrganizeKind::photo, OrganizeKind::video})
        > 0)
        return false;
    return folder.totalFiles() == auxiliaryFiles(folder);
}

// Source and target name the same place: equal but for case, or the same
// parent with a last component of the same title whose years do not differ
// ("2026-11-04 Japan" fits "2026-11-03 Japan").
// The non-empty pieces of a path between "/" (lower-casing keeps them).
qsizetype pieceCount(QStringView path)
{
    qsizetype count = 0;
    for (const QStringView piece : path.tokenize(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Q_UNUSED(piece);
        ++count;
    }
    return count;
}

bool matches(const QString& lowerSource, const QString& target)
{
    // Equal paths have as many pieces; so do the paths of the second rule.
    if (pieceCount(lowerSource) != pieceCount(target))
        return false;
    const QString lowerTarget = organizekind::lowered(target);
    if (lowerSource == lowerTarget)
        return true;
    // Empty pieces do not count: "a//b/" has the parts "a" and "b".
    const QList<QStringView> s = QStringView(lowerSource).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QList<QStringView> g = QStringView(lowerTarget).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (s.size() != g.size() || s.size() < 2)
        return false;
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i] != g[i])
            return false;
    if (organizekind::lowered(OrganizeName::title(s.last())) != organizekind::lowered(OrganizeName::title(g.last())))
        return false;
    const std::optional<int> sourceYear = OrganizeName::year(s.last());
    const std::optional<int> targetYear = OrganizeName::year(g.last());
    return !sourceYear || !targetYear || *sourceYear == *targetYear;
}

bool isAtOrBelow(const QString& lowerPath, QLatin1String folder)
{
    return lowerPath == folder
        || (lowerPath.startsWith(folder) && lowerPath.size() > folder.size()
            && lowerPath.at(folder.size()) == QLatin1Char('/'));
}

OrganizeProposal::State stateOf(const QString& lowerSource, const QString& target, Main main, bool review)
{
    using State = OrganizeProposal::State;
    if (isAtOrBelow(lowerSource, QLatin1String("eingang"))
        || isAtOrBelow(lowerSource, QLatin1String("projekte/material")) || matches(lowerSource, target))
        return State::fits;
    if (main == Main::other && lowerSource.startsWith(QLatin1String("projekte/"))
        && organizekind::lowered(target).startsWith(QLatin1String("eingang/")))
        return State::fits;
    return review ? State::review : State::move;
}

QString countTitle(qint64 count, const QString& one, const QString& many)
{
    // Finding titles show the bare number, also past a thousand.
    return GermanFormat::countedPhrase(count, one, many, GermanFormat::Digits::plain);
}

} // namespace detail_OrganizePlanner

QString toString(OrganizeProposal::State state)
{
    switch (state) {
    case OrganizeProposal::State::fits:
        return QStringLiteral("fits");
    case OrganizeProposal::State::move:
        return QStringLiteral("move");
    case OrganizeProposal::State::review:
        return QStringLiteral("review");
    }
    return {};
}

size_t qHash(const OrganizeProposal& proposal, size_t seed)
{
    return qHashMulti(seed, proposal.place, proposal.source, proposal.target, proposal.state, proposal.reason);
}

size_t qHash(const OrganizeFinding& finding, size_t seed)
{
    return qHashMulti(seed, finding.title, finding.detail);
}

namespace OrganizePlanner {

size_t qHash(const Plan& plan, size_t seed)
{
    return qHashMulti(seed, plan.proposals, plan.findings);
}

Plan plan(const QList<OrganizeFolder>& folders, OrganizeTemplate::ID templateId,
          const std::optional<OrganizeLayout>& layout)
{
    using namespace detail_OrganizePlanner;
    Plan result;
    result.proposals.reserve(folders.size());

    qint64 catalogs = 0;
    bool sawCache = false;
    qint64 cacheBytes = 0;
    std::optional<qint64> loose;
    qint64 undated = 0;

    for (const OrganizeFolder& folder : folders) {
        const std::optional<QString> preset = presetTarget(folder, templateId);
        if (holdsOnlyHelpers(folder) && (folder.totalFiles() < 1 || !preset))
            continue;
        const QString lowerPath = organizekind::lowered(folder.path);

        const Main main = folder.main();
        // The year from the path, else from the files; a path holds a year
        // exactly when one of its pieces does.
        const std::optional<int> year = folder.year();
        Placement placement;
        if (preset) {
            placement = {*preset, QStringLiteral("Presets, keine Aufnahmen"), false};
        } else {
            placement = byContent(folder, year, main, templateId);
            if (layout)
                placement.target = layout->resolve(placement.target);
        }
        result.proposals.push_back({QString(), folder.path, placement.target,
                                    stateOf(lowerPath, placement.target, main, placement.review), placement.reason});

        catalogs = saturatingAdd(catalogs, folder.counts.value(OrganizeKind::lightroomCatalog));
        if (folder.counts.value(OrganizeKind::davinciCache) > 0)
            sawCache = true;
        cacheBytes = saturatingAdd(cacheBytes, folder.bytes.value(OrganizeKind::davinciCache));
        if (folder.path.isEmpty()) {
            if (!loose)
                loose = qint64(folder.totalFiles())
                    - folder.count(
                        {OrganizeKind::lightroomPreviews, OrganizeKind::davinciCache, OrganizeKind::davinciArchive});
        } else if (!year) {
            ++undated;
        }
    }

    if (catalogs >= 2)
        result.findings.push_back(
            {QString::number(catalogs) + QStringLiteral(" Lightroom-Kataloge"),
             QStringLiteral(
                 "Mit \u201EDatei \u203A Aus anderem Katalog importieren\u201C zu einem zusammenf\u00FChren.")});
    if (sawCache)
        result.findings.push_back(
            {QStringLiteral("DaVinci-Cache auf dieser Platte"),
             GermanFormat::bytes(cacheBytes)
                 + QStringLiteral(" Cache und Proxys. Resolve legt sie neu an; in den Projekteinstellungen unter "
                                  "\u201EWorking Folders\u201C auf die interne Platte legen.")});
    if (loose && *loose >= 1)
        result.findings.push_back({countTitle(*loose, QStringLiteral("1 lose Datei"), QStringLiteral(" lose Dateien")),
                                   QStringLiteral("Liegen direkt in der obersten Ebene. Sie kommen in den Eingang.")});
    if (undated >= 1)
        result.findings.push_back(
            {countTitle(undated, QStringLiteral("1 Ordner ohne Datum"), QStringLiteral(" Ordner ohne Datum")),
             QStringLiteral("Weder im Namen noch an den Dateien steht ein Jahr. Sie landen unter \u201EOhne "
                            "Jahr\u201C.")});
    return result;
}

QList<OrganizeProposal> proposals(const OrganizePlace& place, OrganizeTemplate::ID templateId,
                                  const std::optional<QString>& primary, const std::optional<OrganizeLayout>& layout)
{
    using Main = OrganizeFolder::Main;
    if (place.kind != OrganizePlace::Kind::mac) {
        QList<OrganizeProposal> result = plan(place.folders, templateId, layout).proposals;
        for (OrganizeProposal& proposal : result)
            proposal.place = place.root;
        return result;
    }

    QList<OrganizeFolder> recordings;
    for (const OrganizeFolder& folder : place.folders) {
        const Main main = folder.main();
        if (main == Main::photos || main == Main::video || main == Main::davinci || main == Main::mixed)
            recordings.push_back(folder);
    }
    const QString drive = primary.value_or(QStringLiteral("SSD"));
    QList<OrganizeProposal> result = plan(recordings, templateId, layout).proposals;
    for (OrganizeProposal& proposal : result) {
        proposal.place = place.root;
        proposal.target = drive + QLatin1Char('/') + proposal.target;
        if (proposal.state != OrganizeProposal::State::review)
            proposal.state = OrganizeProposal::State::move;
    }
    return result;
}

} // namespace OrganizePlanner

} // namespace kelvast
