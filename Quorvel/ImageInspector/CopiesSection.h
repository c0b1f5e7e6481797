#pragma once
// The inspector's section "Kopien" for one recording: one line with the
// number of verified copies, then one row per place (the library, the backup
// disk while one is set up, OneDrive while it is connected) telling whether
// the recording lies there. Everything comes from the protection's last
// comparison; the section only reads, and rebuilds its rows whenever a
// comparison, the backup disk, OneDrive or the library changes.

#include "Quorvel/Components/InspectorSection.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/Protection/RecordingCopiesModel.h"
#include "core/QuickXorHash.h"
#include "core/RelativePath.h"
#include "core/StationState.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class StationDot;
class StatusMark;

class CopiesSection : public InspectorSection {
    Q_OBJECT
public:
    /// `path` is the recording's library path; absent outside the library.
    /// The copies come from `copies`, the disks plugged in or out from
    /// `access`; without the copies the section shows none.
    CopiesSection(const AccessRequestCommands& access, RecordingCopiesModel* copies, MediaItem item,
                  std::optional<kelvast::RelativePath> path, QWidget* parent = nullptr);

    /// What the section is computed from, as the stores hold it now.
    struct Facts : RecordingCopiesModel::Copies {
        bool hasPath = false;
    };

    /// One place row: the dot's state, the title, the location (absent: none
    /// shown) and the detail (absent: the state's own word).
    struct Place {
        kelvast::StationState state;
        QString title;
        std::optional<QString> location;
        std::optional<QString> detail;
        bool operator==(const Place&) const = default;
        /// The detail, or the state's word without one.
        QString shownDetail() const;
    };

    /// The summary sentence: "Liegt noch nicht in der Bibliothek.",
    /// "Noch nicht verglichen.", "Gibt es nur einmal." or "Liegt <n>× geprüft.".
    static QString sentence(bool hasPath, std::optional<qint64> copies);
    /// The sentence is set in the alert red: the count is known and 1 or less.
    static bool sentenceIsAlert(bool hasPath, std::optional<qint64> copies);
    /// "geprüft da", "fehlt" or "nicht verglichen" (also for a partial state).
    static QString stateWord(const kelvast::StationState& state);
    /// The name a place's folder shows: its volume's name, or "Dieser Rechner"
    /// for the computer's own disk; none without a folder.
    static std::optional<QString> locationName(const std::optional<QString>& folder);
    /// `complete` when the fingerprint is in the place's set, `missing` when
    /// not, `offline` while either is unknown.
    static kelvast::StationState presence(const std::optional<kelvast::Fingerprint>& fingerprint,
                                          const std::optional<QSet<kelvast::Fingerprint>>& contents);
    /// The rows for the facts: "Bibliothek" always, "Backup" while a backup
    /// folder is set, "OneDrive" while connected.
    static QList<Place> places(const Facts& facts);

    /// The facts as the model's stores hold them now.
    Facts facts() const;

    StatusMark* mark() const { return m_mark; }
    QLabel* sentenceLabel() const { return m_sentence; }
    /// The place rows as shown: "title | location | detail" (without a
    /// location: "title | detail").
    QStringList rowTexts() const;
    /// The states of the place rows' dots, in row order.
    QList<kelvast::StationState> rowStates() const;

private:
    void refresh();

    RecordingCopiesPointer m_copies;
    MediaItem m_item;
    std::optional<kelvast::RelativePath> m_path;
    StatusMark* m_mark;
    QLabel* m_sentence;
    QWidget* m_summary;
    QVBoxLayout* m_placesColumn;
    QList<QWidget*> m_rows;
    std::optional<QList<Place>> m_shown;
};

} // namespace quorvel
