#pragma once
// Other players' profile pictures, downloaded from the picture addresses their profiles carry (a
// leaderboard entry's, a match opponent's). The address is someone else's text: only an http or
// https address of a sane length is asked for, and only so many bytes are read. One download per
// address runs at a time (who asks meanwhile waits for it); each usable picture is kept for the
// run, so an address is downloaded once. A failed download or an unusable image gives no picture:
// the one who asked keeps its default, and a log line says why.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace golf {

class PortraitDownloads {
public:
    using Done = std::function<void(std::shared_ptr<engine::Sprite> picture)>;  // null: none usable

    static constexpr size_t kMaxAddressBytes = 2048;
    static constexpr int kMinSide = 64;  // a smaller picture is not used
    size_t maxBytes = 512 * 1024;
    float timeoutSeconds = 10;

    // An address worth asking for: http(s), no longer than kMaxAddressBytes, well formed.
    static bool Accepts(const std::string& address);
    // A picture at least kMinSide wide and high.
    static bool Usable(const engine::Sprite* picture);

    // The picture kept for `address`, or null.
    std::shared_ptr<engine::Sprite> Cached(const std::string& address) const;
    // `done` runs once: at once with a kept picture or for a refused address (null), otherwise
    // on the main thread when the download ends.
    void Fetch(const std::string& address, Done done);
    // Downloads started (for reports and tests).
    int DownloadsStarted() const { return state_->started; }

private:
    struct Pending {
        std::vector<Done> waiting;
        double startedAt = 0;  // wall seconds
    };
    struct State {
        std::map<std::string, std::shared_ptr<engine::Sprite>> kept;
        std::map<std::string, Pending> pending;
        int started = 0;
    };
    static void Finish(State& state, const std::string& address, std::shared_ptr<engine::Sprite> picture);
    // Shared with the downloads' callbacks, which find it gone when the owner is.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace golf
