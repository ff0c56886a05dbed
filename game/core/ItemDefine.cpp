/*
 * Keeps one equipped-item source per engine: Install stores a bare pointer in the current engine's
 * registry and Current reads it back, so an installed source must outlive its use there.
 */
#include "game/core/ItemDefine.h"

#include "engine/core/ServiceRegistry.h"

namespace golf {
namespace {
const PlayerItemSource g_default;  // immutable: nothing equipped
struct InstalledItemSource {
    const PlayerItemSource* source = nullptr;
};
}  // namespace

const PlayerItemSource& PlayerItemSource::Current() {
    const PlayerItemSource* s = engine::ServiceRegistry::Current().Get<InstalledItemSource>().source;
    return s ? *s : g_default;
}
void PlayerItemSource::Install(const PlayerItemSource* source) {
    engine::ServiceRegistry::Current().Get<InstalledItemSource>().source = source;
}

}  // namespace golf
