/*
 * Tracks the money side of one match at a time and asks the bank to record, charge and settle it.
 * BeginMatch resets the state and opens the match, PayEntryFee may follow once the record is
 * confirmed, and Settle, Leave, AbandonBeforeStart or LostOwnLink closes it. They share closed_,
 * so a match that one of them has closed sends no further claim. Bank answers come through
 * callbacks, and serial_ tells whether an answer still belongs to the current match.
 */
#include "game/network/MatchEconomy.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace golf {

using engine::Log;

namespace {
class EconomySlot : public engine::System {
public:
    MatchEconomy economy;
};

int ValueOr(const std::map<std::string, int>& m, const char* key, int fallback) {
    auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}
}  // namespace

MatchEconomy& MatchEconomy::Of() {
    // The economy lives in a system of the current engine, so each engine has its own state; the
    // static one serves when no engine is current.
    if (engine::Engine* e = engine::Engine::Current()) return e->GetOrAddSystem<EconomySlot>()->economy;
    static MatchEconomy detached;
    return detached;
}

IMatchBank& MatchEconomy::Bank() {
    // The base class stands in when no bank is set, so callers never have to test for null.
    static IMatchBank none;
    return bank_ ? *bank_ : none;
}

void MatchEconomy::Note(const char* what, bool sent) {
    if (observers.onRequest) observers.onRequest(what, sent);
}

void MatchEconomy::BeginMatch(const std::string& opponentId, int opponentScore, const std::string& mapName,
                              std::function<void()> done) {
    // Counting starts at 1 here, which lets the other methods read 0 as no match begun. The copy
    // is compared in the reply: if another match has begun meanwhile, the reply is dropped and its
    // `done` is not called.
    const int serial = ++serial_;
    opponent_ = opponentId;
    opponentScore_ = opponentScore;
    map_ = mapName;
    fee_ = pot_ = 0;
    recorded_ = feeRequested_ = closed_ = leaving_ = ownLinkLost_ = false;
    last_.reset();
    if (!Bank().Available() || mapName.empty()) {
        // Nothing to record (no signed-in player, or no map): the game is played without money.
        closed_ = true;
        if (done) done();
        return;
    }
    Note("record", true);
    Bank().UpdateOtherPlayInfo(opponentId, opponentScore, mapName,
                               [this, serial, done](std::optional<std::map<std::string, int>> reply) {
                                   if (serial != serial_) {
                                       Log::Info("[MatchEconomy] the pairing reply of an earlier match was ignored");
                                       return;
                                   }
                                   if (reply) {
                                       recorded_ = true;
                                       fee_ = std::max(0, ValueOr(*reply, "coin", 0));
                                       // Depends on fee_ being set just before: a reply with coin
                                       // 50 and no pot gives a fee of 50 and a pot of 100.
                                       // Negative amounts become 0.
                                       pot_ = std::max(0, ValueOr(*reply, "pot", fee_ * 2));
                                   } else {
                                       Log::Warning("[MatchEconomy] the backend did not record the match on " + map_ +
                                                    ": it is played without a stake");
                                   }
                                   // Called after a failed record too, so the game can go on
                                   // without a stake.
                                   if (done) done();
                               });
}

void MatchEconomy::PayEntryFee() {
    if (serial_ == 0 || closed_ || leaving_ || feeRequested_) return;
    // recorded_ stays false until the pairing reply arrives, so a fee requested earlier is not
    // paid. feeRequested_ is not set in that case, and a later call can still pay.
    if (!recorded_) {
        Log::Warning("[MatchEconomy] no match record on " + map_ + ": no entry fee is paid");
        return;
    }
    feeRequested_ = true;
    Note("fee", true);
    // The map name is copied because map_ may already name the next match when the answer comes.
    Bank().PayToEntryFee(opponent_, map_, [map = map_](std::optional<std::map<std::string, int>> reply) {
        if (!reply) Log::Warning("[MatchEconomy] the entry fee on " + map + " got no answer");
    });
}

bool MatchEconomy::Settle(EOutcome outcome, std::function<void(const Settlement&)> result) {
    // The first reason that applies is logged. A lost link and a leave are tested before closed_
    // because both can set closed_ as well, and would otherwise be reported as a settled match.
    const char* why = serial_ == 0 ? "no match was recorded"
                      : ownLinkLost_ ? "this machine lost its own link"
                      : leaving_     ? "the player is leaving"
                      : closed_      ? "the match is settled already"
                                     : nullptr;
    if (why) {
        Log::Info(std::string("[MatchEconomy] no result is claimed: ") + why);
        Note("claim", false);
        return false;
    }
    // Set before the bank is asked, so a second Settle or a Leave during the wait finds the match
    // closed.
    closed_ = true;
    Note("claim", true);
    const int serial = serial_;
    auto finish = [this, serial, outcome, result](std::optional<std::map<std::string, int>> reply) {
        Settlement s;
        s.outcome = outcome;
        s.answered = reply.has_value();
        // A lost reply leaves the old scores: the store applied nothing.
        s.score = Bank().OwnScore();
        s.otherScore = opponentScore_;
        if (reply) {
            // Keys missing from the reply fall back: no coin means 0, and a missing score keeps
            // the value filled in above.
            s.coin = ValueOr(*reply, "coin", 0);
            s.score = ValueOr(*reply, "score", s.score);
            s.otherScore = ValueOr(*reply, "otherScore", s.otherScore);
            // The reward point depends on an answered win; a win whose reply was lost adds none.
            if (outcome == EOutcome::Win) Bank().AddRewardPoint();
        } else {
            Log::Warning("[MatchEconomy] the result of the match on " + map_ + " got no answer: the old scores stand");
        }
        // An answer for an earlier match does not replace the current match's result, but the
        // observer and the caller are still told.
        if (serial == serial_) last_ = s;
        if (observers.onSettled) observers.onSettled(s);
        if (result) result(s);
    };
    // A draw asks for the entry fee back; any outcome other than Draw or Win is sent as a loss.
    if (outcome == EOutcome::Draw) Bank().ReturnEntryFee(map_, finish);
    else Bank().GetRewardCoin(outcome == EOutcome::Win, map_, finish);
    return true;
}

void MatchEconomy::Leave() {
    // Set even if the match is closed or none has begun; it blocks the fee and any claim until the
    // next BeginMatch clears it.
    leaving_ = true;
    if (serial_ == 0 || closed_) return;
    closed_ = true;
    Note("leave", true);
    Bank().DisconnectReward(map_, [map = map_](std::optional<std::map<std::string, int>> reply) {
        if (!reply) Log::Warning("[MatchEconomy] the leave of the match on " + map + " got no answer");
    });
}

void MatchEconomy::AbandonBeforeStart() {
    // Applies only while no fee has been requested; after that, this call changes nothing and the
    // match stays open for Settle or Leave.
    if (serial_ == 0 || closed_ || feeRequested_) return;
    closed_ = true;
    Note("leave", true);
    Bank().DisconnectReward(map_, [](std::optional<std::map<std::string, int>>) {});
}

// Closes the match without asking the bank for anything, unlike Leave. With no open match, just
// the flag is kept.
void MatchEconomy::LostOwnLink() {
    if (serial_ == 0 || closed_) {
        ownLinkLost_ = true;
        return;
    }
    Log::Warning("[MatchEconomy] this machine lost its link to the relay: it claims nothing for the match on " + map_);
    ownLinkLost_ = true;
    closed_ = true;
}

}  // namespace golf
