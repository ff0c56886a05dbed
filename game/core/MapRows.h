#pragma once
// Design rows of maps, mode templates and the computer opponent's loadouts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/GameTypes.h"
#include "game/core/Json.h"
#include "game/core/ModeBase.h"

namespace golf {

// Wind directions allowed on a map.
struct UsableWindDirection {
    bool Up = true, Down = true, Left = true, LeftUp = true, LeftDown = true, Right = true, RightUp = true,
         RightDown = true;
    UsableWindDirection Copy() const { return *this; }
    bool operator==(const UsableWindDirection&) const = default;
    GOLF_JSON_FIELDS(UsableWindDirection, Up, Down, Left, LeftUp, LeftDown, Right, RightUp, RightDown)
};

struct MapDetaile {
    std::string mapName;
    float driverDistance = 0;
    bool IsUsableItem = true;
    float turnTime = 15;
    float arrowSpeed = 2.5f;
    int minWindPower = 1;
    int maxWindPower = 1;
    UsableWindDirection usableWindDirect;
    MapDetaile Copy() const { return *this; }  // a value copy: the wind directions are its own
    GOLF_JSON_FIELDS(MapDetaile, mapName, driverDistance, IsUsableItem, turnTime, arrowSpeed, minWindPower,
                     maxWindPower, usableWindDirect)
};

struct ModeDetaile {
    EModeType modeType = EModeType::None;
    engine::Ref<ModeBase> mode;  // template of the mode object
    std::string teeName;
};

struct UseDriverInfo {
    std::string id;
    int minLevel = 1;
    int maxLevel = 1;
    GOLF_JSON_FIELDS(UseDriverInfo, id, minLevel, maxLevel)
};

// One loadout of the computer opponent.
struct ItemDetaile {
    float standardScore = 0;
    std::vector<std::string> avatarId;
    std::vector<UseDriverInfo> driverId;
    std::vector<std::string> ballId;
    int minBallCount = 0;
    int maxBallCount = 1;

    std::string GetAvatarId() const;
    int GetBallCount() const;
    std::string GetDriverId() const;
    int GetDriverUpgradeLevel(const std::string& id) const;
    GOLF_JSON_FIELDS(ItemDetaile, standardScore, avatarId, driverId, ballId, minBallCount, maxBallCount)
};

struct MapList {
    std::vector<MapDetaile> singlePlayMapList;
    std::vector<MapDetaile> multiPlayMapList;
    const MapDetaile* GetMapDetaile(const std::string& mapName, EGameType type) const;
};

struct ModeList {
    std::vector<engine::Ref<Rule>> ruleList;
    std::vector<ModeDetaile> modeDetailes;
    ModeBase* GetMode(EModeType type) const;
    ModeBase* GetMode(const std::string& teeName) const;
    Rule* GetRule(ERuleType type) const;
    const ModeDetaile* GetModeDetaile(EModeType type) const;
};

struct AIInfo {
    std::vector<ItemDetaile> arrItemDetailes;  // in increasing order of standardScore
    const ItemDetaile* GetDetaile(int score) const;
};

// Lookups shared by the settings and the mode list: a rule by its object's name, a mode template
// by mode type or by tee name; each the first match, or null.
Rule* FindRule(const std::vector<engine::Ref<Rule>>& rules, ERuleType type);
ModeBase* FindMode(const std::vector<ModeDetaile>& modes, EModeType type);
ModeBase* FindMode(const std::vector<ModeDetaile>& modes, const std::string& teeName);

// A whole number in [lo, hi), or lo when the range is empty.
int DrawInRange(int lo, int hi);

}  // namespace golf
