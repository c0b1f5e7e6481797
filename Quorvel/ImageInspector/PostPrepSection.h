#pragma once
// The inspector's section "Posten vorbereiten" for one rated recording: for
// a video the suggested cover still and opening point, for a photo the
// suggested crops of the post formats, and the button that starts the
// search. The suggestions belong to the post-preparation service; the
// section shows what the service holds and whether it is searching for this
// recording, and follows it as it changes.

#include "Quorvel/Components/InspectorSection.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/PostPrep/PostPrepModel.h"
#include "workflow/CropPlanner.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QVBoxLayout;

namespace quorvel {

class ActivitySpinner;
class LibraryReadingsModel;
class SecondaryButton;

/// The format of one proposed crop on a capsule: green tint when the
/// subject lies inside the crop, grey when the crop cuts it.
class CropChip : public QLabel {
    Q_OBJECT
public:
    explicit CropChip(const kelvast::CropSuggestion& crop, QWidget* parent = nullptr);
    bool subjectInside() const { return m_inside; }
    QColor fill() const;
    QColor textColour() const;
    /// "Motiv liegt im Ausschnitt" or "Motiv wird angeschnitten".
    static QString tip(bool subjectInside);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_inside;
};

class PostPrepSection : public InspectorSection {
    Q_OBJECT
public:
    /// The suggestions and searches of `posting`, the folder of `library`;
    /// without them the section shows no suggestion and starts nothing.
    PostPrepSection(PostPrepModel* posting, LibraryReadingsModel* library, MediaItem item, QWidget* parent = nullptr);

    /// The service's key of the recording: its rating key, or empty.
    static QString key(const MediaItem& item);
    /// A cover search runs under the key itself, a crop search under
    /// "crop:" and the key.
    static bool isWorking(const QSet<QString>& working, const QString& key);
    /// "%d:%02d" of the seconds rounded to the nearest whole second (halves
    /// away from zero): whole minutes, then the rest. Absent for a value that
    /// is not finite or does not fit a 64-bit integer.
    static std::optional<QString> minutesSeconds(double seconds);

    bool isWorking() const;
    /// Takes the library folder and starts the service's search for the
    /// recording; nothing without a folder or when the file is gone.
    void start();

    SecondaryButton* actionButton() const { return m_button; }
    ActivitySpinner* spinner() const { return m_spinner; }
    /// The hint while the service holds no suggestion; absent otherwise.
    QLabel* hint() const { return m_hint; }
    /// The cover rows as "label | value", in order.
    QStringList rowTexts() const;
    QList<CropChip*> chips() const;
    /// The note under the chips; absent without a proposal.
    QLabel* note() const { return m_note; }

private:
    void refreshSuggestion();
    void refreshAction();

    /// Both there, or nothing to show or start.
    bool reaches() const;

    PostPrepPointer m_posting;
    LibraryReadingsPointer m_library;
    MediaItem m_item;
    QWidget* m_suggestion;
    QVBoxLayout* m_suggestionColumn;
    QLabel* m_hint = nullptr;
    QLabel* m_note = nullptr;
    SecondaryButton* m_button;
    ActivitySpinner* m_spinner;
};

} // namespace quorvel
