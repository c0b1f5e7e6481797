#pragma once

// The bar of aspect formats and the cover panel of a video, as the viewer
// hands them their values, until the preparation of posts is built: they
// take every value and show nothing, as the service proposes nothing yet.

#include "Quorvel/Services/InterfaceTypes.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class AppModel;

class FormatBar : public QWidget {
public:
    struct Values {
        std::optional<kelvast::CropProposal> proposal;
        bool isWorking = false;
        std::optional<QString> file;
        bool unreachable = false;
        bool isAdjusted = false;
        bool operator==(const Values&) const = default;
    };

    explicit FormatBar(AppModel* model, QWidget* parent = nullptr) : QWidget(parent), m_model(model)
    {
        setFixedHeight(0);
    }
    void setValues(const Values& values) { m_values = values; }
    const Values& values() const { return m_values; }

    /// The chosen format id, the viewer's.
    std::function<std::optional<QString>()> format;
    std::function<void(std::optional<QString>)> setFormat;
    /// The chosen safe-zone profile id, the stored one.
    std::function<QString()> profileID;
    std::function<void(QString)> setProfileID;
    /// Back to the proposed frame.
    std::function<void()> reset;

private:
    AppModel* m_model;
    Values m_values;
};

class CoverPanel : public QWidget {
public:
    struct Values {
        MediaItem item;
        std::optional<kelvast::CoverSuggestion> suggestion;
        bool isWorking = false;
        std::optional<QString> safeZoneProfile;
        bool operator==(const Values&) const = default;
    };

    explicit CoverPanel(AppModel* model, QWidget* parent = nullptr) : QWidget(parent), m_model(model)
    {
        setFixedHeight(0);
    }
    void setValues(const Values& values) { m_values = values; }
    const Values& values() const { return m_values; }

    /// Shows the video at a time in seconds.
    std::function<void(double seconds)> seek;

private:
    AppModel* m_model;
    Values m_values;
};

} // namespace quorvel
