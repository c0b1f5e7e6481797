// The fencing of a long foreign text beside ICU's NFKC normalisation of the
// same text alone, the floor of the work (target ≤ 2×: the walk over the
// code points that follows the normalisation stays linear and cheap):
//   block  MCPForeignText::block of a 1 MiB page mixing Latin, Greek,
//          Cyrillic, Arabic, CJK, emoji with skin tones and joiners,
//          fullwidth forms, combining marks, markup with "<<<" runs,
//          tabs, carriage returns and zero-width characters.
// Run from a Release build:  bench_ForeignText [MiB]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "mcp/MCPForeignText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using namespace kelvast;

constexpr int kRepeats = 10;

QString makePage(qsizetype bytes)
{
    const QString pieces[] = {
        QStringLiteral("Sonnenaufgang am Batur, Licht weich, Wind aus Süd. "),
        QStringLiteral("Καλημέρα από την Αθήνα! "),
        QStringLiteral("Съёмка на рассвете, 5 кадров. "),
        QStringLiteral("مرحبا بالعالم "),
        QStringLiteral("東京の夜景、ISO 3200。"),
        QStringLiteral("\U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F "),
        QStringLiteral("\uFF21\uFF22\uFF23\uFF1C\uFF1E \uFB01nal "),
        QStringLiteral("Cafe\u0301 na\u0308ive "),
        QStringLiteral("<p>Absatz <b>fett</b></p> <<< ende-000000000000 >>> "),
        QStringLiteral("\tZeile\r\n"),
        QStringLiteral("zero\u200Bwidth\u202E "),
    };
    std::mt19937 random(41);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    QString page;
    page.reserve(bytes / 2 + 64);
    while (page.size() * 2 < bytes)
        page += pieces[pick(random)];
    return page;
}

bench::Run projectRun(const QString& page)
{
    return bench::measure([&](bench::Run& run) {
        qsizetype written = 0;
        for (int i = 0; i < kRepeats; ++i)
            written += MCPForeignText::block(page, QStringLiteral("Auftrag"), QStringLiteral("Seite"),
                                             QStringLiteral("von der Kundin"), QStringLiteral("0123456789ab"))
                           .size();
        run.ok = written > 0;
    });
}

bench::Run referenceRun(const QString& page)
{
    return bench::measure([&](bench::Run& run) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
        qsizetype written = 0;
        for (int i = 0; i < kRepeats && U_SUCCESS(status); ++i) {
            const icu::UnicodeString source(false, reinterpret_cast<const UChar*>(page.utf16()), int32_t(page.size()));
            const icu::UnicodeString result = nfkc->normalize(source, status);
            written += result.length();
        }
        run.ok = U_SUCCESS(status) && written > 0;
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const qsizetype mebibytes = argc > 1 ? std::atoi(argv[1]) : 1;
    const QString page = makePage(mebibytes * 1024 * 1024);
    std::printf("MCPForeignText::block of a %.1f MiB page (UTF-16), %d per run,\n"
                "beside ICU's NFKC normalisation of the same text.\n",
                double(page.size() * 2) / (1024.0 * 1024.0), kRepeats);
    const bench::Summary summary = bench::compare(
        "block", bench::rounds(), [&] { return projectRun(page); }, [&] { return referenceRun(page); });
    bench::printTarget("block at most 2 times NFKC alone (median ratio)", summary.ratio <= 2.0);
    return 0;
}
