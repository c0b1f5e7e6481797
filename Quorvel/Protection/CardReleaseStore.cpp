/*
 * Records which cards are released, decides how a check changes that record, and turns it into
 * JSON bytes and back. The store loads the book from the user defaults when constructed and writes
 * it back in setBook, with decode and encode as the two ends of that path. CardReleaseBook::update
 * changes only the book in memory, so its result lasts only once the book goes through setBook.
 */
#include "Quorvel/Protection/CardReleaseStore.h"

#include "Quorvel/AppModel/DefaultsRecords.h"
#include "platform/Defaults.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvel {

namespace detail_cardreleasestore {

QString text(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = object.at(key);
    if (!value.is_string())
        throw std::runtime_error(key);
    return QString::fromStdString(value.get<std::string>());
}

qint64 integer(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = object.at(key);
    if (!value.is_number_integer())
        throw std::runtime_error(key);
    return value.get<qint64>();
}

} // namespace detail_cardreleasestore

std::optional<CardRelease> CardReleaseBook::release(const CardIdentity& card) const
{
    const auto it = releases.find(card.id);
    // The id alone is not enough: a card released under signature "a" that comes back with "b"
    // counts as not released, though its entry stays in the book.
    if (it == releases.end() || it->card.signature != card.signature)
        return std::nullopt;
    return *it;
}

CardReleaseBook::Change CardReleaseBook::update(const CardIdentity& card, ReleaseCheck check, double now)
{
    switch (check) {
    case ReleaseCheck::pending:
        return {};
    case ReleaseCheck::release: {
        // A standing release keeps its first time. Under another signature release() finds
        // nothing, and the insert below replaces the old entry.
        if (release(card))
            return {};
        const CardRelease made{card, now};
        releases.insert(card.id, made);
        return {Change::Kind::released, made};
    }
    case ReleaseCheck::revoke:
        // Goes by id alone, so a release made under an earlier signature is revoked too.
        if (releases.remove(card.id) == 0)
            return {};
        return {Change::Kind::revoked, std::nullopt};
    }
    return {};
}

CardReleaseBook CardReleaseBook::decode(const QByteArray& bytes)
{
    namespace d = detail_cardreleasestore;
    // Damage throws here, in at() for an absent key, or in the type checks, so one bad entry
    // rejects the whole book.
    const nlohmann::json root = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    if (!root.is_object() || !root.at("releases").is_object())
        throw std::runtime_error("releases");
    CardReleaseBook book;
    for (const auto& [name, entry] : root.at("releases").items()) {
        if (!entry.is_object() || !entry.at("card").is_object() || !entry.at("releasedAt").is_number())
            throw std::runtime_error("release");
        const nlohmann::json& card = entry.at("card");
        CardRelease release;
        release.card = {d::text(card, "id"), d::text(card, "name"), d::integer(card, "files"),
                        d::integer(card, "bytes"), d::text(card, "signature")};
        release.releasedAt = entry.at("releasedAt").get<double>();
        book.releases.insert(QString::fromStdString(name), release);
    }
    return book;
}

QByteArray CardReleaseBook::encode() const
{
    // Starts as an object so that an empty book is written as {"releases":{}}; a null would fail
    // the check in decode.
    nlohmann::json list = nlohmann::json::object();
    for (auto it = releases.begin(); it != releases.end(); ++it) {
        const CardIdentity& card = it->card;
        list[it.key().toStdString()] = {
            {"card",
             {{"id", card.id.toStdString()},
              {"name", card.name.toStdString()},
              {"files", card.files},
              {"bytes", card.bytes},
              {"signature", card.signature.toStdString()}}},
            {"releasedAt", it->releasedAt}};
    }
    const std::string text = nlohmann::json{{"releases", list}}.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

CardReleaseStore::CardReleaseStore()
{
    m_book = decodeDefaultsJSON<CardReleaseBook>(QStringLiteral("cardReleases"),
                                                 kelvast::platform::Defaults::standard(), &CardReleaseBook::decode)
                 .value_or(CardReleaseBook{});
}

void CardReleaseStore::setBook(const CardReleaseBook& book)
{
    const bool changed = !(book == m_book);
    m_book = book;
    try {
        kelvast::platform::Defaults::standard().setData(QStringLiteral("cardReleases"), m_book.encode());
    } catch (...) {
        // With the key removed, the next start cannot load an older book that contradicts the one
        // in memory.
        kelvast::platform::Defaults::standard().remove(QStringLiteral("cardReleases"));
    }
    if (changed)
        emit bookChanged();
}

} // namespace quorvel
