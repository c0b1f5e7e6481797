// Reading and writing a 4 MiB tool-call body with JSONValue beside nlohmann's
// own parse and dump of the same bytes (the floor: JSONValue reads through
// nlohmann's parser and writes with its own writer).
//   project:   JSONValue::parse of the body, then write() of the value;
//   reference: Json::parse of the body, then dump() of the value.
// The body is a JSON-RPC "tools/call" request whose arguments mix texts
// (German, with umlauts, paths, escapes), integers, fractions, Booleans,
// nulls and nested objects and lists, as a batch of media records.
// Both run in this process, interleaved; the median ratio decides.
// Run from a Release build:  bench_JSONValue [MiB]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "mcp/JSONValue.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace kelvast;

constexpr int kRepeats = 8; // passes over the body per timed run

QByteArray makeBody(qsizetype size)
{
    std::mt19937_64 random(42);
    static const char* const places[] = {"Zürich", "Großglockner", "Köln Hbf", "Åre", "Lofoten", "Île de Ré"};
    static const char* const cameras[] = {"ILCE-7M4", "X-T5", "EOS R6m2", "OSMO ACTION 4", "Z 8"};
    std::string out = R"({"jsonrpc":"2.0","id":4711,"method":"tools/call","params":{"name":"medien_markieren",)"
                      R"("arguments":{"bibliothek":"/run/media/anna/Archiv 2024/Bibliothek","dryRun":false,"medien":[)";
    for (long i = 0; out.size() < size_t(size) - 400; ++i) {
        if (i > 0)
            out += ',';
        const auto n = random();
        out += R"({"pfad":"2024/)" + std::string(places[n % 6]) + "/Tag " + std::to_string(n % 30 + 1) + "/DSC"
            + std::to_string(10000 + i) + R"(.ARW","groesse":)" + std::to_string(10'000'000 + n % 90'000'000)
            + R"(,"aufgenommen":)" + std::to_string(1'700'000'000 + long(n % 40'000'000)) + "."
            + std::to_string(n % 1000) + R"(,"kamera":")" + cameras[n % 5] + R"(","bewertung":)" + std::to_string(n % 6)
            + R"(,"favorit":)" + (n % 7 == 0 ? "true" : "false") + R"(,"notiz":)"
            + (n % 3 == 0 ? std::string("null") : R"("Licht \"weich\", Wind aus Süd\n2. Versuch")")
            + R"(,"ort":{"breite":)" + std::to_string(46.0 + double(n % 1000) / 997.0) + R"(,"laenge":)"
            + std::to_string(8.0 + double(n % 777) / 331.0) + R"(},"schlagworte":["Reise","Berge",")"
            + places[(n >> 8) % 6] + R"("]})";
    }
    out += "]}}}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

bench::Run projectRun(const QByteArray& body)
{
    return bench::measure([&](bench::Run& run) {
        qsizetype written = 0;
        double readSeconds = 0;
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const JSONValue value = JSONValue::parse(body);
            readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            written += value.write().size();
        }
        run.figure("read s", readSeconds);
        run.ok = written > 0;
    });
}

bench::Run referenceRun(const QByteArray& body)
{
    return bench::measure([&](bench::Run& run) {
        size_t written = 0;
        for (int i = 0; i < kRepeats; ++i) {
            const Json value = Json::parse(body.constBegin(), body.constEnd());
            written += value.dump().size();
        }
        run.ok = written > 0;
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const qsizetype mebibytes = argc > 1 ? std::atoi(argv[1]) : 4;
    const QByteArray body = makeBody(mebibytes * 1024 * 1024);
    // The body must read as the JSON it claims to be.
    const JSONValue value = JSONValue::parse(body);
    if (JSONValue::parse(value.write()) != value) {
        std::printf("the body does not read back\n");
        return 1;
    }
    std::printf("JSONValue read + write of a %.1f MiB tools/call body, %d passes per run,\n"
                "beside nlohmann parse + dump of the same bytes.\n",
                double(body.size()) / (1024.0 * 1024.0), kRepeats);
    const bench::Summary summary = bench::compare(
        "tools/call body", bench::rounds(), [&] { return projectRun(body); }, [&] { return referenceRun(body); });
    std::printf("  reading alone: %.1f MiB/s\n",
                double(body.size()) * kRepeats / (1024.0 * 1024.0) / summary.figure("read s"));
    const bool close = summary.ratio <= 1.5;
    bench::printTarget("read + write at most 1.5 times nlohmann's parse + dump (median ratio)", close);
    return 0;
}
