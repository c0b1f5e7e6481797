// Adds activity lines to one assignment of a local store through the
// assignment repository, one update per line, as a second writer next to
// the test process.
//   tasks_store_writer <store root> <assignment id> <who> <count>
// Exit code 0 when every update was written. Prints a line after each
// update, so the test can tell a slow writer from a stuck one.

#include "tasks/AssignmentRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    using namespace kelvast;
    using namespace kelvast::tasks;
    if (argc != 5) {
        std::fprintf(stderr, "usage: tasks_store_writer <root> <id> <who> <count>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QUuid id = QUuid::fromString(QString::fromLatin1(argv[2]));
    const QString who = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLatin1(argv[4]).toInt();
    AssignmentRepository repository = AssignmentRepository::solo(std::make_shared<LocalMetadataStore>(root));
    // The other writer keeps the file busy; the loop must always win in the end.
    repository.attempts = 1'000'000;
    try {
        for (int i = 0; i < count; ++i) {
            const QDateTime at = QDateTime::fromSecsSinceEpoch(1'780'000'000 + i, QTimeZone::utc());
            const QString what = who + QLatin1Char(' ') + QString::number(i);
            repository.update(id, [&](Assignment& a) { a.log(what, who, at); });
            std::printf("%d\n", i + 1);
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
