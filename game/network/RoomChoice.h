#pragma once
// Which listed room a searching player joins: rooms with exactly one waiting player, not its own,
// not tried before in this search. A map match takes only the room of its exact name; a quick
// match takes another quick-match room, or a map room whose map it may enter, and never a friend
// room. When nothing is taken the next list asks for the next page after a full page, else page 0.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/RelayProtocol.h"
#include "game/network/MatchRecords.h"

namespace golf {

inline constexpr const char* kFriendMatchSuffix = "-FriendMatch";

struct RoomChoiceRule {
    bool isQuickMatch = false;
    std::string nameFilter;  // the exact room name of a map match
    engine::relay::NetworkId ownRoom = 0;
    std::vector<engine::relay::NetworkId> tried;
    // Quick match: whether the player may enter this map (fee, minimum score, special names).
    std::function<bool(const std::string& teeName)> canEnterMap;
};

struct RoomChoice {
    std::optional<size_t> index;  // the room taken
    std::string teeName;          // a quick match's tee taken from the room name ("" for none)
    bool takenHasTee = false;
    uint32_t nextPage = 0;        // page of the next list when nothing was taken
};

RoomChoice ChooseRoom(const std::vector<engine::relay::RoomSnapshot>& rooms, const RoomChoiceRule& rule,
                      uint32_t currentPage, uint32_t pageSize);

// The map names no map choice takes: "All In", "All In 2" and "Quick Match" (the player store's
// choice of a map both players can pay excludes the same names).
bool IsSpecialMapName(const std::string& teeName);

// One row of the player's map table as the entry rule reads it.
struct MapEntryRow {
    std::string teeName;
    int minScore = 0;  // the row's minimum rank score
    int entryFee = 0;
};
// Whether a player with `eloScore` and `coin` may enter the map of this tee: never a special
// map; otherwise some row of that tee whose minimum score and fee the player meets.
bool IsEnterMap(const std::string& teeName, int eloScore, int coin, const std::vector<MapEntryRow>& rows);
// The tees, in table order and each once, that a pair whose lower coins are `coin` and lower
// score is `eloScore` may both enter (the host draws one of them when the joiner brought none).
std::vector<std::string> TeesBothCanEnter(int eloScore, int coin, const std::vector<MapEntryRow>& rows);

// A room's name "TEE-VERSION" split at the first '-': the tee, and the rest ("" without '-').
std::pair<std::string, std::string> SplitRoomName(const std::string& name);

// A peer's equipment record made safe where it is read: ids capped and cleaned, a driver level
// that is not a decimal number read as "1", the ball list bounded.
UsedItemData CleanPeerItems(UsedItemData items);
// Whether a seat may play this ball: no item, the default ball, or an id it announced.
bool IsAnnouncedBall(const std::string& itemId, const std::string& defaultBall, const UsedItemData& announced);
// An emoticon index inside the `count` choices.
inline bool IsEmoticonInList(int index, int count) { return index >= 0 && index < count; }

// Text from a peer made safe to show and send on: control characters dropped, at most `maxBytes`
// bytes, never cutting a UTF-8 sequence.
std::string CleanPeerText(const std::string& text, size_t maxBytes);

}  // namespace golf
