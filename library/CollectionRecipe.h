#pragma once

// The question-style description of a rule-based collection: which kinds of
// recordings, how many stars, which adventures, posted or not, and so on. It
// reads as one German sentence, proposes a name, and turns into the rule
// groups of a smart collection and back.

#include "core/PixelSize.h"
#include "library/SmartCollection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <set>

namespace kelvast {

struct CollectionRecipe {
    enum class What { photos, videos, raw, jpeg };
    static constexpr std::array<What, 4> allWhats{What::photos, What::videos, What::raw, What::jpeg};
    enum class Stars { any, atLeast3, atLeast4, five, unrated };
    static constexpr std::array<Stars, 5> allStars{Stars::any, Stars::atLeast3, Stars::atLeast4, Stars::five,
                                                   Stars::unrated};
    enum class Length { upToStory, upToMinute, overMinute };
    static constexpr std::array<Length, 3> allLengths{Length::upToStory, Length::upToMinute, Length::overMinute};

    std::set<What> what;
    Stars stars = Stars::any;
    QSet<QString> adventures;
    std::optional<bool> posted;
    std::optional<bool> singleCopy;
    std::optional<bool> edited;
    std::set<PixelSize::Orientation> orientations;
    std::optional<bool> rejected;
    std::optional<bool> inTask;
    std::optional<bool> inOneDrive;
    std::set<Device> devices;
    QSet<QString> cameras;
    std::optional<QDateTime> capturedFrom;
    std::optional<QDateTime> capturedTo;
    std::optional<Length> length;

    bool operator==(const CollectionRecipe&) const = default;

    CollectionRecipe() = default;
    CollectionRecipe(std::set<What> what, Stars stars, QSet<QString> adventures, std::optional<bool> posted,
                     std::optional<bool> singleCopy, std::optional<bool> edited,
                     std::set<PixelSize::Orientation> orientations);
    /// The recipe behind rule groups of a recipe's shape; absent otherwise.
    static std::optional<CollectionRecipe> fromGroups(const QList<RuleGroup>& groups);

    struct Clause {
        QList<CollectionRule> rules;
        QString text;
    };
    QList<Clause> clauses() const;
    QList<RuleGroup> groups() const;
    /// "RAW ab 4 Sternen aus Alpen, noch nie gepostet"; `titles` maps
    /// adventure folders to their titles.
    QString sentence(const QHash<QString, QString>& titles) const;
    QString suggestedName(const QHash<QString, QString>& titles) const;
    /// Sets something only the recipe builder's further filters show: a
    /// capture date bound, devices, cameras, a length, "in at least two
    /// places", or an orientation other than portrait.
    bool usesMoreFilters() const;
    /// Sets the field to `value`, or clears it when it already holds it.
    void toggle(std::optional<bool> CollectionRecipe::*field, bool value);
};

QString toString(CollectionRecipe::What what);
std::optional<CollectionRecipe::What> recipeWhatFromString(const QString& text);
QString label(CollectionRecipe::What what);
QString toString(CollectionRecipe::Stars stars);
std::optional<CollectionRecipe::Stars> recipeStarsFromString(const QString& text);
QString label(CollectionRecipe::Stars stars);
std::optional<QString> phrase(CollectionRecipe::Stars stars);
std::optional<CollectionRule> starRule(CollectionRecipe::Stars stars);
QString toString(CollectionRecipe::Length length);
std::optional<CollectionRecipe::Length> recipeLengthFromString(const QString& text);
QString label(CollectionRecipe::Length length);
CollectionRule lengthRule(CollectionRecipe::Length length);

} // namespace kelvast
