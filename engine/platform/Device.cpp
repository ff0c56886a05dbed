/*
 * Keeps a version code and an installation id in process-wide variables. DeviceId tries the cached
 * id, then the stored file, and only then makes and stores a new one. Reset clears just the cache,
 * so the next call reads from whichever data folder is set by then.
 */
#include "engine/platform/Device.h"

#include <random>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {
namespace {
int g_versionCode = 1;
std::string g_deviceId;

bool ValidId(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
}  // namespace

int Device::VersionCode() { return g_versionCode; }
void Device::SetVersionCode(int code) { g_versionCode = code; }
void Device::Reset() { g_deviceId.clear(); }

std::string Device::DeviceId() {
    if (!g_deviceId.empty()) return g_deviceId;
    std::string path = DataFolder::File("/device.id");
    if (auto text = File::ReadAllText(path)) {
        std::string id = *text;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
        if (ValidId(id)) return g_deviceId = id;
        Log::Warning("[Device] the stored device id is not valid; making a new one");
    }
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    static const char* hex = "0123456789abcdef";
    uint64_t v = gen();
    std::string id(16, '0');
    // Fills from the last character with the lowest four bits first, so a value of 0x2f ends in
    // "2f" behind fourteen zeros.
    for (int i = 15; i >= 0; --i, v >>= 4) id[static_cast<size_t>(i)] = hex[v & 15];
    // An id that could not be stored still serves until the process ends or Reset is called.
    if (!File::WriteAllText(path, id)) Log::Warning("[Device] the device id could not be stored");
    return g_deviceId = id;
}

}  // namespace engine
