#pragma once

// The suggestion on an adventure's page: when another adventure
// obviously belongs to this one (a similar name, or this is an import folder
// a few days from a real trip), it asks whether the two belong together.
// "Zusammenführen …" opens the merge sheet with this adventure as the
// source; "Nein" hides the hint for this adventure for good (the folders
// declined are kept in the user defaults under "mergeHintDismissed", one a
// line).
//
// The candidate is computed again whenever the adventure's folder or the
// number of adventures changes, on the thread pool over the library's
// trips; the newest request wins.

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "library/AdventureMerge.h"
#include "library/TripCatalog.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class ClampedText;
class LinkButton;

class AdventureMergeHint : public QWidget {
    Q_OBJECT
public:
    AdventureMergeHint(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent = nullptr);

    /// The adventure may have changed (a rescan): the candidate follows.
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }
    const std::optional<kelvast::AdventureMerge::Candidate>& candidate() const { return m_candidate; }
    /// Whether the hint is shown (a candidate, not declined).
    bool isShown() const;
    QString text() const;
    LinkButton* mergeButton() const { return m_merge; }
    LinkButton* declineButton() const { return m_decline; }

    /// The user-defaults key of the declined folders.
    static QString dismissedKey();
    /// "Ähnlicher Name, dieselben Tage.", "Ähnlicher Name.", "Einen Tag
    /// daneben.", "<n> Tage daneben." or empty.
    static QString reason(const kelvast::AdventureMerge::Candidate& candidate);
    /// Whether `folder` is one whole line of `dismissed`.
    static bool isDismissed(const QString& dismissed, const QString& folder);

signals:
    /// The candidate was computed again (also when it stayed the same).
    void candidateComputed();

private:
    void recompute();
    void refresh();
    void decline();

    AdventureFacesPointer m_model;
    kelvast::Trip m_trip;
    std::optional<kelvast::AdventureMerge::Candidate> m_candidate;
    /// "folder|trip count" of the last computation.
    std::optional<QString> m_key;
    quint64 m_request = 0;
    ClampedText* m_text = nullptr;
    LinkButton* m_merge = nullptr;
    LinkButton* m_decline = nullptr;
};

} // namespace quorvel
