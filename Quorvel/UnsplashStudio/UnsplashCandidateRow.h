#pragma once

// One candidate of the portfolio as a card: its picture, the file name with
// "Geprüft" once its checklist is ready, "Entfernen", the checklist (a
// checkbox per question, a mark per other point) and the photo's text for
// Unsplash. The card fills its text fields from the stored entry each time
// it comes on screen and stores what it rebuilds from them through the
// auto-save helper: after a pause in typing, and at once when it hides or
// goes, so nothing typed is lost.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include "core/RelativePath.h"
#include "unsplash/UnsplashChecklist.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashProfile.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class ActivitySpinner;
class AutoSave;
class LinkButton;
class SymbolGlyph;
class UnsplashService;
class UnsplashTextFields;

/// A picture of the thumbnail cache, shown at a size, clipped to a rounded
/// rectangle; asked for when it first comes on screen.
class UnsplashPortfolioPicture : public QWidget {
    Q_OBJECT
public:
    UnsplashPortfolioPicture(const QString& file, double side, QSize shown, double radius, QWidget* parent = nullptr);
    const QString& file() const { return m_file; }
    bool hasImage() const { return m_image.has_value(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_file;
    double m_side;
    double m_radius;
    bool m_requested = false;
    bool m_missing = false;
    std::optional<QImage> m_image;
};

class UnsplashCandidateRow : public QWidget {
    Q_OBJECT
public:
    /// The pause in typing after which the text is stored.
    static constexpr int saveDelayMs = 600;
    static constexpr int checklistWidth = 330;
    static constexpr int textMinimumWidth = 320;
    static constexpr int textMaximumWidth = 420;

    UnsplashCandidateRow(UnsplashStudioModel* model, UnsplashService* unsplash,
                         kelvast::unsplash::UnsplashPortfolioEntry entry, QWidget* parent = nullptr);
    ~UnsplashCandidateRow() override;

    const kelvast::unsplash::UnsplashPortfolioEntry& entry() const { return m_entry; }
    /// The stored entry changed: the checklist follows, the text fields stay.
    void setEntry(const kelvast::unsplash::UnsplashPortfolioEntry& entry);
    /// Reads the checklist and the measuring state again.
    void refresh();

    /// Fills the text fields from the entry's texts.
    void load();
    /// Stores the photo text rebuilt from the fields when it differs from the
    /// stored one; nothing once the entry has left the portfolio.
    void store();
    /// The text the three fields stand for: no title, the description as
    /// typed, the place when not empty, the keywords split at commas and
    /// cleaned.
    static kelvast::unsplash::UnsplashPhotoMetadata rebuilt(const QString& description, const QString& place,
                                                            const QString& tags);

    const QString& description() const { return m_description; }
    const QString& place() const { return m_place; }
    const QString& tags() const { return m_tags; }

    // The parts, for the page and its tests.
    UnsplashTextFields* textFields() const { return m_fields; }
    LinkButton* removeButton() const { return m_remove; }
    /// "Geprüft" with its mark; hidden unless the checklist is ready.
    QWidget* readyMark() const { return m_ready; }
    AutoSave* autoSave() const { return m_autoSave; }
    /// The checkbox of a question, none for another item.
    QCheckBox* checkBox(const QString& id) const;
    /// The mark before a point that is no question: its symbol name, or
    /// "progress" while the busy indicator turns; empty for none.
    QString markOf(const QString& id) const;
    const kelvast::unsplash::UnsplashChecklist& checklist() const { return *m_checklist; }
    /// The checklist and text stand one above the other (narrow card).
    bool isStacked() const { return m_stacked; }

    /// As narrow as the stacked form allows: the card chooses its form by
    /// the width it is given.
    QSize minimumSizeHint() const override;

    /// Cancels a waiting save (the card is about to be removed).
    void dropPendingSave();
    /// Runs a waiting save now.
    void flushPendingSave();

signals:
    /// "Entfernen" was pressed.
    void removeRequested(const kelvast::RelativePath& path);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    /// A click on a question's text switches its checkbox.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ChecklistLine {
        QString id;
        QCheckBox* box = nullptr;
        SymbolGlyph* glyph = nullptr;
        ActivitySpinner* spinner = nullptr;
        QWidget* mark = nullptr;
        QWidget* line = nullptr;
    };
    void buildChecklist();
    void updateChecklist();
    void arrange(int width);
    void typed();
    bool isMeasuring() const;

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    kelvast::unsplash::UnsplashPortfolioEntry m_entry;
    std::optional<kelvast::unsplash::UnsplashChecklist> m_checklist;
    bool m_measuring = false;
    QString m_description;
    QString m_place;
    QString m_tags;

    UnsplashPortfolioPicture* m_picture = nullptr;
    QLabel* m_name = nullptr;
    QWidget* m_ready = nullptr;
    LinkButton* m_remove = nullptr;
    QBoxLayout* m_body = nullptr;
    QWidget* m_checklistColumn = nullptr;
    QVBoxLayout* m_checklistLayout = nullptr;
    QList<ChecklistLine> m_lines;
    QWidget* m_textColumn = nullptr;
    UnsplashTextFields* m_fields = nullptr;
    AutoSave* m_autoSave = nullptr;
    bool m_stacked = false;
};

} // namespace quorvel
