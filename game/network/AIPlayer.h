#pragma once
// The computer opponent's seat: a Player that exists only on the host of a map match nobody came
// to. It has no connection of its own, invents a guest profile near the player's score, picks its
// equipment from a table of loadouts, and owns a golfer without client authority that the
// computer golfer plays; its balls are spawned for the human seat, which owns them.
#include <string>
#include <vector>

#include "game/core/MapRows.h"
#include "game/network/Player.h"

namespace golf {

// The backend id the computer opponent plays under.
inline constexpr const char* kComputerOpponentId = "AIPlayer";
// The asset id of the computer golfer's template in a course scene.
inline constexpr const char* kComputerGolferAsset = "AIGolfer";

class AIPlayer : public engine::CloneableComponent<AIPlayer, Player> {
public:
    AIPlayer() = default;
    AIPlayer(const AIPlayer& o) : engine::CloneableComponent<AIPlayer, Player>(o), itemArr(o.itemArr) {}

    // Loadout rows in rising order of standard score.
    std::vector<ItemDetaile> itemArr;
    std::string DriverID;
    int UsedDriverLevel = 1;
    std::string AvatarID;
    // The computer's ball list: the default ball first, then the drawn balls ("" where none).
    std::vector<std::string> BallList;
    Player* OwnerPlayer() const { return ownerPlayer_.Get(); }
    // The equipment above as the record a remote opponent would announce.
    UsedItemData Loadout() const;

    // ---- the rules --------------------------------------------------------------------------
    // The invented guest: "Guest" and a number from 10000 to 10999, a score of
    // |a number from (own - 100) to (own - 11)|, grade 0.
    static ProfileSnapshot MakeProfile(int ownScore, const std::string& pictureUrl);
    // The guest's picture: the player store's second default picture, the one shown for every
    // opponent without a picture of its own ("" when the store has none).
    static std::string DefaultPictureAddress();
    // The loadout for a score: from the last row down to the second, the first whose standard
    // score is at most `score`; else the first row; null for an empty table.
    static const ItemDetaile* GetItemDetaile(const std::vector<ItemDetaile>& rows, int score);
    // The ball list of a loadout row: `count` + 1 entries, the default ball first, then distinct
    // balls of the row drawn by index; after 16 draws in all the rest stay empty.
    static std::vector<std::string> DrawBallList(const ItemDetaile& row, int count, const std::string& defaultBall);
    // The built-in loadout table the computer template carries.
    static std::vector<ItemDetaile> DefaultLoadouts();
    // The loadouts never depend on the human's score: the table is read at this one.
    static constexpr int kLoadoutScore = 5000;

    // ---- the seat ---------------------------------------------------------------------------
    void OnStartClient() override;
    void SendProfileInfo() override;
    void SetSpawnGolferToServer() override;
    void SendUsedItemData() override;
    void SpawnGolfBall() override;

private:
    engine::Ref<Player> ownerPlayer_;
};

}  // namespace golf
