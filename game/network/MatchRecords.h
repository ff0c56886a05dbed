#pragma once
// The three records that travel as arguments of match messages, with their wire layouts.
// GolfBall, Player and the profile exchange use them through the aliases their classes declare.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace golf {

// The launch record of one shot: the only shot data sent between machines. 29 bytes on the wire.
struct ShootingInfoSnapshot {
    float velocityX = 0, velocityY = 0, velocityZ = 0;
    float forceX = 0, forceY = 0, forceZ = 0;
    int32_t flightType = 0;  // an EBallFlightType value
    bool isPerfect = false;

    static constexpr size_t kWireSize = 29;
    bool operator==(const ShootingInfoSnapshot&) const = default;
};

// What a seat plays with: avatar, driver and its level, and the ids of its ball items.
struct UsedItemData {
    std::string _avatarId;
    std::string _driverId;
    std::string _driverLevel;  // the upgrade level as decimal text
    // Absent and empty are sent alike (count 0); an absent entry inside the list travels as "".
    std::optional<std::vector<std::string>> _ballItemIds;

    bool operator==(const UsedItemData&) const = default;
};

// A seat's profile as sent to the opponent.
struct ProfileSnapshot {
    std::string pictureURL;
    std::string name;
    std::string backendId;
    int32_t score = 0;
    int32_t gradeRankNumber = 0;
    int32_t coin = 0;
    std::string teeName;
    std::string sceneName;

    bool operator==(const ProfileSnapshot&) const = default;
};

// Writers return false (and leave the writer failed) when a text or the ball list is too long.
bool WriteShootingInfo(engine::NetworkWriter& w, const ShootingInfoSnapshot& s);
bool WriteUsedItemData(engine::NetworkWriter& w, const UsedItemData& d);
bool WriteProfileSnapshot(engine::NetworkWriter& w, const ProfileSnapshot& p);

// Readers return std::nullopt on a truncated or malformed record; the reader is then failed.
std::optional<ShootingInfoSnapshot> ReadShootingInfo(engine::NetworkReader& r);
std::optional<UsedItemData> ReadUsedItemData(engine::NetworkReader& r);
std::optional<ProfileSnapshot> ReadProfileSnapshot(engine::NetworkReader& r);

// Argument encodings, so the records can be parameters of commands and client calls
// (NetworkBehaviour finds these by argument-dependent lookup).
inline void NetWrite(engine::NetworkWriter& w, const ShootingInfoSnapshot& s) { WriteShootingInfo(w, s); }
inline void NetWrite(engine::NetworkWriter& w, const UsedItemData& d) { WriteUsedItemData(w, d); }
inline void NetWrite(engine::NetworkWriter& w, const ProfileSnapshot& p) { WriteProfileSnapshot(w, p); }
inline void NetRead(engine::NetworkReader& r, ShootingInfoSnapshot& s) {
    if (auto v = ReadShootingInfo(r)) s = *v;
}
inline void NetRead(engine::NetworkReader& r, UsedItemData& d) {
    if (auto v = ReadUsedItemData(r)) d = std::move(*v);
}
inline void NetRead(engine::NetworkReader& r, ProfileSnapshot& p) {
    if (auto v = ReadProfileSnapshot(r)) p = std::move(*v);
}

}  // namespace golf
