#pragma once

// A content draft of about 2 KiB as the draft benchmarks write and read it.

#include "tasks/ContentDraft.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace kelvast::bench {

/// The i-th sample draft: a carousel idea from an adventure with a hook, a
/// body, a caption and eight recordings.
inline tasks::ContentDraft sampleDraft(int i)
{
    using namespace kelvast::tasks;
    const QDateTime created = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).addSecs(i * 60);
    ContentDraft draft(QUuid::createUuid(), QStringLiteral("Idee %1: Sonnenaufgang über dem Grat").arg(i),
                       AssignmentFormat::carousel, created);
    draft.adventureID = QStringLiteral("2026/Alpen %1").arg(i % 40);
    draft.pillar = QStringLiteral("Abenteuer");
    draft.hook = QStringLiteral("Um 5 Uhr los, um 6 Uhr oben: so sah der Morgen aus.");
    draft.body = QString(QStringLiteral("Erst der Aufstieg im Dunkeln, dann das Licht. ")).repeated(16);
    draft.caption = QString(QStringLiteral("Der Grat im ersten Licht. #alpen #morgen ")).repeated(6);
    for (int m = 0; m < 8; ++m)
        draft.material.append(
            *RelativePath::make(QStringLiteral("2026/Alpen %1/IMG_%2.JPG").arg(i % 40).arg(i * 8 + m)));
    draft.reason = QStringLiteral("Das Abenteuer hat noch keinen Beitrag.");
    draft.origin = DraftOrigin::adventure;
    draft.originName = QStringLiteral("Alpen");
    return draft;
}

} // namespace kelvast::bench
