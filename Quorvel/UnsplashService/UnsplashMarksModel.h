#pragma once

// What the Unsplash lines and menu entries of the library read and do of
// Unsplash: whether Unsplash is in use, a photo's match and its page, the
// numbers of an adventure's photos, the portfolio and marking photos for it,
// opening the studio, and the changes of the numbers and the portfolio.
// `UnsplashService` implements it; these views reach Unsplash only through
// this surface.

#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashPortfolio.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <tuple>

namespace quorvel {

/// The four tabs of the Unsplash studio.
enum class UnsplashStudioTab { portfolio, photos, collections, profile };

class UnsplashMarksModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* unsplashMarksObject() = 0;
    /// A user name, a sign-in or a portfolio entry: the Unsplash entries of
    /// the window appear.
    virtual bool inUse() const = 0;
    /// The match of a library path; none without one.
    virtual std::optional<kelvast::unsplash::UnsplashMatch> match(const QString& path) const = 0;
    /// (matched paths, their views, their downloads); none when no path has
    /// a match.
    virtual std::optional<std::tuple<qint64, qint64, qint64>>
    totals(const QList<kelvast::RelativePath>& paths) const = 0;
    /// The Unsplash page of the match's photo; none without one.
    virtual std::optional<QUrl> pageURL(const kelvast::unsplash::UnsplashMatch& match) const = 0;
    /// Hands an https address of the Unsplash web site to the browser; false
    /// when it was not handed over.
    virtual bool openWebPage(const QUrl& url) const = 0;
    /// The photos marked for Unsplash and how each stands.
    virtual const kelvast::unsplash::UnsplashPortfolio& portfolio() const = 0;
    /// Marks the photos (library path texts) for Unsplash.
    virtual void mark(const QStringList& paths) = 0;
    /// Takes the photos out of the portfolio unless they are online.
    virtual void unmark(const QStringList& paths) = 0;
    /// Brings the main window forward and shows the studio, on `tab` when given.
    virtual void openStudio(std::optional<UnsplashStudioTab> tab) = 0;
    /// Calls `changed` on each change of the matches and numbers while `context` lives.
    virtual void connectSnapshotChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the portfolio while `context` lives.
    virtual void connectPortfolioChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~UnsplashMarksModel() = default;
};

/// A pointer to the Unsplash marks that reads null once the service is gone.
using UnsplashMarksPointer = kelvast::ModelPointer<UnsplashMarksModel, &UnsplashMarksModel::unsplashMarksObject>;

} // namespace quorvel
