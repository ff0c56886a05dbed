#pragma once
// The money of one match as this machine sees it, kept in one place so that its rules hold on
// every path: the pairing records the opponent and the backend sets the stake and the pot; the
// entry fee is paid once the course has loaded; then exactly one settlement request follows --
// a win or a loss claimed at the end, a draw's claim (which gives the fee back), or a leave,
// which forfeits a started match. A machine that lost its own relay link claims nothing, and once
// leaving has begun no claim of a result follows. The backend decides every amount; the player
// store applies the coins and scores its replies carry.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace golf {

// The player store's match calls (installed by the account layer; the default answers nothing).
// A reply is the map of the reply's "coin", "score", "otherScore" and "pot" present, or nothing
// when the backend refused the call or did not answer.
class IMatchBank {
public:
    using Reply = std::function<void(std::optional<std::map<std::string, int>>)>;
    virtual ~IMatchBank() = default;
    virtual bool Available() const { return false; }
    virtual int OwnScore() const { return 0; }
    virtual void UpdateOtherPlayInfo(const std::string& otherBackendId, int otherScore, const std::string& mapName,
                                     Reply done) {
        (void)otherBackendId, (void)otherScore, (void)mapName;
        done(std::nullopt);
    }
    virtual void PayToEntryFee(const std::string& otherBackendId, const std::string& mapName, Reply done) {
        (void)otherBackendId, (void)mapName;
        done(std::nullopt);
    }
    virtual void GetRewardCoin(bool isWin, const std::string& mapName, Reply done) {
        (void)isWin, (void)mapName;
        done(std::nullopt);
    }
    virtual void ReturnEntryFee(const std::string& mapName, Reply done) {
        (void)mapName;
        done(std::nullopt);
    }
    virtual void DisconnectReward(const std::string& mapName, Reply done) {
        (void)mapName;
        done(std::nullopt);
    }
    // A reward point for a won match.
    virtual void AddRewardPoint() {}
};

class MatchEconomy {
public:
    // The current engine's (a fresh one per engine); without an engine, one of the process.
    static MatchEconomy& Of();
    void InstallBank(IMatchBank* bank) { bank_ = bank; }

    enum class EOutcome { Win, Loss, Draw };
    // What one settlement gave: the coins, the own new score and the opponent's. When the reply
    // was lost (`answered` false) the scores are the old ones and no coin moved that this machine
    // knows of.
    struct Settlement {
        EOutcome outcome = EOutcome::Loss;
        bool answered = false;
        int coin = 0;
        int score = 0;
        int otherScore = 0;
    };
    struct Observers {
        std::function<void(const std::string& what, bool sent)> onRequest;  // "record", "fee", "claim", "leave"
        std::function<void(const Settlement&)> onSettled;
    } observers;

    // The players were paired (or a rematch starts): a new match with this opponent on `mapName`.
    // `done` runs once the backend recorded it -- also when it refused or did not answer, so that
    // the match goes on (unpaid) rather than waiting for ever.
    void BeginMatch(const std::string& opponentId, int opponentScore, const std::string& mapName,
                    std::function<void()> done);
    // The course has loaded and the round starts: the entry fee is paid, once per match.
    void PayEntryFee();
    // The round ended with this outcome for this machine: the one result claim of the match. A
    // draw is claimed as a draw, which gives the fee back (against the computer as well). False
    // (and nothing sent) after a leave, a lost own link or an earlier settlement.
    bool Settle(EOutcome outcome, std::function<void(const Settlement&)> result);
    // This player leaves the match (back, pause, quit): a match under way is forfeited -- the
    // backend counts the leave as a loss once every fee is paid, and gives the fees back before.
    // From now on no result is claimed.
    void Leave();
    // The other machine was lost before the round started: nothing was played, so the stake is
    // given back (only while this machine's own fee is unpaid: a paid one is already a start).
    void AbandonBeforeStart();
    // This machine lost its own link to the relay: it claims nothing at all.
    void LostOwnLink();

    bool InMatch() const { return serial_ > 0 && !closed_; }
    // The matches begun on this machine so far (a rematch is a match of its own).
    int MatchesBegun() const { return serial_; }
    bool IsLeaving() const { return leaving_; }
    bool FeeRequested() const { return feeRequested_; }
    bool Settled() const { return closed_; }
    const std::string& MapName() const { return map_; }
    // The stake and the pot the backend set at the pairing (0 until it answered).
    int Fee() const { return fee_; }
    int Pot() const { return pot_; }
    // The last settlement's outcome, once its reply (or its loss) is known.
    const std::optional<Settlement>& LastSettlement() const { return last_; }

private:
    IMatchBank& Bank();
    void Note(const char* what, bool sent);
    IMatchBank* bank_ = nullptr;
    int serial_ = 0;  // the match the replies belong to
    std::string opponent_, map_;
    int opponentScore_ = 0;
    int fee_ = 0, pot_ = 0;
    bool recorded_ = false, feeRequested_ = false, closed_ = false, leaving_ = false, ownLinkLost_ = false;
    std::optional<Settlement> last_;
};

}  // namespace golf
