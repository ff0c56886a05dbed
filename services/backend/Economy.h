// The economy settings of the server: every amount, duration and rule that no design table
// gives. Decided once here; the README lists each value.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "services/backend/Util.h"

namespace golf::backend {

struct MatchMap {
    int64_t entryFee = 0;  // coins each player pays when the course has loaded
    int64_t pot = 0;       // coins paid to the winner
    int64_t minScore = 0;  // score needed to enter (informational; the client locks the card)
};

struct EconomySettings {
    // New accounts.
    int64_t startCoins = 3000;
    int64_t startJewels = 50;
    int64_t startScore = 1000;

    // Reward-box slots (bundle rows of the design tables).
    int slotBoxBundle = 2400;      // "OneGame" box, given to a slot by a won match
    int64_t slotUnlockMs = 3 * 3600 * 1000;
    int64_t timeClearMinutesPerJewel = 10;  // one jewel per started 10 minutes left

    // Free box: one per 12-hour UTC window.
    int freeBoxBundle = 2000;

    // Reward points.
    int rewardPointMax = 10;
    int rewardPointBoxBundle = 2700;  // "TenGame" box
    int64_t rewardPointCooldownMs = 3600 * 1000;

    // Timed map boxes: box n (1..4) of a map by the round's successful shots, capped at 4.
    int movingBalloonFirstBundle = 4000;
    int desertHighwayFirstBundle = 4400;
    int crossingRiverFirstBundle = 4800;
    int64_t mapBoxCooldownMs = 2 * 3600 * 1000;
    int tutorialBundle = 5300;

    // Warm-up range coins.
    int64_t warmUpCoinsPerShot = 15;
    int64_t warmUpCooldownMs = 10 * 60 * 1000;

    // Advert boxes: up to four per cycle (bundles 5200..5203), a short wait between two, a long
    // one after the fourth or when the player declines the next.
    int adBoxFirstBundle = 5200;
    int adBoxPerCycle = 4;
    int64_t adBoxCooldownMs = 5 * 60 * 1000;
    int64_t adCycleCooldownMs = 4 * 3600 * 1000;

    // Shop slots: the six slot drop tables, rolled once per UTC day.
    std::map<std::string, int> shopSlotTables = {{"Avatar-1-Slot", 100}, {"Avatar-2-Slot", 101},
                                                 {"Avatar-3-Slot", 102}, {"Driver-1-Slot", 201},
                                                 {"Driver-2-Slot", 202}, {"Driver-3-Slot", 203}};
    int64_t stackLimit = 9999;

    // Matches: the pot is both entry fees, so what the screens show (twice the fee) is what the
    // winner is paid. The "All In" maps stake the smaller of the two balances (at least allInMinimum).
    std::map<std::string, MatchMap> maps = {{"Quick Match", {100, 200, 0}}, {"Rookie", {200, 400, 0}},
                                            {"Pro", {500, 1000, 1200}},     {"Champion", {1000, 2000, 1500}},
                                            {"Grand", {3000, 6000, 2000}}};
    std::set<std::string> allInMaps = {"All In", "All In 2"};
    int64_t allInMinimum = 100;

    // Settlement. The first claim of a match between two players waits this long for the other
    // one (its reply is held meanwhile); then the lone claim stands.
    int64_t claimWaitMs = 8 * 1000;
    // A win against the computer counts only this long after its entry fee was paid (the
    // shortest game: 2 s before the seats are ready, four turns with a 2 s name popup and a
    // ball flight each, 2 s between turns), and at most aiWinsPerWindow such wins pay per window.
    int64_t aiShortestGameMs = 20 * 1000;
    int aiWinsPerWindow = 60;
    int64_t aiWinWindowMs = 3600 * 1000;
    // The computer opponent's score lies between own score - aiScoreMaxBelow and own score -
    // aiScoreMinBelow, as an absolute value.
    int64_t aiScoreMinBelow = 11;
    int64_t aiScoreMaxBelow = 100;

    // Storage. Replies kept for repeated request ids (far longer than any client's retries of
    // one call, which end at its time-out); settled matches kept for their late questions.
    int64_t requestLogMs = 3600 * 1000;
    int64_t settledMatchKeepMs = 30LL * 24 * 3600 * 1000;

    // Sessions and identity stand-in.
    int64_t sessionMs = 24 * 3600 * 1000;
    int64_t accessTokenMs = 3600 * 1000;
    int64_t authCodeMs = 5 * 60 * 1000;
};

// Score after a match: d = (other - mine) / 12 truncated toward zero; a win adds
// clamp(r(33 + d), 5, 45), a loss takes clamp(r(30 - d), 0, 45), and the score never goes below
// 0. r(n) rounds n + 0.5 with halves to the even integer: an even n stays n, an odd n becomes n + 1.
int64_t ScoreAfterMatch(bool win, int64_t mine, int64_t other);

}  // namespace golf::backend
