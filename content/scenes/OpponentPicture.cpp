/*
 * Chooses the opponent's picture from a profile address and starts the download when one is
 * needed. Both functions first ask OwnPictureName whether the address names a built-in picture:
 * OpponentPicture then searches the default pictures, and FetchOpponentPicture does nothing. Other
 * addresses go through the store's portraits, where a fetched picture can later be found.
 */
#include "content/scenes/OpponentPicture.h"

#include "engine/core/Log.h"
#include "game/account/PlayerData.h"
#include "game/network/SeatLinks.h"

namespace golf::content {

namespace {
std::shared_ptr<engine::Sprite> StandIn(const PlayerData& store) {
    const auto& d = store.defualtProfilePictures;
    // Second default picture, else the first, else null, so callers must accept null.
    return d.size() > 1 ? d[1] : d.empty() ? nullptr : d[0];
}
}  // namespace

std::shared_ptr<engine::Sprite> OpponentPicture(const std::string& address) {
    PlayerData* store = PlayerData::Existing();
    if (!store) return nullptr;
    if (const auto name = OwnPictureName(address)) {
        // Only the default pictures may be named so: a peer cannot pick any picture of the game.
        for (const auto& p : store->defualtProfilePictures)
            if (p && p->name == *name) return p;
        engine::Log::Info("[OpponentPicture] no default picture named in the profile: the stand-in is shown");
        return StandIn(*store);
    }
    if (auto kept = address.empty() ? nullptr : store->portraits.Cached(address)) return kept;
    return StandIn(*store);
}

void FetchOpponentPicture(const std::string& address, std::function<void(std::shared_ptr<engine::Sprite>)> arrived) {
    PlayerData* store = PlayerData::Existing();
    if (!store || address.empty() || OwnPictureName(address)) return;
    store->portraits.Fetch(address, [arrived = std::move(arrived)](std::shared_ptr<engine::Sprite> picture) {
        if (picture && arrived) arrived(std::move(picture));
    });
}

}  // namespace golf::content
