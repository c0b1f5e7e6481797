#include "KelvastCloud/CloudRelocation.h"

#include "KelvastCloud/GraphJson.h"
#include "core/RelativePath.h"

#include <QHashFunctions>
#include <QSet>

namespace kelvast {

QList<CloudRelocation> CloudRelocationQueue::pending() const
{
    QList<CloudRelocation> result;
    for (const CloudRelocation& job : jobs)
        if (!job.isDone())
            result.append(job);
    return result;
}

qint64 CloudRelocationQueue::openMoves() const
{
    qint64 count = 0;
    for (const CloudRelocation& job : jobs)
        if (!job.isDone())
            count += job.moves().size();
    return count;
}

void CloudRelocationQueue::add(const CloudRelocation& job)
{
    if (job.moves().isEmpty())
        return;
    jobs.append(job);
    QList<QUuid> done;
    for (const CloudRelocation& existing : std::as_const(jobs))
        if (existing.isDone())
            done.append(existing.id());
    if (done.size() <= 20)
        return;
    const QSet<QUuid> oldest(done.cbegin(), done.cbegin() + (done.size() - 20));
    jobs.removeIf([&oldest](const CloudRelocation& existing) { return oldest.contains(existing.id()); });
}

void CloudRelocationQueue::finish(const QUuid& id, const CloudRelocation::Report& report)
{
    for (CloudRelocation& job : jobs)
        if (job.id() == id) {
            job.report = report;
            job.problem.reset();
            return;
        }
}

void CloudRelocationQueue::fail(const QUuid& id, const QString& problem)
{
    for (CloudRelocation& job : jobs)
        if (job.id() == id) {
            job.problem = problem;
            return;
        }
}

bool CloudRelocationQueue::holdsBack(const QString& path) const
{
    const QString given = RelativePath::identity(path);
    for (const CloudRelocation& job : jobs) {
        if (job.isDone())
            continue;
        for (const CloudRelocation::Move& move : job.moves())
            for (const QString* side : {&move.from, &move.to}) {
                const QString moving = RelativePath::identity(*side);
                if (given == moving || given.startsWith(moving + QLatin1Char('/')))
                    return true;
            }
    }
    return false;
}

CloudRelocationQueue CloudRelocationQueue::fromJson(const Json& json)
{
    json::requireObject(json);
    CloudRelocationQueue queue;
    for (const Json& job : graphjson::requiredArray(json, "jobs")) {
        json::requireObject(job);
        QList<CloudRelocation::Move> moves;
        for (const Json& move : graphjson::requiredArray(job, "moves")) {
            json::requireObject(move);
            moves.append({graphjson::requiredText(move, "from"), graphjson::requiredText(move, "to")});
        }
        CloudRelocation relocation(json::decodeUuid(json::required(job, "id")),
                                   json::decodeIso(json::required(job, "date")), graphjson::requiredText(job, "mirror"),
                                   std::move(moves));
        if (const Json* report = graphjson::optionalObject(job, "report"))
            relocation.report = CloudRelocation::Report{json::decodeInt64(json::required(*report, "moved")),
                                                        json::required(*report, "occupied").get<QStringList>()};
        relocation.problem = graphjson::optionalText(job, "problem");
        queue.jobs.append(std::move(relocation));
    }
    return queue;
}

Json CloudRelocationQueue::toJson() const
{
    Json list = Json::array();
    for (const CloudRelocation& job : jobs) {
        Json moves = Json::array();
        for (const CloudRelocation::Move& move : job.moves())
            moves.push_back(Json{{"from", move.from}, {"to", move.to}});
        Json value{{"id", json::uuidText(job.id())},
                   {"date", json::isoString(job.date())},
                   {"mirror", job.mirror()},
                   {"moves", std::move(moves)}};
        if (job.report)
            value["report"] = Json{{"moved", job.report->moved}, {"occupied", job.report->occupied}};
        if (job.problem)
            value["problem"] = *job.problem;
        list.push_back(std::move(value));
    }
    return Json{{"jobs", std::move(list)}};
}

StoredJSON::Outcome<CloudRelocationQueue> CloudRelocationQueue::load(const QString& file, const QDateTime& now)
{
    return StoredJSON::read<CloudRelocationQueue>(file, now,
                                                  [](const QByteArray& bytes) { return fromJson(json::parse(bytes)); });
}

bool CloudRelocationQueue::save(const QString& file, const std::function<bool()>& mayWrite) const
{
    if (mayWrite && !mayWrite())
        return false;
    StoredJSON::write(json::pretty(toJson()), file);
    return true;
}

size_t qHash(const CloudRelocation::Move& move, size_t seed)
{
    return qHashMulti(seed, move.from, move.to);
}

size_t qHash(const CloudRelocation& job, size_t seed)
{
    seed = qHashMulti(seed, job.id(), job.date(), job.mirror(), job.moves(), job.report.has_value());
    if (job.report)
        seed = qHashMulti(seed, job.report->moved, job.report->occupied);
    seed = qHashMulti(seed, job.problem.has_value());
    return job.problem ? qHashMulti(seed, *job.problem) : seed;
}

size_t qHash(const CloudRelocationQueue& queue, size_t seed)
{
    return qHashRange(queue.jobs.begin(), queue.jobs.end(), seed);
}

} // namespace kelvast
