#pragma once
// The relay started as a real process for the two-process tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/integration/common/ChildProcess.h"

namespace nettest {

using golf::test::ChildProcess;

// Starts golf-relay on a free port and returns the port it printed (0 on failure).
inline uint16_t StartRelay(std::unique_ptr<ChildProcess>& relay, const std::string& timeoutMs = "2500") {
    relay = std::make_unique<ChildProcess>(
        std::vector<std::string>{GOLF_RELAY_BIN, "--port", "0", "--timeout-ms", timeoutMs});
    return static_cast<uint16_t>(golf::test::WaitListeningPort(*relay));
}

}  // namespace nettest
