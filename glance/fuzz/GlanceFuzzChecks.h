#pragma once

// The invariant of the widget snapshot's fuzz target, shared by the
// libFuzzer target (scripts/fuzz.sh) and the replay of its corpus in
// glance_tests. The input is the content of "glance.json".
//
// Reading never fails and never calls content missing; a snapshot read is
// shown by the widgets (what they derive from it at a fixed moment must
// come out without a crash or an undefined operation), and written again it
// reads as the same snapshot: its own form reads back to the same bytes.

#include "core/Calendar.h"
#include "glance/GlanceSnapshot.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvast::fuzz {

inline std::string checkGlanceSnapshot(const std::uint8_t* data, std::size_t size)
{
    using Kind = GlanceSnapshot::Read::Kind;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    GlanceSnapshot::Read read;
    try {
        read = GlanceSnapshot::read(bytes);
    } catch (...) {
        return "reading threw";
    }
    if (read.kind == Kind::missing)
        return "content read as missing";
    if ((read.kind == Kind::loaded) != read.snapshot().has_value())
        return "a snapshot exactly when loaded";
    if (read.kind != Kind::loaded)
        return {};
    const GlanceSnapshot& snapshot = *read.snapshot();

    // What the widgets show, at a moment of their own and at the
    // snapshot's.
    static const Calendar calendar = *Calendar::create(QStringLiteral("Europe/Berlin"));
    const QDateTime fixed(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());
    for (const QDateTime& now : {fixed, snapshot.writtenAt}) {
        try {
            (void)snapshot.assignmentsThisWeek(now, calendar);
            (void)snapshot.nextPost(now);
            (void)snapshot.ageNote(now, calendar);
            (void)snapshot.cardAnswer(now, calendar);
            (void)snapshot.refreshDates(now, calendar);
            (void)snapshot.nextItemTitle();
            (void)snapshot.assignmentsHint();
        } catch (...) {
            return "what the widgets derive threw";
        }
    }

    QByteArray written;
    try {
        written = snapshot.encoded();
    } catch (const GlanceEncodingError&) {
        return {}; // a value read tolerantly that the file form cannot hold
    } catch (...) {
        return "writing threw something other than its encoding error";
    }
    const GlanceSnapshot::Read again = GlanceSnapshot::read(written);
    if (again.kind != Kind::loaded)
        return "the snapshot written again does not read";
    QByteArray rewritten;
    try {
        rewritten = again.snapshot()->encoded();
    } catch (...) {
        return "the snapshot read back cannot be written";
    }
    if (rewritten != written)
        return "written, read and written again it changed: " + written.left(300).toStdString() + " / "
            + rewritten.left(300).toStdString();
    return {};
}

} // namespace kelvast::fuzz
