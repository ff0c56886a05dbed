#pragma once
// The small rules of the shop, bag and reward-box screens, free of any object: countdown texts and
// open-now prices, the summary grid's card places and reveal order, upgrade bars.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace golf::shop {

// A stat value with its sign, rounded half away from zero: "+3", "-2", "+0".
std::string SignedWhole(double v);
// `format` with its first "{0}" replaced by `value`.
std::string FormatFirst(std::string format, const std::string& value);

// ---- countdowns (total hours: a wait of 26 hours reads 26, never 2)
// The free box: "{0}h {1}m".
std::string FreeBoxTimerText(int64_t remainingMs);
// The reward-point box: "{0}H {1}M".
std::string RewardPointTimerText(int64_t remainingMs);
// A reward-box slot that is unlocking: hours in decimal, minutes in two digits, and the jewels to
// finish now (one per started 10 minutes of the total left).
struct SlotTimer {
    std::string hour;
    std::string minute;
    int price = 0;
};
SlotTimer SlotTimerOf(int64_t remainingMs);

// A box's end time as the backend writes it: a date-time without a zone is UTC (never the
// machine's local time); "Z" and "+hh:mm" offsets are taken as written. Nothing for other text.
std::optional<int64_t> ParseBoxTime(const std::string& text);

// ---- the summary grid of an opened box
// Where one card sits: `row` is -1 for a card that found no free place (dropped).
struct CardPlace {
    int row = -1;
    int place = -1;
};
// The places of `cardCount` cards over rows of the given sizes (row 0 first, the last row is the
// first to fill): cards 1, 2 and 5 go to the last row, 3, 4 and from 6 on to the first; a card whose
// row is full goes to the next row with a free place.
std::vector<CardPlace> PlaceCards(int cardCount, const std::vector<int>& rowSizes);
// The card indices in reveal order: row by row from the first, in placing order within a row.
std::vector<int> RevealOrder(const std::vector<CardPlace>& places, int rowCount);

// ---- upgrade bars
// The fill of a card-count bar: cards / need, at most 1. A need of 0 (no next level) is full at the
// maximum level and empty otherwise.
float UpgradeBarFill(int cards, int need, bool atMaxLevel);

// ---- numbers
// "12,345" (thousands separated by commas); "0" for 0.
std::string Thousands(int64_t v);

}  // namespace golf::shop
