// The Dropbox client against the fake Dropbox (in this process):
//   - an upload session of a 1 GiB file (start, append and finish in 8 MiB
//     chunks) beside the larger of `curl -T` of the same file to the same
//     server and ContentHashReader (Dropbox content hash and QuickXorHash)
//     alone on the same file (target: at most 1.25 times);
//   - the listing of 50 folders of 1,000 files (25 pages; the fourth
//     argument sets another number of folders, 200 were measured before:
//     200,000 files in 100 pages) with the server answering
//     after 20 ms, beside the same 100 bare libcurl requests on one handle to
//     the same server with the same delay plus a bare JSON parse of the same
//     bytes (target: at most 1.2 times).
// Rounds run interleaved; the median ratio decides.
//
//   bench_Dropbox [folder for the upload file] [MiB to upload] [upload|listing|both] [folders to list]
//   QUORVEL_BENCH_ROUNDS sets the rounds (5). The file is written into the
//   folder (default: the benchmark's own) and removed at the end.

#define KELVAST_FAKE_DROPBOX_WITHOUT_GTEST
#include "BenchSupport.h"

#include "KelvastCloud/ContentHasher.h"
#include "KelvastCloud/DropboxClient.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/support/FakeDropbox.h"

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

DropboxClient clientOf(const test::FakeDropbox& dropbox)
{
    return DropboxClient(std::make_shared<FixedToken>(), std::make_shared<URLSessionHTTPClient>(), dropbox.apiURL(),
                         dropbox.contentURL(), 8388608, QStringLiteral("Morvane Kelvast"), test::FakeDropbox::webURL());
}

size_t keepBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

bool uploadTarget(const std::string& folder, long long mib, int rounds)
{
    const std::string file = folder + "/bench-dropbox-upload.bin";
    const long long size = mib << 20;
    if (!bench::writeRandomFile(file, size, 143)) {
        std::printf("could not write %s\n", file.c_str());
        return false;
    }
    const QString path = QString::fromStdString(file);
    const Fingerprint expected = ContentHashReader::read(path, ContentHashKind::quickXor).fingerprint;

    test::FakeDropbox dropbox;
    dropbox.setKeepsContent(false);
    const std::string sink = dropbox.origin() + test::FakeDropbox::sinkPath();
    int round = 0;
    std::printf("Upload session of %lld MiB in chunks of 8 MiB to 127.0.0.1\n", mib);
    const bench::Summary summary = bench::compare(
        "session upload", rounds,
        [&] {
            const QString remote = QStringLiteral("Runde-%1/gross.bin").arg(++round);
            return bench::measure([&](bench::Run& run) {
                const CloudUploadReceipt receipt = clientOf(dropbox).uploadFile(path, remote, expected, {}, {}, {});
                run.ok = receipt.providerHash.size() == 64;
            });
        },
        [&] {
            const bench::Run curl =
                bench::runCommands({{{"curl", "-s", "-f", "-o", "/dev/null", "-T", file, sink}, {}}});
            const bench::Run hashed = bench::measure([&](bench::Run& run) {
                const ContentHashReader::Result result = ContentHashReader::read(path, ContentHashKind::dropbox);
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
    bench::printTarget("session upload at most 1.25 times the larger of curl -T and the content hash + QuickXor read",
                       met);
    return met;
}

bool listingTarget(int rounds, int folders)
{
    constexpr int filesPerFolder = 1000;
    test::FakeDropbox dropbox;
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < filesPerFolder; ++i)
            dropbox.addFile("/Sicherung/Ordner " + std::to_string(f) + "/Bild " + std::to_string(i) + ".jpg",
                            std::to_string(f * filesPerFolder + i));
    // The folder entries and the listed folder beside the files, 2,003 an
    // answer: 100 pages for 200 folders, 25 for 50.
    dropbox.setPageSize(2003);
    dropbox.setLatency(std::chrono::milliseconds(20));
    const DropboxClient client = clientOf(dropbox);
    const auto listOnce = [&](bench::Run& run) {
        const CloudListing listing = client.listing(QStringLiteral("Sicherung"), {}, {});
        run.ok = listing.files.size() == folders * filesPerFolder;
    };

    // One listing first gives the requests the bare loop sends again.
    dropbox.clearLog();
    bench::Run warm = bench::measure(listOnce);
    const std::vector<test::FakeDropbox::Request> requests = dropbox.requests();
    std::printf("\nListing of %d files (%zu requests, 20 ms each)%s\n", folders * filesPerFolder, requests.size(),
                warm.ok ? "" : " FAILED");

    const bench::Summary summary = bench::compare(
        "listing", rounds, [&] { return bench::measure(listOnce); },
        [&] {
            return bench::measure([&](bench::Run& run) {
                CURL* easy = curl_easy_init();
                curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer token-1");
                headers = curl_slist_append(headers, "Content-Type: application/json");
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keepBody);
                std::size_t entries = 0;
                for (const test::FakeDropbox::Request& request : requests) {
                    std::string body;
                    const std::string url = dropbox.origin() + request.path;
                    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
                    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
                    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
                    long status = 0;
                    run.ok = run.ok && curl_easy_perform(easy) == CURLE_OK
                        && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
                    const nlohmann::json page = nlohmann::json::parse(body, nullptr, false);
                    run.ok = run.ok && page.is_object();
                    if (run.ok)
                        entries += page["entries"].size();
                }
                run.ok = run.ok && entries >= std::size_t(folders * filesPerFolder);
                curl_slist_free_all(headers);
                curl_easy_cleanup(easy);
            });
        });
    const bool met = warm.ok && summary.ok && summary.ratio <= 1.2;
    bench::printTarget("listing at most 1.2 times the same bare requests with the same delay and a bare parse", met);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const std::string folder =
        argc > 1 ? std::string(argv[1]) : QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString();
    const long long mib = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : 1024;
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
