#pragma once

// The prepared, submitted and online rows of the portfolio page: a list
// model of row values, a delegate that paints each row (picture, title
// line, detail line and the row's one button) and handles its button, and
// a list view as tall as its rows that lies in the page's scroll area and
// paints only the rows in sight.

#include "core/RelativePath.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>

namespace quorvel {

/// What one row shows.
struct UnsplashPortfolioRow {
    enum class Button { none, link, secondary };

    kelvast::RelativePath path{};
    /// The photo text, else the file name.
    QString title{};
    /// The file name (when the title is the photo text) and the group's
    /// detail text, joined by " · ".
    QString detail{};
    /// The picture's file; empty without a library folder.
    QString file{};
    Button button = Button::none;
    QString buttonText{};
    QString buttonHelp{};
    bool buttonEnabled = true;

    bool operator==(const UnsplashPortfolioRow&) const = default;
};

class UnsplashPortfolioRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    /// The side the pictures are asked for.
    static constexpr double pictureSide = 120;

    explicit UnsplashPortfolioRowsModel(QObject* parent = nullptr);
    /// Replaces the rows when they differ.
    void setRows(const QList<UnsplashPortfolioRow>& rows);
    const QList<UnsplashPortfolioRow>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    /// The title (display), title and detail (accessible text), the
    /// button's help (tool tip).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// The picture of a row once the thumbnail cache answered (asked for on
    /// the first call); none while it loads or when there is none.
    std::optional<QImage> picture(int row) const;
    bool isPictureMissing(int row) const;

private:
    QList<UnsplashPortfolioRow> m_rows;
    mutable QHash<QString, QImage> m_pictures;
    mutable QSet<QString> m_missing;
    mutable QSet<QString> m_asked;
};

class UnsplashPortfolioRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int gap = 10;

    explicit UnsplashPortfolioRowDelegate(QObject* parent = nullptr);
    /// Where the row's button lies inside the row's rectangle `row`.
    static QRectF buttonRect(const QRectF& row, const UnsplashPortfolioRow& values);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    /// The button of the row was clicked.
    void buttonClicked(int row);

private:
    std::optional<int> m_pressed;
};

class UnsplashPortfolioRowList : public QListView {
    Q_OBJECT
public:
    explicit UnsplashPortfolioRowList(const QString& name, QWidget* parent = nullptr);
    UnsplashPortfolioRowsModel* rowsModel() const { return m_rows; }
    /// Where the button of `row` lies, in the viewport's coordinates.
    QRect buttonRect(int row) const;
    /// Presses the button of `row` as a click would (keyboard and screen
    /// readers); nothing when it is disabled.
    void pressButton(int row);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void buttonClicked(int row);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowsHeight(int rows) const;
    UnsplashPortfolioRowsModel* m_rows;
};

} // namespace quorvel
