#pragma once
// The content of the main window's inspector column: it describes the
// recordings the user looks at, the one open in the large viewer or else
// those selected in the grid. For none it shows a short hint, for one a full
// description (preview, copies, rating, capture data, uses, post
// preparation, the file manager link), for several a summary with one
// rating row for all of them. It only reads the model's stores; its changes
// go through the rating row, the usage rows' page requests, the post
// preparation and the file manager.

#include "Quorvel/LibraryStore/CaptureInfo.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/OrganizeStores/RecordingUsesModel.h"
#include "Quorvel/Protection/RecordingCopiesModel.h"
#include "Quorvel/Ratings/RatingReadingsModel.h"
#include "core/RelativePath.h"
#include "library/MediaClassifier.h"
#include "library/TripCatalog.h"
#include "workflow/RatingMerge.h"

#include <QFutureWatcher>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class CopiesSection;
class CropFrames;
class GentleBreathing;
class InfoRow;
class InspectorSection;
class PostPrepSection;
class RatingControl;
class Thumbnail;
class UsageSection;

/// The hint while nothing is inspected.
class InspectorEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit InspectorEmptyState(QWidget* parent = nullptr);
    GentleBreathing* breathing() const { return m_breathing; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }

private:
    GentleBreathing* m_breathing;
    QLabel* m_title;
    QLabel* m_hint;
};

/// Several recordings: how many, how many are rated, rejected or exist only
/// once, and one rating row for all of them.
class MultiSelectionSummary : public QWidget {
    Q_OBJECT
public:
    MultiSelectionSummary(const LibraryPagesFaces& model, RatingReadingsModel* ratings, QList<MediaItem> items,
                          QWidget* parent = nullptr);

    struct Counts {
        qsizetype keys = 0;
        qsizetype rated = 0;
        qsizetype rejected = 0;
        qsizetype single = 0;
        bool operator==(const Counts&) const = default;
    };
    /// The rating keys of the items that have one, in item order.
    static QStringList keys(const QList<MediaItem>& items);
    /// "<n> ausgewählt" with German digit grouping.
    static QString title(qsizetype count);
    /// The rows' values: "<rated> von <keys>", the reject count, and "keins"
    /// or the single-copy count, all in plain digits.
    static QString ratedText(const Counts& counts);
    static QString singleText(const Counts& counts);

    Counts counts() const;
    const QList<MediaItem>& items() const { return m_items; }
    QLabel* titleLabel() const { return m_title; }
    RatingControl* ratingControl() const { return m_rating; }
    /// The rows of "Auswahl" as "label | value".
    QStringList rowTexts() const;
    /// The "Nur einmal" row.
    InfoRow* singleRow() const;

private:
    void refresh();

    LibraryFacesPointer m_model;
    RatingReadingsPointer m_ratings;
    QList<MediaItem> m_items;
    QLabel* m_title;
    InspectorSection* m_selection;
    QWidget* m_rows;
    RatingControl* m_rating;
    std::optional<Counts> m_shown;
};

/// One recording in full.
class ImageInspectorContent : public QWidget {
    Q_OBJECT
public:
    ImageInspectorContent(const LibraryPagesFaces& model, RatingReadingsModel* ratings, RecordingUsesModel* uses,
                          RecordingCopiesModel* copies, MediaItem item, QWidget* parent = nullptr);
    ~ImageInspectorContent() override;

    /// The item's rating key as a library path; absent without a key or
    /// when the key does not normalise.
    static std::optional<kelvast::RelativePath> pathOf(const MediaItem& item);
    /// The facts of the first trip, in the order given, whose facts hold the path.
    static std::optional<kelvast::MediaFacts> factsFor(const QList<kelvast::Trip>& trips,
                                                       const kelvast::RelativePath& path);
    /// "Kamera" (the camera text, else the device's label), "Etappe" and
    /// "Fassung", each only when the facts hold it.
    static QList<QPair<QString, QString>> factRows(const kelvast::MediaFacts& facts);
    /// The note under the rating row for the source of the effective rating;
    /// empty without one.
    static QString ratingNote(const std::optional<kelvast::RatingMerge::Effective>& effective);
    /// The capture date in German with the full weekday, day, full month,
    /// year, hour and minute, in the computer's time zone.
    static QString dateText(const QDateTime& date);
    /// "Im Finder zeigen" with this computer's name for the file manager.
    static QString revealTitle();

    const MediaItem& item() const { return m_item; }
    const std::optional<kelvast::RelativePath>& path() const { return m_path; }
    QLabel* nameLabel() const { return m_name; }
    /// Absent without a date.
    QLabel* dateLabel() const { return m_date; }
    Thumbnail* thumbnail() const { return m_thumbnail; }
    /// Absent without a path.
    CropFrames* cropFrames() const { return m_frames; }
    CopiesSection* copies() const { return m_copies; }
    /// The rating section and its parts; absent without a rating key.
    InspectorSection* ratingSection() const { return m_ratingSection; }
    RatingControl* ratingControl() const { return m_rating; }
    QLabel* ratingNoteLabel() const { return m_note; }
    InspectorSection* captureSection() const { return m_capture; }
    /// The capture section's rows as label and value.
    QList<QPair<QString, QString>> captureRows() const;
    /// The capture rows have been read.
    bool hasCapture() const { return m_captureInfo.has_value(); }
    /// Absent without a path.
    UsageSection* usage() const { return m_usage; }
    /// Absent without a rating key.
    PostPrepSection* postPrep() const { return m_postPrep; }
    QAbstractButton* revealButton() const { return m_reveal; }

    /// Shows the item's file selected in the file manager.
    void revealInFileManager();

private:
    QWidget* makeHeader();
    void refreshNote();
    void refreshCapture();
    void showCapture(const CaptureInfo& info);

    LibraryFacesPointer m_model;
    RatingReadingsPointer m_ratings;
    MediaItem m_item;
    std::optional<kelvast::RelativePath> m_path;
    QLabel* m_name = nullptr;
    QLabel* m_date = nullptr;
    Thumbnail* m_thumbnail = nullptr;
    CropFrames* m_frames = nullptr;
    CopiesSection* m_copies = nullptr;
    InspectorSection* m_ratingSection = nullptr;
    RatingControl* m_rating = nullptr;
    QLabel* m_note = nullptr;
    InspectorSection* m_capture = nullptr;
    QList<InfoRow*> m_captureRows;
    std::optional<CaptureInfo> m_captureInfo;
    QFutureWatcher<CaptureInfo>* m_reading = nullptr;
    UsageSection* m_usage = nullptr;
    PostPrepSection* m_postPrep = nullptr;
    QAbstractButton* m_reveal = nullptr;
};

class ImageInspector : public QWidget {
    Q_OBJECT
public:
    /// The usage and copies sections show nothing without the recording
    /// uses and copies, the rating rows nothing without the ratings.
    ImageInspector(const LibraryPagesFaces& model, RatingReadingsModel* ratings, RecordingUsesModel* uses,
                   RecordingCopiesModel* copies, QWidget* parent = nullptr);
    ~ImageInspector() override;

    static constexpr int narrowestWidth = 260;
    static constexpr int idealWidth = 300;
    static constexpr int widestWidth = 380;
    QSize sizeHint() const override;

    /// What is shown now: exactly one of these is present.
    InspectorEmptyState* emptyState() const { return m_empty; }
    ImageInspectorContent* content() const { return m_content; }
    MultiSelectionSummary* summary() const { return m_summary; }

    GentleBreathing* emptyBreathing() const;
    /// The rating row of the one recording or of the summary; absent while
    /// nothing (or one recording without a rating key) is inspected.
    RatingControl* ratingControl() const;
    /// The capture section of one recording; absent otherwise.
    InspectorSection* captureSection() const;
    /// The rows shown in the capture section, as label and value.
    QList<QPair<QString, QString>> captureRows() const;

private:
    void follow();

    LibraryFacesPointer m_model;
    RatingReadingsPointer m_ratings;
    RecordingUsesPointer m_uses;
    RecordingCopiesPointer m_copies;
    QVBoxLayout* m_column;
    QWidget* m_shownBox = nullptr;
    QStringList m_shownIds;
    QList<MediaItem> m_shownItems;
    InspectorEmptyState* m_empty = nullptr;
    ImageInspectorContent* m_content = nullptr;
    MultiSelectionSummary* m_summary = nullptr;
};

} // namespace quorvel
