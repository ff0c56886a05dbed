#include "game/gameplay/GameplayLinks.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/ServiceRegistry.h"

namespace golf {
namespace {

// The links installed in one engine.
struct InstalledLinks {
    const IItemStats* stats = nullptr;
    IRoundLink* round = nullptr;
    IRoundLink none;  // the default round link of this engine (it keeps no state, but is not const)
};
InstalledLinks& Links() { return engine::ServiceRegistry::Current().Get<InstalledLinks>(); }

const IItemStats& EmptyCatalog() {
    static const IItemStats empty;
    return empty;
}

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

const IItemStats& IItemStats::Current() {
    const IItemStats* s = Links().stats;
    return s ? *s : EmptyCatalog();
}
void IItemStats::Install(const IItemStats* stats) { Links().stats = stats; }

IRoundLink& IRoundLink::Current() {
    InstalledLinks& l = Links();
    return l.round ? *l.round : l.none;
}
IRoundLink* IRoundLink::Installed() { return Links().round; }
void IRoundLink::Install(IRoundLink* link) { Links().round = link; }

ScopedRoundLink::ScopedRoundLink(IRoundLink* link)
    : registry_(&engine::ServiceRegistry::Current()), alive_(registry_->Alive()), previous_(IRoundLink::Installed()) {
    IRoundLink::Install(link);
}

ScopedRoundLink::~ScopedRoundLink() {
    // back in the registry it was installed in, unless that engine has ended
    if (alive_.expired()) return;
    registry_->Get<InstalledLinks>().round = previous_;
}

}  // namespace golf
