// The cloud transport beside plain curl, against the same local HTTP server
// (the tests' fake provider on 127.0.0.1, in this process):
//   - one 1 GiB download through URLSessionHTTPClient::download beside
//     `curl -s -o` into the same folder (target: at most 1.1 times curl);
//   - 2,000 small GETs one after another through URLSessionHTTPClient::send
//     (a new easy handle per request over the shared session) beside a bare
//     libcurl loop that reuses one handle (target: at most 1.2 times), and
//     the server sees one connection for all of the project's requests.
// Rounds run interleaved; the median ratio decides.
//
//   bench_CloudTransport [MiB to download]      QUORVEL_BENCH_ROUNDS sets the rounds (5)

#include "BenchSupport.h"

#include "KelvastCloud/URLSessionHTTPClient.h"
#include "testsupport/LocalServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kelvast;

namespace {

size_t discardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

bench::Run projectDownload(const QString& url, std::uint64_t size)
{
    return bench::measure([&](bench::Run& run) {
        const URLSessionHTTPClient client;
        HTTPRequest request;
        request.url = url;
        const HTTPDownload download = client.download(request, {});
        run.ok = download.response.status == 200 && std::uint64_t(QFileInfo(download.file).size()) == size;
        QFile::remove(download.file);
    });
}

bench::Run curlDownload(const QString& url, const QString& file)
{
    bench::Run run =
        bench::runCommands({{{"curl", "-s", "-o", QFile::encodeName(file).toStdString(), url.toStdString()}, {}}});
    QFile::remove(file);
    return run;
}

bench::Run projectGets(const QString& url, int count, test::LocalServer& server)
{
    server.clearLog();
    bench::Run run = bench::measure([&](bench::Run& r) {
        const URLSessionHTTPClient client;
        HTTPRequest request;
        request.url = url;
        for (int i = 0; i < count; ++i)
            r.ok = r.ok && client.send(request, {}).response.status == 200;
    });
    run.figure("connections", double(server.connections()));
    return run;
}

bench::Run bareCurlGets(const QString& url, int count)
{
    return bench::measure([&](bench::Run& run) {
        CURL* easy = curl_easy_init();
        const QByteArray address = url.toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, address.constData());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discardBody);
        for (int i = 0; i < count; ++i) {
            long status = 0;
            run.ok = run.ok && curl_easy_perform(easy) == CURLE_OK
                && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
        }
        curl_easy_cleanup(easy);
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const std::uint64_t size = mib << 20;
    const int rounds = bench::rounds();
    bool allMet = true;

    test::LocalServer server;
    test::LocalServer::Answer large;
    large.generatedSize = size;
    server.script("GET", "/large", {large});
    server.script("GET", "/small", {test::LocalServer::Answer::text(200, "{\"id\":\"item\",\"size\":42}")});

    const QString folder = QDir::tempPath();
    std::printf("Download of %llu MiB from 127.0.0.1 into %s\n", (unsigned long long)mib, qPrintable(folder));
    const bench::Summary download = bench::compare(
        "download", rounds, [&] { return projectDownload(server.url("/large"), size); },
        [&] { return curlDownload(server.url("/large"), folder + QStringLiteral("/bench-curl-download")); });
    const bool downloadMet = download.ok && download.ratio <= 1.1;
    bench::printTarget("download at most 1.1 times curl -s -o (median ratio)", downloadMet);
    allMet = allMet && downloadMet;

    constexpr int gets = 2000;
    std::printf("\n%d small GETs one after another\n", gets);
    const bench::Summary small = bench::compare(
        "small GETs", rounds, [&] { return projectGets(server.url("/small"), gets, server); },
        [&] { return bareCurlGets(server.url("/small"), gets); });
    const bool smallMet = small.ok && small.ratio <= 1.2;
    const bool oneConnection = small.figure("connections") == 1.0;
    bench::printTarget("small GETs at most 1.2 times a bare libcurl loop on one handle (median ratio)", smallMet);
    bench::printTarget("one connection at the server for all of them", oneConnection);
    allMet = allMet && smallMet && oneConnection;

    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
