#include "game/core/ItemDefine.h"

namespace golf {
namespace {
const PlayerItemSource g_default;
const PlayerItemSource* g_current = &g_default;
}  // namespace

const PlayerItemSource& PlayerItemSource::Current() { return *g_current; }
void PlayerItemSource::Install(const PlayerItemSource* source) { g_current = source ? source : &g_default; }

}  // namespace golf
