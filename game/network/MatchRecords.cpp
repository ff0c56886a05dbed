#include "game/network/MatchRecords.h"

namespace golf {

bool WriteShootingInfo(engine::NetworkWriter& w, const ShootingInfoSnapshot& s) {
    w.WriteFloat(s.velocityX);
    w.WriteFloat(s.velocityY);
    w.WriteFloat(s.velocityZ);
    w.WriteFloat(s.forceX);
    w.WriteFloat(s.forceY);
    w.WriteFloat(s.forceZ);
    w.WriteInt32(s.flightType);
    w.WriteBool(s.isPerfect);
    return w.Ok();
}

std::optional<ShootingInfoSnapshot> ReadShootingInfo(engine::NetworkReader& r) {
    ShootingInfoSnapshot s;
    s.velocityX = r.ReadFloat();
    s.velocityY = r.ReadFloat();
    s.velocityZ = r.ReadFloat();
    s.forceX = r.ReadFloat();
    s.forceY = r.ReadFloat();
    s.forceZ = r.ReadFloat();
    s.flightType = r.ReadInt32();
    s.isPerfect = r.ReadBool();
    if (!r.Ok()) return std::nullopt;
    return s;
}

bool WriteUsedItemData(engine::NetworkWriter& w, const UsedItemData& d) {
    w.WriteString(d._avatarId);
    w.WriteString(d._driverId);
    w.WriteString(d._driverLevel);
    if (!d._ballItemIds) {
        w.WriteCount(0);
    } else if (w.WriteCount(d._ballItemIds->size())) {
        for (const std::string& id : *d._ballItemIds) w.WriteString(id);
    }
    return w.Ok();
}

std::optional<UsedItemData> ReadUsedItemData(engine::NetworkReader& r) {
    UsedItemData d;
    d._avatarId = r.ReadString();
    d._driverId = r.ReadString();
    d._driverLevel = r.ReadString();
    uint16_t n = r.ReadCount();
    if (!r.Ok()) return std::nullopt;
    // Each entry takes at least its 2-byte length: a count the body cannot hold is corrupt,
    // and refusing it early keeps a hostile count from reserving memory.
    if (static_cast<size_t>(n) * 2 > r.Remaining()) {
        r.Fail();
        return std::nullopt;
    }
    std::vector<std::string> ids;
    ids.reserve(n);
    for (uint16_t i = 0; i < n; ++i) ids.push_back(r.ReadString());
    if (!r.Ok()) return std::nullopt;
    d._ballItemIds = std::move(ids);
    return d;
}

bool WriteProfileSnapshot(engine::NetworkWriter& w, const ProfileSnapshot& p) {
    w.WriteString(p.pictureURL);
    w.WriteString(p.name);
    w.WriteString(p.backendId);
    w.WritePackedInt32(p.score);
    w.WritePackedInt32(p.gradeRankNumber);
    w.WritePackedInt32(p.coin);
    w.WriteString(p.teeName);
    w.WriteString(p.sceneName);
    return w.Ok();
}

std::optional<ProfileSnapshot> ReadProfileSnapshot(engine::NetworkReader& r) {
    ProfileSnapshot p;
    p.pictureURL = r.ReadString();
    p.name = r.ReadString();
    p.backendId = r.ReadString();
    p.score = r.ReadPackedInt32();
    p.gradeRankNumber = r.ReadPackedInt32();
    p.coin = r.ReadPackedInt32();
    p.teeName = r.ReadString();
    p.sceneName = r.ReadString();
    if (!r.Ok()) return std::nullopt;
    return p;
}

}  // namespace golf
