#pragma once

// The list of the own-photos page: one row per Unsplash photo, as a model
// and a delegate that paints the rows. The model holds the rows of the last
// sort and the library's adventures (a shared copy); each row's texts, its
// origin among them, are made the first time the row is shown and kept until
// the rows or the adventures change, so a new snapshot or order costs the
// sort alone and a row's origin is looked up only for the rows in view.
//
// The view is as tall as its rows and never scrolls itself: the studio's
// scroll area moves it, and only the rows that lie in the visible part are
// painted, so only their thumbnails are asked for. Thumbnails come from the
// model's thumbnail cache at side 120; the view keeps a bounded number of
// the pictures it was given.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include "core/RelativePath.h"
#include "library/TripCatalog.h"
#include "unsplash/UnsplashOwnPhotos.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <QTimeZone>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

namespace UnsplashPhotoTexts {

/// The description when there is one; else "Noch keine Zahlen" without a
/// view count, "1 Aufruf" for one, the German number and " Aufrufe" otherwise.
QString title(const kelvast::unsplash::UnsplashPhoto& photo);
/// "seit <Monat Jahr> auf Unsplash" (upload date in `zone`) and the origin,
/// joined with " · "; only the origin without an upload date.
QString detail(const kelvast::unsplash::UnsplashPhoto& photo, const QString& origin, const QTimeZone& zone);
/// The German number, or "–" when there is none.
QString number(const std::optional<qint64>& value);
/// Where the original lies: "Nur bei Unsplash" without one, "Original in "
/// and the title of the first adventure (in library order) that holds it,
/// else "Original: " and its file name.
QString origin(const std::optional<kelvast::RelativePath>& original, const QList<kelvast::Trip>& trips);
} // namespace UnsplashPhotoTexts

class UnsplashPhotoRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole + 1,
        titleRole,
        detailRole,
        viewsRole, ///< the text of the views cell
        downloadsRole, ///< the text of the downloads cell
        hasViewsRole, ///< bool
        hasDownloadsRole,
        originalRole, ///< the original's path text, empty without one
        workingRole, ///< bool: an assignment is being started for this photo
    };

    explicit UnsplashPhotoRows(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// New rows.
    void setRows(QList<kelvast::unsplash::UnsplashOwnPhoto> rows);
    /// The library's adventures, in the store's order, for the origins.
    void setTrips(QList<kelvast::Trip> trips);
    const QList<kelvast::unsplash::UnsplashOwnPhoto>& rows() const { return m_rows; }
    const kelvast::unsplash::UnsplashOwnPhoto* row(int index) const;
    /// The row of an Unsplash id, -1 when none.
    int rowOf(const QString& id) const;
    QString originOf(const kelvast::unsplash::UnsplashOwnPhoto& photo) const;

    /// The photo for which an assignment is being started.
    void setWorking(const std::optional<QString>& id);
    const std::optional<QString>& working() const { return m_working; }

    /// The zone of the upload month (the current one unless a test sets another).
    void setTimeZone(const QTimeZone& zone);
    /// How many rows have had their texts made (for tests: only painted rows).
    int textsMade() const { return m_textsMade; }

private:
    struct Texts {
        QString title;
        QString detail;
        QString views;
        QString downloads;
        QString accessible;
    };
    const Texts& texts(int row) const;

    QList<kelvast::unsplash::UnsplashOwnPhoto> m_rows;
    QList<kelvast::Trip> m_trips;
    mutable std::vector<std::optional<Texts>> m_texts;
    mutable int m_textsMade = 0;
    std::optional<QString> m_working;
    QTimeZone m_zone;
};

class UnsplashPhotoList;

/// Paints one row: the hairline along its top, the thumbnail, the title and
/// the second line, the two number cells in the figures font, and the action
/// cell with the menu button (faded in under the pointer) or the spinner.
class UnsplashPhotoRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static constexpr int thumbnailWidth = 56;
    static constexpr int thumbnailHeight = 40;
    static constexpr double thumbnailSide = 120;
    static constexpr int numberCell = 96;
    static constexpr int actionCell = 44;
    static constexpr int buttonSide = 28;
    /// The menu button's help text.
    static QString buttonHelp();

    explicit UnsplashPhotoRowDelegate(UnsplashPhotoList* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The menu button's square in a row's rectangle.
    static QRect buttonRect(const QRect& row);
    /// The thumbnail's rectangle in a row's rectangle.
    static QRectF thumbnailRect(const QRect& row);

private:
    UnsplashPhotoList* m_list;
};

class UnsplashPhotoList : public QListView {
    Q_OBJECT
public:
    explicit UnsplashPhotoList(UnsplashStudioModel* model, QWidget* parent = nullptr);

    UnsplashPhotoRows& rows() { return m_rows; }
    const UnsplashPhotoRows& rows() const { return m_rows; }

    /// The library folder the thumbnails are read from (none: placeholders only).
    void setLibraryFolder(const std::optional<QString>& folder);
    const std::optional<QString>& libraryFolder() const { return m_folder; }
    /// The picture of a row's original as far as known now; asks the cache
    /// once when it is not. `missing`: the cache has none for it.
    std::optional<QImage> picture(const QString& file, bool& missing);
    /// The files whose thumbnails were asked for, in order (for tests and the benchmark).
    const QStringList& askedPictures() const { return m_asked; }

    /// The opacity of the row's menu button now (0 … 1).
    double buttonOpacity(const QString& id) const;
    /// The id of the row under the pointer.
    const std::optional<QString>& hovered() const { return m_hovered; }
    /// Whether the pointer is over the hovered row's menu button.
    bool isOverButton() const { return m_overButton; }
    /// The angle of the spinner, in degrees.
    int spinnerAngle() const { return m_angle; }
    /// Sets the row under the pointer (the mouse tracking calls it).
    void setHovered(const std::optional<QString>& id, bool overButton);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The row's menu is asked for, to show at `globalPos`.
    void menuRequested(int row, const QPoint& globalPos);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void fitHeight();
    void followWorking();
    void updateRow(const QString& id);

    UnsplashStudioModelRef m_model;
    UnsplashPhotoRows m_rows;
    UnsplashPhotoRowDelegate m_delegate;
    std::optional<QString> m_folder;
    QCache<QString, QImage> m_pictures;
    QSet<QString> m_pending;
    QSet<QString> m_missing;
    QStringList m_asked;

    std::optional<QString> m_hovered;
    bool m_overButton = false;
    /// Fade of the menu buttons: each row's opacity at the start of the
    /// running fade, towards 1 for the hovered row and 0 for the others.
    QHash<QString, double> m_fadeFrom;
    QVariantAnimation m_fade;
    QTimer m_spin;
    int m_angle = 0;
};

} // namespace quorvel
