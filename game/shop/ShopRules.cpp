/*
 * Turns times, amounts and card counts into the texts, prices and layouts that the shop's screens
 * show, keeping no state between calls. The three countdown functions split their milliseconds
 * through account::CountdownOf and differ in how they format the parts. For an opened box
 * PlaceCards runs first, since RevealOrder sorts the places it returned.
 */
#include "game/shop/ShopRules.h"

#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/Log.h"
#include "game/account/AccountRules.h"

namespace golf::shop {

std::string SignedWhole(double v) {
    // Rounding comes before the sign is chosen, so -0.4 gives "+0" and not "-0", while -2.5 gives
    // "-3".
    long long r = std::llround(v);  // halves away from zero
    return (r < 0 ? "-" : "+") + std::to_string(r < 0 ? -r : r);
}

std::string FormatFirst(std::string format, const std::string& value) {
    if (auto at = format.find("{0}"); at != std::string::npos) format.replace(at, 3, value);
    return format;
}

std::string FreeBoxTimerText(int64_t remainingMs) {
    auto c = account::CountdownOf(remainingMs);
    return std::to_string(c.hours) + "h " + std::to_string(c.minutes) + "m";
}

std::string RewardPointTimerText(int64_t remainingMs) {
    auto c = account::CountdownOf(remainingMs);
    return std::to_string(c.hours) + "H " + std::to_string(c.minutes) + "M";
}

SlotTimer SlotTimerOf(int64_t remainingMs) {
    auto c = account::CountdownOf(remainingMs);
    SlotTimer t;
    t.hour = std::to_string(c.hours);
    char buf[24];
    // Pads to two digits, so 5 minutes reads "05"; the buffer has room for the longest 64-bit
    // number.
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(c.minutes));
    t.minute = buf;
    t.price = account::SlotPrice(remainingMs);
    return t;
}

std::optional<int64_t> ParseBoxTime(const std::string& text) {
    // A zone is a closing "Z" or an offset after the date ("+09:00", "-05:00").
    const bool zoned = (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back()))) ||
                       (text.size() > 10 && text.find_first_of("+-", 10) != std::string::npos);
    // The search for an offset starts at index 10, past a ten-character date, whose own hyphens
    // would otherwise count as one. Text that ends in a digit and has no later sign gets the "Z".
    return account::ParseDateTime(zoned ? text : text + "Z");
}

std::vector<CardPlace> PlaceCards(int cardCount, const std::vector<int>& rowSizes) {
    std::vector<CardPlace> out;
    const int rows = static_cast<int>(rowSizes.size());
    if (rows == 0) {
        out.resize(static_cast<size_t>(std::max(cardCount, 0)));
        return out;
    }
    std::vector<int> used(static_cast<size_t>(rows), 0);
    int row = rows - 1;
    for (int n = 0; n < cardCount; ++n) {
        // Cards 2 and 4 (n = 1 and 3) keep the row of the card before them. With rowSizes {3, 2}
        // and five cards, the first two fill row 1, the next two start row 0, and the fifth finds
        // row 1 full and wraps round to row 0, place 2.
        if (n == 4) row = rows - 1;
        else if (n >= 2) row = 0;
        CardPlace p;
        for (int k = 0; k < rows; ++k) {
            int r = (row + k) % rows;
            if (used[static_cast<size_t>(r)] < rowSizes[static_cast<size_t>(r)]) {
                p.row = r;
                p.place = used[static_cast<size_t>(r)]++;
                break;
            }
        }
        if (p.row < 0) engine::Log::Warning("[CardList] no free place for card " + std::to_string(n + 1) + "; it is not shown");
        // A card without a place is still added, so an index in the result stays the card's index.
        out.push_back(p);
    }
    return out;
}

std::vector<int> RevealOrder(const std::vector<CardPlace>& places, int rowCount) {
    std::vector<int> order;
    for (int r = 0; r < rowCount; ++r) {
        // Dropped cards have row -1 and match no row here, so they are left out of the order. For
        // the {3, 2} example of PlaceCards the result is 2, 3, 4, 0, 1.
        std::vector<std::pair<int, int>> inRow;  // place, card
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].row == r) inRow.emplace_back(places[i].place, static_cast<int>(i));
        std::sort(inRow.begin(), inRow.end());
        for (auto& [place, card] : inRow) order.push_back(card);
    }
    return order;
}

float UpgradeBarFill(int cards, int need, bool atMaxLevel) {
    if (need <= 0) return atMaxLevel ? 1.0f : 0.0f;
    return std::clamp(static_cast<float>(cards) / static_cast<float>(need), 0.0f, 1.0f);
}

std::string Thousands(int64_t v) {
    bool neg = v < 0;
    std::string digits = std::to_string(neg ? -v : v);
    std::string out;
    int k = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // The digits are written from the last to the first and reversed at the end; testing k
        // first keeps a comma from following the last digit.
        if (k && k % 3 == 0) out.push_back(',');
        out.push_back(*it);
        ++k;
    }
    if (neg) out.push_back('-');
    return {out.rbegin(), out.rend()};
}

}  // namespace golf::shop
