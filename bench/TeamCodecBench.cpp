// Reading and writing a team post of about 2 MiB (a long activity log) with
// the team codec beside nlohmann's own parse and dump of the same bytes.
//   decode:    TeamPost::read of the parsed bytes  vs  Json::parse;
//   encode:    the codec's pretty form of the post vs  dump(2) of the parsed value.
// Both run in this process, interleaved; the median ratio decides.
// Run from a Release build:  bench_TeamCodec [MiB]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "team/TeamPost.h"

#include <QByteArray>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace kelvast;
using namespace kelvast::team;

constexpr int kRepeats = 8; // passes over the post per timed run

TeamPost makePost(qsizetype size)
{
    TeamPost post =
        TeamPost::share(QUuid::createUuid(), QStringLiteral("Sonnenaufgang am Großglockner"), PostFormat::reel,
                        {TeamPlatform::instagram, TeamPlatform::tiktok},
                        {QStringLiteral("01 Roh/Gipfel/DSC01234.ARW"), QStringLiteral("01 Roh/Gipfel/C0042.MP4")},
                        QStringLiteral("Gipfel"), QStringLiteral("anna@example.com"),
                        QDateTime(QDate(2026, 3, 1), QTime(9, 15), QTimeZone::utc()),
                        QStringLiteral("Licht „weich“, Wind aus Süd"), std::nullopt);
    qsizetype written = 0;
    for (qint64 i = 0; written < size; ++i) {
        TeamActivity entry{i % 3 == 0 ? QStringLiteral("lena.berg@example.com") : QStringLiteral("kai@example.com"),
                           QDateTime::fromMSecsSinceEpoch(1'772'000'000'000 + i * 61'007, QTimeZone::utc()),
                           QStringLiteral("Bearbeitung gespeichert: Version %1 für Instagram hochgeladen").arg(i)};
        written += 160;
        post.activity << entry;
    }
    return post;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const qsizetype mebibytes = argc > 1 ? std::atoi(argv[1]) : 2;
    const TeamPost post = makePost(mebibytes * 1024 * 1024);
    const QByteArray bytes = codec::encode(post);
    const auto check = TeamPost::read(codec::parse(bytes));
    if (check.lossy || check.value != post || codec::encode(check.value) != bytes) {
        std::printf("the post does not read back\n");
        return 1;
    }
    std::printf("Team codec on a %.1f MiB post (%lld log lines), %d passes per run,\n"
                "beside nlohmann parse / dump of the same bytes.\n",
                double(bytes.size()) / (1024.0 * 1024.0), static_cast<long long>(post.activity.size()), kRepeats);

    const bench::Summary decode = bench::compare(
        "decode", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype lines = 0;
                for (int i = 0; i < kRepeats; ++i)
                    lines += TeamPost::read(codec::parse(bytes)).value.activity.size();
                run.ok = lines > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t lines = 0;
                for (int i = 0; i < kRepeats; ++i)
                    lines += Json::parse(bytes.constBegin(), bytes.constEnd())["activity"].size();
                run.ok = lines > 0;
            });
        });
    const Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd());
    const bench::Summary encode = bench::compare(
        "encode", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype written = 0;
                for (int i = 0; i < kRepeats; ++i)
                    written += codec::encode(post).size();
                run.ok = written > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t written = 0;
                for (int i = 0; i < kRepeats; ++i)
                    written += parsed.dump(2).size();
                run.ok = written > 0;
            });
        });
    bench::printTarget("decode at most 1.5 times nlohmann's parse (median ratio)", decode.ratio <= 1.5);
    bench::printTarget("encode at most 1.5 times nlohmann's dump (median ratio)", encode.ratio <= 1.5);
    return 0;
}
