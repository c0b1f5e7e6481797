#pragma once

// The per-file figures of one camera card (its counts, the content and copy
// standing, the release judgement and the destination folders of its
// planned import), and the lists they are made from.
//
// A card of many files makes these passes long, so a session's comparison
// works them out on its pool thread from the very lists it hands over, and
// the session takes lists and figures together (`CardFileMemo::take`).
// Everyone on the GUI thread reads them through `CardFileFacts::of`, which
// answers from the memo as long as every list it was made from is still the
// session's (shared copies: an unchanged list compares in one step), and
// works the changed part out again at once otherwise, so no figure is ever
// older than the lists it describes.

#include "ingest/CardSafety.h"
#include "ingest/ImportCheck.h"
#include "ingest/ImportPlanner.h"
#include "ingest/ImportPreview.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quorvel {

class CardSession;

/// One destination folder of a card's planned import.
struct CardTargetRow {
    /// Library-relative folder, such as a year and an adventure name.
    QString folder;
    /// Display name; empty in the untitled rows.
    QString title;
    qint64 shots = 0;
    qint64 bytes = 0;
    /// The folder is one the import engine placed outside the trip.
    bool isOutside = false;

    /// "eine Aufnahme" or "5 Aufnahmen", the bytes and, outside the trip,
    /// why the folder is its own, joined with " · ".
    QString detail() const;
    bool operator==(const CardTargetRow&) const = default;
};

size_t qHash(const CardTargetRow& row, size_t seed = 0);

/// The destination folders of the plan's recordings (sidecars count
/// nowhere), untitled: folders inside the trip first, larger bytes first.
QList<CardTargetRow> destinationRows(const kelvast::ImportPlan& plan,
                                     const QList<kelvast::ImportPreview::Outside>& outside);
/// The session's destination folders, from its figures.
QList<CardTargetRow> destinationRows(const CardSession& session);

/// What a card's figures are made from: the session's lists and the
/// protection's copy counts. Plain values, safe to hand to another thread.
struct CardFileLists {
    QList<kelvast::CardItem> items;
    QList<kelvast::ImportCheckResult> results;
    kelvast::CardSafety::Contents contentChecks;
    QSet<kelvast::RelativePath> copiedVerified;
    kelvast::ImportPlan plan;
    QList<kelvast::ImportPreview::Outside> outside;
    kelvast::CardSafety::Copies copies;
};

/// The per-file figures of a card the sheet, the card flow, the trail and
/// the release book read; each computed once per state of the lists it is
/// made from.
struct CardFileFacts {
    qint64 items = 0;
    /// Items that are not sidecars.
    qint64 recordings = 0;
    /// The sum of the card's file sizes.
    qint64 cardBytes = 0;
    kelvast::CardSafety::Contents contents;
    qint64 uncheckedAlreadyThere = 0;
    qint64 failedChecks = 0;
    qint64 missing = 0;
    /// The files the release verdict counts (missing or only once).
    qint64 notSafe = 0;
    kelvast::CardSafety::Standing standing;
    /// What the release book is told about the card.
    kelvast::CardSafety::ReleaseCheck release = kelvast::CardSafety::ReleaseCheck::pending;
    /// Results whose content check found something other than identical.
    qint64 mismatches = 0;
    qint64 planBytes = 0;
    /// The destination folders of the plan, untitled.
    QList<CardTargetRow> targetRows;
    qint64 destinationRows = 0;
    /// Plan steps of "other" files and the first one's visible name.
    qint64 otherFiles = 0;
    QString firstOtherName;

    bool operator==(const CardFileFacts&) const = default;

    /// Every figure of `lists`; any thread.
    static CardFileFacts of(const CardFileLists& lists);
    /// The facts of the session now, with the copy counts of the backup
    /// state (the protection's). GUI thread.
    static const CardFileFacts& of(const CardSession& session, const kelvast::CardSafety::Copies& copies);
};

/// The figures a session keeps, with the lists they were made from (in
/// three parts, each made again only when one of its own lists changed).
class CardFileMemo {
public:
    /// Takes figures made elsewhere (on the comparison's pool thread) for
    /// exactly these lists.
    void take(const CardFileLists& lists, const CardFileFacts& facts);
    /// The figures for these lists, made again where a list differs from
    /// the kept one. Equal lists that no longer share their data are taken
    /// over, so the next comparison is one step again.
    const CardFileFacts& refresh(const CardFileLists& lists);
    /// Whether the kept figures were made for exactly these lists (nothing
    /// is made again).
    bool describes(const CardFileLists& lists) const;
    /// The same for the destination part alone.
    const CardFileFacts& refreshTargets(const kelvast::ImportPlan& plan,
                                        const QList<kelvast::ImportPreview::Outside>& outside);

private:
    QList<kelvast::CardItem> m_items;
    QList<kelvast::ImportCheckResult> m_results;
    kelvast::CardSafety::Contents m_contentChecks;
    QSet<kelvast::RelativePath> m_copiedVerified;
    kelvast::CardSafety::Copies m_copies;
    kelvast::ImportPlan m_checkedPlan;
    kelvast::ImportPlan m_targetPlan;
    QList<kelvast::ImportPreview::Outside> m_outside;
    bool m_itemsDone = false;
    bool m_checksDone = false;
    bool m_targetsDone = false;
    CardFileFacts m_facts;
};

} // namespace quorvel
