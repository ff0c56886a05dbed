/*
 * Simulates rewarded video adverts without playing anything. Show hands the callback to the
 * engine's one AdPlayer, whose Begin fixes the outcome from the run's mode, and OnLateFrame
 * delivers it once the countdown is used up. A network has to be initialised and loaded first, and
 * the player's showing flag refuses a second advert meanwhile.
 */
#include "engine/platform/Adverts.h"

#include "engine/core/Log.h"
#include "engine/core/ServiceRegistry.h"

namespace engine {

AdSettings& AdSettings::Current() {
    static AdSettings s;
    return s;
}

bool AdSettings::Parse(const std::string& text, Mode& out) {
    if (text == "watched") out = Mode::Watched;
    else if (text == "skipped") out = Mode::Skipped;
    else if (text == "failed") out = Mode::Failed;
    else if (text == "none") out = Mode::None;
    else if (text == "placeholder") out = Mode::Placeholder;
    else return false;
    return true;
}

bool AdNetwork::IsReady() const {
    return initialized_ && loaded_ && AdSettings::Current().mode != AdSettings::Mode::None && kind_ >= 1 && kind_ <= 3;
}

bool AdNetwork::Show(std::function<void(AdOutcome)> onDone) {
    if (!IsReady() || AdPlayer::Get().Showing()) return false;
    loaded_ = false;  // a video is shown once
    AdPlayer::Get().Begin(kind_, std::move(onDone));
    return true;
}

AdPlayer& AdPlayer::Get() { return *Engine::Current()->GetOrAddSystem<AdPlayer>(); }

void AdPlayer::Begin(int network, std::function<void(AdOutcome)> onDone) {
    const auto& s = AdSettings::Current();
    showing_ = true;
    network_ = network;
    onDone_ = std::move(onDone);
    // The scripted modes start at 0 seconds, yet their answer still waits for the next
    // OnLateFrame, so the callback never runs inside Show. With 2 seconds and frames of 0.5, the
    // fourth frame ends the placeholder.
    switch (s.mode) {
        case AdSettings::Mode::Skipped: outcome_ = AdOutcome::Skipped; remaining_ = 0; break;
        case AdSettings::Mode::Failed: outcome_ = AdOutcome::Failed; remaining_ = 0; break;
        case AdSettings::Mode::Watched: outcome_ = AdOutcome::Watched; remaining_ = 0; break;
        default: outcome_ = AdOutcome::Watched; remaining_ = s.placeholderSeconds; break;
    }
    Log::Info("[Adverts] network " + std::to_string(network) + " shows a video");
}

void AdPlayer::OnLateFrame(float dt) {
    if (!showing_) return;
    remaining_ -= dt;
    if (remaining_ > 0) return;
    showing_ = false;
    // The callback runs last, after the state is cleared and the networks are loaded again, so it
    // can start another advert itself.
    auto cb = std::move(onDone_);
    onDone_ = nullptr;
    network_ = 0;
    for (int k = 1; k <= 3; ++k) AdNetworkOf(k).Load();  // the networks load their next video
    if (cb) cb(outcome_);
}

namespace {
// The four networks of one engine.
struct AdNetworks {
    AdNetwork n[4] = {AdNetwork(1), AdNetwork(2), AdNetwork(3), AdNetwork(4)};
};
}  // namespace

AdNetwork& AdNetworkOf(int kind) {
    auto& all = ServiceRegistry::Current().Get<AdNetworks>();
    // Kind 4 gives index 3; 0 or 7 falls back to index 0.
    return all.n[kind >= 1 && kind <= 4 ? kind - 1 : 0];
}

}  // namespace engine
