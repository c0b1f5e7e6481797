#include "Quorvel/AppModel/SpotlightIndexer.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/DateTexts.h"
#include "core/DeepLink.h"
#include "core/GermanFormat.h"
#include "tasks/AssignmentFormat.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quorvel {

namespace detail_spotlightindexer {

using kelvast::platform::SearchItem;

QString formatLabel(kelvast::tasks::AssignmentFormat format)
{
    return kelvast::tasks::label(format);
}

QString statusLabel(kelvast::tasks::AssignmentStatus status)
{
    using S = kelvast::tasks::AssignmentStatus;
    switch (status) {
    case S::idea:
        return QStringLiteral("Idee");
    case S::planned:
        return QStringLiteral("Geplant");
    case S::inProgress:
        return QStringLiteral("In Arbeit");
    case S::review:
        return QStringLiteral("Zur Abnahme");
    case S::readyToPost:
        return QStringLiteral("Fertig");
    case S::posted:
        return QStringLiteral("Gepostet");
    }
    return {};
}

QString kindLabel(kelvast::TripKind kind)
{
    switch (kind) {
    case kelvast::TripKind::adventure:
        return QStringLiteral("Abenteuer");
    case kelvast::TripKind::shoot:
        return QStringLiteral("Shooting");
    case kelvast::TripKind::collection:
        return QStringLiteral("Sonstiges");
    }
    return {};
}

SearchItem made(const kelvast::DeepLink& link, const QString& domain, const QString& title, const QString& description,
                QStringList keywords, const QString& contentType = QStringLiteral("generic"))
{
    keywords.append(SpotlightIndexer::fixedKeywords());
    return SearchItem{link.rawValue(),     domain,      title,       title, description,
                      std::move(keywords), contentType, std::nullopt};
}

/// What an adventure's item needs of its files: the names of its stages
/// (as `Trip::stages()` orders them) and its cover (as
/// `ArrangedLibrary::cover` chooses it), found in one pass over the files
/// with one lookup of each file's facts.
struct TripReading {
    QStringList stages;
    std::optional<kelvast::LibraryFile> cover;
};

TripReading readTrip(const kelvast::Trip& trip, const kelvast::ArrangedLibrary& arranged)
{
    TripReading reading;
    // A trip has a handful of stages: a short list compared in place beats
    // hashing each file's stage name.
    struct StageCount {
        QString name;
        qsizetype count = 0;
    };
    QList<StageCount> counts;
    // Neighbouring files mostly share their stage: the last match is tried first.
    qsizetype last = -1;
    const auto same = [](const QString& known, const QString& stage) {
        return known.size() == stage.size() && (known.constData() == stage.constData() || known == stage);
    };
    const auto count = [&counts, &last, &same](const QString& stage) {
        if (last >= 0 && same(counts[last].name, stage)) {
            ++counts[last].count;
            return;
        }
        for (qsizetype at = 0; at < counts.size(); ++at)
            if (same(counts[at].name, stage)) {
                ++counts[at].count;
                last = at;
                return;
            }
        last = counts.size();
        counts.append({stage, 1});
    };
    // The photos that are not edited, by position: the cover is their middle one.
    std::vector<qsizetype> unedited;
    unedited.reserve(size_t(trip.photos.size()));
    for (qsizetype at = 0; at < trip.photos.size(); ++at) {
        const auto facts = trip.facts.constFind(trip.photos[at].path);
        if (facts == trip.facts.cend())
            continue;
        if (!facts->isEdited)
            unedited.push_back(at);
        if (facts->stage)
            count(*facts->stage);
    }
    for (const kelvast::LibraryFile& video : trip.videos) {
        const auto facts = trip.facts.constFind(video.path);
        if (facts != trip.facts.cend() && facts->stage)
            count(*facts->stage);
    }
    // The most frequent first, ties in the order they first appeared.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const StageCount& a, const StageCount& b) { return a.count > b.count; });
    reading.stages.reserve(counts.size());
    for (const StageCount& stage : counts)
        reading.stages.append(stage.name);

    // The cover chosen by hand, where it is still one of the trip's files.
    if (const auto chosen = arranged.covers.constFind(trip.folder); chosen != arranged.covers.cend()) {
        for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
            for (const kelvast::LibraryFile& file : *files)
                if (file.path.string() == *chosen) {
                    reading.cover = file;
                    return reading;
                }
    }
    // Else the middle one of the photos that are not edited, else of all
    // photos, else of the videos.
    if (!unedited.empty())
        reading.cover = trip.photos[unedited[unedited.size() / 2]];
    else if (!trip.photos.isEmpty())
        reading.cover = trip.photos[trip.photos.size() / 2];
    else if (!trip.videos.isEmpty())
        reading.cover = trip.videos[trip.videos.size() / 2];
    return reading;
}

void feed(XXH3_state_t* state, const QString& text)
{
    // Present, its length, then its code units: two fields can never run into each other.
    const std::array<quint64, 2> head{1, quint64(text.size())};
    XXH3_64bits_update(state, head.data(), sizeof(head));
    XXH3_64bits_update(state, text.utf16(), size_t(text.size()) * sizeof(char16_t));
}

} // namespace detail_spotlightindexer

const QStringList& SpotlightIndexer::domains()
{
    static const QStringList list{QStringLiteral("abenteuer"), QStringLiteral("auftraege"),
                                  QStringLiteral("sammlungen"), QStringLiteral("ordner")};
    return list;
}

const QStringList& SpotlightIndexer::fixedKeywords()
{
    static const QStringList list{QStringLiteral("Morvane"), QStringLiteral("Marketing"), QStringLiteral("Kelvast")};
    return list;
}

SpotlightIndexer::SpotlightIndexer(kelvast::platform::SearchIndex* index, QObject* parent)
    : QObject(parent), m_index(index ? index : &kelvast::platform::SearchIndex::standard())
{
    mayWrite = [] { return SupportFile::instanceLockState() == LockState::held; };
    // One thread: the passes are built and written in the order they were asked for.
    m_pool.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    m_timer.setInterval(quietMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &SpotlightIndexer::reindex);
}

SpotlightIndexer::~SpotlightIndexer()
{
    m_timer.stop();
    m_pool.waitForDone();
}

void SpotlightIndexer::attach(QObject* model, std::function<SpotlightContext()> context)
{
    m_model = model;
    m_context = std::move(context);
    schedule();
}

void SpotlightIndexer::schedule()
{
    if (!m_index->isIndexingAvailable())
        return;
    // A newer schedule cancels the waiting one.
    m_timer.start();
}

void SpotlightIndexer::fireWaitingForTesting()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    reindex();
}

QList<kelvast::platform::SearchItem> SpotlightIndexer::items() const
{
    if (!m_model || !m_context)
        return {};
    return items(m_context());
}

void SpotlightIndexer::reindex()
{
    // Copying the lists shares them; the work per item happens on the pool.
    std::optional<SpotlightContext> context;
    if (m_model && m_context)
        context = m_context();
    const quint64 request = ++m_requests;
    ++m_running;
    QtConcurrent::run(&m_pool, [context = std::move(context)] {
        Built built;
        if (context)
            built.items = items(*context);
        built.signature = signature(built.items);
        return built;
    }).then(this, [this, request](Built built) { apply(request, std::move(built)); });
}

void SpotlightIndexer::apply(quint64 request, Built built)
{
    --m_running;
    ++m_passes;
    // A newer request is on its way: this result is already out of date.
    if (request != m_requests || (m_lastSignature && *m_lastSignature == built.signature)) {
        emit passFinished();
        return;
    }
    // Set before writing: a failed write is not repeated until the content changes.
    m_lastSignature = built.signature;
    if (!mayWrite || !mayWrite()) {
        emit passFinished();
        return;
    }
    ++m_running;
    ++m_writes;
    kelvast::platform::SearchIndex* index = m_index;
    QtConcurrent::run(&m_pool, [index, items = std::move(built.items)] {
        // An error is ignored: the search shows what the file held before.
        index->replace(domains(), items);
    }).then(this, [this] {
        --m_running;
        emit passFinished();
    });
}

std::optional<QString> SpotlightIndexer::thumbnailURL(const std::optional<QString>& libraryFolder,
                                                      const kelvast::LibraryFile& file)
{
    if (!libraryFolder)
        return std::nullopt;
    QString path = *libraryFolder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + file.path.string();
}

quint64 SpotlightIndexer::signature(const QList<kelvast::platform::SearchItem>& items)
{
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    for (const kelvast::platform::SearchItem& item : items) {
        detail_spotlightindexer::feed(state, item.identifier);
        detail_spotlightindexer::feed(state, item.title);
        detail_spotlightindexer::feed(state, item.contentDescription);
    }
    const quint64 result = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return result;
}

QList<kelvast::platform::SearchItem> SpotlightIndexer::items(const SpotlightContext& context)
{
    QList<kelvast::platform::SearchItem> result;
    result.reserve(context.trips.size() + context.entries.size() + context.collections.size() + context.folders.size());

    // Adventures, with the cover the arrangement chooses as their picture.
    const kelvast::ArrangedLibrary arranged = context.arrangement.apply(context.trips);
    for (const kelvast::Trip& trip : context.trips) {
        const QString kind = detail_spotlightindexer::kindLabel(trip.kind);
        const int count = trip.mediaCount();
        QString description = kind + QStringLiteral(" · ")
            + (count == 1 ? QStringLiteral("Eine Datei")
                          : kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien"));
        if (trip.year)
            description += QStringLiteral(" · ") + QString::number(*trip.year);
        detail_spotlightindexer::TripReading reading = detail_spotlightindexer::readTrip(trip, arranged);
        QStringList keywords{kind, QStringLiteral("Abenteuer")};
        keywords.append(std::move(reading.stages));
        kelvast::platform::SearchItem item =
            detail_spotlightindexer::made(kelvast::DeepLink{kelvast::DeepLink::Adventure{trip.folder}},
                                          QStringLiteral("abenteuer"), trip.title, description, std::move(keywords));
        if (reading.cover)
            item.thumbnail = thumbnailURL(context.libraryFolder, *reading.cover);
        result.append(std::move(item));
    }

    // Assignments that are not archived; a day's words are made once.
    kelvast::GermanFormat::DateTexts dayTexts(context.timeZone);
    for (const AssignmentEntry& entry : context.entries) {
        const kelvast::tasks::Assignment& assignment = entry.assignment;
        if (assignment.archived)
            continue;
        const QString format = detail_spotlightindexer::formatLabel(assignment.format);
        const QString status = detail_spotlightindexer::statusLabel(assignment.status);
        QString description = QStringLiteral("Auftrag · ") + format + QStringLiteral(" · ") + status;
        if (assignment.due)
            description += QStringLiteral(" · bis ") + dayTexts.weekdayDayMonth(*assignment.due);
        result.append(detail_spotlightindexer::made(kelvast::DeepLink{kelvast::DeepLink::Assignment{assignment.id}},
                                                    QStringLiteral("auftraege"), assignment.title, description,
                                                    {QStringLiteral("Auftrag"), format, status}));
    }

    for (const kelvast::SmartCollection& collection : context.collections)
        result.append(detail_spotlightindexer::made(
            kelvast::DeepLink{kelvast::DeepLink::Collection{collection.id}}, QStringLiteral("sammlungen"),
            collection.name, QStringLiteral("Sammlung mit Regel"), {QStringLiteral("Sammlung")}));

    // The plural also for one item.
    for (const kelvast::LogicalFolder& folder : context.folders)
        result.append(detail_spotlightindexer::made(
            kelvast::DeepLink{kelvast::DeepLink::Folder{folder.id}}, QStringLiteral("ordner"), folder.name,
            QStringLiteral("Sammlung · ") + QString::number(folder.items.size()) + QStringLiteral(" Verweise"),
            {QStringLiteral("Sammlung"), QStringLiteral("Ordner")}, QStringLiteral("folder")));
    return result;
}

} // namespace quorvel
