#include "game/gameplay/GameplayLinks.h"

#include <cmath>
#include <cstdlib>

namespace golf {
namespace {

const IItemStats& EmptyCatalog() {
    static const IItemStats empty;
    return empty;
}
const IItemStats* g_stats = nullptr;

IRoundLink& NoRound() {
    static IRoundLink none;
    return none;
}
IRoundLink* g_round = nullptr;

}  // namespace

float IItemStats::GetCatalogCustomDataFloat(const std::string& itemId, const std::string& key) const {
    auto text = GetCatalogCustomData(itemId, key);
    if (!text || text->empty()) return 0.0f;
    const char* begin = text->c_str();
    char* end = nullptr;
    float v = std::strtof(begin, &end);
    if (end == begin || !std::isfinite(v)) return 0.0f;
    return v;
}

float IItemStats::GetItemUpgradeLevelDistance(const std::string& itemId, int level) const {
    auto text = GetCatalogCustomData(itemId, "upgradeleveldistance-" + std::to_string(level));
    if (!text || text->empty()) return 0.0f;
    const char* begin = text->c_str();
    char* end = nullptr;
    long v = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0') return 0.0f;  // an integer value only
    return static_cast<float>(v);
}

const IItemStats& IItemStats::Current() { return g_stats ? *g_stats : EmptyCatalog(); }
void IItemStats::Install(const IItemStats* stats) { g_stats = stats; }

IRoundLink& IRoundLink::Current() { return g_round ? *g_round : NoRound(); }
void IRoundLink::Install(IRoundLink* link) { g_round = link; }

}  // namespace golf
