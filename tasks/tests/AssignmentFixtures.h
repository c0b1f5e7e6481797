/*
 * Supplies Assignment values for tests: one fixed record that covers the fields broadly, and a
 * generator of varied ones. Both fill the public fields first, then turn the record into JSON, add
 * or replace a few keys there and hand the result to Assignment::read. What a caller gets has
 * therefore passed through the encoder and the reader once. The generator's helpers share one
 * random source, so the order of the calls shapes each record.
 */
#pragma once

// A full assignment record (every field set, also the ones the record keeps
// itself) and random records for the coding properties.

#include "tasks/Assignment.h"

#include "TasksTestSupport.h"

#include "team/ProjectLayout.h"
#include "team/TeamCodec.h"

#include "core/Unicode.h"

#include <QRandomGenerator>

namespace kelvast::tasks::testing {

// The result of strict is dereferenced without a check, so the text must be a path that strict
// accepts. Keep it to literals known to be valid.
inline RelativePath path(const char* text)
{
    return *RelativePath::strict(QString::fromUtf8(text));
}

/// Every field of the record set, written with schema 5.
inline Assignment fullAssignment()
{
    // The creation time carries 125 milliseconds, so a coding that cut dates to whole seconds
    // would change this record.
    Assignment a(uuid("0F8FAD5B-D9CB-469F-A165-70867728950E"), QStringLiteral("Gipfel: Sonnenaufgang"),
                 AssignmentFormat::carousel, utc(2026, 3, 1, 8, 15, 30, 125));
    a.folder = QStringLiteral("Gipfel-Karussell");
    a.length = AssignmentLength{90, 5};
    a.due = utc(2026, 3, 10, 18);
    a.postAt = utc(2026, 3, 12, 7, 30);
    a.assignee = QStringLiteral("lena@example.com");
    a.status = AssignmentStatus::review;
    a.briefing.mood = QStringLiteral("warm, „weich“");
    a.briefing.notes = QStringLiteral("Zeile 1\nZeile 2 / mit Schrägstrich");
    a.briefing.cover = BriefingCover{path("2026/Alpen/C0042.MP4"), 12.5};
    a.briefing.safeZoneProfile = QStringLiteral("instagram-reels");
    a.briefing.crops = {BriefingCrop(path("2026/Alpen/DSC01234.ARW"), QStringLiteral("4:5"), 0.1, 0.05, 0.8, 0.9)};
    a.material = {path("2026/Alpen/DSC01234.ARW"), path("2026/Alpen/C0042.MP4")};
    a.adventureID = QStringLiteral("2026/Alpen");
    AssignmentStep step(uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7"), QStringLiteral("Farben angleichen"), true);
    // This step waits for a shot request, while the record's own waitsFor below names an
    // assignment, so both kinds of dependency occur in one record.
    step.waitsFor = AssignmentDependency::shotRequest(uuid("16FD2706-8BAF-433B-82EB-8C7FADA847DA"));
    a.steps = {step, AssignmentStep(uuid("886313E1-3B8A-5372-9B90-0C9AEE199E5D"), QStringLiteral("Text"))};
    // One version has a note and no approval, the other an approval with name and time but no
    // notes, which covers both shapes of a version.
    AssignmentVersion first(1, QStringLiteral("Gipfel_v1.jpg"), utc(2026, 3, 4, 20));
    first.notes = {VersionNote(uuid("A8098C1A-F86E-11DA-BD1A-00112444BE1E"), 2.5, QStringLiteral("Himmel heller"),
                               QStringLiteral("Kai@Example.com"), utc(2026, 3, 5, 9))};
    AssignmentVersion second(2, QStringLiteral("Gipfel_v2.jpg"), utc(2026, 3, 6, 20));
    second.approved = true;
    second.approvedBy = QStringLiteral("kai@example.com");
    second.approvedAt = utc(2026, 3, 7, 10);
    a.versions = {first, second};
    a.teamPostID = uuid("E3B0C442-98FC-1C14-9AFB-F4C8996FB924");
    a.templateID = QStringLiteral("carousel-trip");
    // A posting time, the archive flag and a deletion date stand beside the status review. The
    // record is built to cover fields, not to be a state that the operations would reach.
    a.postedAt = utc(2026, 3, 12, 7, 31);
    a.archived = true;
    a.deletedAt = utc(2026, 4, 1);
    a.projectID = uuid("9B2D4F6A-1C3E-4A5B-8D7F-0E1F2A3B4C5D");
    a.activity = {team::TeamActivity{QStringLiteral("kelvast"), utc(2026, 3, 1, 8, 15, 30, 125),
                                     QStringLiteral("Auftrag angelegt")},
                  team::TeamActivity{QStringLiteral("lena@example.com"), utc(2026, 3, 6, 20),
                                     QStringLiteral("Version v2 zur Abnahme")}};
    // The emoji lies outside the basic plane and takes two UTF-16 units in a QString, so handling
    // that splits between units would damage it.
    a.caption = QStringLiteral("Sonnenaufgang am Gipfel 🌄 #alpen");
    a.exports = {path("2026/Alpen/bearbeitet/Gipfel_v2.jpg")};
    a.pages = {AssignmentPage(uuid("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"), PageKind::shotlist, std::nullopt,
                              QStringLiteral("- [ ] Gipfelkreuz"), utc(2026, 3, 2))};
    a.platform = Platform::instagram;
    a.brandID = uuid("6FA459EA-EE8A-3CA4-894E-DB77E160355E");
    a.setPillar(QStringLiteral(" Berge "));
    a.setClient(QStringLiteral("Alpenverein"));
    // The same item is used three times, twice within one page. A reader that dropped duplicates
    // would return a different record.
    PostItem item{
        ExportRef{QStringLiteral("library"), path("2026/Alpen/bearbeitet/Gipfel_v2.jpg"), QStringLiteral("c0ffee")},
        PostFocus(0.5, 0.25)};
    a.postPages = {PostPage({item}, PostLayoutKind::fill),
                   PostPage({item, item}, PostLayoutKind::panorama, PostBackground::paper, 0.03, 3,
                            QStringLiteral("Panorama vom Gipfel"), {PostUserTag(QStringLiteral("@Lena"), 0.2, 0.7)})};
    a.postOptions = PostOptions(QStringLiteral("Zugspitze"), {QStringLiteral("kai")}, PostAspect::square);
    a.release = PostRelease{uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
                            QStringLiteral("lena@example.com"),
                            utc(2026, 3, 11, 20),
                            PostJobState::published,
                            QStringLiteral("17890000000000001"),
                            QUrl(QStringLiteral("https://www.instagram.com/p/C0ffee/")),
                            std::nullopt};
    // The fields only the record's own operations set come in through a file.
    Json j = a.toJson();
    // These keys are spelled out by hand instead of going through encodeDate as in
    // RandomAssignments::next. That pins the key names and the date form with three millisecond
    // digits and a Z.
    j["waitsFor"] = Json::array({Json{{"assignment", "C9A646D3-9C61-4CB7-BFCD-EE2522C8F633"}}});
    j["acceptedBy"] = "lena@example.com";
    j["acceptedAt"] = "2026-03-02T08:00:00.000Z";
    return Assignment::read(j);
}

/// Random records whose every value is one the file keeps as it is.
class RandomAssignments {
public:
    // The seed governs what is drawn from m_random. Ids come from QUuid::createUuid and differ
    // from run to run even with the same seed.
    explicit RandomAssignments(quint32 seed) : m_random(seed) {}

    Assignment next()
    {
        Assignment a(QUuid::createUuid(), text(), format(), date());
        // text() can yield slashes, blanks or nothing at all, so both candidates pass through
        // folderName before they become a folder.
        a.folder = team::ProjectLayout::folderName(maybe() ? text() : a.title);
        // Both integers are optional on their own, so about one record in eight has a length with
        // neither value, which is not the same as having no length.
        if (maybe())
            a.length = AssignmentLength{optionalInteger(), optionalInteger()};
        a.due = optionalDate();
        a.postAt = optionalDate();
        // An address is stored trimmed and in lower case, so " Z@" becomes "z@". Text that trims
        // to nothing leaves the assignee unset instead of storing an empty address.
        if (maybe()) {
            const QString address = unicode::lowercase(unicode::trimmed(text()));
            if (!address.isEmpty())
                a.assignee = address;
        }
        // bounded(6) yields 0 to 5. The bounds for the enum arrays are written out by hand here
        // and below: a value added to an array is not drawn until its bound grows, and a bound
        // above the array's size would read past the end.
        a.status = allAssignmentStatuses[m_random.bounded(6)];
        a.briefing.mood = text();
        a.briefing.notes = text();
        if (maybe())
            a.briefing.cover = BriefingCover{relativePath(), maybe() ? std::optional<double>(number()) : std::nullopt};
        if (maybe())
            a.briefing.safeZoneProfile = text();
        // The count is drawn once, in the loop's initializer, and gives 0 to 2 passes. A draw in
        // the condition would be repeated on each pass and change the distribution.
        for (int i = m_random.bounded(3); i > 0; --i)
            a.briefing.crops << BriefingCrop(relativePath(), text(), number(), number(), number(), number());
        for (int i = m_random.bounded(4); i > 0; --i)
            a.material << relativePath();
        if (maybe())
            a.adventureID = relativePath().string();
        for (int i = m_random.bounded(3); i > 0; --i) {
            AssignmentStep step(QUuid::createUuid(), text(), maybe());
            if (maybe())
                step.waitsFor = dependency();
            a.steps << step;
        }
        // Numbers start between -1 and 3 and grow by 0 to 2 before each use, so they never descend
        // but can repeat or be zero or negative. A start of -1 with steps 0 and 2 gives versions
        // -1 and 1.
        qint64 versionNumber = qint64(m_random.bounded(5)) - 1;
        for (int i = m_random.bounded(3); i > 0; --i) {
            AssignmentVersion version(versionNumber += m_random.bounded(3), fileName(), date());
            for (int n = m_random.bounded(3); n > 0; --n)
                version.notes << VersionNote(QUuid::createUuid(),
                                             maybe() ? std::optional<double>(number()) : std::nullopt, text(), text(),
                                             date());
            // Flag, name and time are drawn separately, so a version can have an approver without
            // being approved, a mix that approve() does not leave behind.
            version.approved = maybe();
            version.approvedBy = maybe() ? std::optional<QString>(text()) : std::nullopt;
            version.approvedAt = optionalDate();
            a.versions << version;
        }
        a.teamPostID = optionalId();
        if (maybe())
            a.templateID = text();
        a.postedAt = optionalDate();
        a.archived = maybe();
        a.deletedAt = optionalDate();
        a.projectID = optionalId();
        for (int i = m_random.bounded(3); i > 0; --i)
            a.activity << team::TeamActivity{text(), date(), text()};
        a.caption = maybe() ? text() : QString();
        for (int i = m_random.bounded(3); i > 0; --i)
            a.exports << relativePath();
        for (int i = m_random.bounded(3); i > 0; --i)
            a.pages << AssignmentPage(QUuid::createUuid(), allPageKinds[m_random.bounded(9)], text(), text(), date());
        if (maybe())
            a.platform = allPlatforms[m_random.bounded(17)];
        a.brandID = optionalId();
        a.setPillar(maybe() ? std::optional<QString>(text()) : std::nullopt);
        a.setClient(maybe() ? std::optional<QString>(text()) : std::nullopt);
        // A page gets 0 to 2 items and at most one tag. number() reaches far outside 0 to 1, so
        // the record holds whatever the PostFocus, PostUserTag and PostPage constructors make of
        // such values.
        for (int i = m_random.bounded(3); i > 0; --i) {
            QList<PostItem> items;
            for (int n = m_random.bounded(3); n > 0; --n)
                items << PostItem{ExportRef{text(), relativePath(), text()}, PostFocus(number(), number())};
            QList<PostUserTag> tags;
            for (int n = m_random.bounded(2); n > 0; --n)
                tags << PostUserTag(text(), number(), number());
            a.postPages << PostPage(items, allPostLayoutKinds[m_random.bounded(6)],
                                    allPostBackgrounds[m_random.bounded(4)], maybe() ? number() : 0,
                                    m_random.bounded(5), maybe() ? std::optional<QString>(text()) : std::nullopt, tags);
        }
        if (maybe())
            a.postOptions = PostOptions(maybe() ? std::optional<QString>(text()) : std::nullopt, {text(), text()},
                                        allPostAspects[m_random.bounded(3)]);
        // The link is built from a number below 1000 and not from text(), which keeps characters
        // out of it that a URL would have to escape.
        if (maybe())
            a.release = PostRelease{QUuid::createUuid(),
                                    text(),
                                    date(),
                                    allPostJobStates[m_random.bounded(7)],
                                    maybe() ? std::optional<QString>(text()) : std::nullopt,
                                    maybe() ? std::optional<QUrl>(
                                        QUrl(QStringLiteral("https://example.com/p/%1").arg(m_random.bounded(1000))))
                                            : std::nullopt,
                                    maybe() ? std::optional<QString>(text()) : std::nullopt};

        Json j = a.toJson();
        // Half of the records keep what toJson wrote. The others get a list of 0 to 2 entries, so
        // an explicitly empty array occurs too.
        if (maybe()) {
            Json list = Json::array();
            for (int i = m_random.bounded(3); i > 0; --i)
                list.push_back(dependency());
            j["waitsFor"] = list;
        }
        // Name and time of the acceptance are drawn separately, so one can be present without the
        // other, unlike after accept().
        if (maybe())
            j["acceptedBy"] = text();
        if (const auto at = optionalDate())
            j["acceptedAt"] = team::codec::encodeDate(*at);
        // One record in four claims a schema from 6 to 105, above the 5 that this code writes, and
        // so stands for a file from a newer program.
        if (m_random.bounded(4) == 0)
            j["schemaVersion"] = 6 + m_random.bounded(100);
        return Assignment::read(j);
    }

private:
    bool maybe() { return m_random.bounded(2) == 0; }

    QString text()
    {
        // The pool mixes characters that JSON must escape, characters with a meaning in paths,
        // blanks outside ASCII and letters whose case or encoding needs care. Its size is taken
        // from the array, so it can grow freely.
        static const char32_t pool[] = {U'a',      U'Z',      U'0',      U' ', U'\t', U'\n', U'/',
                                        U'"',      U'\\',     U'.',      U'ß', U'Ü',  U'„',  U'“',
                                        U'\u00A0', U'\u2003', U'\u0001', U'🌄', U'é',  U':',  U'@'};
        QString result;
        // Builds 0 to 7 code points, so empty text is a regular result. Drawing code points and
        // not UTF-16 units keeps the emoji's surrogate pair whole.
        for (int i = m_random.bounded(8); i > 0; --i) {
            const char32_t c = pool[m_random.bounded(int(std::size(pool)))];
            result += QString::fromUcs4(&c, 1);
        }
        return result;
    }

    QString fileName()
    {
        // The name is independent of the version number beside it: Gipfel_v2.mp4 may belong to
        // version 4 or -1.
        static const char* const names[] = {"a.jpg", "Gipfel_v2.mp4", "Über.heic", "x"};
        return QString::fromUtf8(names[m_random.bounded(4)]);
    }

    RelativePath relativePath()
    {
        // A fixed list is used because text() could produce something that strict refuses, and the
        // result is dereferenced unchecked. With four entries, repeated paths within a record are
        // common.
        static const char* const paths[] = {"a.jpg", "2026/Alpen/DSC01234.ARW", "2026/Ü ber/é.mov", "x/y/z"};
        return *RelativePath::strict(QString::fromUtf8(paths[m_random.bounded(4)]));
    }

    AssignmentFormat format() { return allAssignmentFormats[m_random.bounded(8)]; }

    double number()
    {
        // Draws a fraction from 0 up to 1, a signed value up to half a million either way, or a
        // whole number from 0 to 3. Whole numbers matter because a double such as 2.0 must still
        // compare equal after its trip through JSON.
        switch (m_random.bounded(3)) {
        case 0:
            return m_random.generateDouble();
        case 1:
            return (m_random.generateDouble() - 0.5) * 1e6;
        default:
            return double(m_random.bounded(4));
        }
    }

    std::optional<qint64> optionalInteger()
    {
        if (maybe())
            return std::nullopt;
        // All 64 bits are used, so negative values and values beyond 2^53 occur. The latter would
        // lose digits if the coding passed them through a double.
        return qint64(m_random.generate64());
    }

    QDateTime date()
    {
        // Any millisecond between the years 1 and 9999.
        const qint64 first = -62135596800000;
        const qint64 last = 253402300799999;
        // The span is 315537897599999 milliseconds, far more than 32 bits hold, so the bound is
        // passed as quint64. The bound is exclusive, so the last millisecond itself is not drawn.
        return QDateTime::fromMSecsSinceEpoch(first + qint64(m_random.bounded(quint64(last - first))),
                                              QTimeZone::utc());
    }

    std::optional<QDateTime> optionalDate()
    {
        if (maybe())
            return std::nullopt;
        return date();
    }

    std::optional<QUuid> optionalId()
    {
        if (maybe())
            return std::nullopt;
        return QUuid::createUuid();
    }

    AssignmentDependency dependency()
    {
        return maybe() ? AssignmentDependency::assignment(QUuid::createUuid())
                       : AssignmentDependency::shotRequest(QUuid::createUuid());
    }

    // Each draw advances this state. A draw added in the middle of next() changes everything after
    // it for a given seed.
    QRandomGenerator m_random;
};

} // namespace kelvast::tasks::testing
