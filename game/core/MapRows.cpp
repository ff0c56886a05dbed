/*
 * Looks up design rows for maps, modes and rules, and draws the computer opponent's loadout at
 * random. Lookups scan their vectors in order and return borrowed pointers, which a change to
 * those lists can invalidate. AIInfo picks a loadout by score; that row's getters then draw from
 * it, the driver id before its upgrade level, which is looked up by id.
 */
#include "game/core/MapRows.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/core/ItemDefine.h"

namespace golf {

int DrawInRange(int lo, int hi) { return hi <= lo ? lo : engine::Random::Range(lo, hi); }

std::string ItemDetaile::GetAvatarId() const {
    if (avatarId.empty()) return "";
    return avatarId[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(avatarId.size())))];
}

// The cap is the smaller of maxBallCount and the number of ball ids, and DrawInRange leaves it
// out: minimum 1, maximum 3 and two ids give [1, 2), so 1.
int ItemDetaile::GetBallCount() const {
    int m = std::min(maxBallCount, static_cast<int>(ballId.size()));
    return DrawInRange(minBallCount, m);
}

std::string ItemDetaile::GetDriverId() const {
    if (driverId.empty()) return PlayerItemSource::Current().DefaultDriverId();
    return driverId[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(driverId.size())))].id;
}

int ItemDetaile::GetDriverUpgradeLevel(const std::string& id) const {
    if (id.empty()) return 1;
    for (const auto& d : driverId)
        if (d.id == id) return DrawInRange(d.minLevel, d.maxLevel);
    return 1;
}

// A tutorial looks for the row named "Tutorial" whatever mapName says, but an empty mapName is
// turned away first.
const MapDetaile* MapList::GetMapDetaile(const std::string& mapName, EGameType type) const {
    if (mapName.empty()) {
        engine::Log::Warning("Null Map Name");
        return nullptr;
    }
    const std::vector<MapDetaile>& list = type == EGameType::Multiplay ? multiPlayMapList : singlePlayMapList;
    const std::string wanted = type == EGameType::Tutorial ? std::string("Tutorial") : mapName;
    for (const auto& row : list)
        if (row.mapName == wanted) return &row;
    engine::Log::Error("Find Not Map Name");
    return nullptr;
}

Rule* FindRule(const std::vector<engine::Ref<Rule>>& rules, ERuleType type) {
    std::string name = ToString(type);
    for (const auto& r : rules)
        if (r && r->Name() == name) return r.Get();
    return nullptr;
}

ModeBase* FindMode(const std::vector<ModeDetaile>& modes, EModeType type) {
    for (const auto& d : modes)
        if (d.modeType == type) return d.mode.Get();
    return nullptr;
}

ModeBase* FindMode(const std::vector<ModeDetaile>& modes, const std::string& teeName) {
    for (const auto& d : modes)
        if (d.teeName == teeName) return d.mode.Get();
    return nullptr;
}

ModeBase* ModeList::GetMode(EModeType type) const { return FindMode(modeDetailes, type); }
ModeBase* ModeList::GetMode(const std::string& teeName) const { return FindMode(modeDetailes, teeName); }
Rule* ModeList::GetRule(ERuleType type) const { return FindRule(ruleList, type); }

const ModeDetaile* ModeList::GetModeDetaile(EModeType type) const {
    for (const auto& d : modeDetailes)
        if (d.modeType == type) return &d;
    return nullptr;
}

// Walks down from the last row to the first whose standardScore is reached: rows 0, 100 and 200
// with score 150 give the 100 row. Stopping at index 1 keeps the unsigned counter from wrapping,
// and row 0 serves the scores below the rest.
const ItemDetaile* AIInfo::GetDetaile(int score) const {
    if (arrItemDetailes.empty()) return nullptr;
    for (size_t i = arrItemDetailes.size() - 1; i >= 1; --i)
        if (arrItemDetailes[i].standardScore <= static_cast<float>(score)) return &arrItemDetailes[i];
    return &arrItemDetailes[0];
}

}  // namespace golf
