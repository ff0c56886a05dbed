/*
 * Decides which listed room a searching player joins, tests a map's score and fee limits, and
 * cleans what the other player sends. ChooseRoom walks the list in order and takes the first room
 * that passes, reading names through SplitRoomName and leaving the entry test to the rule's
 * callback. CleanPeerItems runs a peer's equipment texts through CleanPeerText, and
 * IsAnnouncedBall checks a ball against such a record. The functions keep no state between calls.
 */
#include "game/network/RoomChoice.h"

#include <algorithm>

namespace golf {

bool IsSpecialMapName(const std::string& teeName) {
    return teeName == "All In" || teeName == "All In 2" || teeName == "Quick Match";
}

bool IsEnterMap(const std::string& teeName, int eloScore, int coin, const std::vector<MapEntryRow>& rows) {
    if (teeName.empty() || IsSpecialMapName(teeName)) return false;
    // One row has to meet both limits. With score 100 and 50 coins, rows of (score 0, fee 80) and
    // (score 200, fee 20) for the same tee do not let the player in.
    for (const auto& r : rows)
        if (r.teeName == teeName && r.minScore <= eloScore && r.entryFee <= coin) return true;
    return false;
}

std::vector<std::string> TeesBothCanEnter(int eloScore, int coin, const std::vector<MapEntryRow>& rows) {
    std::vector<std::string> out;
    // IsEnterMap searches the whole table, so a tee keeps the place of its first row even when a
    // later row admits the pair: A (score 500), B (0), A (0) at score 100 gives A, B.
    for (const auto& r : rows)
        if (std::find(out.begin(), out.end(), r.teeName) == out.end() && IsEnterMap(r.teeName, eloScore, coin, rows))
            out.push_back(r.teeName);
    return out;
}

std::pair<std::string, std::string> SplitRoomName(const std::string& name) {
    const size_t dash = name.find('-');
    if (dash == std::string::npos) return {name, ""};
    std::string rest = name.substr(dash + 1);
    // Only the second part counts: "A-B-C" has the tee "A" and the second part "B".
    const size_t next = rest.find('-');
    if (next != std::string::npos) rest = rest.substr(0, next);
    return {name.substr(0, dash), rest};
}

RoomChoice ChooseRoom(const std::vector<engine::relay::RoomSnapshot>& rooms, const RoomChoiceRule& rule,
                      uint32_t currentPage, uint32_t pageSize) {
    RoomChoice out;
    // "FriendMatch" without its dash, because SplitRoomName drops the dash.
    const std::string friendPart = std::string(kFriendMatchSuffix).substr(1);
    for (size_t i = 0; i < rooms.size(); ++i) {
        const auto& r = rooms[i];
        if (r.currentSize != 1) continue;
        if (rule.ownRoom != 0 && r.networkId == rule.ownRoom) continue;
        if (std::find(rule.tried.begin(), rule.tried.end(), r.networkId) != rule.tried.end()) continue;
        if (!rule.isQuickMatch) {
            if (r.name == rule.nameFilter) {
                out.index = i;
                return out;
            }
            continue;
        }
        // An unnamed room has no map to test, so it is taken at once, and takenHasTee tells the
        // caller that no tee came with it.
        if (r.name.empty()) {
            out.index = i;
            out.teeName.clear();
            out.takenHasTee = false;
            return out;
        }
        auto [tee, second] = SplitRoomName(r.name);
        if (second == friendPart) continue;
        // Calling an empty std::function throws, so without a callback a quick match takes only
        // unnamed rooms.
        if (!IsSpecialMapName(tee) && rule.canEnterMap && rule.canEnterMap(tee)) {
            out.index = i;
            out.teeName = tee;
            out.takenHasTee = true;
            return out;
        }
    }
    // With pages of 20, a list of 20 rooms on page 2 leads to page 3, and one of 19 leads back to
    // page 0.
    out.nextPage = rooms.size() < pageSize ? 0 : currentPage + 1;
    return out;
}

UsedItemData CleanPeerItems(UsedItemData d) {
    constexpr size_t kIdBytes = 64;
    constexpr size_t kMaxBalls = 256;
    d._avatarId = CleanPeerText(d._avatarId, kIdBytes);
    d._driverId = CleanPeerText(d._driverId, kIdBytes);
    d._driverLevel = CleanPeerText(d._driverLevel, 8);
    // The empty test is needed because all_of is true for an empty range.
    if (d._driverLevel.empty() ||
        !std::all_of(d._driverLevel.begin(), d._driverLevel.end(), [](char c) { return c >= '0' && c <= '9'; }))
        d._driverLevel = std::string("1");
    if (d._ballItemIds) {
        // Cut before cleaning, so a huge list costs at most kMaxBalls cleanings.
        if (d._ballItemIds->size() > kMaxBalls) d._ballItemIds->resize(kMaxBalls);
        for (auto& id : *d._ballItemIds) id = CleanPeerText(id, kIdBytes);
    }
    return d;
}

bool IsAnnouncedBall(const std::string& itemId, const std::string& defaultBall, const UsedItemData& announced) {
    if (itemId.empty() || itemId == defaultBall) return true;
    if (!announced._ballItemIds) return false;
    const auto& ids = *announced._ballItemIds;
    return std::find(ids.begin(), ids.end(), itemId) != ids.end();
}

std::string CleanPeerText(const std::string& text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length: 0xE2 shifted right by 4 is 0xE, so 3
        // bytes. A continuation byte (0x80 to 0xBF) matches no case and gives 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            ++i;  // a stray byte of a broken sequence
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) ok = false;
        if (!ok) {
            // Only the lead byte is skipped, so a good character right after it survives: 0xC3
            // followed by "A" leaves "A".
            ++i;
            continue;
        }
        if (len == 1 && (c < 0x20 || c == 0x7F)) {
            ++i;
            continue;
        }
        // C1 control characters (U+0080 to U+009F)
        if (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            i += 2;
            continue;
        }
        // Stops instead of looking for a shorter character further on, so the result is a prefix
        // of the cleaned text. With maxBytes 4, "abc" and a 2-byte character give "abc".
        if (out.size() + len > maxBytes) break;
        out.append(text, i, len);
        i += len;
    }
    return out;
}

}  // namespace golf
