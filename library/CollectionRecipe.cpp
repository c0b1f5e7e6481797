/*
 * Translates a recipe, a fixed set of filter choices, into rule groups for a collection and into
 * German text, and reads rule groups back into a recipe. The optional filters pass through
 * clauses(), which pairs rules with their wording; groups() takes the rules, sentence() and
 * suggestedName() the text, so a filter and its description stay in step. starRule() and
 * lengthRule() serve both directions: groups() emits their rules and fromGroups() recognises a
 * choice by comparing against them. Groups that do not fit a recipe give no recipe at all, rather
 * than an approximate one.
 */
#include "library/CollectionRecipe.h"

#include "core/Unicode.h"

#include <algorithm>

namespace kelvast {

namespace detail_CollectionRecipe {

// A QSet has no dependable iteration order. Sorting by code point gives the same rules and the
// same text for the same set every time, whatever the locale.
QStringList sortedPlain(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return list;
}

// True when the choice of media restricts nothing: no choice, or exactly photos and videos. With a
// further entry, such as photos, videos and RAW, it is false and the entries are listed one by
// one.
bool coversAll(const std::set<CollectionRecipe::What>& what)
{
    return what.empty()
        || what == std::set<CollectionRecipe::What>{CollectionRecipe::What::photos, CollectionRecipe::What::videos};
}

QString whatPhrase(const std::set<CollectionRecipe::What>& what)
{
    if (coversAll(what))
        return QStringLiteral("Fotos und Videos");
    QStringList labels;
    for (CollectionRecipe::What w : what) // std::set keeps the order of the cases
        labels << label(w);
    return labels.join(QStringLiteral(" oder "));
}

QString adventurePhrase(const QSet<QString>& adventures, const QHash<QString, QString>& titles)
{
    if (adventures.isEmpty())
        return QStringLiteral("von überall");
    QStringList names;
    // Sorted by path, not by title, so the names may appear out of alphabetical order. A path
    // without a known title stands for itself.
    for (const QString& path : sortedPlain(adventures))
        names << titles.value(path, path);
    return QStringLiteral("aus ") + names.join(QStringLiteral(" oder "));
}

} // namespace detail_CollectionRecipe

QString toString(CollectionRecipe::What what)
{
    // Indexed by the enumerator's value, so the entries must stay in the order of the enum; the
    // other tables in these functions depend on this too.
    static const char* const raw[] = {"photos", "videos", "raw", "jpeg"};
    return QString::fromLatin1(raw[int(what)]);
}

// Inverts toString() by trying every case, so the spellings live in one table only. The match is
// exact, including upper and lower case; unknown text gives nothing.
std::optional<CollectionRecipe::What> recipeWhatFromString(const QString& text)
{
    for (auto w : CollectionRecipe::allWhats)
        if (toString(w) == text)
            return w;
    return std::nullopt;
}

QString label(CollectionRecipe::What what)
{
    static const char* const labels[] = {"Fotos", "Videos", "RAW", "JPEG"};
    return QString::fromUtf8(labels[int(what)]);
}

QString toString(CollectionRecipe::Stars stars)
{
    static const char* const raw[] = {"any", "atLeast3", "atLeast4", "five", "unrated"};
    return QString::fromLatin1(raw[int(stars)]);
}

std::optional<CollectionRecipe::Stars> recipeStarsFromString(const QString& text)
{
    for (auto s : CollectionRecipe::allStars)
        if (toString(s) == text)
            return s;
    return std::nullopt;
}

QString label(CollectionRecipe::Stars stars)
{
    static const char* const labels[] = {"beliebig bewertet", "ab 3 Sternen", "ab 4 Sternen", "mit 5 Sternen",
                                         "noch unbewertet"};
    return QString::fromUtf8(labels[int(stars)]);
}

// Gives nothing for `any`, so a caller can leave the stars out instead of printing "beliebig
// bewertet".
std::optional<QString> phrase(CollectionRecipe::Stars stars)
{
    if (stars == CollectionRecipe::Stars::any)
        return std::nullopt;
    return label(stars);
}

// `any` has no rule, since it restricts nothing. fromGroups() compares stored rules with these
// results, so a changed threshold here also changes which stored rules are still recognised.
std::optional<CollectionRule> starRule(CollectionRecipe::Stars stars)
{
    switch (stars) {
    case CollectionRecipe::Stars::any:
        return std::nullopt;
    case CollectionRecipe::Stars::atLeast3:
        return CollectionRule::rating(RatingCondition::atLeast(3));
    case CollectionRecipe::Stars::atLeast4:
        return CollectionRule::rating(RatingCondition::atLeast(4));
    case CollectionRecipe::Stars::five:
        return CollectionRule::rating(RatingCondition::exactly(5));
    case CollectionRecipe::Stars::unrated:
        return CollectionRule::rating(RatingCondition::unrated());
    }
    return std::nullopt;
}

QString toString(CollectionRecipe::Length length)
{
    static const char* const raw[] = {"upToStory", "upToMinute", "overMinute"};
    return QString::fromLatin1(raw[int(length)]);
}

std::optional<CollectionRecipe::Length> recipeLengthFromString(const QString& text)
{
    for (auto l : CollectionRecipe::allLengths)
        if (toString(l) == text)
            return l;
    return std::nullopt;
}

QString label(CollectionRecipe::Length length)
{
    static const char* const labels[] = {"bis 0:15", "bis 1:00", "über 1:00"};
    return QString::fromUtf8(labels[int(length)]);
}

// Bounds are in seconds: 15.0 belongs to "bis 0:15" and 60.0 to "bis 1:00". upToMinute sets no
// lower bound, so it takes in the short clips of upToStory as well. As with starRule(),
// fromGroups() recognises a length by equality with these rules.
CollectionRule lengthRule(CollectionRecipe::Length length)
{
    switch (length) {
    case CollectionRecipe::Length::upToStory:
        return CollectionRule::duration(std::nullopt, 15.0);
    case CollectionRecipe::Length::upToMinute:
        return CollectionRule::duration(std::nullopt, 60.0);
    case CollectionRecipe::Length::overMinute:
        return CollectionRule::duration(60.0, std::nullopt);
    }
    return CollectionRule::duration(std::nullopt, std::nullopt);
}

CollectionRecipe::CollectionRecipe(std::set<What> what_, Stars stars_, QSet<QString> adventures_,
                                   std::optional<bool> posted_, std::optional<bool> singleCopy_,
                                   std::optional<bool> edited_, std::set<PixelSize::Orientation> orientations_)
    : what(std::move(what_)), stars(stars_), adventures(std::move(adventures_)), posted(posted_),
      singleCopy(singleCopy_), edited(edited_), orientations(std::move(orientations_))
{}

// Each optional choice has three states: unset adds no clause, while true and false each add one
// with its own wording. An unset `posted` says nothing, whereas false demands "noch nie gepostet".
// The order of the blocks is the order in the sentence, and the first clause present is the one
// suggestedName() may use.
QList<CollectionRecipe::Clause> CollectionRecipe::clauses() const
{
    using namespace detail_CollectionRecipe;
    QList<Clause> list;
    if (posted)
        list.push_back({{CollectionRule::posted(*posted)},
                        *posted ? QStringLiteral("schon gepostet") : QStringLiteral("noch nie gepostet")});
    if (rejected)
        list.push_back(
            {{CollectionRule::rating(*rejected ? RatingCondition::rejected() : RatingCondition::notRejected())},
             *rejected ? QStringLiteral("nur Ausschuss") : QStringLiteral("kein Ausschuss")});
    if (singleCopy)
        list.push_back(
            {{CollectionRule::singleCopy(*singleCopy)},
             *singleCopy ? QStringLiteral("nur einmal gesichert") : QStringLiteral("mindestens zweimal gesichert")});
    if (edited)
        list.push_back({{CollectionRule::edited(*edited)},
                        *edited ? QStringLiteral("bearbeitet") : QStringLiteral("nur Originale")});
    if (!orientations.empty()) {
        Clause clause;
        QStringList labels;
        // Walks the fixed list of orientations so that rules and labels line up in one order. All
        // chosen orientations share a clause and thus become alternatives within one group.
        for (PixelSize::Orientation o : PixelSize::allOrientations)
            if (orientations.count(o)) {
                clause.rules << CollectionRule::orientation(o);
                labels << kelvast::label(o);
            }
        clause.text = QStringLiteral("im ") + labels.join(QStringLiteral(" oder "));
        list.push_back(clause);
    }
    if (inTask)
        list.push_back({{CollectionRule::usedInTask(*inTask)},
                        *inTask ? QStringLiteral("in einem Auftrag") : QStringLiteral("in keinem Auftrag")});
    if (inOneDrive)
        list.push_back({{CollectionRule::inOneDrive(*inOneDrive)},
                        *inOneDrive ? QStringLiteral("in OneDrive") : QStringLiteral("fehlt in OneDrive")});
    // Devices and cameras share one clause, because both answer what a recording was made with: a
    // chosen device and a chosen camera are alternatives ("von … oder …"), not two conditions to
    // be met together.
    if (!devices.empty() || !cameras.isEmpty()) {
        QList<Device> sorted(devices.begin(), devices.end());
        // Devices are ordered by their visible label; the cameras follow, in code point order.
        std::sort(sorted.begin(), sorted.end(),
                  [](Device a, Device b) { return unicode::compareCodePoints(label(a), label(b)) < 0; });
        Clause clause;
        QStringList names;
        for (Device d : sorted) {
            clause.rules << CollectionRule::device(d);
            names << label(d);
        }
        for (const QString& camera : sortedPlain(cameras)) {
            clause.rules << CollectionRule::camera(camera);
            names << camera;
        }
        clause.text = QStringLiteral("von ") + names.join(QStringLiteral(" oder "));
        list.push_back(clause);
    }
    if (capturedFrom || capturedTo) {
        const CollectionRule rule = CollectionRule::captured(capturedFrom, capturedTo);
        // The rule supplies its own wording here, so the text follows whichever of the two bounds
        // are set.
        list.push_back({{rule}, rule.label()});
    }
    if (length)
        list.push_back({{lengthRule(*length)}, label(*length)});
    return list;
}

// Rules within a group are alternatives, and each kind of choice gets its own group. Choices that
// restrict nothing add no group, so photos plus videos with no other filter gives an empty list.
QList<RuleGroup> CollectionRecipe::groups() const
{
    using namespace detail_CollectionRecipe;
    QList<RuleGroup> result;
    if (!coversAll(what)) {
        QList<CollectionRule> rules;
        for (What w : what) {
            switch (w) {
            case What::photos:
                rules << CollectionRule::kind(MediaChoice::photo);
                break;
            case What::videos:
                rules << CollectionRule::kind(MediaChoice::video);
                break;
            case What::raw:
                rules << CollectionRule::fileType(FileType::raw);
                break;
            case What::jpeg:
                rules << CollectionRule::fileType(FileType::jpeg);
                break;
            }
        }
        result << RuleGroup(rules);
    }
    if (const std::optional<CollectionRule> rule = starRule(stars))
        result << RuleGroup({*rule});
    if (!adventures.isEmpty()) {
        QList<CollectionRule> rules;
        for (const QString& path : sortedPlain(adventures))
            rules << CollectionRule::adventure(path);
        result << RuleGroup(rules);
    }
    for (const Clause& clause : clauses())
        result << RuleGroup(clause.rules);
    return result;
}

QString CollectionRecipe::sentence(const QHash<QString, QString>& titles) const
{
    using namespace detail_CollectionRecipe;
    QString text = whatPhrase(what);
    // "noch unbewertet" is set between commas, the other star labels follow directly: "Fotos und
    // Videos, noch unbewertet, von überall" against "Fotos und Videos ab 4 Sternen von überall".
    if (stars == Stars::unrated)
        text += QStringLiteral(", ") + label(stars) + QLatin1Char(',');
    else if (stars != Stars::any)
        text += QLatin1Char(' ') + label(stars);
    text += QLatin1Char(' ') + adventurePhrase(adventures, titles);
    for (const Clause& clause : clauses())
        text += QStringLiteral(", ") + clause.text;
    return text;
}

// Keeps the name short by leaving things out. Media and stars come first, then the adventures; a
// clause is added only if neither stars nor adventures are set, and then only the first. RAW with
// `posted` false gives "RAW noch nie gepostet"; RAW from four stars gives "RAW ab 4 Sternen",
// whatever other clauses exist.
QString CollectionRecipe::suggestedName(const QHash<QString, QString>& titles) const
{
    using namespace detail_CollectionRecipe;
    if (*this == CollectionRecipe{})
        return QStringLiteral("Alle Aufnahmen");
    QStringList words;
    bool clauseAllowed = true;
    if (!coversAll(what) || stars != Stars::any) {
        words << whatPhrase(what);
        if (stars != Stars::any)
            words << label(stars);
        // Stars already make the name specific, so they shut out the clause; a choice of media
        // alone does not.
        clauseAllowed = stars == Stars::any;
    } else {
        words << QStringLiteral("Aufnahmen");
    }
    if (!adventures.isEmpty())
        words << adventurePhrase(adventures, titles);
    if (clauseAllowed && adventures.isEmpty()) {
        const QList<Clause> list = clauses();
        if (!list.isEmpty())
            words << list.first().text;
    }
    return words.join(QLatin1Char(' '));
}

bool CollectionRecipe::usesMoreFilters() const
{
    const bool otherOrientation = std::any_of(orientations.cbegin(), orientations.cend(), [](PixelSize::Orientation o) {
        return o != PixelSize::Orientation::portrait;
    });
    // `singleCopy == false` holds only when the choice is set to false; both unset and true fail
    // it. Likewise portrait alone does not count as a further filter, but any other orientation
    // does.
    return capturedFrom.has_value() || capturedTo.has_value() || !devices.empty() || !cameras.isEmpty()
        || length.has_value() || singleCopy == false || otherOrientation;
}

// Takes a pointer to the member, so one function serves all the three-state choices. Choosing the
// current value again clears it: unset becomes true, true again becomes unset, and true followed
// by false switches to false. An unset slot never equals `value`.
void CollectionRecipe::toggle(std::optional<bool> CollectionRecipe::*field, bool value)
{
    std::optional<bool>& slot = this->*field;
    if (slot == value)
        slot.reset();
    else
        slot = value;
}

// Each non-empty group must belong to one category, and the recipe is filled category by category;
// the first group that does not fit ends the attempt without a result. A rule's value must have
// the type its field calls for, as std::get throws otherwise.
std::optional<CollectionRecipe> CollectionRecipe::fromGroups(const QList<RuleGroup>& groups)
{
    using F = CollectionRule::Field;
    CollectionRecipe recipe;
    QSet<int> used;
    for (const RuleGroup& group : groups) {
        if (group.anyOf.isEmpty())
            continue;
        QSet<int> fields;
        for (const CollectionRule& rule : group.anyOf)
            fields.insert(int(rule.field));
        auto within = [&fields](std::initializer_list<F> allowed) {
            for (int f : fields)
                if (std::find(allowed.begin(), allowed.end(), F(f)) == allowed.end())
                    return false;
            return true;
        };
        // Kind and file type count as one category, as do device and camera, because groups()
        // writes each pair into a single group. Any other mixture, such as an adventure beside a
        // rating, cannot be expressed as a recipe.
        F category;
        if (within({F::kind, F::fileType}))
            category = F::kind;
        else if (within({F::device, F::camera}))
            category = F::device;
        else if (fields.size() == 1)
            category = F(*fields.begin());
        else
            return std::nullopt;
        // A second group of a category is refused. Two adventure groups {a} and {b} would
        // otherwise run together into the single set {a, b}, turning separate conditions into
        // alternatives.
        if (used.contains(int(category)))
            return std::nullopt;
        used.insert(int(category));

        // These categories are sets in the recipe, so a group may hold several rules. The inner
        // switch looks at each rule's own field, because the category may stand for two fields.
        if (category == F::adventure || category == F::kind || category == F::orientation || category == F::device) {
            for (const CollectionRule& rule : group.anyOf) {
                switch (rule.field) {
                case F::adventure: {
                    const QString& path = std::get<QString>(rule.value);
                    if (path.isEmpty())
                        return std::nullopt;
                    recipe.adventures.insert(path);
                    break;
                }
                case F::kind:
                    recipe.what.insert(std::get<MediaChoice>(rule.value) == MediaChoice::photo ? What::photos
                                                                                               : What::videos);
                    break;
                case F::fileType:
                    switch (std::get<FileType>(rule.value)) {
                    case FileType::raw:
                        recipe.what.insert(What::raw);
                        break;
                    case FileType::jpeg:
                        recipe.what.insert(What::jpeg);
                        break;
                    // Video as a file type becomes the same choice as video as a kind, so groups()
                    // writes it back as a kind rule.
                    case FileType::video:
                        recipe.what.insert(What::videos);
                        break;
                    }
                    break;
                case F::orientation:
                    recipe.orientations.insert(std::get<PixelSize::Orientation>(rule.value));
                    break;
                case F::device:
                    recipe.devices.insert(std::get<Device>(rule.value));
                    break;
                case F::camera: {
                    const QString& name = std::get<QString>(rule.value);
                    if (name.isEmpty())
                        return std::nullopt;
                    recipe.cameras.insert(name);
                    break;
                }
                default:
                    return std::nullopt;
                }
            }
            continue;
        }
        // The remaining categories have room for one value only, so a group of alternatives, such
        // as two date ranges, has no place in a recipe.
        if (group.anyOf.size() != 1)
            return std::nullopt;
        const CollectionRule& rule = group.anyOf.first();
        switch (category) {
        case F::rating: {
            const auto& c = std::get<RatingCondition>(rule.value);
            if (c.mode == RatingCondition::Mode::rejected) {
                recipe.rejected = true;
            } else if (c.mode == RatingCondition::Mode::notRejected) {
                recipe.rejected = false;
            } else {
                // Only ratings that starRule() can produce are accepted: at least 4 is found, at
                // least 2 is not and ends the attempt. `any` never matches, since it has no rule.
                std::optional<Stars> found;
                for (Stars s : allStars)
                    if (starRule(s) == rule) {
                        found = s;
                        break;
                    }
                if (!found)
                    return std::nullopt;
                recipe.stars = *found;
            }
            break;
        }
        case F::captured: {
            const auto& b = std::get<CollectionRule::Bounds>(rule.value);
            recipe.capturedFrom = b.from;
            recipe.capturedTo = b.to;
            break;
        }
        case F::posted:
            recipe.posted = std::get<bool>(rule.value);
            break;
        case F::usedInTask:
            recipe.inTask = std::get<bool>(rule.value);
            break;
        case F::singleCopy:
            recipe.singleCopy = std::get<bool>(rule.value);
            break;
        case F::edited:
            recipe.edited = std::get<bool>(rule.value);
            break;
        case F::inOneDrive:
            recipe.inOneDrive = std::get<bool>(rule.value);
            break;
        case F::duration: {
            // Only the three fixed lengths are known. An upper bound of 60 seconds becomes
            // upToMinute, while one of 30 seconds matches nothing and gives no recipe.
            std::optional<Length> found;
            for (Length l : allLengths)
                if (lengthRule(l) == rule) {
                    found = l;
                    break;
                }
            if (!found)
                return std::nullopt;
            recipe.length = *found;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return recipe;
}

} // namespace kelvast
