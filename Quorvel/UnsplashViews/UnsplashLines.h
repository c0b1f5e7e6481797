#pragma once

// The Unsplash lines of the window: the line under a library photo that
// lies on Unsplash (its numbers; it opens the photo's page), and the line of
// an adventure (the numbers of its photos on Unsplash and its portfolio
// candidates; it opens the Unsplash studio). Both read the Unsplash service
// and redraw when its snapshot or portfolio changes; neither keeps state.

#include "Quorvel/UnsplashService/UnsplashMarksModel.h"
#include "library/TripCatalog.h"
#include "unsplash/UnsplashPortfolio.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <tuple>

namespace quorvel {

/// The plain link both lines are: the symbol "photo.on.rectangle.angled"
/// and one line of text in the muted colour, without button chrome, with
/// the pointing hand.
class UnsplashLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit UnsplashLinkButton(double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
};

class UnsplashLine : public QWidget {
    Q_OBJECT
public:
    explicit UnsplashLine(UnsplashMarksModel* unsplash, QWidget* parent = nullptr);
    /// The library-relative path of the file shown; none shows nothing.
    void setPath(const std::optional<QString>& path);
    const std::optional<QString>& path() const { return m_path; }
    UnsplashLinkButton* button() const { return m_button; }
    /// Opens the matched photo's page in the browser; nothing without one.
    void open();

private:
    void refresh();

    UnsplashMarksPointer m_unsplash;
    std::optional<QString> m_path;
    UnsplashLinkButton* m_button;
};

class UnsplashTripLine : public QWidget {
    Q_OBJECT
public:
    /// The room kept above the button.
    static constexpr int spaceAbove = 10;

    UnsplashTripLine(UnsplashMarksModel* unsplash, kelvast::Trip trip, QWidget* parent = nullptr);
    void setTrip(kelvast::Trip trip);
    const kelvast::Trip& trip() const { return m_trip; }
    UnsplashLinkButton* button() const { return m_button; }

    /// The paths with a portfolio entry that is not online.
    static qsizetype candidateCount(const kelvast::unsplash::UnsplashPortfolio& portfolio,
                                    const QList<kelvast::RelativePath>& paths);
    /// The line's text for the totals (matched photos, views, downloads) and
    /// the candidates; none when there is neither.
    static std::optional<QString> text(const std::optional<std::tuple<qint64, qint64, qint64>>& totals,
                                       qsizetype candidates);
    /// Opens the studio on its photos tab when the adventure has photos on
    /// Unsplash, else on its portfolio tab.
    void open();

private:
    void refresh();
    QList<kelvast::RelativePath> paths() const;

    UnsplashMarksPointer m_unsplash;
    kelvast::Trip m_trip;
    UnsplashLinkButton* m_button;
};

} // namespace quorvel
