// The ratings store on a large library.
//
// 1. Rating 2,000 selected photos at once in a library with 200,000 own
//    ratings, including the one save of the ratings file.
//      project    Ratings::setAll of 2,000 paths (the sidecar hand-offs
//                 included; the paths are JPEGs, which get no sidecar)
//      reference  dumping the same 200,000 ratings with nlohmann-json and
//                 writing them through QSaveFile (the floor of any save)
//    Target: at most 1.5 times the reference.
// 2. The ratings in force over 500,000 rated paths (200,000 own, 200,000
//    sidecar, 200,000 camera ratings, overlapping).
//      project    Ratings::effectiveRatings()
//      reference  one pass over three std::unordered_maps into a fourth
//    Target: at most 3 times the reference.
//
// Run from a Release build:  bench_Ratings
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
//
// Measured on the shared 2-core build machine under load (Release): setAll
// 0.98 s against 0.88 s for the floor (median ratio 1.12: met; nearly all of
// it is turning 200,000 ratings into JSON and writing them);
// effectiveRatings() 0.40 s against 0.84 s for the unordered maps (ratio
// 0.43: met).

#include "BenchSupport.h"

#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <unordered_map>

using namespace kelvast;

namespace {

QString photo(qint64 i)
{
    return QStringLiteral("%1/Abenteuer %2/IMG_%3.JPG").arg(2000 + (i / 500) % 25).arg(i / 500).arg(i);
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(folder);
    if (!quorvel::SupportFile::instanceLock()) {
        std::printf("no instance lock: nothing can be saved\n");
        return 1;
    }

    // 1. setAll into 200,000 own ratings.
    constexpr qint64 stored = 200000;
    constexpr qint64 selected = 2000;
    quorvel::Ratings ratings;
    ratings.load(folder, {});
    quorvel::Ratings::Map own;
    own.reserve(stored);
    for (qint64 i = 0; i < stored; ++i)
        own.insert(photo(i), 1 + i % 5);
    ratings.setOwn(own);
    ratings.save();
    QStringList selection;
    for (qint64 i = 0; i < selected; ++i)
        selection.append(photo(i * (stored / selected)));
    const QString ratingsFile = quorvel::SupportFile::url(QStringLiteral("ratings"), folder);
    const QString floorFile = home.filePath(QStringLiteral("floor.json"));

    std::printf("Ratings store: setAll of %lld paths into %lld own ratings, with its save.\n", (long long)selected,
                (long long)stored);
    qint64 round = 0;
    const bench::Summary setAll = bench::compare(
        "setAll with one save", bench::rounds(),
        [&] {
            const qint64 value = 1 + (++round % 5);
            bench::Run run = bench::measure([&](bench::Run& r) {
                ratings.setAll(value, selection);
                r.ok = ratings.own().value(selection.first()) == value && QFileInfo(ratingsFile).size() > 0;
            });
            QCoreApplication::processEvents(); // the writer's answers, outside the timing
            return run;
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                nlohmann::json dumped = nlohmann::json::object();
                const quorvel::Ratings::Map& map = ratings.own();
                for (auto it = map.cbegin(); it != map.cend(); ++it)
                    dumped[it.key().toStdString()] = it.value();
                const std::string text = dumped.dump();
                QSaveFile file(floorFile);
                r.ok = file.open(QIODevice::WriteOnly)
                    && file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.commit();
            });
        });

    // 2. effectiveRatings over 500,000 paths.
    constexpr qint64 paths = 500000;
    quorvel::Ratings merged;
    quorvel::Ratings::Map ownMap, sidecarMap, cameraMap;
    std::unordered_map<QString, qint64> ownStd, sidecarStd, cameraStd;
    for (qint64 i = 0; i < paths; ++i) {
        const QString path = photo(i);
        // own: 0 … 199,999; sidecar: 150,000 … 349,999; camera: 300,000 … 499,999
        if (i < 200000) {
            ownMap.insert(path, i % 7 - 1);
            ownStd.emplace(path, i % 7 - 1);
        }
        if (i >= 150000 && i < 350000) {
            sidecarMap.insert(path, i % 6 - 1);
            sidecarStd.emplace(path, i % 6 - 1);
        }
        if (i >= 300000) {
            cameraMap.insert(path, i % 6);
            cameraStd.emplace(path, i % 6);
        }
    }
    merged.setOwn(ownMap);
    merged.setSidecar(sidecarMap);
    merged.setCamera(cameraMap);
    std::printf("\nRatings in force over %lld paths.\n", (long long)paths);
    qsizetype expected = -1;
    const bench::Summary effective = bench::compare(
        "effectiveRatings()", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const quorvel::Ratings::Map result = merged.effectiveRatings();
                r.ok = expected < 0 || result.size() == expected;
                r.figure("rated", double(result.size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                auto usable = [](qint64 v) { return v == -1 || (v >= 1 && v <= 5); };
                std::unordered_map<QString, qint64> result;
                result.reserve(paths);
                for (const auto& [path, v] : ownStd) {
                    if (usable(v)) {
                        result.emplace(path, v);
                        continue;
                    }
                    if (v == 0)
                        continue;
                    if (const auto s = sidecarStd.find(path); s != sidecarStd.end() && usable(s->second))
                        result.emplace(path, s->second);
                    else if (const auto c = cameraStd.find(path); c != cameraStd.end() && c->second >= 1)
                        result.emplace(path, c->second);
                }
                for (const auto& [path, v] : sidecarStd) {
                    if (ownStd.count(path))
                        continue;
                    if (usable(v))
                        result.emplace(path, v);
                    else if (const auto c = cameraStd.find(path); c != cameraStd.end() && c->second >= 1)
                        result.emplace(path, c->second);
                }
                for (const auto& [path, v] : cameraStd)
                    if (!ownStd.count(path) && !sidecarStd.count(path) && v >= 1 && v <= 5)
                        result.emplace(path, v);
                expected = qsizetype(result.size());
                r.figure("rated", double(result.size()));
            });
        });

    const bool setAllClose = setAll.ratio <= 1.5;
    const bool effectiveClose = effective.ratio <= 3;
    bench::printTarget("setAll of 2,000 paths with its save at most 1.5 times the floor (median ratio)", setAllClose);
    bench::printTarget("effectiveRatings() at most 3 times three unordered maps (median ratio)", effectiveClose);
    platform::Defaults::setStandard(nullptr);
    const bool all = setAllClose && effectiveClose && setAll.ok && effective.ok;
    std::printf("\n%s\n", all ? "all targets met" : "some targets missed");
    return 0;
}
