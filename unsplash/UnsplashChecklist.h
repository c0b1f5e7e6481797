#pragma once

// The checklist of one photo before it is prepared for Unsplash: a fixed
// series of points (resolution, file format, authorship, editing, people,
// brands, licence), each with a verdict and a German sentence. It tells
// whether the photo is blocked outright, which points the user must confirm
// by hand, and whether the photo is ready given the confirmed ones. Beside
// it, the licence notice the user confirms once.

#include "core/PixelSize.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::unsplash {

class UnsplashChecklist {
public:
    static constexpr qint64 minimumPixels = 5000000;
    static constexpr qint64 goodPixels = 12000000;

    /// In this order; `pending`: the pixel size has not been read yet.
    enum class Verdict { ok, warning, blocked, pending };

    struct Item {
        /// "size", "format", "own", "edited", "people", "brands" or "license".
        QString id;
        Verdict verdict = Verdict::ok;
        QString text;

        bool operator==(const Item&) const = default;
    };

    /// `pixels` absent until read; `fileExtension` without the dot, any
    /// letter case; `isMeasuring` while the pixel size is being read.
    UnsplashChecklist(const std::optional<PixelSize>& pixels, const std::optional<QString>& fileExtension,
                      bool isOwnCapture, bool isEdited, bool isMeasuring);

    const QList<Item>& items() const { return m_items; }
    /// Some item is blocked.
    bool isBlocked() const;
    /// The points the user has to confirm, in item order: "people",
    /// "brands", "license", and "own" when it is not ok.
    QList<Item> questions() const;
    /// Nothing blocked, nothing pending, and every question among
    /// `confirmed` (other ids there are ignored).
    bool isReady(const QStringList& confirmed) const;

    bool operator==(const UnsplashChecklist&) const = default;

private:
    QList<Item> m_items;
};

namespace UnsplashLicenseNotice {

/// The licence page: the web site base (the build setting unless the
/// application passes its configured one) + "/license".
QString url();
QString url(const QString& webBase);
/// "Was Bereitstellen heißt".
QString title();
QString text();
/// "Verstanden, ich reiche nur ein, was ich so freigeben will".
QString confirm();

} // namespace UnsplashLicenseNotice

} // namespace kelvast::unsplash
