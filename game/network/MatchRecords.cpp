/*
 * Puts the three match records on the wire and takes them off again. Each record has one templated
 * field list that both directions run, so writer and reader cannot disagree on order or encoding.
 * The small function objects hand those lists to the engine's generic Write and Read.
 */
#include "game/network/MatchRecords.h"

#include "engine/net/WireFields.h"

namespace golf {
namespace {

// The field list of each record, shared by its writer and its reader.
template <class Io, class R>
void ShootingInfoFields(Io& io, R& s) {
    // The order of these calls is the wire layout. Six floats and the flight type take 4 bytes
    // each and the flag takes one: 6*4 + 4 + 1 = 29, the value of kWireSize.
    io.Float(s.velocityX, "velocityX");
    io.Float(s.velocityY, "velocityY");
    io.Float(s.velocityZ, "velocityZ");
    io.Float(s.forceX, "forceX");
    io.Float(s.forceY, "forceY");
    io.Float(s.forceZ, "forceZ");
    io.Fixed32(s.flightType, "flightType");
    io.Bool(s.isPerfect, "isPerfect");
}

template <class Io, class R>
void UsedItemFields(Io& io, R& d) {
    io.Text(d._avatarId, engine::wire::kAnyLength, "_avatarId");
    io.Text(d._driverId, engine::wire::kAnyLength, "_driverId");
    io.Text(d._driverLevel, engine::wire::kAnyLength, "_driverLevel");
    // Each id takes at least its 2-byte length.
    io.OptionalList(d._ballItemIds, 2, "_ballItemIds",
                    [](auto& eio, auto& id) { eio.Text(id, engine::wire::kAnyLength, "_ballItemIds[]"); });
}

// R is deduced, so one body serves a const record being written and a mutable one being filled.
template <class Io, class R>
void ProfileFields(Io& io, R& p) {
    io.Text(p.pictureURL, engine::wire::kAnyLength, "pictureURL");
    io.Text(p.name, engine::wire::kAnyLength, "name");
    io.Text(p.backendId, engine::wire::kAnyLength, "backendId");
    io.Packed(p.score, "score");
    io.Packed(p.gradeRankNumber, "gradeRankNumber");
    io.Packed(p.coin, "coin");
    io.Text(p.teeName, engine::wire::kAnyLength, "teeName");
    io.Text(p.sceneName, engine::wire::kAnyLength, "sceneName");
}

// A function template cannot be passed as an argument by itself; this object can, and its call
// operator picks Io and R when the engine calls it.
struct ShootingInfoList {
    template <class Io, class R> void operator()(Io& io, R& r) const { ShootingInfoFields(io, r); }
};
struct UsedItemList {
    template <class Io, class R> void operator()(Io& io, R& r) const { UsedItemFields(io, r); }
};
struct ProfileList {
    template <class Io, class R> void operator()(Io& io, R& r) const { ProfileFields(io, r); }
};

}  // namespace

bool WriteShootingInfo(engine::NetworkWriter& w, const ShootingInfoSnapshot& s) {
    return engine::wire::Write(w, s, ShootingInfoList{});
}
std::optional<ShootingInfoSnapshot> ReadShootingInfo(engine::NetworkReader& r) {
    return engine::wire::Read<ShootingInfoSnapshot>(r, ShootingInfoList{});
}

bool WriteUsedItemData(engine::NetworkWriter& w, const UsedItemData& d) {
    return engine::wire::Write(w, d, UsedItemList{});
}
std::optional<UsedItemData> ReadUsedItemData(engine::NetworkReader& r) {
    return engine::wire::Read<UsedItemData>(r, UsedItemList{});
}

bool WriteProfileSnapshot(engine::NetworkWriter& w, const ProfileSnapshot& p) {
    return engine::wire::Write(w, p, ProfileList{});
}
std::optional<ProfileSnapshot> ReadProfileSnapshot(engine::NetworkReader& r) {
    return engine::wire::Read<ProfileSnapshot>(r, ProfileList{});
}

}  // namespace golf
