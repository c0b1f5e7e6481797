// Reading one page of a user's Unsplash photos as the client does (30
// photos with statistics, about 60 KiB): the reply decoded into the wire
// records and every photo mapped, beside nlohmann's plain parse of the same
// bytes into a `json` value (the floor: no reader can do without it).
// Both run in this process, one thread, interleaved; the median ratio decides.
// Run from a Release build:  bench_UnsplashPage
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "unsplash/UnsplashRecords.h"
#include "unsplash/UnsplashWire.h"

#include <QByteArray>

#include <cstdio>
#include <string>

namespace {

using namespace kelvast;
using namespace kelvast::unsplash;

// One page is decoded 200 times per timed run, so a run handles 30 × 200 = 6,000 photos on either
// side. Both readers loop by this constant and check their totals against it, which keeps the
// ratio between equal amounts of work.
constexpr int kRepeats = 200; // pages per timed run

/// A photo object as the API sends it with stats=true, with the user and
/// the other members the client ignores.
Json photo(int n)
{
    // The running number goes into the id, so the thirty photos differ: photo 0 is
    // "Xk9100000_aB-q", photo 29 is "Xk9100029_aB-q".
    const std::string id = "Xk9" + std::to_string(100000 + n) + "_aB-q";
    const std::string image = "https://images.unsplash.com/photo-1714" + std::to_string(n) + "-3a8c1f2e9b7d";
    const std::string ix = "?ixid=M3w1MjA3OTZ8&ixlib=rb-4.0.3";
    // nlohmann reads a braced list as an object when every element is a pair that starts with a
    // string, so each member here must stay a key and a value. The empty arrays are spelled out
    // with Json::array() because empty braces would not give an array. Photos 0, 3, … 27 carry a
    // null description, so a page holds ten nulls and twenty texts.
    return Json{
        {"id", id},
        {"slug", "a-mountain-ridge-at-sunrise-" + id},
        {"created_at", "2024-05-01T08:30:00Z"},
        {"updated_at", "2024-05-02T10:11:12Z"},
        {"promoted_at", nullptr},
        {"width", 6000 + n},
        {"height", 4000},
        {"color", "#a6a6a6"},
        {"blur_hash", "LKO2?U%2Tw=w]~RBVZRi};RPxuwH"},
        {"description",
         n % 3 == 0 ? Json(nullptr) : Json("Morgenlicht am Grat über dem Nebelmeer, Nr. " + std::to_string(n))},
        {"alt_description", "a mountain range covered in clouds at sunrise"},
        {"breadcrumbs", Json::array()},
        {"urls",
         {{"raw", image + ix},
          {"full", image + ix + "&q=85&fm=jpg&crop=entropy&cs=srgb"},
          {"regular", image + ix + "&q=80&w=1080"},
          {"small", image + ix + "&q=80&w=400"},
          {"thumb", image + ix + "&q=80&w=200"}}},
        {"links",
         {{"self", "https://api.unsplash.com/photos/" + id},
          {"html", "https://unsplash.com/photos/" + id},
          {"download", "https://unsplash.com/photos/" + id + "/download" + ix},
          {"download_location", "https://api.unsplash.com/photos/" + id + "/download" + ix}}},
        {"likes", 17 + n},
        {"liked_by_user", false},
        {"current_user_collections", Json::array()},
        {"sponsorship", nullptr},
        {"asset_type", "photo"},
        {"user",
         {{"id", "Qw3rTy12345"},
          {"updated_at", "2024-05-04T12:00:00Z"},
          {"username", "anna_berg"},
          {"name", "Anna Berg"},
          {"first_name", "Anna"},
          {"last_name", "Berg"},
          {"twitter_username", nullptr},
          {"portfolio_url", "https://anna-berg.example"},
          {"bio", "Berge, Licht und lange Wege. Fotografin aus Oberbayern."},
          {"location", "Garmisch-Partenkirchen"},
          {"instagram_username", "anna.berg.photo"},
          {"total_collections", 4},
          {"total_likes", 120},
          {"total_photos", 230},
          {"accepted_tos", true},
          {"for_hire", true}}},
        {"exif",
         {{"make", "SONY"},
          {"model", "ILCE-7RM5"},
          {"name", "SONY, ILCE-7RM5"},
          {"exposure_time", "1/250"},
          {"aperture", "8.0"},
          {"focal_length", "35.0"},
          {"iso", 100}}},
        {"location",
         {{"name", "Zugspitze, Deutschland"},
          {"city", nullptr},
          {"country", "Deutschland"},
          {"position", {{"latitude", 47.421}, {"longitude", 10.985}}}}},
        {"views", 4000 + n},
        {"downloads", 30 + n},
        {"statistics",
         {{"downloads", {{"total", 50 + n}, {"historical", {{"change", 3}, {"resolution", "days"}, {"quantity", 30}}}}},
          {"views",
           {{"total", 12000 + n}, {"historical", {{"change", 410}, {"resolution", "days"}, {"quantity", 30}}}}},
          {"likes", {{"total", 17 + n}, {"historical", {{"change", 1}, {"resolution", "days"}, {"quantity", 30}}}}}}},
    };
}

} // namespace

int main()
{
    bench::startToolRunner();
    Json page = Json::array();
    for (int i = 0; i < 30; ++i)
        page.push_back(photo(i));
    // The page is serialised once, before any timing. Both sides then read the very same bytes,
    // and the cost of building and dumping the JSON stays out of the figures.
    const QByteArray bytes = QByteArray::fromStdString(page.dump());

    // One untimed pass through the same decode and map steps shows that the data really arrives in
    // the mapped photos before its speed is measured.
    QList<UnsplashPhoto> check;
    for (const APIPhoto& api : decodeReply<QList<APIPhoto>>(bytes))
        check.push_back(UnsplashPhoto::fromAPI(api));
    // The last photo has n = 29, so its statistics total is 12000 + 29 = 12029, while its
    // top-level "views" is 4029. The comparison therefore passes only if the mapping takes the
    // number from the statistics. The exif test guards the nested camera data in the same way.
    if (check.size() != 30 || check.back().views != 12029 || !check.back().exif) {
        std::printf("the page does not read\n");
        return 1;
    }
    std::printf("Unsplash photo page: %d photos with statistics, %.1f KiB, %d pages per run,\n"
                "decoded and mapped beside nlohmann's parse of the same bytes.\n",
                int(check.size()), double(bytes.size()) / 1024.0, kRepeats);

    // The first callable is the project's reader and the second the reference, so the ratio is
    // project time over reference time and a smaller one is better.
    const bench::Summary summary = bench::compare(
        "decode and map a page", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype photos = 0;
                for (int i = 0; i < kRepeats; ++i) {
                    // The wire list and the mapped list are created anew for every page, so their
                    // allocation and release belong to the measured time.
                    const QList<APIPhoto> wire = decodeReply<QList<APIPhoto>>(bytes);
                    QList<UnsplashPhoto> mapped;
                    // The final size is known from the wire list, so the mapped list need not grow
                    // step by step.
                    mapped.reserve(wire.size());
                    for (const APIPhoto& api : wire)
                        mapped.push_back(UnsplashPhoto::fromAPI(api));
                    photos += mapped.size();
                }
                // The count ties the result of every page to the run's verdict: a page that lost
                // photos would leave the sum below 6,000 and the run not ok.
                run.ok = photos == qsizetype(30) * kRepeats;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::size_t photos = 0;
                for (int i = 0; i < kRepeats; ++i)
                    photos += Json::parse(bytes.constBegin(), bytes.constEnd()).size();
                // The size of a parsed array is its number of elements, so the reference is held
                // to the same 6,000 photos.
                run.ok = photos == std::size_t(30) * kRepeats;
            });
        });
    // The limit applies to the ratio, not to a time, which makes it less dependent on the speed of
    // the machine. A missed target does not change what main returns; only a page that fails the
    // check above gives 1.
    bench::printTarget("decode and map at most 2 times nlohmann's parse (median ratio)", summary.ratio <= 2.0);
    return 0;
}
