/*
 * Answers picture requests from memory when it can and otherwise turns them into HTTP downloads
 * whose result goes to everyone waiting. Fetch tries the kept pictures, then the address check,
 * then a pending download, and starts a new one last. The response callback decodes and checks the
 * image, then hands the picture or null to Finish. Both sides work on one State, which the
 * callback reaches through a weak pointer.
 */
#include "game/account/PortraitDownloads.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "engine/render/Png.h"

namespace golf {

using engine::Log;

namespace {
// The steady clock counts from an arbitrary point, so only the difference of two readings means
// anything.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// The address as a log line may show it: bounded and without control characters.
std::string Shown(const std::string& address) {
    // A 130-byte address gives its first 120 bytes plus "...", 123 in all.
    std::string out;
    for (unsigned char c : address.substr(0, 120)) out.push_back(c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
    return address.size() > 120 ? out + "..." : out;
}
}  // namespace

bool PortraitDownloads::Accepts(const std::string& address) {
    engine::HttpUrl url;
    return !address.empty() && address.size() <= kMaxAddressBytes && engine::HttpUrl::Parse(address, url);
}

bool PortraitDownloads::Usable(const engine::Sprite* picture) {
    // The casts come before the multiplication, so the product is not computed in int. A 64 by 64
    // picture needs exactly 16384 bytes.
    return picture && picture->width >= kMinSide && picture->height >= kMinSide &&
           picture->rgba.size() == static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4;
}

std::shared_ptr<engine::Sprite> PortraitDownloads::Cached(const std::string& address) const {
    auto it = state_->kept.find(address);
    return it == state_->kept.end() ? nullptr : it->second;
}

void PortraitDownloads::Fetch(const std::string& address, Done done) {
    if (auto kept = Cached(address)) {
        if (done) done(kept);
        return;
    }
    if (!Accepts(address)) {
        Log::Warning("[PortraitDownloads] a picture address that is not an http(s) address is not asked for: " + Shown(address));
        if (done) done(nullptr);
        return;
    }
    State& state = *state_;
    const double now = WallSeconds();
    // With the default timeout of 10, a request made within 15 seconds of the start joins the
    // waiting list.
    if (auto it = state.pending.find(address); it != state.pending.end()) {
        // The download under way answers this one too, unless its answer was lost long ago.
        if (now - it->second.startedAt < timeoutSeconds + 5) {
            it->second.waiting.push_back(std::move(done));
            return;
        }
        Log::Warning("[PortraitDownloads] the download of " + Shown(address) + " never ended; asked again");
    }
    // After a lost answer this finds the old entry again, so its earlier waiters stay listed and
    // are served by the new download. The entry must exist before the request goes out, because
    // Finish drops an answer that has no entry.
    Pending& pending = state.pending[address];
    pending.waiting.push_back(std::move(done));
    pending.startedAt = now;
    ++state.started;
    Log::Info("[PortraitDownloads] downloading the picture " + Shown(address));
    std::weak_ptr<State> weak = state_;
    engine::Http::Get(
        address, timeoutSeconds,
        [weak, address](const engine::HttpResponse& r) {
            // The locked pointer keeps the State alive until Finish has run its callbacks, even if
            // one of them destroys the owner.
            auto alive = weak.lock();
            if (!alive) return;
            if (!r.Ok()) {
                Log::Info("[PortraitDownloads] no picture from " + Shown(address) + ": " + r.error);
                Finish(*alive, address, nullptr);
                return;
            }
            auto picture = engine::DecodeImageSprite(r.text, "Portrait/" + Shown(address));
            if (picture && !Usable(picture.get())) {
                Log::Info("[PortraitDownloads] the picture from " + Shown(address) + " is smaller than " +
                          std::to_string(kMinSide) + " pixels: not used");
                picture = nullptr;
            }
            Finish(*alive, address, std::move(picture));
        },
        maxBytes);
}

void PortraitDownloads::Finish(State& state, const std::string& address, std::shared_ptr<engine::Sprite> picture) {
    auto it = state.pending.find(address);
    if (it == state.pending.end()) return;
    // The list is moved out, the entry erased and the picture stored before any callback runs. A
    // callback may therefore call Fetch for the same address: it gets the kept picture, or starts
    // a fresh download after a failure, without touching the list being walked.
    std::vector<Done> waiting = std::move(it->second.waiting);
    state.pending.erase(it);
    if (picture) state.kept[address] = picture;
    for (auto& done : waiting)
        if (done) done(picture);
}

}  // namespace golf
