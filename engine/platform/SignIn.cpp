/*
 * Signs the player in through two clients of the backend, one for the social network and one for
 * the game platform. Both take their users from SignInSettings and the password from the
 * environment, count the requests they send, and store the reply's token and name before calling
 * back. Attempts that cannot be sent report through the main-thread queue instead.
 */
#include "engine/platform/SignIn.h"

#include <cstdlib>

#include "engine/backend/BackendClient.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/ServiceRegistry.h"

namespace engine {

namespace {
// Per engine: a request dropped with its engine leaves no count behind.
struct SignInCount {
    int n = 0;
};
int& InFlight() { return ServiceRegistry::Current().Get<SignInCount>().n; }
}  // namespace

int SignInRequestsInFlight() { return InFlight(); }

SignInSettings& SignInSettings::Current() {
    static SignInSettings s;
    return s;
}

std::string SignInSettings::Password() {
    // The variable is read anew on each call. An empty result makes both sign-ins fail before
    // anything is sent.
    const char* p = std::getenv("GOLF_SIGNIN_PASSWORD");
    return p ? std::string(p) : std::string();
}

SocialSdk& SocialSdk::Get() { return ServiceRegistry::Current().Get<SocialSdk>(); }

void SocialSdk::Init(std::function<void()> onInitComplete) {
    initialized_ = true;
    // Initialisation is already complete, but the callback is still queued rather than run inside
    // Init.
    if (onInitComplete) MainThreadQueue::Post(std::move(onInitComplete));
}

void SocialSdk::LogOut() {
    // The empty token is what makes IsLoggedIn false. name_ stays, but GraphGet does not hand it
    // out until the next log-in.
    accessToken_.clear();
    userId_.clear();
}

void SocialSdk::LogInWithReadPermissions(const std::vector<std::string>&, std::function<void(const LoginResult&)> cb) {
    const auto& s = SignInSettings::Current();
    std::string password = SignInSettings::Password();
    // Local failures are marked cancelled, which a refusal by the backend is not, and they never
    // touch the request count.
    auto fail = [cb](std::string why) {
        MainThreadQueue::Post([cb, why] {
            LoginResult r;
            r.cancelled = true;
            r.error = why;
            if (cb) cb(r);
        });
    };
    if (!client_) return fail("no backend for the social sign-in");
    if (s.socialUser.empty()) return fail("no social user (--social-user)");
    if (password.empty()) return fail("no password (GOLF_SIGNIN_PASSWORD is not set)");
    ++InFlight();
    client_->SocialSignIn(
        s.socialUser, password, "", s.socialFriends,
        [this, cb](const backend::SignInResult& r) {
            --InFlight();
            // The new identity is stored first, so cb can already read it through AccessToken and
            // UserId.
            accessToken_ = r.Token;
            userId_ = r.UserId;
            name_ = r.Name;
            LoginResult out;
            out.accessToken = r.Token;
            out.userId = r.UserId;
            if (cb) cb(out);
        },
        [cb](const backend::BackendError& e) {
            --InFlight();
            Log::Warning("[SocialSdk] sign-in refused: " + e.Report());
            LoginResult out;
            out.error = e.Report();
            if (cb) cb(out);
        });
}

void SocialSdk::GraphGet(const std::string& query, std::function<void(const GraphResult&)> cb) {
    GraphResult r;
    // A query that begins with "me?fields=name" gets the stored name; after a log-in, other
    // queries get neither values nor an error.
    if (!IsLoggedIn()) r.error = "not logged in";
    else if (query.rfind("me?fields=name", 0) == 0) r.values["name"] = name_;
    // Picture queries: the stand-in has no pictures, so the answer carries no texture.
    MainThreadQueue::Post([cb, r] {
        if (cb) cb(r);
    });
}

PlatformSignIn& PlatformSignIn::Get() { return ServiceRegistry::Current().Get<PlatformSignIn>(); }

void PlatformSignIn::Authenticate(bool silent, std::function<void(bool)> cb) {
    const auto& s = SignInSettings::Current();
    std::string user = s.platformUser.empty() ? s.socialUser : s.platformUser;
    std::string password = SignInSettings::Password();
    if (!client_ || user.empty() || password.empty()) {
        // A silent attempt that lacks only the client fails without a log line.
        if (!silent || user.empty() || password.empty())
            Log::Warning("[PlatformSignIn] no credentials for this run (--platform-user/--social-user and GOLF_SIGNIN_PASSWORD)");
        MainThreadQueue::Post([cb] {
            if (cb) cb(false);
        });
        return;
    }
    ++InFlight();
    client_->PlatformSignIn(
        user, password, "",
        [this, cb](const backend::SignInResult& r) {
            --InFlight();
            authCode_ = r.Token;
            name_ = r.Name;
            imageUrl_.clear();
            if (cb) cb(true);
        },
        [cb](const backend::BackendError& e) {
            --InFlight();
            Log::Warning("[PlatformSignIn] sign-in refused: " + e.Report());
            if (cb) cb(false);
        });
}

void PlatformSignIn::SignOut() {
    authCode_.clear();
    name_.clear();
}

std::string PlatformSignIn::TakeServerAuthCode() {
    std::string code = authCode_;
    // IsAuthenticated goes by this code, so it turns false here until another sign-in succeeds.
    authCode_.clear();
    return code;
}

}  // namespace engine
