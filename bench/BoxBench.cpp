// The Box client against the fake Box (in this process):
//   - an upload session of a 512 MiB file (8 MiB parts, each with its SHA-1,
//     then the commit) beside the larger of `curl -T` of the same file to
//     the same server and ContentHashReader (SHA-1 and QuickXorHash) alone
//     on the same file (target: at most 1.25 times);
//   - the listing of 50 folders of 3 pages each (and the 3 pages of the
//     folder holding them) with the server answering after 20 ms, beside as
//     many bare libcurl GETs of the same addresses on one handle to the same
//     server with the same delay (target: at most 1.1 times).
// Rounds run interleaved; the median ratio decides.
//
//   bench_Box [folder for the upload file] [MiB to upload] [upload|listing|both] [folders to list]
//   QUORVEL_BENCH_ROUNDS sets the rounds (5). About a minute at the defaults;
//   1024 MiB and 500 folders (1,503 requests, 30 s a side and round) were
//   measured before. The file is written into the
//   folder (default: the benchmark's own) and removed at the end.

#define KELVAST_FAKE_BOX_WITHOUT_GTEST
#include "BenchSupport.h"

#include "KelvastCloud/BoxClient.h"
#include "KelvastCloud/ContentHasher.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/support/FakeBox.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kelvast;

namespace {

class FixedToken : public AccessTokenProvider {
public:
    QString accessToken(std::stop_token) override { return QStringLiteral("token-1"); }
    QString refreshedAccessToken(std::stop_token) override { return QStringLiteral("token-1"); }
};

BoxClient clientOf(const test::FakeBox& box)
{
    return BoxClient(std::make_shared<FixedToken>(), std::make_shared<URLSessionHTTPClient>(), box.apiURL(),
                     box.uploadURL(), test::FakeBox::webURL());
}

size_t discardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

bool uploadTarget(const std::string& folder, long long mib, int rounds)
{
    const std::string file = folder + "/bench-box-upload.bin";
    const long long size = mib << 20;
    if (!bench::writeRandomFile(file, size, 112)) {
        std::printf("could not write %s\n", file.c_str());
        return false;
    }
    const QString path = QString::fromStdString(file);
    const Fingerprint expected = ContentHashReader::read(path, ContentHashKind::quickXor).fingerprint;

    test::FakeBox box;
    box.setKeepsContent(false);
    const std::string sink = box.origin() + test::FakeBox::sinkPath();
    int round = 0;
    std::printf("Upload session of %lld MiB in parts of 8 MiB to 127.0.0.1\n", mib);
    const bench::Summary summary = bench::compare(
        "session upload", rounds,
        [&] {
            const QString remote = QStringLiteral("Runde-%1/gross.bin").arg(++round);
            return bench::measure([&](bench::Run& run) {
                const CloudUploadReceipt receipt = clientOf(box).uploadFile(path, remote, expected, {}, {}, {});
                run.ok = receipt.providerHash.size() == 40;
            });
        },
        [&] {
            const bench::Run curl =
                bench::runCommands({{{"curl", "-s", "-f", "-o", "/dev/null", "-T", file, sink}, {}}});
            const bench::Run hashed = bench::measure([&](bench::Run& run) {
                const ContentHashReader::Result result = ContentHashReader::read(path, ContentHashKind::sha1);
                run.ok = result.fingerprint == expected;
            });
            bench::Run larger = curl.seconds >= hashed.seconds ? curl : hashed;
            larger.ok = curl.ok && hashed.ok;
            larger.peakKiB = std::max(curl.peakKiB, hashed.peakKiB);
            larger.figure("curl seconds", curl.seconds);
            larger.figure("hash seconds", hashed.seconds);
            return larger;
        });
    QFile::remove(path);
    const bool met = summary.ok && summary.ratio <= 1.25;
    bench::printTarget("session upload at most 1.25 times the larger of curl -T and the SHA-1 + QuickXor read", met);
    return met;
}

bool listingTarget(int rounds, int folders)
{
    constexpr int filesPerFolder = 450;
    test::FakeBox box;
    box.setPageSize(200);
    for (int f = 0; f < folders; ++f) {
        const std::string id = box.addFolder("0", "Ordner " + std::to_string(f));
        for (int i = 0; i < filesPerFolder; ++i)
            box.addFile(id, "Bild " + std::to_string(i) + ".jpg", std::to_string(f * filesPerFolder + i));
    }
    box.setLatency(std::chrono::milliseconds(20));
    const BoxClient client = clientOf(box);
    const auto listOnce = [&](bench::Run& run) {
        const CloudListing listing = client.listing(QString(), {}, {});
        run.ok = listing.files.size() == folders * filesPerFolder && listing.skippedFolders.isEmpty();
    };

    // One listing first gives the addresses the bare loop asks for.
    box.clearLog();
    bench::Run warm = bench::measure(listOnce);
    std::vector<std::string> urls;
    for (const test::FakeBox::Request& request : box.requests())
        urls.push_back(box.origin() + request.target);
    std::printf("\nListing of %d folders of 3 pages (%zu requests, 20 ms each)%s\n", folders, urls.size(),
                warm.ok ? "" : " FAILED");

    const bench::Summary summary = bench::compare(
        "listing", rounds, [&] { return bench::measure(listOnce); },
        [&] {
            return bench::measure([&](bench::Run& run) {
                CURL* easy = curl_easy_init();
                curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer token-1");
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discardBody);
                for (const std::string& url : urls) {
                    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                    long status = 0;
                    run.ok = run.ok && curl_easy_perform(easy) == CURLE_OK
                        && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
                }
                curl_slist_free_all(headers);
                curl_easy_cleanup(easy);
            });
        });
    const bool met = warm.ok && summary.ok && summary.ratio <= 1.1;
    bench::printTarget("listing at most 1.1 times as many bare requests with the same delay", met);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const std::string folder =
        argc > 1 ? std::string(argv[1]) : QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString();
    const long long mib = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : 512;
    const std::string only = argc > 3 && std::string(argv[3]) != "both" ? std::string(argv[3]) : std::string();
    const int folders = argc > 4 ? std::max(1, std::atoi(argv[4])) : 50;
    const int rounds = bench::rounds();
    bool allMet = true;
    if (only.empty() || only == "upload")
        allMet = uploadTarget(folder, mib, rounds) && allMet;
    if (only.empty() || only == "listing")
        allMet = listingTarget(rounds, folders) && allMet;
    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
