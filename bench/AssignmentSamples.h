#pragma once

// A carousel assignment in the middle of its work, as the assignment
// benchmarks write and read it: about 4 KiB of JSON.

#include "tasks/Assignment.h"

#include "team/ProjectLayout.h"

#include <QTimeZone>

namespace kelvast::bench {

using namespace kelvast::tasks;

inline QDateTime at(qint64 i, qint64 minutes)
{
    return QDateTime::fromMSecsSinceEpoch(1'772'000'000'000 + i * 3'600'007 + minutes * 60'000, QTimeZone::utc());
}

inline RelativePath path(const QString& text)
{
    return *RelativePath::strict(text);
}

/// A carousel assignment in the middle of its work: material, steps, two
/// versions with notes, a log, pages and post pages.
inline Assignment makeAssignment(qint64 i)
{
    const QString folder = QStringLiteral("2026/Alpen %1").arg(i % 40);
    Assignment a(QUuid::createUuid(), QStringLiteral("Sonnenaufgang am Großglockner, Teil %1").arg(i),
                 i % 3 ? AssignmentFormat::carousel : AssignmentFormat::reel, at(i, 0));
    a.due = at(i, 60 * 24 * 7);
    a.postAt = at(i, 60 * 24 * 8);
    a.assignee = QStringLiteral("lena.berg@example.com");
    a.status = AssignmentStatus::inProgress;
    a.briefing.mood = QStringLiteral("Warm, ruhig, „weiches“ Morgenlicht");
    a.briefing.notes = QStringLiteral("Gipfelkreuz nicht mittig, Nebel im Tal zeigen.\nMusik leise.");
    a.briefing.cover = BriefingCover{path(folder + QStringLiteral("/C0042.MP4")), 12.5};
    for (int c = 0; c < 3; ++c)
        a.briefing.crops << BriefingCrop(path(folder + QStringLiteral("/DSC0%1.ARW").arg(1200 + c)),
                                         QStringLiteral("4:5"), 0.1 * c, 0.05, 0.7, 0.9);
    for (int m = 0; m < 5; ++m)
        a.material << path(folder + QStringLiteral("/DSC0%1.ARW").arg(1200 + m));
    a.adventureID = folder;
    for (const char* step : {"Auswahl treffen", "Farben angleichen", "Text schreiben", "Zur Abnahme geben"})
        a.steps << AssignmentStep(QUuid::createUuid(), QString::fromUtf8(step), i % 2 == 0);
    for (int v = 1; v <= 2; ++v) {
        AssignmentVersion version(v, QStringLiteral("Gipfel_v%1.jpg").arg(v), at(i, 60 * v));
        version.notes << VersionNote(QUuid::createUuid(), 2.5 * v, QStringLiteral("Himmel etwas heller"),
                                     QStringLiteral("kai@example.com"), at(i, 61 * v));
        a.versions << version;
    }
    a.projectID = QUuid::createUuid();
    for (int e = 0; e < 4; ++e)
        a.activity << team::TeamActivity{QStringLiteral("lena.berg@example.com"), at(i, e),
                                         QStringLiteral("Version v%1 im Bearbeitet-Ordner gefunden").arg(e)};
    a.caption = QStringLiteral("Sonnenaufgang am Gipfel #alpen #berge #sonnenaufgang");
    a.exports << path(folder + QStringLiteral("/bearbeitet/Gipfel_v2.jpg"));
    a.pages << AssignmentPage(QUuid::createUuid(), PageKind::shotlist, std::nullopt,
                              QStringLiteral("- [ ] Gipfelkreuz\n- [x] Nebel im Tal\n- [ ] Seilbahn"), at(i, 5));
    a.platform = Platform::instagram;
    PostItem item{ExportRef{QStringLiteral("library"), path(folder + QStringLiteral("/bearbeitet/Gipfel_v2.jpg")),
                            QStringLiteral("9f86d081884c7d65")},
                  PostFocus(0.5, 0.4)};
    a.postPages << PostPage({item}, PostLayoutKind::fill) << PostPage({item, item}, PostLayoutKind::sideBySide);
    return a;
}

} // namespace kelvast::bench
