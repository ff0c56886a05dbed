/*
 * Takes the version code from the device layer and the app version from GOLF_APP_VERSION.
 */
#include "game/core/BuildDefine.h"

#include "engine/platform/Device.h"
#include "BuildInfo.h"

namespace golf {

int AndroidVersion::GetVersionCode() { return engine::Device::VersionCode(); }

std::string ApplicationVersion() { return GOLF_APP_VERSION; }

}  // namespace golf
