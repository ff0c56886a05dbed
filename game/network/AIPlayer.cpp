/*
 * Performs the steps of a Player seat on the host without a remote machine behind it.
 * OnStartClient registers the seat and hands over an invented profile; SetSpawnGolferToServer
 * spawns the golfer, links it to the human player and reports ready; SendUsedItemData fills the
 * equipment fields and shows them locally. The static functions hold the selection rules and touch
 * no seat state. ownerPlayer_ is set while the golfer is being spawned and is later used to pass
 * on ball requests.
 */
#include "game/network/AIPlayer.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "game/core/ItemDefine.h"
#include "game/gameplay/Golfer.h"
#include "game/network/MatchItemLinks.h"
#include "game/network/NetworkManager.h"
#include "game/network/SeatLinks.h"

namespace golf {

using engine::Log;

ProfileSnapshot AIPlayer::MakeProfile(int ownScore, const std::string& pictureUrl) {
    ProfileSnapshot p;
    p.backendId = kComputerOpponentId;
    p.pictureURL = pictureUrl;
    p.name = "Guest" + std::to_string(engine::Random::Range(10000, 11000));
    // The upper bound of Range is exclusive, hence the + 1. An own score of 500 gives 400 to 489.
    // An own score of 50 draws from -50 to 39, and the absolute value turns that into 0 to 50.
    p.score = std::abs(engine::Random::Range(ownScore - 100, ownScore - 11 + 1));
    p.gradeRankNumber = 0;
    return p;
}

std::string AIPlayer::DefaultPictureAddress() { return OwnPictureAddress(SeatServices().DefaultPictureName(1)); }

const ItemDetaile* AIPlayer::GetItemDetaile(const std::vector<ItemDetaile>& rows, int score) {
    if (rows.empty()) return nullptr;
    // The scan goes downwards and takes the first row that fits, which is the highest one only
    // while the rows rise by standard score. It stops at index 1 because an unsigned index cannot
    // go below 0; row 0 is the fallback whatever its standard score.
    for (size_t i = rows.size() - 1; i >= 1; --i)
        if (rows[i].standardScore <= static_cast<float>(score)) return &rows[i];
    return &rows[0];
}

std::vector<std::string> AIPlayer::DrawBallList(const ItemDetaile& row, int count, const std::string& defaultBall) {
    // A negative count is treated as 0, leaving a list with just the default ball.
    std::vector<std::string> list(static_cast<size_t>(std::max(0, count) + 1));
    list[0] = defaultBall;
    if (row.ballId.empty()) return list;
    std::vector<bool> used(row.ballId.size(), false);
    // The counter covers the whole list, not one slot, and a repeated ball uses up a draw too.
    // This bounds the loop when the row has fewer balls than slots: with 3 balls and a count of 5,
    // the later slots find only repeats until 16 draws are spent, and at least two slots stay
    // empty.
    int draws = 0;
    for (size_t slot = 1; slot < list.size(); ++slot) {
        while (draws < 16) {
            ++draws;
            const int i = engine::Random::Range(0, static_cast<int>(row.ballId.size()));
            // Balls are told apart by index, so an id listed twice in a row could be drawn twice.
            if (used[static_cast<size_t>(i)]) continue;
            used[static_cast<size_t>(i)] = true;
            list[slot] = row.ballId[static_cast<size_t>(i)];
            break;
        }
        if (list[slot].empty()) break;  // the draws are used up: the rest stay empty
    }
    return list;
}

std::vector<ItemDetaile> AIPlayer::DefaultLoadouts() {
    auto row = [](float score, std::vector<std::string> avatars, std::vector<UseDriverInfo> drivers,
                  std::vector<std::string> balls, int minBalls, int maxBalls) {
        ItemDetaile d;
        d.standardScore = score;
        d.avatarId = std::move(avatars);
        d.driverId = std::move(drivers);
        d.ballId = std::move(balls);
        d.minBallCount = minBalls;
        d.maxBallCount = maxBalls;
        return d;
    };
    // The order matters, because GetItemDetaile scans from the end. At kLoadoutScore, 5000, the
    // 6000 row is passed over and the 3000 row is chosen.
    return {
        row(0, {"Avatar-T3-0020000", "Avatar-T3-0020004"}, {{"Driver-T1-0001000", 1, 3}},
            {"Ball-T2-0010000", "Ball-T2-0010001", "Ball-T2-0010002"}, 0, 1),
        row(1500, {"Avatar-T3-0020001", "Avatar-T3-0020002"},
            {{"Driver-T2-0010000", 1, 4}, {"Driver-T2-0010001", 1, 4}, {"Driver-T2-0010002", 1, 4}},
            {"Ball-T2-0010000", "Ball-T2-0010001", "Ball-T2-0010002", "Ball-T3-0020000", "Ball-T3-0020001"}, 1, 2),
        row(3000, {"Avatar-T3-0020003", "Avatar-T4-0030000"},
            {{"Driver-T3-0020000", 2, 5}, {"Driver-T3-0020001", 2, 5}, {"Driver-T3-0020002", 2, 5}},
            {"Ball-T3-0020000", "Ball-T3-0020001", "Ball-T3-0020002", "Ball-T3-0020004", "Ball-T3-0020005"}, 1, 3),
        row(6000, {"Avatar-T4-0030000"}, {{"Driver-T4-0030000", 2, 6}, {"Driver-T4-0030001", 2, 6}},
            {"Ball-T3-0020001", "Ball-T3-0020002", "Ball-T3-0020004", "Ball-T3-0020005"}, 2, 3),
    };
}

void AIPlayer::OnStartClient() {
    // Started on the host only: it survives scene loads, takes the second seat and introduces
    // itself to this machine alone.
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    NetworkManager* nm = NetworkManager::Instance();
    if (!nm) return;
    nm->RegisterPlayer(this);
    SendProfileInfo();
}

void AIPlayer::SendProfileInfo() {
    NetworkManager* nm = NetworkManager::Instance();
    if (!nm) return;
    // Each call draws a new guest, so calling this again changes the name and score already handed
    // to the manager.
    Info() = MakeProfile(SeatServices().ProfileScore(), DefaultPictureAddress());
    Log::Info("[AIPlayer] the computer opponent " + Info().name + " (" + std::to_string(Info().score) + ")");
    nm->SetConnectedPlayerProfile(Info());
}

void AIPlayer::SetSpawnGolferToServer() {
    if (!ServerActive()) {
        Log::Warning("[Server] function 'AIPlayer::SetSpawnGolferToServer' called on client");
        return;
    }
    NetworkManager* nm = NetworkManager::Instance();
    // Taken before the golfer is created, because the golfer is given this owner below.
    ownerPlayer_ = engine::Ref<Player>(nm ? nm->GetOwnerPlayer() : nullptr);
    // The course's computer golfer, else its plain golfer (which then never shoots).
    engine::GameObject* templ = nullptr;
    // The loop runs through all prefabs without stopping, so the last one with the matching asset
    // id is used.
    if (nm)
        for (const auto& p : nm->spawnPrefabs)
            if (p)
                if (auto* id = p->GetComponent<engine::NetworkIdentity>(); id && id->assetId() == kComputerGolferAsset)
                    templ = p.Get();
    if (!templ) {
        Log::Warning("[AIPlayer] the course has no computer golfer: the seat gets a golfer nobody plays");
        templ = golferTemplate.Get();
    }
    if (!templ) {
        Log::Error("[AIPlayer] no golfer template for the computer seat");
        return;
    }
    engine::GameObject* go = engine::Instantiate(templ);
    if (!go) return;
    // Activated before it is spawned, so that a template kept inactive still gives an active
    // golfer.
    go->SetActive(true);
    Golfer* golfer = go->GetComponent<Golfer>();
    engine::NetworkIdentity* id = GetIdentity();
    // Spawned without an owning connection: no machine has client authority over it, so the
    // person's touches never reach it and the round counts its turns as the other player's.
    if (!golfer || !id || !id->server() || !id->server()->Spawn(go)) {
        // Reached when the clone has no Golfer, this seat has no identity or server, or the spawn
        // itself is refused. The clone is destroyed so that no stray golfer stays in the scene.
        Log::Error("[AIPlayer] the computer golfer could not be spawned");
        engine::GameObject::Destroy(go);
        return;
    }
    SetMyGolfer(golfer);
    golfer->SetPlayerId(PlayerId());
    golfer->SetOwnerPlayer(ownerPlayer_.Get());
    // Sent last, when the golfer already has its player id and owner; the failure paths above
    // return without reporting ready.
    CallCmdSetReady();
}

// Reads the fields that SendUsedItemData fills. Before that call it gives empty ids, no balls and
// level "1", since the record carries the level as text.
UsedItemData AIPlayer::Loadout() const {
    UsedItemData items;
    items._avatarId = AvatarID;
    items._driverId = DriverID;
    items._driverLevel = std::to_string(UsedDriverLevel);
    items._ballItemIds = BallList;
    return items;
}

void AIPlayer::SendUsedItemData() {
    // The row is looked up in itemArr; an empty table leaves the equipment as it was and announces
    // nothing.
    const ItemDetaile* row = GetItemDetaile(itemArr, kLoadoutScore);
    if (!row) return;
    AvatarID = row->GetAvatarId();
    BallList = DrawBallList(*row, row->GetBallCount(), SeatServices().DefaultBallId());
    // The driver is chosen before the level, because the level is looked up for that particular
    // driver.
    DriverID = row->GetDriverId();
    UsedDriverLevel = row->GetDriverUpgradeLevel(DriverID);
    Log::Info("[AIPlayer] plays with " + DriverID + " level " + std::to_string(UsedDriverLevel) + " and " +
              std::to_string(BallList.size()) + " balls");
    // Shown as a remote opponent's equipment is when it arrives: its balls as the opponent's
    // list, the driver banners of both players and its avatar. Nothing goes over the network,
    // and the seat's announced balls are the ones its picks are checked against.
    const UsedItemData items = Loadout();
    SetUsedItems(items);
    if (IMatchItemsView* view = MatchItemsView()) view->SetupOtherPlayer(items);
    else Log::Warning("[AIPlayer] the course has no ball list: the computer's equipment is not shown");
    // The observer is told even when there is no view to show the equipment.
    if (NetworkManager* nm = NetworkManager::Instance(); nm && nm->matchObservers.onComputerEquip)
        nm->matchObservers.onComputerEquip(PlayerId(), items);
}

void AIPlayer::SpawnGolfBall() {
    // The human seat owns the computer golfer's balls.
    Player* owner = ownerPlayer_.Get();
    // Covers a request made before the golfer was set up, or with no owner found at that time.
    if (!owner)
        if (NetworkManager* nm = NetworkManager::Instance()) owner = nm->GetOwnerPlayer();
    // The comparison with `this` prevents endless recursion, as this same method would be called
    // again if the seat were its own owner.
    if (owner && owner != this) owner->SpawnGolfBall();
}

}  // namespace golf
