// The server-side script functions, registered by name. Every economy rule lives here; the
// amounts and durations come from the design tables and EconomySettings.
#include <algorithm>
#include <cmath>

#include "services/backend/Backend.h"

namespace golf::backend {

using nlohmann::json;

namespace {

constexpr int64_t kHourMs = 3600 * 1000;

// Reads a stored number strictly: a missing value, text that is not a number, an overflow or
// trailing characters give def. "12" gives 12, while "12abc" gives def.
int64_t ToInt(const std::optional<std::string>& v, int64_t def = 0) {
    if (!v) return def;
    try {
        size_t used = 0;
        long long n = std::stoll(*v, &used);
        // stoll stops quietly at the first character it cannot use, so the consumed length must
        // match the whole text for the number to count.
        return used == v->size() ? n : def;
    } catch (...) {
        return def;
    }
}

// Start of the free box's 12-hour UTC window, by the client's own rule: an instant exactly at
// 00:00:00 or 12:00:00 belongs to the window before it, and the fraction of the second stays.
TimeMs FreeBoxWindowStart(TimeMs now) {
    TimeMs day = StartOfUtcDay(now);
    TimeMs inDay = now - day;
    int64_t hour = inDay / kHourMs;
    int64_t minute = (inDay / 60000) % 60;
    int64_t second = (inDay / 1000) % 60;
    int64_t w = hour / 12;
    // At 12:00:00.400 the hour is 12 with minute and second zero, so w drops from 1 to 0 and the
    // window is the one that began at midnight. During the first second of the day w becomes -1,
    // which is noon of the previous day.
    if ((hour == 0 || hour == 12) && minute == 0 && second == 0) w -= 1;
    TimeMs fraction = inDay % 1000;
    // The hours cancel out, leaving day + 12 * w hours plus the fraction. For 15:20:30.250, w is 1
    // and the result is 12:00:00.250 of the same day.
    return day + hour * kHourMs + fraction + (12 * w - hour) * kHourMs;
}

// The order matters: a client's index 0 to 3 picks a key by position, and a new box goes into the
// first free slot in this order.
const char* kSlotKeys[] = {"RewardBox-1", "RewardBox-2", "RewardBox-3", "RewardBox-4"};

// A map's claim after its round's reset: it pays, it is answered with nothing (the round ended
// within the map's cooldown), or there is none to make.
constexpr const char* kClaimPays = "1";
// The three claim values are stored per player under "<label>-Pending". A Count of -1 writes
// kClaimPays or kClaimEmpty, and the claim that follows turns either one into kClaimNone, so a
// round is answered once.
constexpr const char* kClaimEmpty = "empty";
constexpr const char* kClaimNone = "0";

// These are the boxes that use the two-call round and claim exchange in ScriptGetRewardBox. A box
// added here also needs its own first bundle there, because the choice of bundle falls through to
// the river box.
bool IsMapBox(const std::string& box) {
    return box == "MovingBalloonBox" || box == "CrossingRiverBox" || box == "DesertHighwayBox";
}

}  // namespace

void Backend::RegisterScripts() {
    // Registration is an assignment by name, so a second script under the same name replaces the
    // first. The handlers that capture this must not be called after the Backend is gone.
    auto reg = [&](const char* name, ScriptFn fn) { scripts_[name] = std::move(fn); };
    reg("RewardBox", [this](Ctx& c, const json& a) { return ScriptRewardBox(c, a); });
    reg("AddRewardPoint", [this](Ctx& c, const json& a) { return ScriptAddRewardPoint(c, a); });
    reg("GetShopItemList", [this](Ctx& c, const json& a) { return ScriptShopList(c, a); });
    reg("GetRewardBox", [this](Ctx& c, const json& a) { return ScriptGetRewardBox(c, a); });
    reg("GetSingleRewardCoin", [this](Ctx& c, const json& a) { return ScriptSingleRewardCoin(c, a); });
    reg("BuyShopEvaluateRandom", [this](Ctx& c, const json& a) { return ScriptBuyEvaluateRandom(c, a); });
    reg("BuyShopVirtualCurrency", [this](Ctx& c, const json& a) { return ScriptBuyVirtualCurrency(c, a); });
    reg("ItemUpgrade", [this](Ctx& c, const json& a) { return ScriptItemUpgrade(c, a); });
    reg("UpdateOtherPlayInfo", [this](Ctx& c, const json& a) { return ScriptUpdateOtherPlayInfo(c, a); });
    reg("PayToEntryFee", [this](Ctx& c, const json& a) { return ScriptPayEntryFee(c, a); });
    // GetRewardCoin and GetReward share one handler. The flag decides whether the reply also tries
    // to put a won box into a slot.
    reg("GetRewardCoin", [this](Ctx& c, const json& a) { return ScriptRewardCoin(c, a, false); });
    reg("GetReward", [this](Ctx& c, const json& a) { return ScriptRewardCoin(c, a, true); });
    // Both names end a match without a reported winner: with false the call claims a draw, with
    // true the player is leaving and may forfeit.
    reg("ReturnEntryFee", [this](Ctx& c, const json& a) { return ScriptReturnEntryFee(c, a, false); });
    reg("DisconnectReward", [this](Ctx& c, const json& a) { return ScriptReturnEntryFee(c, a, true); });

    reg("UpdateShotOutTime", [this](Ctx& c, const json& a) {
        // Reports the stored time only: a client never moves a reward timer itself.
        CheckKeys(a, {"Label", "Count"});
        std::string label = ArgStr(a, "Label", true, 64);
        // The value is discarded, so Count has no influence on the reply.
        ArgInt(a, "Count", false);
        // The label becomes part of the key that is read back, so this list limits which timers
        // can be asked for here. The free box's and the shop's times are not among them.
        if (!IsMapBox(label) && label != "EasyWarmUp" && label != "TutorialBox" && label != "AdMovieBox")
            Fail(kInvalidArguments, "unknown label '" + label + "'");
        return json{{"result", "ok"}, {"action", label},
                    {"userData", UserDataResult(c.playerId, {label + "-UpdateTime"}, true).dump()}};
    });
    reg("UpdateOtherPlayerScore", [](Ctx&, const json& a) {
        // The server keeps every score itself; a client's view of the opponent's score is ignored.
        CheckKeys(a, {"Score"});
        ArgInt(a, "Score");
        return json{{"result", "ok"}};
    });
    reg("UpdatePlayerState", [this](Ctx& c, const json& a) {
        CheckKeys(a, {"State"});
        std::string state = ArgStr(a, "State", true, 16);
        static const char* kStates[] = {"None", "Idle", "Playing", "WaitMatch", "Matched", "Pause", "Quit"};
        if (std::none_of(std::begin(kStates), std::end(kStates), [&](const char* s) { return state == s; }))
            Fail(kInvalidArguments, "unknown player state '" + state + "'");
        // GetOtherPlayerState reads this value back for other players, which is why just the
        // listed words are accepted.
        SetUserValue(c.playerId, "PlayerState", state, true, c.now);
        return json{{"result", "ok"}};
    });
    auto checkSync = [](const std::string& text) {
        // Parsing runs with exceptions turned off, so broken text comes back as a discarded value
        // and is refused together with arrays, numbers and other non-objects. The text is stored
        // as received, not re-serialised.
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) Fail(kInvalidArguments, "sync data must be a JSON object text");
    };
    auto checkState = [](const std::string& s) {
        if (s != "Play" && s != "Main" && s != "End") Fail(kInvalidArguments, "unknown match state '" + s + "'");
    };
    reg("UpdateState", [this, checkState](Ctx& c, const json& a) {
        CheckKeys(a, {"State"});
        std::string s = ArgStr(a, "State", true, 16);
        checkState(s);
        SetState(c.playerId, "MatchState", s);
        return json{{"result", "ok"}};
    });
    // Both arguments are checked before either is stored, so a bad SyncData leaves the match state
    // as it was.
    reg("UpdateStateAndData", [this, checkState, checkSync](Ctx& c, const json& a) {
        CheckKeys(a, {"State", "SyncData"});
        std::string s = ArgStr(a, "State", true, 16);
        std::string d = ArgStr(a, "SyncData", true, 65536);
        checkState(s);
        checkSync(d);
        SetState(c.playerId, "MatchState", s);
        SetState(c.playerId, "SyncData", d);
        return json{{"result", "ok"}};
    });
    reg("UpdateSyncData", [this, checkSync](Ctx& c, const json& a) {
        CheckKeys(a, {"SyncData"});
        std::string d = ArgStr(a, "SyncData", true, 65536);
        checkSync(d);
        SetState(c.playerId, "SyncData", d);
        return json{{"result", "ok"}};
    });
    reg("UpdateSyncDataDic", [this, checkSync](Ctx& c, const json& a) {
        CheckKeys(a, {"Data"});
        std::string d = ArgStr(a, "Data", true, 65536);
        checkSync(d);
        // This text has a key of its own. GetSyncData returns what was stored under "SyncData" and
        // does not look here.
        SetState(c.playerId, "SyncDataDic", d);
        return json{{"result", "ok"}};
    });
    reg("GetSyncData", [this](Ctx& c, const json& a) {
        CheckKeys(a, {"BackendId"});
        std::string other = ArgStr(a, "BackendId", true, 128);
        if (other != c.playerId) {
            // A match snapshot is for the two players of that match only.
            Stmt& s = db_.Prepare("SELECT 1 FROM matches WHERE (player_a = ? AND player_b = ?) OR (player_a = ? AND player_b = ?) LIMIT 1");
            // The pair is bound in both orders because either player may have created the record.
            // The query has no condition on state or age, so a settled match between the two still
            // gives access.
            s.Bind(1, c.playerId).Bind(2, other).Bind(3, other).Bind(4, c.playerId);
            bool shared = s.Step();
            // The statement is reset before the check below, because Fail leaves the handler and
            // no later line would do it.
            s.Reset();
            if (!shared) Fail(kNotAuthorized, "no match with that player", 403);
        }
        json r = {{"result", "ok"}};
        // When the other player has stored nothing, the reply is still ok and just lacks "data".
        if (auto d = State(other, "SyncData")) r["data"] = *d;
        return r;
    });
    reg("GetOtherPlayerState", [this](Ctx&, const json& a) {
        CheckKeys(a, {"BackendId"});
        std::string other = ArgStr(a, "BackendId", true, 128);
        if (!AccountExists(other)) Fail(kAccountNotFound, "no such account", 404);
        // A player who never reported a presence reads as "None", so the caller always hears back.
        return json{{"result", "ok"}, {"state", UserValue(other, "PlayerState").value_or("None")}};
    });
    reg("UpdateGradeLeaderboard", [this](Ctx& c, const json& a) {
        CheckKeys(a, {});
        // The grade comes from the score kept on the server; the call takes no arguments, so a
        // client cannot supply one.
        SetStatistic(c.playerId, "grade", Score(c.playerId), false, c.now);
        return json{{"result", "ok"}};
    });
}

// ---------------------------------------------------------------- reward-box slots

json Backend::SlotUserData(const std::string& player) {
    // Builds {"Data": {"RewardBox-1": {"Value": ...}, ...}} with an entry for each slot. A slot
    // that was never written reads as "none", the same value an emptied slot holds.
    json data = json::object();
    for (const char* k : kSlotKeys) data[k] = {{"Value", ReadOnly(player, k).value_or("none")}};
    return {{"Data", data}};
}

// Puts a box into the lowest free slot. With consumeCredit the box must be backed by a 'box'
// credit, which SettleMatch gives to the winner of a match. When the four slots are full the
// result stays "ok" and nothing changes.
json Backend::AddSlotBox(Ctx& c, bool consumeCredit) {
    json r = {{"result", "ok"}, {"action", "Add"}};
    int free = -1;
    for (int i = 0; i < 4 && free < 0; ++i)
        if (ReadOnly(c.playerId, kSlotKeys[i]).value_or("none") == "none") free = i;
    // The slot is looked for before the credit is touched, so a player with full slots keeps the
    // credit and can use it once a slot is free.
    if (free >= 0) {
        // The test and the decrement are one statement: count > 0 keeps the credit from going
        // negative, and one changed row proves that there was a credit. Without consumeCredit the
        // statement is not run at all.
        bool credited = !consumeCredit ||
                        db_.Prepare("UPDATE credits SET count = count - 1 WHERE player_id = ? AND kind = 'box' AND count > 0")
                                .Bind(1, c.playerId).Exec() == 1;
        // "unlock" means that the slot holds a box whose countdown has not been started.
        if (credited) SetReadOnly(c.playerId, kSlotKeys[free], "unlock", c.now);
        else r["result"] = "not won";
    }
    r["userData"] = SlotUserData(c.playerId).dump();
    return r;
}

json Backend::ScriptRewardBox(Ctx& c, const json& a) {
    // A slot moves from "none" to "unlock" with Add, then to an end time with Unlock, and back to
    // "none" with Open or TimeClear. A refused step keeps the slot as it is and reports the reason
    // in "result".
    CheckKeys(a, {"condition", "index", "catalogversion"});
    CheckCatalogVersion(a, "catalogversion");
    std::string cond = ArgStr(a, "condition", true, 16);
    if (cond == "Add") return AddSlotBox(c, true);
    if (cond != "Unlock" && cond != "TimeClear" && cond != "Open")
        Fail(kInvalidArguments, "unknown condition '" + cond + "'");
    int64_t index = ArgInt(a, "index");
    if (index < 0 || index > 3) Fail(kInvalidArguments, "index must be 0 to 3");
    const char* key = kSlotKeys[index];
    std::string state = ReadOnly(c.playerId, key).value_or("none");
    // The slot's text is either a word or the end of its countdown, so until is set just when a
    // countdown was started, whether or not it has run out.
    auto until = ParseUtc(state);
    json r = {{"result", "ok"}, {"action", cond}};
    // This is the answer for a step that opens nothing: no items and the current balances. A step
    // that opens the box replaces it as a whole.
    json grant = {{"result", "ok"}, {"ItemGrantResults", json::array()}, {"VirtualCurrency", Balances(c.playerId)}};
    const CatalogItem& box = RequireBundle(options_.economy.slotBoxBundle);
    if (cond == "Unlock") {
        // Only a waiting box can start its countdown. An empty slot or one already counting is
        // refused, so a repeated Unlock cannot push the end time back.
        if (state != "unlock") r["result"] = "errorstate";
        else SetReadOnly(c.playerId, key, FormatUtc(c.now + options_.economy.slotUnlockMs), c.now);
    } else if (cond == "TimeClear") {
        if (!until) {
            r["result"] = "errorstate";  // a slot that is not counting down has no time to clear
        } else {
            // A countdown that has already run out would give a negative time; the clamp makes its
            // price zero.
            int64_t leftMs = std::max<int64_t>(0, *until - c.now);
            int64_t per = options_.economy.timeClearMinutesPerJewel * 60000;
            // Rounds up: with 10 minutes per jewel, 25 minutes left is (1500000 + 599999) / 600000
            // = 3 jewels, and 0 left is 0. The setting must be above zero, as it is the divisor.
            int64_t price = (leftMs + per - 1) / per;  // one jewel per started period
            // The jewels are taken before the box is opened, so a player who lacks them keeps both
            // the box and the running countdown.
            if (!Spend(c.playerId, "GJ", price)) {
                r["result"] = "Lack of jewelry";
            } else {
                // Finishing early opens the box at once.
                r["action"] = "TimeClearOpen";
                grant = BoxGrant(c.playerId, &box, c.now);
                SetReadOnly(c.playerId, key, "none", c.now);
            }
        }
    } else {  // Open
        // An end time equal to now counts as finished. A slot still at "unlock" has no end time
        // and is refused like one that is still counting.
        bool ready = state == "open" || (until && *until <= c.now);
        if (!ready) {
            r["result"] = "errortime";
        } else {
            grant = BoxGrant(c.playerId, &box, c.now);
            // Emptying the slot in the same step keeps the box from being opened twice and makes
            // room for the next Add.
            SetReadOnly(c.playerId, key, "none", c.now);
        }
    }
    // The slots and the jewels are read after the change, so the reply shows the new state. These
    // parts are JSON text inside the JSON reply.
    r["userData"] = SlotUserData(c.playerId).dump();
    r["userVCurrency"] = CurrencyRecord(c.playerId, "GJ").dump();
    r["rewardbox"] = grant.dump();
    return r;
}

json Backend::ScriptAddRewardPoint(Ctx& c, const json& a) {
    // Turns one 'point' credit from a won match into a point towards the reward point box. The
    // cooldown is tested first, so a call made while it runs leaves the credit in place for later.
    CheckKeys(a, {});
    json r = {{"result", "ok"}};
    auto until = ParseUtc(ReadOnly(c.playerId, "RewardPointBox-UpdateTime").value_or(""));
    int64_t points = ToInt(ReadOnly(c.playerId, "RewardPointBox"));
    if (until && *until > c.now) {
        // The end time tested here is the one ScriptGetRewardBox sets when the point box is
        // opened, so no points are collected during that box's cooldown.
        r["result"] = "errortime";
    } else if (db_.Prepare("UPDATE credits SET count = count - 1 WHERE player_id = ? AND kind = 'point' AND count > 0")
                   .Bind(1, c.playerId).Exec() != 1) {
        r["result"] = "not won";
    } else if (points < options_.economy.rewardPointMax) {
        // At rewardPointMax the count stays where it is, although the credit has been used and the
        // result is "ok".
        SetReadOnly(c.playerId, "RewardPointBox", std::to_string(points + 1), c.now);
    }
    r["userData"] = UserDataResult(c.playerId, {"RewardPointBox"}, true).dump();
    return r;
}

// ---------------------------------------------------------------- timed boxes

json Backend::ScriptGetRewardBox(Ctx& c, const json& a) {
    // The meaning of "<box>-UpdateTime" depends on the box. For the free box and the tutorial box
    // it is the moment the box was taken; for the point, map and advert boxes it is the moment the
    // cooldown ends. Keep the two apart when changing a comparison.
    CheckKeys(a, {"Box", "Count", "catalogversion"});
    CheckCatalogVersion(a, "catalogversion");
    const auto& e = options_.economy;
    std::string box = ArgStr(a, "Box", true, 32);
    std::string timeKey = box + "-UpdateTime";
    json r = {{"result", "ok"}, {"action", box}, {"count", 0}};
    // Stays null on each path that gives nothing. The refusals do not return early: they reach the
    // common reply at the end with this null.
    const CatalogItem* granted = nullptr;
    // The stored values sent back in the reply. A branch that keeps a counter as well as a time
    // adds the counter's key.
    std::vector<std::string> keys = {timeKey};
    auto stored = ParseUtc(ReadOnly(c.playerId, timeKey).value_or(""));

    if (box == "FreeBox") {
        // A box taken at or after the start of the current window blocks the next one. Taken at
        // 11:50, it can be taken again at 12:10; taken at 12:10, it is refused at 13:00.
        if (stored && !(*stored < FreeBoxWindowStart(c.now))) {
            r["result"] = "errortime";
        } else {
            granted = &RequireBundle(e.freeBoxBundle);
            SetReadOnly(c.playerId, timeKey, FormatUtc(c.now), c.now);
            r["count"] = 1;
        }
    } else if (box == "RewardPointBox") {
        keys.insert(keys.begin(), "RewardPointBox");
        int64_t points = ToInt(ReadOnly(c.playerId, "RewardPointBox"));
        // Two separate refusals: "errortime" while the cooldown runs, then "errorcount" while
        // there are too few points.
        if (stored && *stored > c.now) {
            r["result"] = "errortime";
        } else if (points < e.rewardPointMax) {
            r["result"] = "errorcount";
        } else {
            granted = &RequireBundle(e.rewardPointBoxBundle);
            // Opening uses up the points and starts the cooldown together. Without the reset the
            // same points would pay again when the cooldown ends.
            SetReadOnly(c.playerId, "RewardPointBox", "0", c.now);
            SetReadOnly(c.playerId, timeKey, FormatUtc(c.now + e.rewardPointCooldownMs), c.now);
            r["count"] = 1;
        }
    } else if (IsMapBox(box)) {
        // A map box takes two calls: Count -1 when the round ends, then the round's result as a
        // Count of 0 or more. The first call decides whether the second one pays.
        int64_t count = ArgInt(a, "Count");
        if (count < -1) Fail(kInvalidArguments, "Count must be -1 or more");
        std::string pendingKey = box + "-Pending";
        // The stored claim matters just for the second call, so a round's end skips the read and
        // overwrites whatever an earlier round left behind.
        const std::string pending = count == -1 ? "" : State(c.playerId, pendingKey).value_or("");
        if (count == -1) {
            // The round has ended: start the map's timer and allow this round's one claim. A round
            // ended while the timer runs stays playable: its claim is answered and grants nothing.
            if (stored && *stored > c.now) {
                SetState(c.playerId, pendingKey, kClaimEmpty);
            } else {
                // The cooldown runs from the end of the round, not from the claim, so a late claim
                // still pays and does not move the timer.
                SetReadOnly(c.playerId, timeKey, FormatUtc(c.now + e.mapBoxCooldownMs), c.now);
                SetState(c.playerId, pendingKey, kClaimPays);
            }
        } else if (pending == kClaimEmpty) {
            // An unpaid round is answered with "ok" and a count of 0, which tells it apart from
            // the "errortime" of a claim with no round behind it.
            SetState(c.playerId, pendingKey, kClaimNone);
        } else if (pending != kClaimPays) {
            r["result"] = "errortime";
        } else {
            // The claim is used up before the result is looked at, so a round with a Count of 0
            // has spent its claim too.
            SetState(c.playerId, pendingKey, kClaimNone);
            int first = box == "MovingBalloonBox" ? e.movingBalloonFirstBundle
                        : box == "DesertHighwayBox" ? e.desertHighwayFirstBundle
                                                    : e.crossingRiverFirstBundle;
            // The bundles of a map are four consecutive numbers beginning at first. A Count of 2
            // gives first + 1, a Count of 7 is capped at 4 and gives first + 3, and a Count of 0
            // gives nothing.
            int64_t tier = std::min<int64_t>(count, 4);
            if (tier >= 1) {
                granted = &RequireBundle(first + static_cast<int>(tier) - 1);
                r["count"] = 1;
            }
        }
    } else if (box == "TutorialBox") {
        ArgInt(a, "Count", false);
        if (ReadOnly(c.playerId, timeKey)) {  // given once: any stored time, readable or not
            r["result"] = "errortime";
        } else {
            granted = &RequireBundle(e.tutorialBundle);
            SetReadOnly(c.playerId, timeKey, FormatUtc(c.now), c.now);
            r["count"] = 1;
        }
    } else if (box == "AdMovieBox") {
        // Adverts pay in cycles of adBoxPerCycle boxes. The counter says how many of the current
        // cycle were taken, and the timer holds the short wait between boxes or the long one after
        // a cycle.
        keys.push_back("AdMovieBox-Count");
        int64_t count = ArgInt(a, "Count");
        int64_t taken = ToInt(ReadOnly(c.playerId, "AdMovieBox-Count"));
        if (count == 1) {
            // Unlike the map and point boxes, a stored time equal to now still refuses here.
            if (stored && !(*stored < c.now)) {
                r["result"] = "errortime";
            } else if (taken >= e.adBoxPerCycle) {
                // The path below writes 0 when a cycle fills, so a count at the limit means that
                // the stored value no longer fits the setting, as after the limit was lowered. The
                // reset lets the next call begin a new cycle.
                r["result"] = "errorcount";
                SetReadOnly(c.playerId, "AdMovieBox-Count", "0", c.now);
            } else {
                // Uses the count before it is raised, so the first advert gives adBoxFirstBundle
                // itself. With 3 per cycle the offsets run 0, 1, 2.
                granted = &RequireBundle(e.adBoxFirstBundle + static_cast<int>(taken));
                r["count"] = 1;
                ++taken;
                // With 3 per cycle, the third box makes taken 3: the stored count goes back to 0
                // and the long cooldown replaces the short one.
                bool cycleDone = taken >= e.adBoxPerCycle;
                SetReadOnly(c.playerId, "AdMovieBox-Count", std::to_string(cycleDone ? 0 : taken), c.now);
                SetReadOnly(c.playerId, timeKey, FormatUtc(c.now + (cycleDone ? e.adCycleCooldownMs : e.adBoxCooldownMs)), c.now);
            }
        } else if (count == -1) {
            // Count -1 ends a cycle early, at the price of the long cooldown. With nothing taken
            // yet there is no cycle to end, and the timer stays untouched.
            if (taken > 0) {
                SetReadOnly(c.playerId, "AdMovieBox-Count", "0", c.now);
                SetReadOnly(c.playerId, timeKey, FormatUtc(c.now + e.adCycleCooldownMs), c.now);
            }
        } else {
            Fail(kInvalidArguments, "Count must be 1 or -1 for the advert box");
        }
    } else {
        Fail(kInvalidArguments, "unknown box '" + box + "'");
    }
    r["userData"] = UserDataResult(c.playerId, keys, true).dump();
    // Runs for refusals as well, with a null bundle, so the reply has a "rewardbox" in each case.
    r["rewardbox"] = BoxGrant(c.playerId, granted, c.now).dump();
    return r;
}

json Backend::ScriptSingleRewardCoin(Ctx& c, const json& a) {
    // Works like the map boxes: Count -1 ends the round and decides whether its claim pays, and
    // the next call with the number of shots collects. Here the pay is coins instead of a bundle.
    CheckKeys(a, {"Label", "Count"});
    const auto& e = options_.economy;
    std::string label = ArgStr(a, "Label", true, 32);
    if (label != "EasyWarmUp") Fail(kInvalidArguments, "unknown label '" + label + "'");
    int64_t count = ArgInt(a, "Count");
    if (count < -1) Fail(kInvalidArguments, "Count must be -1 or more");
    std::string timeKey = label + "-UpdateTime", pendingKey = label + "-Pending";
    auto stored = ParseUtc(ReadOnly(c.playerId, timeKey).value_or(""));
    json r = {{"result", "ok"}, {"action", label}, {"coin", 0}};
    const std::string pending = count == -1 ? "" : State(c.playerId, pendingKey).value_or("");
    if (count == -1) {
        if (stored && *stored > c.now) {
            SetState(c.playerId, pendingKey, kClaimEmpty);  // within the cooldown: the claim pays nothing
        } else {
            SetReadOnly(c.playerId, timeKey, FormatUtc(c.now + e.warmUpCooldownMs), c.now);
            SetState(c.playerId, pendingKey, kClaimPays);
        }
    } else if (pending == kClaimEmpty) {
        SetState(c.playerId, pendingKey, kClaimNone);
    } else if (pending != kClaimPays) {
        r["result"] = "errortime";
    } else {
        // Marked as used before the coins are added, so sending the same count again gets
        // "errortime" and no more coins.
        SetState(c.playerId, pendingKey, kClaimNone);
        // Ten shots are the most that pay: at 50 coins per shot, a count of 14 pays 500 and a
        // count of 0 pays nothing.
        int64_t coin = std::min<int64_t>(count, 10) * e.warmUpCoinsPerShot;
        AddBalance(c.playerId, "GC", coin);
        r["coin"] = coin;
    }
    r["userData"] = UserDataResult(c.playerId, {timeKey}, true).dump();
    return r;
}

// ---------------------------------------------------------------- shop

json Backend::ScriptShopList(Ctx& c, const json& a) {
    CheckKeys(a, {"catalogversion"});
    CheckCatalogVersion(a, "catalogversion");
    // The day's offers are rolled when the player first asks for the list on a new UTC day, not by
    // a timer. Later calls that day return the stored offers.
    auto last = ParseUtc(ReadOnly(c.playerId, "Shop-UpdateTime").value_or(""));
    std::vector<std::string> keys;
    for (const auto& [slot, table] : options_.economy.shopSlotTables) {
        keys.push_back(slot + "-Result");
        keys.push_back(slot + "-Buy");
    }
    // A list stored at exactly midnight still counts as the day before and is rolled again.
    if (!last || *last <= StartOfUtcDay(c.now)) {
        for (const auto& [slot, table] : options_.economy.shopSlotTables) {
            const CatalogItem* b = catalog_.RollTable(table, rng_);
            // The rolled id is what ScriptBuyEvaluateRandom later compares with the requested
            // bundle, so the server decides what is on offer. A roll that finds nothing stores an
            // empty id.
            SetReadOnly(c.playerId, slot + "-Result", b ? b->itemId : "", c.now);
            // Opens the slot for one purchase. The sale changes this to "buy", and the next day's
            // roll sets it back.
            SetReadOnly(c.playerId, slot + "-Buy", "none", c.now);
        }
        SetReadOnly(c.playerId, "Shop-UpdateTime", FormatUtc(c.now), c.now);
    }
    keys.push_back("Shop-UpdateTime");
    return {{"result", "ok"}, {"action", "update"}, {"data", UserDataResult(c.playerId, keys, true).dump()}};
}

json Backend::ScriptBuyEvaluateRandom(Ctx& c, const json& a) {
    // Buys an item bundle in three stages: check that the bundle is on offer, look at what the
    // player owns, then charge and grant. Refusals after the bundle is found are reported as a
    // verdict inside "data", with the outer result still "ok".
    CheckKeys(a, {"range", "bundleItemId", "catalogversion"});
    CheckCatalogVersion(a, "catalogversion");
    std::string range = ArgStr(a, "range", false, 64);
    std::string bundleId = ArgStr(a, "bundleItemId", true, 128);
    const CatalogItem* b = catalog_.Find(bundleId);
    // Currency packs have their own script, ScriptBuyVirtualCurrency, and drop bundles are not for
    // sale, so both are answered as if they did not exist.
    if (!b || !b->isBundle || b->itemClass == "currency" || b->itemClass == "drop")
        Fail(kItemNotFound, "no item bundle '" + bundleId + "'", 404);
    json d = {{"result", "ok"}, {"action", range}, {"buyKey", ""}, {"buyKeyValue", ""},
              {"SubtractJewelryUserVirtualCurrency", nullptr}, {"SubtractCoinUserVirtualCurrency", nullptr},
              {"ItemGrantResults", json::array()}};
    std::string buyKey;
    const std::string resultSuffix = "-Result";
    // Starts as not offered, so a range that names no known slot and matches no custom data ends
    // in "not today buy".
    bool offered = false;
    // The range comes in two forms: "<slot>-Result" for a slot of the daily list, or
    // "<key>-<value>" that must match the bundle's own custom data.
    if (range.size() > resultSuffix.size() && range.ends_with(resultSuffix)) {
        std::string slot = range.substr(0, range.size() - resultSuffix.size());
        if (options_.economy.shopSlotTables.count(slot)) {
            std::string buy = ReadOnly(c.playerId, slot + "-Buy").value_or("");
            // The bundle must be the one rolled for this slot, and the slot must not have been
            // used since the roll.
            offered = ReadOnly(c.playerId, range).value_or("") == bundleId && (buy.empty() || buy == "none");
            buyKey = slot + "-Buy";
        }
    } else if (auto dash = range.find('-'); dash != std::string::npos) {
        // Splits at the first dash, so the value may contain dashes itself: "a-b-c" looks up key
        // "a" and expects "b-c".
        auto it = b->customData.find(range.substr(0, dash));
        offered = it != b->customData.end() && it->second == range.substr(dash + 1);
    }
    int64_t ballCount = 0;
    std::string ball;
    bool ownsAvatar = false;
    for (const auto& id : b->bundledItems) {
        const CatalogItem* item = catalog_.Find(id);
        if (!item) continue;
        // One row per item is enough: its presence proves ownership, and its uses give the current
        // stack. A row without a use count is owned but counts as 0.
        Stmt& s = db_.Prepare("SELECT remaining_uses FROM inventory WHERE player_id = ? AND item_id = ? LIMIT 1");
        s.Bind(1, c.playerId).Bind(2, id);
        bool owned = s.Step();
        int64_t uses = owned && !s.IsNull(0) ? s.Int(0) : 0;
        s.Reset();
        if (item->itemClass == "avatar" && owned) ownsAvatar = true;
        // One ball id is remembered for the stack check below. If a bundle held several kinds, the
        // last one would be the one checked.
        if (item->itemClass == "ball") ball = id, ballCount = uses;
    }
    auto price = [&](const char* code) {
        auto it = b->prices.find(code);
        return it == b->prices.end() ? int64_t{0} : it->second;
    };
    // A bundle priced in both currencies is charged the price its card shows, the jewels.
    int64_t gj = price("GJ"), gc = b->prices.count("GJ") ? 0 : price("GC");
    // The first failed test gives the verdict. The stack test adds one use per bundle entry: with
    // a limit of 9999 and 9990 owned, 9 entries just fit and 10 are refused.
    std::string verdict = "ok";
    if (!offered) verdict = "not today buy";
    else if (ownsAvatar) verdict = "have an avatar item";
    else if (!ball.empty() && ballCount + static_cast<int64_t>(b->bundledItems.size()) > options_.economy.stackLimit)
        verdict = "count 9999";
    else if (Balance(c.playerId, "GJ") < gj) verdict = "Lack of jewelry";
    else if (Balance(c.playerId, "GC") < gc) verdict = "Lack of coin";
    if (verdict == "ok") {
        // The balances were tested just above, so a failed Spend here is an internal error and not
        // a verdict. A price of 0 also goes through Spend, which must accept it.
        if (!Spend(c.playerId, "GJ", gj) || !Spend(c.playerId, "GC", gc)) Fail(kInternalError, "balance changed", 500);
        d["ItemGrantResults"] = GrantBundle(c.playerId, *b, c.now);
        // buyKey is set just for daily slots. Bundles matched through custom data have no such
        // mark and can be bought again.
        if (!buyKey.empty()) {
            SetReadOnly(c.playerId, buyKey, "buy", c.now);
            d["buyKey"] = buyKey;
            d["buyKeyValue"] = "buy";
        }
        // A currency that was not charged keeps the null set above, so the client can tell which
        // one was used.
        if (gj > 0) d["SubtractJewelryUserVirtualCurrency"] = CurrencyRecord(c.playerId, "GJ");
        if (gc > 0) d["SubtractCoinUserVirtualCurrency"] = CurrencyRecord(c.playerId, "GC");
    }
    d["result"] = verdict;
    d["ResultJewelry"] = Balance(c.playerId, "GJ");
    d["ResultCoin"] = Balance(c.playerId, "GC");
    d["ResultItem"] = d["ItemGrantResults"].size();
    return {{"result", "ok"}, {"action", "BuyShopEvaluateRandom"}, {"data", d.dump()}};
}

json Backend::ScriptBuyVirtualCurrency(Ctx& c, const json& a) {
    // Trades one currency for another. The range is not checked against anything and is simply
    // returned as "action".
    CheckKeys(a, {"range", "bundleItemId", "catalogversion"});
    CheckCatalogVersion(a, "catalogversion");
    std::string range = ArgStr(a, "range", false, 64);
    std::string bundleId = ArgStr(a, "bundleItemId", true, 128);
    const CatalogItem* b = catalog_.Find(bundleId);
    // A pack must both cost something and contain something; one without a price is treated as not
    // found, so it cannot be taken for free.
    if (!b || !b->isBundle || b->itemClass != "currency" || b->bundledCurrencies.empty() || b->prices.empty())
        Fail(kItemNotFound, "no currency pack '" + bundleId + "'", 404);
    auto get = [](const std::map<std::string, int64_t>& m, const char* k) {
        auto it = m.find(k);
        return it == m.end() ? int64_t{0} : it->second;
    };
    // A pack priced in both currencies is charged in jewels alone.
    int64_t gj = get(b->prices, "GJ"), gc = b->prices.count("GJ") ? 0 : get(b->prices, "GC");
    int64_t addJ = get(b->bundledCurrencies, "GJ"), addC = get(b->bundledCurrencies, "GC");
    json d = {{"result", "ok"}, {"action", range}, {"subtractJewelry", gj}, {"subtractCoin", gc},
              {"addJewelry", addJ}, {"addCoin", addC},
              {"SubtractJewelryUserVirtualCurrency", nullptr}, {"SubtractCoinUserVirtualCurrency", nullptr},
              {"AddJewelryUserVirtualCurrency", nullptr}, {"AddCoinUserVirtualCurrency", nullptr}};
    if (Balance(c.playerId, "GJ") < gj) d["result"] = "Lack of jewelry";
    else if (Balance(c.playerId, "GC") < gc) d["result"] = "Lack of coin";
    else {
        if (!Spend(c.playerId, "GJ", gj) || !Spend(c.playerId, "GC", gc)) Fail(kInternalError, "balance changed", 500);
        // The charge is recorded before the pack's content is added, so when both sides use the
        // same currency this record shows the balance between the two steps.
        if (gj > 0) d["SubtractJewelryUserVirtualCurrency"] = CurrencyRecord(c.playerId, "GJ");
        if (gc > 0) d["SubtractCoinUserVirtualCurrency"] = CurrencyRecord(c.playerId, "GC");
        AddBalance(c.playerId, "GJ", addJ);
        AddBalance(c.playerId, "GC", addC);
        if (addJ > 0) d["AddJewelryUserVirtualCurrency"] = CurrencyRecord(c.playerId, "GJ");
        if (addC > 0) d["AddCoinUserVirtualCurrency"] = CurrencyRecord(c.playerId, "GC");
    }
    return {{"result", "ok"}, {"action", "BuyShopVirtualCurrency"}, {"data", d.dump()}};
}

json Backend::ScriptItemUpgrade(Ctx& c, const json& a) {
    // Raises a driver by one level, paying with copies of the same item, held as its remaining
    // uses, and with coins. Each refusal returns before anything has been changed.
    CheckKeys(a, {"upgradeItemId", "catalogversion"});
    CheckCatalogVersion(a, "catalogversion");
    std::string itemId = ArgStr(a, "upgradeItemId", false, 128);
    json d = {{"result", "ok"}, {"action", itemId}, {"upgradelevelcount", 0}, {"upgradelevelcoin", 0},
              {"SubtractCoinUserVirtualCurrency", nullptr}, {"inventoryupgradeItem", nullptr}};
    // Closes the reply with a verdict. It captures d by reference, so whatever has been filled in
    // up to that point is sent along.
    auto done = [&](const char* verdict) {
        d["result"] = verdict;
        return json{{"result", "ok"}, {"action", "ItemUpgrade"}, {"data", d.dump()}};
    };
    Stmt& s = db_.Prepare(
        "SELECT rowid, remaining_uses, custom_data FROM inventory WHERE player_id = ? AND item_id = ? ORDER BY created, rowid LIMIT 1");
    // If the player has several rows of the item, the oldest is used, with rowid breaking ties, so
    // repeated upgrades go to the same row while it exists.
    s.Bind(1, c.playerId).Bind(2, itemId);
    if (itemId.empty() || !s.Step()) {
        s.Reset();
        return done("no upgradeItemId");
    }
    int64_t row = s.Int(0), cards = s.IsNull(1) ? 0 : s.Int(1);
    // Unreadable custom data is replaced by an empty object below, which makes the item level 1
    // instead of failing the call.
    json custom = json::parse(s.Text(2), nullptr, false);
    s.Reset();
    if (!custom.is_object()) custom = json::object();
    const CatalogItem* item = catalog_.Find(itemId);
    if (!item || item->itemClass != "driver") return done("no catalogsitemId");
    // A level that is missing, not a string or not a clean number counts as 1.
    int64_t level = custom.contains("upgradelevel") && custom["upgradelevel"].is_string()
                        ? ToInt(custom["upgradelevel"].get<std::string>(), 1)
                        : 1;
    // The catalog lists the price of leaving a level under that level's number: level 3 looks for
    // "upgradelevelcount-3" and "upgradelevelcoin-3". If either is absent, there is no upgrade
    // from that level.
    auto need = item->customData.find("upgradelevelcount-" + std::to_string(level));
    auto cost = item->customData.find("upgradelevelcoin-" + std::to_string(level));
    if (need == item->customData.end() || cost == item->customData.end()) return done("no CustomData catalogsitemId");
    int64_t needN = ToInt(need->second), costN = ToInt(cost->second);
    // Filled in before the two checks below, so a refusal also tells the client how much was
    // needed.
    d["upgradelevelcount"] = needN;
    d["upgradelevelcoin"] = costN;
    // The cards are tested before Spend, so a player with too few loses no coins.
    if (cards < needN) return done("Lack of count");
    if (!Spend(c.playerId, "GC", costN)) return done("Lack of coin");
    // Written as a string because the read above accepts nothing else; a plain number would put
    // the item back to level 1.
    custom["upgradelevel"] = std::to_string(level + 1);
    db_.Prepare("UPDATE inventory SET remaining_uses = remaining_uses - ?, custom_data = ? WHERE rowid = ?")
        .Bind(1, needN).Bind(2, custom.dump()).Bind(3, row).Exec();
    // Needed when the upgraded item is also the driver the player has selected. It follows the
    // UPDATE, so the inventory row already holds the new level.
    if (UserValue(c.playerId, "driver").value_or("") == itemId) WriteDriverLevel(c.playerId, c.now);
    d["SubtractCoinUserVirtualCurrency"] = CurrencyRecord(c.playerId, "GC");
    d["inventoryupgradeItem"] = InstanceJson(row);
    return done("ok");
}

// ---------------------------------------------------------------- matches

std::optional<int64_t> Backend::OpenMatch(const std::string& player, const std::string& map) {
    // Returns the player's newest match on this map in whatever state it is, settled ones
    // included, so callers must test the state themselves. This lets a late call still fetch the
    // outcome of a finished match.
    Stmt& s = db_.Prepare(
        "SELECT id FROM matches WHERE (player_a = ? OR player_b = ?) AND map = ? ORDER BY id DESC LIMIT 1");
    s.Bind(1, player).Bind(2, player).Bind(3, map);
    std::optional<int64_t> id;
    if (s.Step()) id = s.Int(0);
    s.Reset();
    return id;
}

json Backend::ScriptUpdateOtherPlayInfo(Ctx& c, const json& a) {
    // Opens a match, or joins the one the opponent has already opened, and fixes its fee and pot.
    // No coins are staked here; ScriptPayEntryFee takes the fee.
    CheckKeys(a, {"OtherBackendId", "OtherPlayerScore", "MapName"});
    const auto& e = options_.economy;
    std::string other = ArgStr(a, "OtherBackendId", true, 128);
    int64_t otherScore = ArgInt(a, "OtherPlayerScore", false, 0);
    std::string map = ArgStr(a, "MapName", true, 64);
    bool ai = other == kComputerPlayer;
    bool allIn = e.allInMaps.count(map) > 0;
    if (other == c.playerId) Fail(kInvalidArguments, "a player cannot meet themself");
    if (!ai && !AccountExists(other)) Fail(kAccountNotFound, "no account '" + other + "'", 404);
    auto mapIt = e.maps.find(map);
    // An all-in map needs no entry in the table, since its stake comes from the balances. mapIt is
    // therefore used just on the path for ordinary maps.
    if (!allIn && mapIt == e.maps.end()) Fail(kUnknownMap, "unknown map '" + map + "'");
    if (ai) {
        // The game draws the computer's score as |own score - n| with n from 11 to 100.
        int64_t mine = Score(c.playerId);
        int64_t lo = mine - e.aiScoreMaxBelow, hi = mine - e.aiScoreMinBelow;
        // The score arrives without its sign, so both signs are tried. With n from 11 to 100 and
        // an own score of 50, the range is -50 to 39: 30 fits directly, 45 fits as -45, and 55
        // fits neither way.
        bool fits = otherScore >= 0 && ((otherScore >= lo && otherScore <= hi) || (-otherScore >= lo && -otherScore <= hi));
        if (!fits)
            Fail(kInvalidArguments, "the computer opponent's score " + std::to_string(otherScore) +
                                        " is outside the range of a player with score " + std::to_string(mine));
    }

    // Both players announce the same pairing: the second call joins the first one's record
    // while nobody has claimed a result in it yet; a record older than ten minutes, claimed or
    // settled starts anew.
    Stmt& s = db_.Prepare(
        "SELECT id, fee, pot FROM matches WHERE state = 'open' AND claimed = 0 AND map = ? AND created > ? AND "
        "((player_a = ? AND player_b = ?) OR (player_a = ? AND player_b = ?)) ORDER BY id DESC LIMIT 1");
    // The pair is bound in both orders, so it does not matter who announced first. The cutoff is
    // exclusive: a record exactly ten minutes old is not joined.
    s.Bind(1, map).Bind(2, c.now - 10 * 60 * 1000).Bind(3, c.playerId).Bind(4, other).Bind(5, other).Bind(6, c.playerId);
    int64_t fee = 0, pot = 0;
    bool joined = false;
    if (s.Step()) {
        // The second player takes over the stored stake instead of working it out again, so both
        // see the same numbers even if a balance has changed in between.
        fee = s.Int(1);
        pot = s.Int(2);
        joined = true;
    }
    s.Reset();
    if (!joined) {
        // Any other open record of this player is left: a claim made in it stands, and one
        // nobody claimed gives back the fees paid into it.
        std::vector<int64_t> stale;
        Stmt& o = db_.Prepare("SELECT id FROM matches WHERE state = 'open' AND (player_a = ? OR player_b = ?)");
        o.Bind(1, c.playerId).Bind(2, c.playerId);
        while (o.Step()) stale.push_back(o.Int(0));
        // The ids are collected first because settling changes the rows the query selects. It also
        // has to come before the balances are read below, so that returned fees count towards an
        // all-in stake.
        for (int64_t id : stale) SettleLeftMatch(id, c.now);
        if (allIn) {
            int64_t mine = Balance(c.playerId, "GC");
            int64_t theirs = ai ? mine : Balance(other, "GC");
            // The poorer player sets the stake, but not below the minimum. With a minimum of 100,
            // balances of 500 and 300 give a fee of 300 and a pot of 600; balances of 500 and 40
            // give a fee of 100. Against the computer it is the player's own balance.
            fee = std::max(e.allInMinimum, std::min(mine, theirs));
            pot = fee * 2;
        } else {
            fee = mapIt->second.entryFee;
            pot = mapIt->second.pot;
        }
        // The caller becomes player_a, so in a match against the computer the person is on side A
        // and the computer on side B. SettleMatch and Claim depend on that.
        db_.Prepare("INSERT INTO matches (player_a, player_b, map, fee, pot, ai_score, created) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, c.playerId).Bind(2, other).Bind(3, map).Bind(4, fee).Bind(5, pot)
            .Bind(6, ai ? std::llabs(otherScore) : 0).Bind(7, c.now).Exec();
    }
    // The stake and what the winner will be paid: the screens show this pot.
    return {{"result", "ok"}, {"coin", fee}, {"pot", pot}};
}

json Backend::ScriptPayEntryFee(Ctx& c, const json& a) {
    CheckKeys(a, {"MapName"});
    std::string map = ArgStr(a, "MapName", true, 64);
    auto id = OpenMatch(c.playerId, map);
    json r = {{"result", "ok"}, {"coin", 0}, {"score", Score(c.playerId)}};
    if (!id) Fail(kInvalidArguments, "no match on map '" + map + "'");
    MatchRow m = LoadMatch(*id);
    bool isA = m.a == c.playerId;
    // A repeated call, or one for a settled match, answers "ok" with coin 0 and takes nothing.
    if (m.state != "open" || (isA ? m.paidA : m.paidB)) return r;  // a fee is paid once per match
    if (!Spend(c.playerId, "GC", m.fee)) {
        r["result"] = "Lack of coin";
        return r;
    }
    // The time is kept with the flag because Claim measures the length of a game against the
    // computer from it.
    db_.Prepare(isA ? "UPDATE matches SET paid_a = 1, paid_at_a = ? WHERE id = ?"
                    : "UPDATE matches SET paid_b = 1, paid_at_b = ? WHERE id = ?")
        .Bind(1, c.now).Bind(2, *id).Exec();
    // The coins are reported as a change to the wallet, so a fee of 200 is sent as -200.
    r["coin"] = -m.fee;
    return r;
}

Backend::MatchRow Backend::LoadMatch(int64_t id) {
    Stmt& s = db_.Prepare(
        "SELECT player_a, player_b, fee, pot, paid_a, paid_b, ai_score, state, claim_a, claim_b, claimed, paid_at_a, "
        "map FROM matches WHERE id = ?");
    s.Bind(1, id);
    if (!s.Step()) {
        s.Reset();
        Fail(kInternalError, "match " + std::to_string(id) + " is missing", 500);
    }
    // The numbers below follow the column order of the SELECT, so a new column belongs at its end.
    // The row is a copy: after a settlement it must be loaded again to show the new state.
    MatchRow m;
    m.id = id;
    m.a = s.Text(0);
    m.b = s.Text(1);
    m.fee = s.Int(2);
    m.pot = s.Int(3);
    m.paidA = s.Int(4) != 0;
    m.paidB = s.Int(5) != 0;
    m.aiScore = s.Int(6);
    m.state = s.Text(7);
    m.claimA = s.Text(8);
    m.claimB = s.Text(9);
    // The time of the first claim, or 0 while nobody has claimed.
    m.claimed = s.Int(10);
    m.paidAtA = s.Int(11);
    m.map = s.Text(12);
    s.Reset();
    return m;
}

void Backend::SettleMatch(int64_t id, const std::string& outcome, const std::string& winner, TimeMs now) {
    MatchRow m = LoadMatch(id);
    // Makes a second settlement of the same match harmless: coins, scores and credits are given
    // out once.
    if (m.state != "open") return;
    const std::string& pa = m.a;
    const std::string& pb = m.b;
    bool aiB = pb == kComputerPlayer;
    int64_t aiScore = m.aiScore;
    // What goes back into each wallet, not the net result: the fees were already taken when they
    // were paid.
    int64_t deltaA = 0, deltaB = 0;
    if (outcome == "win") {
        bool aWins = winner == pa;
        // The pot is both stakes (the computer's counts as paid): with one fee missing (its
        // payer could not pay, a rematch among them) nobody wins the other's coins, and a paid
        // fee only comes back.
        const bool bothPaid = m.paidA && (m.paidB || aiB);
        // With a fee of 100 and a pot of 200, a winner gets 200 when both have paid. If just A has
        // paid, A gets its 100 back whoever won. Scores and win counts below change in either
        // case.
        if (!bothPaid) {
            if (m.paidA) deltaA = m.fee;
            if (m.paidB && !aiB) deltaB = m.fee;
        } else if (aWins) {
            deltaA = m.pot;
        } else if (!aiB) {
            deltaB = m.pot;
        }
        // Both scores are read before either is written, so each new score is worked out from the
        // values before the match.
        int64_t sa = Score(pa), sb = aiB ? aiScore : Score(pb);
        int64_t na = ScoreAfterMatch(aWins, sa, sb), nb = ScoreAfterMatch(!aWins, sb, sa);
        SetScore(pa, na, now);
        CountResult(pa, aWins, now);
        if (aiB) {
            // The computer has no account, so its new score is kept in the match row, where
            // MatchOutcome finds it.
            aiScore = nb;
        } else {
            SetScore(pb, nb, now);
            CountResult(pb, !aWins, now);
        }
        const std::string& w = aWins ? pa : pb;
        // A won match gives one 'box' and one 'point' credit. AddSlotBox and ScriptAddRewardPoint
        // use them up, which ties each box and point to a win settled here. The computer gets
        // none.
        if (w != kComputerPlayer)
            for (const char* kind : {"box", "point"})
                db_.Prepare("INSERT INTO credits (player_id, kind, count) VALUES (?, ?, 1) "
                            "ON CONFLICT (player_id, kind) DO UPDATE SET count = count + 1")
                    .Bind(1, w).Bind(2, kind).Exec();
    } else {  // draw or refund: every fee paid comes back
        // No score, win count or credit changes on this path.
        if (m.paidA) deltaA = m.fee;
        if (m.paidB && !aiB) deltaB = m.fee;
    }
    AddBalance(pa, "GC", deltaA);
    if (!aiB) AddBalance(pb, "GC", deltaB);
    db_.Prepare("UPDATE matches SET state = 'settled', outcome = ?, winner = ?, delta_a = ?, delta_b = ?, ai_score = ?, "
                "settled = ? WHERE id = ?")
        .Bind(1, outcome).Bind(2, winner).Bind(3, deltaA).Bind(4, deltaB).Bind(5, aiScore).Bind(6, now).Bind(7, id).Exec();
    settledInBatch_ = true;
}

void Backend::CountResult(const std::string& player, bool win, TimeMs now) {
    auto read = [&](const char* key) {
        auto v = UserValue(player, key);
        // A missing or unreadable counter starts again from 0 instead of stopping the settlement.
        try {
            return v ? std::stoll(*v) : 0LL;
        } catch (...) {
            return 0LL;
        }
    };
    if (win) {
        SetUserValue(player, "Win", std::to_string(read("Win") + 1), true, now);
        SetUserValue(player, "WinningStreak", std::to_string(read("WinningStreak") + 1), true, now);
    } else {
        SetUserValue(player, "Lose", std::to_string(read("Lose") + 1), true, now);
        // One loss ends the streak. Draws and refunds do not reach this function, so they leave it
        // standing.
        SetUserValue(player, "WinningStreak", "0", true, now);
    }
}

// Settles a match between two players from its claims: a win and a loss pay the winner; two
// losses, two draws or a loss and a draw are a draw; two wins, or a win against a draw, are
// contested and settle as a draw. With one claim only, that claim stands.
void Backend::SettleFromClaims(const MatchRow& m, TimeMs now) {
    // Needs at least one claim. Callers with a match nobody has claimed must refund it instead, as
    // SettleLeftMatch does; here it would end as a draw.
    const std::string& ca = m.claimA;
    const std::string& cb = m.claimB;
    if (!ca.empty() && !cb.empty()) {
        if (ca == "win" && cb == "loss") return SettleMatch(m.id, "win", m.a, now);
        if (ca == "loss" && cb == "win") return SettleMatch(m.id, "win", m.b, now);
        if (ca == "win" || cb == "win")
            LogLine("match " + std::to_string(m.id) + " on " + m.map + ": contested claims (" + ca + ", " + cb +
                    "), settled as a draw");
        // Covers the matching losses and draws as well as the contested pairs logged above.
        return SettleMatch(m.id, "draw", "", now);
    }
    const std::string& claim = ca.empty() ? cb : ca;
    const std::string& claimer = ca.empty() ? m.b : m.a;
    const std::string& other = ca.empty() ? m.a : m.b;
    if (claim == "win") return SettleMatch(m.id, "win", claimer, now);
    // A player who alone admits a loss makes the silent opponent the winner, who is then paid
    // without having claimed.
    if (claim == "loss") return SettleMatch(m.id, "win", other, now);
    SettleMatch(m.id, "draw", "", now);
}

void Backend::SettleLeftMatch(int64_t id, TimeMs now) {
    MatchRow m = LoadMatch(id);
    if (m.state != "open") return;
    // With no claim there is no result to go by, so the fees go back; a single claim is already
    // enough to decide the match.
    if (m.claimA.empty() && m.claimB.empty()) SettleMatch(id, "refund", "", now);
    else SettleFromClaims(m, now);
}

// Settles matches whose claim has waited too long for the other player's. One call handles at most
// 1000, and the return value is the number found, so a full 1000 may mean that more are left.
int Backend::SettleOverdueClaims(TimeMs now) {
    std::vector<int64_t> due;
    Stmt& s = db_.Prepare("SELECT id FROM matches WHERE state = 'open' AND claimed > 0 AND claimed <= ? LIMIT 1000");
    // Same limit as in Claim: a match is due once its first claim plus claimWaitMs is at or before
    // now.
    s.Bind(1, now - options_.economy.claimWaitMs);
    while (s.Step()) due.push_back(s.Int(0));
    // Each match is loaded afresh, after the query has finished reading.
    for (int64_t id : due) SettleFromClaims(LoadMatch(id), now);
    return static_cast<int>(due.size());
}

json Backend::MatchOutcome(const std::string& player, int64_t id) {
    Stmt& s = db_.Prepare("SELECT player_a, player_b, delta_a, delta_b, reported_a, reported_b, ai_score, state, outcome, "
                          "winner FROM matches WHERE id = ?");
    s.Bind(1, id);
    s.Step();
    // Whoever is not player A is treated as player B, so the caller must pass one of the two
    // players and an id that exists.
    bool isA = s.Text(0) == player;
    std::string other = isA ? s.Text(1) : s.Text(0);
    int64_t delta = isA ? s.Int(2) : s.Int(3);
    bool reported = (isA ? s.Int(4) : s.Int(5)) != 0;
    int64_t aiScore = s.Int(6);
    bool settled = s.Text(7) == "settled";
    std::string outcome = s.Text(8), winner = s.Text(9);
    s.Reset();
    // Stays 0 while the match is open and when the coins were already reported. It affects the
    // reply alone, since SettleMatch has already changed the wallet.
    int64_t coin = 0;
    // The coins a settlement gave are reported to each player once, by whichever call asks first.
    if (settled && !reported) {
        coin = delta;
        db_.Prepare(isA ? "UPDATE matches SET reported_a = 1 WHERE id = ?" : "UPDATE matches SET reported_b = 1 WHERE id = ?")
            .Bind(1, id).Exec();
    }
    return {{"result", "ok"},
            {"coin", coin},
            {"score", Score(player)},
            {"otherScore", other == kComputerPlayer ? aiScore : Score(other)},
            {"outcome", settled ? outcome : "open"},
            {"winner", winner}};
}

json Backend::Claim(Ctx& c, const std::string& map, const std::string& claim) {
    const auto& e = options_.economy;
    auto id = OpenMatch(c.playerId, map);
    if (!id) Fail(kInvalidArguments, "no match on map '" + map + "'");
    MatchRow m = LoadMatch(*id);
    // An overdue first claim is settled before the new one is considered, so a player who answers
    // too late cannot change the result. The row is loaded again so that the settled state skips
    // the block below.
    if (m.state == "open" && m.claimed > 0 && m.claimed + e.claimWaitMs <= c.now) {
        SettleFromClaims(m, c.now);
        m = LoadMatch(*id);
    }
    if (m.state == "open") {
        bool isA = m.a == c.playerId;
        // A reference into m, so storing the claim here also fills claimA or claimB for the tests
        // further down.
        std::string& mine = isA ? m.claimA : m.claimB;
        bool ai = m.b == kComputerPlayer;
        if (ai && claim == "win") {
            // Against the computer only the client reports the result: a win pays only for a
            // paid fee, after the shortest possible game, and not more often than people play.
            if (!m.paidA) Fail(kNotAuthorized, "a win against the computer needs a paid entry fee", 403);
            if (c.now - m.paidAtA < e.aiShortestGameMs)
                Fail(kNotAuthorized, "a win against the computer claimed " + std::to_string(c.now - m.paidAtA) +
                                         " ms after the fee; a game takes at least " +
                                         std::to_string(e.aiShortestGameMs) + " ms", 403);
            Stmt& n = db_.Prepare(
                "SELECT COUNT(*) FROM matches WHERE player_a = ? AND player_b = ? AND outcome = 'win' AND winner = ? "
                "AND settled > ?");
            // Counts wins settled within the last aiWinWindowMs, on whatever map they were played.
            n.Bind(1, c.playerId).Bind(2, kComputerPlayer).Bind(3, c.playerId).Bind(4, c.now - e.aiWinWindowMs);
            int64_t wins = n.Step() ? n.Int(0) : 0;
            n.Reset();
            if (wins >= e.aiWinsPerWindow)
                Fail(kNotAuthorized, std::to_string(wins) + " wins against the computer in the last " +
                                         std::to_string(e.aiWinWindowMs / 60000) + " minutes; no more pay now", 403);
        }
        if (mine.empty()) {
            mine = claim;
            // The CASE keeps the time of the first claim, so the second player's claim does not
            // extend the wait. The line after it does the same for the loaded copy.
            db_.Prepare(isA ? "UPDATE matches SET claim_a = ?, claimed = CASE WHEN claimed = 0 THEN ? ELSE claimed END "
                              "WHERE id = ?"
                            : "UPDATE matches SET claim_b = ?, claimed = CASE WHEN claimed = 0 THEN ? ELSE claimed END "
                              "WHERE id = ?")
                .Bind(1, claim).Bind(2, c.now).Bind(3, *id).Exec();
            if (m.claimed == 0) m.claimed = c.now;
        } else if (mine != claim) {
            LogLine("match " + std::to_string(*id) + ": " + c.playerId + " claimed " + claim + " after " + mine +
                    "; the first claim stands");
        }
        // The computer sends no claim, so such a match is settled in the same call.
        if (ai) {
            if (claim == "win" && mine == "win") SettleMatch(*id, "win", c.playerId, c.now);
            else if (mine == "loss") SettleMatch(*id, "win", kComputerPlayer, c.now);
            else SettleMatch(*id, "draw", "", c.now);
        } else if (!m.claimA.empty() && !m.claimB.empty()) {
            // With both claims present nobody has to wait. Otherwise the claim is stored and the
            // match stays open until the other player claims or the wait runs out.
            SettleFromClaims(m, c.now);
        } else if (c.mayHold) {
            // The first claim waits for the other player's.
            c.holdUntil = m.claimed + e.claimWaitMs;
        }
    }
    // For a match still waiting, this reports the outcome "open" and coin 0. The same claim can be
    // sent again later to fetch the result, as a repeat changes nothing.
    return MatchOutcome(c.playerId, *id);
}

json Backend::ScriptRewardCoin(Ctx& c, const json& a, bool withBox) {
    CheckKeys(a, {"Win", "MapName", "catalogversion"});
    CheckCatalogVersion(a, "catalogversion");
    auto winIt = a.find("Win");
    // Only a JSON boolean is accepted; 1 or "true" is refused, as the value decides who is paid.
    if (winIt == a.end() || !winIt->is_boolean()) Fail(kInvalidArguments, "field 'Win' must be a boolean");
    bool win = winIt->get<bool>();
    std::string map = ArgStr(a, "MapName", true, 64);
    json r = Claim(c, map, win ? "win" : "loss");
    // A claim that is being held has no winner yet, so the box part is left out of the reply.
    if (withBox && c.holdUntil == 0) {
        // The winner is taken from the settled match, not from the Win argument. The credit given
        // by the settlement is used here, so a repeated call does not produce a second box.
        json box = r["winner"] == c.playerId ? AddSlotBox(c, true) : json{{"result", "ok"}, {"action", "Add"},
                                                                          {"userData", SlotUserData(c.playerId).dump()}};
        r["action"] = box["action"];
        r["userData"] = box["userData"];
        r["userVCurrency"] = CurrencyRecord(c.playerId, "GJ").dump();
        // The won box is placed in a slot, not opened, so this part has no items.
        r["rewardbox"] = json{{"result", "ok"}, {"ItemGrantResults", json::array()},
                              {"VirtualCurrency", Balances(c.playerId)}}.dump();
    }
    return r;
}

json Backend::ScriptReturnEntryFee(Ctx& c, const json& a, bool disconnect) {
    CheckKeys(a, {"MapName"});
    std::string map = ArgStr(a, "MapName", true, 64);
    auto id = OpenMatch(c.playerId, map);
    if (!id) {
        // Leaving when there is nothing to leave is not an error, whereas asking for a fee back
        // without a match is.
        if (disconnect) return {{"result", "ok"}, {"coin", 0}, {"score", Score(c.playerId)}};
        Fail(kInvalidArguments, "no match on map '" + map + "'");
    }
    if (!disconnect) return Claim(c, map, "draw");  // a drawn game is this player's claim of a draw
    // A player who leaves a started match (every seat's fee paid) forfeits it: the leave is this
    // player's claim of a loss, which the other's claim or the claim wait settles, so the other
    // player is paid and the leaver never gets its fee back. A match left before it started
    // gives back the fees paid, unless claims already decide it.
    MatchRow m = LoadMatch(*id);
    if (m.state != "open") return MatchOutcome(c.playerId, *id);
    const bool started = m.paidA && (m.paidB || m.b == kComputerPlayer);
    if (started) {
        c.mayHold = false;  // the leaver's reply does not wait for the other's claim
        return Claim(c, map, "loss");
    }
    // Reached when a fee is still missing. An unclaimed match returns what was paid, while one
    // with a claim is decided by it at once, without waiting for the other player.
    if (m.claimed == 0) SettleMatch(*id, "refund", "", c.now);
    else SettleFromClaims(m, c.now);
    return MatchOutcome(c.playerId, *id);
}

}  // namespace golf::backend
