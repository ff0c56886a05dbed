#pragma once
// Item categories and what the settings ask of the player's equipped items. The player store fills
// the item source; until it does, nothing is equipped and every statistic is 0.
#include <optional>
#include <string>

namespace golf {

struct ItemDefine {
    enum class ECategory { none = 0, avatar = 1, ball = 2, driver = 3, currency = 4 };
};

class PlayerItemSource {
public:
    virtual ~PlayerItemSource() = default;
    // A catalog custom-data value of the equipped item of the category, as a number;
    // nothing when no such item is equipped.
    virtual std::optional<float> EquippedStatValue(ItemDefine::ECategory, const std::string& /*key*/) const {
        return std::nullopt;
    }
    virtual std::optional<std::string> EquippedItemId(ItemDefine::ECategory) const { return std::nullopt; }
    // The equipped driver's distance for its upgrade level; nothing when no driver is equipped.
    virtual std::optional<float> EquippedDriverDistance() const { return std::nullopt; }
    // The entry fee of a match map, in coins.
    virtual int EntryFee(const std::string& /*mapName*/) const { return 0; }
    virtual std::string DefaultDriverId() const { return ""; }
    virtual std::string DefaultBallId() const { return ""; }

    // The source in use by the current engine (a default one with nothing equipped until another
    // is installed there).
    static const PlayerItemSource& Current();
    static void Install(const PlayerItemSource* source);  // null goes back to the default
};

}  // namespace golf
