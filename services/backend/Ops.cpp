// The client operations of the backend, registered by name.
#include <algorithm>

#include "services/backend/Backend.h"

namespace golf::backend {

using nlohmann::json;

namespace {

std::vector<std::string> StrList(const json& args, const char* key, size_t maxCount = 100) {
    std::vector<std::string> out;
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return out;
    if (!it->is_array() || it->size() > maxCount)
        Fail(kInvalidArguments, std::string("field '") + key + "' must be a list of strings");
    for (const auto& v : *it) {
        if (!v.is_string() || v.get_ref<const std::string&>().size() > 256)
            Fail(kInvalidArguments, std::string("field '") + key + "' must be a list of strings");
        out.push_back(v.get<std::string>());
    }
    return out;
}

// Returns a reference and not a copy: either into args, so the result must not outlive the
// request's JSON, or to one shared empty object when the field is missing or null. Callers can
// therefore loop over the result without testing for absence.
const json& ArgObj(const json& args, const char* key) {
    static const json empty = json::object();
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return empty;
    if (!it->is_object()) Fail(kInvalidArguments, std::string("field '") + key + "' must be an object");
    return *it;
}

const std::initializer_list<const char*> kLoginKeys = {"CreateAccount", "InfoRequestParameters", "TitleId", "OS",
                                                       "AndroidDevice", "DeviceModel"};

}  // namespace

// Fills the table of operations by name. The handlers keep the Backend's this pointer, so they are
// valid only as long as this object stays where it is. Registering a name twice would replace the
// first handler without notice.
void Backend::RegisterOps() {
    auto reg = [&](const char* name, bool session, bool writes, OpFn fn) {
        // The two flags are stored beside the handler: whether the operation needs a player's
        // session and whether it writes. The logins pass false for the session because a caller
        // has none before them; a new operation that changes rows has to pass true for writes, as
        // the others here do.
        ops_[name] = Op{session, writes, std::move(fn)};
    };

    // ------------------------------------------------------------ logins
    reg("LoginWithAndroidDeviceID", false, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"AndroidDeviceId", "CreateAccount", "InfoRequestParameters", "TitleId", "OS", "AndroidDevice"});
        return Login(c, "android", ArgStr(a, "AndroidDeviceId"), a);
    });
    reg("LoginWithIOSDeviceID", false, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"DeviceId", "CreateAccount", "InfoRequestParameters", "TitleId", "OS", "DeviceModel"});
        return Login(c, "ios", ArgStr(a, "DeviceId"), a);
    });
    reg("LoginWithCustomID", false, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"CustomId", "CreateAccount", "InfoRequestParameters", "TitleId"});
        return Login(c, "custom", ArgStr(a, "CustomId"), a);
    });
    // The external user id is taken from the verified token and not from a field of the request,
    // so a client cannot name a user directly. The kind "social" must match the one HandleIdentity
    // stored with the token.
    reg("LoginWithSocial", false, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"AccessToken", "CreateAccount", "InfoRequestParameters", "TitleId"});
        std::string user = VerifyToken("social", ArgStr(a, "AccessToken"), c.now, false);
        return Login(c, "social", user, a);
    });
    // Works like the social login but with the kind "platform" and with true as the last argument
    // of VerifyToken, where access tokens pass false. LinkPlatformAccount has to make the same
    // choice for its codes.
    reg("LoginWithPlatform", false, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"ServerAuthCode", "CreateAccount", "InfoRequestParameters", "TitleId"});
        std::string user = VerifyToken("platform", ArgStr(a, "ServerAuthCode"), c.now, true);
        return Login(c, "platform", user, a);
    });
    // The token is verified while the arguments of Link are evaluated, so a refused token throws
    // before Link runs and no identity changes.
    reg("LinkSocialAccount", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"AccessToken", "ForceLink"});
        Link(c, "social", VerifyToken("social", ArgStr(a, "AccessToken"), c.now, false), ArgBool(a, "ForceLink"));
        return json::object();
    });
    reg("LinkPlatformAccount", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"ServerAuthCode", "ForceLink"});
        Link(c, "platform", VerifyToken("platform", ArgStr(a, "ServerAuthCode"), c.now, true), ArgBool(a, "ForceLink"));
        return json::object();
    });
    reg("UnlinkAndroidDeviceID", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"AndroidDeviceId"});
        // The id is optional. Left out, it removes every Android id of the player; given, just
        // that one. Both statements also test player_id, so an id linked to another account is not
        // touched and gives the same 404 as an unknown one.
        std::string id = ArgStr(a, "AndroidDeviceId", false);
        int n = id.empty() ? db_.Prepare("DELETE FROM identities WHERE kind = 'android' AND player_id = ?")
                                 .Bind(1, c.playerId).Exec()
                           : db_.Prepare("DELETE FROM identities WHERE kind = 'android' AND player_id = ? AND ext_id = ?")
                                 .Bind(1, c.playerId).Bind(2, id).Exec();
        if (n == 0) Fail(kAccountNotFound, "no such device id linked to this account", 404);
        return json::object();
    });
    reg("AddGenericID", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"GenericId"});
        const json& g = ArgObj(a, "GenericId");
        CheckKeys(g, {"ServiceName", "UserId"});
        // The service name becomes part of the identity kind: ServiceName "chat" is stored as
        // "generic:chat". Equal user ids of two services therefore do not clash, and the prefix
        // keeps a service from posing as "social" or "android". ForceLink is not offered, so Link
        // gets false.
        std::string service = ArgStr(g, "ServiceName", true, 64);
        Link(c, "generic:" + service, ArgStr(g, "UserId"), false);
        return json::object();
    });
    reg("GetAccountInfo", true, false, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"BackendId"});
        // Without a BackendId the caller asks about its own account. A deleted account is filtered
        // out by the query and looks the same as one that never existed.
        std::string id = ArgStr(a, "BackendId", false);
        if (id.empty()) id = c.playerId;
        Stmt& s = db_.Prepare("SELECT display_name, avatar_url, created FROM accounts WHERE player_id = ? AND deleted = 0");
        s.Bind(1, id);
        if (!s.Step()) Fail(kAccountNotFound, "no such account", 404);
        json info = {{"BackendId", id}, {"TitleDisplayName", s.Text(0)}, {"AvatarUrl", s.Text(1)},
                     {"Created", FormatUtc(s.Int(2))}};
        // The columns were copied into info above, so the statement can be reset now. A SQLite
        // statement left on a row stays active and keeps its read open; the other handlers reset
        // after a single Step for the same reason.
        s.Reset();
        return json{{"AccountInfo", info}};
    });
    reg("UpdateUserTitleDisplayName", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"DisplayName"});
        std::string name = ArgStr(a, "DisplayName", true, 64);
        if (name.empty()) Fail(kInvalidArguments, "display name must not be empty");
        db_.Prepare("UPDATE accounts SET display_name = ? WHERE player_id = ?").Bind(1, name).Bind(2, c.playerId).Exec();
        return json{{"DisplayName", name}};
    });
    reg("UpdateAvatarUrl", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"ImageUrl"});
        std::string url = ArgStr(a, "ImageUrl", true, 1024);
        db_.Prepare("UPDATE accounts SET avatar_url = ? WHERE player_id = ?").Bind(1, url).Bind(2, c.playerId).Exec();
        return json::object();
    });

    // ------------------------------------------------------------ title and user data
    reg("GetTitleData", true, false, [this](Ctx&, const json& a) {
        CheckKeys(a, {"Keys"});
        // A missing or empty Keys list means all keys. A requested key that is not stored is no
        // error, it is just absent: asking for "a" and "b" when only "a" exists returns one entry.
        auto keys = StrList(a, "Keys");
        json data = json::object();
        Stmt& s = db_.Prepare("SELECT key, value FROM title_data ORDER BY key");
        while (s.Step()) {
            std::string k = s.Text(0);
            if (keys.empty() || std::find(keys.begin(), keys.end(), k) != keys.end()) data[k] = s.Text(1);
        }
        return json{{"Data", data}};
    });
    // Builds one handler for both kinds of user data; ro picks the rows by their ro column. The
    // flag is captured by value, since the handler runs long after this call has returned.
    auto getUserData = [this](bool ro) {
        return [this, ro](Ctx& c, const json& a) {
            CheckKeys(a, {"BackendId", "Keys", "IfChangedFromDataVersion"});
            std::string id = ArgStr(a, "BackendId", false);
            if (id.empty()) id = c.playerId;
            // Tested on its own because the query below gives no rows both for an unknown account
            // and for a player without data. Only the first is an error; the second gets an empty
            // Data object.
            if (!AccountExists(id)) Fail(kAccountNotFound, "no such account", 404);
            bool own = id == c.playerId;
            auto keys = StrList(a, "Keys");
            json data = json::object();
            Stmt& s = db_.Prepare("SELECT key, value, public, updated FROM user_data WHERE player_id = ? AND ro = ? ORDER BY key");
            s.Bind(1, id).Bind(2, ro ? 1 : 0);
            while (s.Step()) {
                std::string k = s.Text(0);
                bool pub = s.Int(2) != 0;
                // Another player sees only public user data, and none of the read-only data.
                if (!own && (ro || !pub)) continue;
                if (!keys.empty() && std::find(keys.begin(), keys.end(), k) == keys.end()) continue;
                data[k] = {{"Value", s.Text(1)}, {"LastUpdated", FormatUtc(s.Int(3))},
                           {"Permission", pub ? "Public" : "Private"}};
            }
            // No version is kept: DataVersion is 0 in every reply, and IfChangedFromDataVersion is
            // accepted without being read, so a client gets the full data each time.
            return json{{"Data", data}, {"DataVersion", 0}};
        };
    };
    reg("GetUserData", true, false, getUserData(false));
    reg("GetUserReadOnlyData", true, false, getUserData(true));
    reg("UpdateUserData", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"Data", "Permission", "KeysToRemove"});
        std::string perm = ArgStr(a, "Permission", false, 16);
        // An omitted Permission is empty here and passes. The write below asks only whether perm
        // is "Public", so omitting it stores the values as private, also for a key that was public
        // before. One permission applies to every key in the request.
        if (!perm.empty() && perm != "Public" && perm != "Private")
            Fail(kInvalidArguments, "Permission must be \"Public\" or \"Private\"");
        const json& data = ArgObj(a, "Data");
        if (data.size() > 64) Fail(kInvalidArguments, "too many keys in one update");
        // The whole of Data is checked before its first key is written, so a bad entry at the end
        // does not follow writes of the earlier ones. Null is a valid value and means that the key
        // is deleted. Sizes are in bytes, not characters.
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (it.key().empty() || it.key().size() > 128) Fail(kInvalidArguments, "invalid user data key");
            if (ServerOwnedKey(it.key())) Fail(kNotAuthorized, "key '" + it.key() + "' is set by the server", 403);
            if (!it->is_string() && !it->is_null()) Fail(kInvalidArguments, "user data values must be strings");
            if (it->is_string() && it->get_ref<const std::string&>().size() > 16384)
                Fail(kInvalidArguments, "user data value too long");
        }
        // Equipment: an item must be the player's own, of the key's class (the empty text unequips).
        for (const char* slot : {"avatar", "ball", "driver"}) {
            // The slot name serves twice, as the user data key and as the item class in the
            // inventory query. A new kind of equipment works here only if both names are the same.
            // A null value is skipped, since deleting the key needs no item.
            auto it = data.find(slot);
            if (it == data.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) continue;
            Stmt& own = db_.Prepare("SELECT 1 FROM inventory WHERE player_id = ? AND item_id = ? AND item_class = ? LIMIT 1");
            own.Bind(1, c.playerId).Bind(2, it->get<std::string>()).Bind(3, slot);
            bool owned = own.Step();
            own.Reset();
            if (!owned) Fail(kItemNotFound, std::string("no ") + slot + " '" + it->get<std::string>() + "' in the inventory", 404);
        }
        bool driver = false;
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (it.key() == "driverUpgradeLevel") continue;  // the server writes it with "driver"
            // Set for a deletion as well as for a new value, because the upgrade level has to
            // follow the driver in both cases.
            driver = driver || it.key() == "driver";
            if (it->is_null())
                db_.Prepare("DELETE FROM user_data WHERE player_id = ? AND ro = 0 AND key = ?")
                    .Bind(1, c.playerId).Bind(2, it.key()).Exec();
            else
                SetUserValue(c.playerId, it.key(), it->get<std::string>(), perm == "Public", c.now);
        }
        // Runs once, after the loop: WriteDriverLevel is given only the player and the time, not
        // the driver, so the new value must already be stored when it is called.
        if (driver) WriteDriverLevel(c.playerId, c.now);
        // Removals come after the writes, so a key named both in Data and in KeysToRemove ends up
        // removed. Removing a key that is not there changes nothing and is no error.
        for (const auto& k : StrList(a, "KeysToRemove")) {
            if (ServerOwnedKey(k)) Fail(kNotAuthorized, "key '" + k + "' is set by the server", 403);
            if (k == "driverUpgradeLevel") continue;  // follows "driver"
            db_.Prepare("DELETE FROM user_data WHERE player_id = ? AND ro = 0 AND key = ?").Bind(1, c.playerId).Bind(2, k).Exec();
            if (k == "driver") WriteDriverLevel(c.playerId, c.now);
        }
        return json{{"DataVersion", 0}};
    });

    // ------------------------------------------------------------ catalog, inventory, purchase
    reg("GetCatalogItems", true, false, [this](Ctx&, const json& a) {
        CheckKeys(a, {"CatalogVersion"});
        CheckCatalogVersion(a, "CatalogVersion");
        return catalog_.Json();
    });
    reg("GetUserInventory", true, false, [this](Ctx& c, const json& a) {
        CheckKeys(a, {});
        return json{{"Inventory", Inventory(c.playerId)}, {"VirtualCurrency", Balances(c.playerId)}};
    });
    // All checks come before the money moves: the item must be for sale, the price must match and
    // the stack must have room. Only then does Spend take the price, and GrantBundle runs only
    // after Spend has succeeded.
    reg("PurchaseItem", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"ItemId", "VirtualCurrency", "Price", "CatalogVersion", "StoreId"});
        CheckCatalogVersion(a, "CatalogVersion");
        std::string itemId = ArgStr(a, "ItemId");
        std::string code = ArgStr(a, "VirtualCurrency", true, 8);
        int64_t price = ArgInt(a, "Price");
        const CatalogItem* item = catalog_.Find(itemId);
        // Only the shop's fixed cards sell through a plain purchase; the daily slot offers, box
        // contents and test rows are bought or won through their script functions.
        bool onCard = item && std::any_of(item->customData.begin(), item->customData.end(), [](const auto& kv) {
            return kv.first == "BALLCARD" || kv.first == "BALLPOPUP" || kv.first == "COINCARD" ||
                   kv.first == "JEWELRYCARD" || kv.first == "MEGADEAL";
        });
        if (!item || !item->isBundle || !onCard) Fail(kItemNotFound, "no such item for sale: '" + itemId + "'", 404);
        // The client states the price it showed, and it must equal the catalog's price in that
        // currency. With an item sold for 100 GC, a request for 90 GC and one for 100 GJ both
        // fail, so a client with an old catalog is refused and not charged a different amount.
        auto p = item->prices.find(code);
        if (p == item->prices.end() || p->second != price)
            Fail(kWrongPrice, "the item is not sold for " + std::to_string(price) + " " + code);
        for (const auto& id : item->bundledItems) {
            const CatalogItem* content = catalog_.Find(id);
            // Looks for the first ball in the bundle and checks that one alone, leaving the loop
            // at the break. The length of the whole list is taken as the number of uses added:
            // holding 95 with ten bundled entries makes 105, which a limit of 99 would refuse.
            if (!content || content->itemClass != "ball") continue;
            Stmt& s = db_.Prepare("SELECT remaining_uses FROM inventory WHERE player_id = ? AND item_id = ? LIMIT 1");
            s.Bind(1, c.playerId).Bind(2, id);
            // The conditional covers the whole test: no row, or a row whose remaining_uses is
            // NULL, counts as 0.
            int64_t have = s.Step() && !s.IsNull(0) ? s.Int(0) : 0;
            s.Reset();
            if (have + static_cast<int64_t>(item->bundledItems.size()) > options_.economy.stackLimit)
                Fail(kStackLimit, "the stack would pass " + std::to_string(options_.economy.stackLimit));
            break;
        }
        // Spend reports a short balance by returning false. Leaving here means that nothing has
        // been granted yet.
        if (!Spend(c.playerId, code, price)) Fail(kInsufficientFunds, "not enough " + code, 400);
        return json{{"Items", GrantBundle(c.playerId, *item, c.now)}};
    });
    reg("ConsumeItem", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"ItemInstanceId", "ConsumeCount"});
        std::string inst = ArgStr(a, "ItemInstanceId");
        int64_t n = ArgInt(a, "ConsumeCount");
        // The lower bound matters as much as the upper one: a negative count would turn the
        // subtraction below into an addition of uses.
        if (n <= 0 || n > 9999) Fail(kInvalidArguments, "ConsumeCount must be 1 to 9999");
        Stmt& s = db_.Prepare("SELECT item_id, item_class, remaining_uses FROM inventory WHERE instance_id = ? AND player_id = ?");
        s.Bind(1, inst).Bind(2, c.playerId);
        // The query asks for the instance and its owner together, so another player's instance is
        // answered like one that does not exist.
        if (!s.Step()) Fail(kItemNotFound, "no such item instance", 404);
        // Everything needed is copied out before the reset, because the columns of a row cannot be
        // read after it.
        std::string itemId = s.Text(0), cls = s.Text(1);
        bool unlimited = s.IsNull(2);
        s.Reset();
        // NULL in remaining_uses means that the item has no use count, so there is nothing to
        // subtract from.
        if (cls != "ball" || unlimited) Fail(kNotEnoughUses, "this item is not consumable");
        // The test and the subtraction are one statement, and the number of changed rows tells the
        // result. With 5 uses left, a count of 3 leaves 2; a count of 6 matches no row, changes
        // nothing and fails.
        if (db_.Prepare("UPDATE inventory SET remaining_uses = remaining_uses - ? WHERE instance_id = ? AND "
                        "remaining_uses >= ?")
                .Bind(1, n).Bind(2, inst).Bind(3, n).Exec() != 1)
            Fail(kNotEnoughUses, "not enough uses left");
        Stmt& r = db_.Prepare("SELECT remaining_uses FROM inventory WHERE instance_id = ?");
        r.Bind(1, inst);
        int64_t left = r.Step() ? r.Int(0) : 0;
        r.Reset();
        // A used-up stack is deleted, not kept at 0, so its instance id is no longer valid. The
        // reply still reports RemainingUses as 0.
        if (left <= 0) db_.Prepare("DELETE FROM inventory WHERE instance_id = ?").Bind(1, inst).Exec();
        return json{{"ItemInstanceId", inst}, {"RemainingUses", left}};
    });

    // ------------------------------------------------------------ statistics and leaderboards
    reg("UpdatePlayerStatistics", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"Statistics"});
        auto it = a.find("Statistics");
        if (it == a.end() || !it->is_array() || it->size() > 16) Fail(kInvalidArguments, "field 'Statistics' must be a list");
        // First of two passes over the list. Everything is checked here, before the match below is
        // marked as used, so a malformed request does not cost the player the one update that
        // match allows. An empty list passes this check and does use up the match.
        for (const auto& st : *it) {
            if (!st.is_object()) Fail(kInvalidArguments, "a statistic must be an object");
            CheckKeys(st, {"StatisticName", "Value", "Version"});
            std::string name = ArgStr(st, "StatisticName", true, 64);
            // Of the three statistics that can be read as leaderboards, "grade" is missing here on
            // purpose of the check: a client may send only the two distances.
            if (name != "best" && name != "total")
                Fail(kInvalidArguments, "statistic '" + name + "' cannot be updated by a client");
            int64_t v = ArgInt(st, "Value");
            if (v < 0 || v > 1000000) Fail(kInvalidArguments, "statistic value out of range");
        }
        // Distances come with a match: each match this player finished in the last hour allows
        // one update, which also raises the best distances of the match record.
        Stmt& m = db_.Prepare(
            "SELECT id, player_a = ? FROM matches WHERE state = 'settled' AND settled > ? AND "
            "((player_a = ? AND stats_a = 0) OR (player_b = ? AND stats_b = 0)) ORDER BY id DESC LIMIT 1");
        // The player id is bound three times: once to learn which side of the match the player was
        // on, and once for each side's unused flag. The cutoff is one hour in milliseconds before
        // c.now. Among several matches that qualify, the one with the highest id is taken.
        m.Bind(1, c.playerId).Bind(2, c.now - 3600 * 1000).Bind(3, c.playerId).Bind(4, c.playerId);
        if (!m.Step()) {
            m.Reset();
            Fail(kNotAuthorized, "statistics are updated once after each finished match", 403);
        }
        int64_t matchId = m.Int(0);
        bool isA = m.Int(1) != 0;
        m.Reset();
        // Each side has its own flag, so one player's update does not use up the opponent's. Once
        // set, the query above no longer finds this match for the player, and a second update
        // needs another match.
        db_.Prepare(isA ? "UPDATE matches SET stats_a = 1 WHERE id = ?" : "UPDATE matches SET stats_b = 1 WHERE id = ?")
            .Bind(1, matchId).Exec();
        for (const auto& st : *it) {
            std::string name = st["StatisticName"];
            int64_t v = st["Value"].get<int64_t>();
            SetStatistic(c.playerId, name, v, true, c.now);
            // The statistic and the match record in the user data have different names: "best"
            // belongs to BestLongHit and "total" to BestAddOn.
            const char* key = name == "best" ? "BestLongHit" : "BestAddOn";
            // The record is stored as text. A missing value counts as 0, and so does text that
            // std::stoll cannot read, since before keeps its 0 when the exception is swallowed.
            auto old = UserValue(c.playerId, key);
            int64_t before = 0;
            try {
                before = old ? std::stoll(*old) : 0;
            } catch (...) {
            }
            // The record only rises. With "300" stored, 250 writes nothing and 320 writes "320". A
            // player without a record gets one even for the value 0.
            if (v > before || !old) SetUserValue(c.playerId, key, std::to_string(std::max(v, before)), true, c.now);
        }
        return json::object();
    });
    // Leaderboards: rank order is value (high first), then the earlier update, then the id. Each
    // request reads only the rows it returns, through the statistics_rank index: a LIMIT for the
    // page, a COUNT of the rows ranked before a player for the position, and for friends a join
    // from the player's social identity (the friend set is the player and the friends).
    auto board = [this](bool around, bool friends) {
        // One handler body serves four operations. The two flags are captured by value because the
        // handler outlives this call: around centres the page on a player, friends limits the
        // board to the caller's friends.
        return [this, around, friends](Ctx& c, const json& a) {
            CheckKeys(a, {"StatisticName", "StartPosition", "MaxResultsCount", "ProfileConstraints",
                          "IncludeSocialFriends", "BackendId"});
            std::string name = ArgStr(a, "StatisticName", true, 64);
            if (name != "grade" && name != "best" && name != "total") Fail(kInvalidArguments, "unknown statistic '" + name + "'");
            // The default around a player is odd so that the player can sit in the middle: 11 / 2
            // gives 5 rows before and leaves 5 after. StartPosition has no effect on the boards
            // around a player.
            int64_t max = ArgInt(a, "MaxResultsCount", false, around ? 11 : 10);
            int64_t start = ArgInt(a, "StartPosition", false, 0);
            if (max < 1 || max > 100 || start < 0 || start > 1000000) Fail(kInvalidArguments, "invalid range");
            std::string who = around ? ArgStr(a, "BackendId", false) : std::string();
            // Only the boards around a player read BackendId. The plain boards do not use who, so
            // a BackendId sent to them changes nothing.
            if (who.empty()) who = c.playerId;
            json list = json::array();
            auto add = [&](Stmt& s, int64_t position) {
                // Relies on a fixed column order in the queries that feed it: id, value, display
                // name, avatar URL. A changed SELECT list must keep these four in front; the
                // position is passed in because only the friends query computes it.
                std::string id = s.Text(0);
                list.push_back({{"BackendId", id}, {"DisplayName", s.Text(2)}, {"Position", position}, {"StatValue", s.Int(1)},
                                {"Profile", {{"BackendId", id}, {"DisplayName", s.Text(2)}, {"AvatarUrl", s.Text(3)}}}});
            };
            // The friend set is built from the caller's social identity: its friends' user ids
            // lead to the identities linked to accounts here. UNION puts the caller in the set
            // even without a social identity and drops repeats. Positions count from 0, which is
            // why the query subtracts 1 from ROW_NUMBER.
            if (friends) {
                // A handful of rows: the player's friends ranked among themselves.
                static const std::string kRanked =
                    "WITH f(player_id) AS (SELECT ?1 UNION SELECT i2.player_id FROM identities i1 "
                    "JOIN identity_friends fr ON fr.user_id = i1.ext_id "
                    "JOIN identities i2 ON i2.kind = 'social' AND i2.ext_id = fr.friend_id "
                    "WHERE i1.kind = 'social' AND i1.player_id = ?1), "
                    "r AS (SELECT s.player_id, s.value, a.display_name, a.avatar_url, "
                    "ROW_NUMBER() OVER (ORDER BY s.value DESC, s.updated, s.player_id) - 1 AS pos "
                    "FROM f JOIN statistics s ON s.player_id = f.player_id AND s.name = ?2 "
                    "JOIN accounts a ON a.player_id = s.player_id AND a.deleted = 0) ";
                int64_t from = start;
                if (around) {
                    Stmt& p = db_.Prepare(kRanked + "SELECT (SELECT pos FROM r WHERE player_id = ?3), (SELECT COUNT(*) FROM r)");
                    // The friend set is that of the caller, while who is the player to centre on.
                    // These can differ when the request names a BackendId.
                    p.Bind(1, c.playerId).Bind(2, name).Bind(3, who);
                    p.Step();
                    int64_t total = p.Int(1);
                    // A player without a row in the ranking, be it for lack of a value or for not
                    // being a friend, is placed just past the last row and so sees the end of the
                    // board.
                    int64_t pos = p.IsNull(0) ? total : p.Int(0);
                    p.Reset();
                    // Centres the page and then keeps it inside the board. With 20 rows and max
                    // 11, position 18 gives min(13, 9), so rows 9 to 19 are shown; position 2
                    // gives min(-3, 9), raised to 0. With fewer rows than max the second term is
                    // negative and the page also starts at 0.
                    from = std::max<int64_t>(0, std::min<int64_t>(pos - max / 2, total - max));
                }
                Stmt& s = db_.Prepare(kRanked + "SELECT player_id, value, display_name, avatar_url, pos FROM r "
                                                "WHERE pos >= ?3 ORDER BY pos LIMIT ?4");
                s.Bind(1, c.playerId).Bind(2, name).Bind(3, from).Bind(4, max);
                while (s.Step()) add(s, s.Int(4));
                return json{{"Leaderboard", list}};
            }
            // Unlike the friends query, this one has no test for deleted accounts. It depends on
            // DeleteAccount removing the player's statistics, and any other way of deleting an
            // account must do so too.
            static const std::string kRow =
                "SELECT s.player_id, s.value, a.display_name, a.avatar_url FROM statistics s "
                "JOIN accounts a ON a.player_id = s.player_id WHERE s.name = ?1 ";
            if (!around) {
                Stmt& s = db_.Prepare(kRow + "ORDER BY s.value DESC, s.updated, s.player_id LIMIT ?2 OFFSET ?3");
                s.Bind(1, name).Bind(2, max).Bind(3, start);
                // The database skips the first start rows, so the first row returned has exactly
                // that position. A start past the end gives an empty list, not an error.
                int64_t position = start;
                while (s.Step()) add(s, position++);
                return json{{"Leaderboard", list}};
            }
            // The player's place is the number of rows ranked before its own; the page holds up
            // to max rows around it and stays inside the board. A player without a row of its
            // own sees the end of the board.
            Stmt& me = db_.Prepare("SELECT value, updated FROM statistics WHERE player_id = ? AND name = ?");
            me.Bind(1, who).Bind(2, name);
            bool ranked = me.Step();
            int64_t value = ranked ? me.Int(0) : 0, updated = ranked ? me.Int(1) : 0;
            me.Reset();
            if (!ranked) {
                // The size of the board is read as the sum of the level 1 buckets instead of
                // counting the statistic's rows, so it is right only while the buckets are kept in
                // step with the statistics table.
                Stmt& n = db_.Prepare("SELECT IFNULL(SUM(n), 0) FROM stat_buckets WHERE name = ? AND level = 1");
                n.Bind(1, name);
                int64_t total = n.Step() ? n.Int(0) : 0;
                n.Reset();
                // The order is the exact reverse of the rank order in all three columns, so that
                // LIMIT takes the lowest rows; the list is then turned round. Changing one
                // tie-break here or in the plain board would make the two disagree.
                Stmt& last = db_.Prepare(kRow + "ORDER BY s.value, s.updated DESC, s.player_id DESC LIMIT ?2");
                last.Bind(1, name).Bind(2, max);
                while (last.Step()) add(last, 0);
                std::reverse(list.begin(), list.end());
                // The last row gets total - 1 because positions count from 0. With 50 rows in
                // total and 11 in the list, the first gets 39 and the last 49.
                for (size_t i = 0; i < list.size(); ++i) list[i]["Position"] = total - static_cast<int64_t>(list.size() - i);
                return json{{"Leaderboard", list}};
            }
            // The player's own position counted from 0. The tie-break values go along because
            // players with an equal value are ordered by the time of the update and then by id.
            int64_t pos = RowsRankedBefore(name, value, updated, who);
            // Rows from the player on, in rank order: its ties from it, then lower values.
            auto collect = [&](const std::string& sql, int64_t limit, bool withUpdated) {
                json rows = json::array();
                // The caller passes what is left of its page, which may be 0. The early return
                // also matters for a negative number, since SQLite reads a negative LIMIT as no
                // limit at all.
                if (limit <= 0) return rows;
                // The helper add writes into list, so list is exchanged for an empty array while
                // the query runs and exchanged back afterwards. The rows end up in the returned
                // array and list is as it was.
                std::swap(list, rows);
                Stmt& q = db_.Prepare(kRow + sql);
                // The parameters are numbered, so the limit stays ?5 in all four queries. The
                // update time and the id are bound only for the two queries on ties, whose text
                // uses ?3 and ?4.
                q.Bind(1, name).Bind(2, value).Bind(5, limit);
                if (withUpdated) q.Bind(3, updated).Bind(4, who);
                while (q.Step()) add(q, 0);
                std::swap(list, rows);
                return rows;
            };
            // The comparison >= on the id makes the player's own row the first one here. Up to max
            // rows are fetched, more than the page usually keeps, because their number shows how
            // near the end of the board is.
            json after = collect("AND s.value = ?2 AND (s.updated > ?3 OR (s.updated = ?3 AND s.player_id >= ?4)) "
                                 "ORDER BY s.updated, s.player_id LIMIT ?5", max, true);
            json lower = collect("AND s.value < ?2 ORDER BY s.value DESC, s.updated, s.player_id LIMIT ?5",
                                 max - static_cast<int64_t>(after.size()), false);
            for (auto& r : lower) after.push_back(std::move(r));
            // Half the page goes before the player, or more if too few rows follow, but not more
            // than exist. With max 11: position 20 and 11 rows after give 5 before; position 48 of
            // 50 has 2 rows after and gives 9 before; position 2 gives 2.
            int64_t before = std::min<int64_t>(pos, std::max<int64_t>(max / 2, max - static_cast<int64_t>(after.size())));
            // The player's own row is counted here. Continuing the cases above, 6, 2 and 9 rows
            // are kept, and each page has 11 rows: 15 to 25, 39 to 49 and 0 to 10.
            int64_t keepAfter = std::min<int64_t>(static_cast<int64_t>(after.size()), max - before);
            // Rows before the player, nearest first: its ties before it, then higher values.
            json up = collect("AND s.value = ?2 AND (s.updated < ?3 OR (s.updated = ?3 AND s.player_id < ?4)) "
                              "ORDER BY s.updated DESC, s.player_id DESC LIMIT ?5", before, true);
            // Higher values come in ascending order, so that the limit cuts off the rows farthest
            // from the player and not the nearest ones.
            json higher = collect("AND s.value > ?2 ORDER BY s.value, s.updated DESC, s.player_id DESC LIMIT ?5",
                                  before - static_cast<int64_t>(up.size()), false);
            for (auto& r : higher) up.push_back(std::move(r));
            list = json::array();
            // The rows in up run from the nearest to the farthest, so walking them backwards
            // restores the rank order before the player's own row is added.
            for (auto it = up.rbegin(); it != up.rend(); ++it) list.push_back(std::move(*it));
            for (int64_t i = 0; i < keepAfter; ++i) list.push_back(after[static_cast<size_t>(i)]);
            // The first row is before places above the player. For position 20 with 5 rows before,
            // the list starts at 15 and the player's own row, at index 5, gets 20 again.
            for (size_t i = 0; i < list.size(); ++i) list[i]["Position"] = pos - before + static_cast<int64_t>(i);
            return json{{"Leaderboard", list}};
        };
    };
    reg("GetLeaderboard", true, false, board(false, false));
    reg("GetLeaderboardAroundPlayer", true, false, board(true, false));
    reg("GetFriendLeaderboard", true, false, board(false, true));
    reg("GetFriendLeaderboardAroundPlayer", true, false, board(true, true));

    // ------------------------------------------------------------ shared groups and friends
    auto requireMember = [this](const std::string& group, const std::string& player) {
        // Two queries instead of one, so that an unknown group gives 404 and a group the player is
        // not in gives 403. The handlers below keep a copy of this lambda, as the local one is
        // gone once RegisterOps returns.
        Stmt& g = db_.Prepare("SELECT 1 FROM shared_groups WHERE group_id = ?");
        g.Bind(1, group);
        bool exists = g.Step();
        g.Reset();
        if (!exists) Fail(kSharedGroupNotFound, "no shared group '" + group + "'", 404);
        Stmt& m = db_.Prepare("SELECT 1 FROM shared_group_members WHERE group_id = ? AND player_id = ?");
        m.Bind(1, group).Bind(2, player);
        bool member = m.Step();
        m.Reset();
        if (!member) Fail(kNotAuthorized, "not a member of shared group '" + group + "'", 403);
    };
    reg("CreateSharedGroup", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"SharedGroupId"});
        std::string id = ArgStr(a, "SharedGroupId", true, 128);
        if (!ValidKey(id)) Fail(kInvalidArguments, "invalid shared group id");
        Stmt& g = db_.Prepare("SELECT 1 FROM shared_groups WHERE group_id = ?");
        g.Bind(1, id);
        bool exists = g.Step();
        g.Reset();
        // Asked beforehand so that a taken id is reported as its own error with 409, and the
        // insert is not left to run into the existing row.
        if (exists) Fail(kSharedGroupIdInUse, "shared group '" + id + "' exists", 409);
        db_.Prepare("INSERT INTO shared_groups (group_id, owner, created) VALUES (?, ?, ?)").Bind(1, id).Bind(2, c.playerId).Bind(3, c.now).Exec();
        // The owner column alone does not give access: requireMember looks only at the member
        // table, so without this row the creator would be refused by its own group.
        db_.Prepare("INSERT INTO shared_group_members (group_id, player_id) VALUES (?, ?)").Bind(1, id).Bind(2, c.playerId).Exec();
        return json{{"SharedGroupId", id}};
    });
    reg("GetSharedGroupData", true, false, [this, requireMember](Ctx& c, const json& a) {
        CheckKeys(a, {"SharedGroupId", "Keys", "GetMembers"});
        std::string id = ArgStr(a, "SharedGroupId", true, 128);
        requireMember(id, c.playerId);
        auto keys = StrList(a, "Keys");
        json data = json::object();
        Stmt& s = db_.Prepare("SELECT key, value, updated FROM shared_group_data WHERE group_id = ? ORDER BY key");
        s.Bind(1, id);
        while (s.Step()) {
            std::string k = s.Text(0);
            // The filter follows the same rule as for title data: no keys means all of them, and
            // an unknown key is left out of the reply.
            if (!keys.empty() && std::find(keys.begin(), keys.end(), k) == keys.end()) continue;
            data[k] = {{"Value", s.Text(1)}, {"LastUpdated", FormatUtc(s.Int(2))}};
        }
        json reply = {{"Data", data}};
        // Members appears in the reply only when asked for, so a client must not expect the field
        // otherwise.
        if (ArgBool(a, "GetMembers")) {
            json members = json::array();
            Stmt& m = db_.Prepare("SELECT player_id FROM shared_group_members WHERE group_id = ? ORDER BY player_id");
            m.Bind(1, id);
            while (m.Step()) members.push_back(m.Text(0));
            reply["Members"] = members;
        }
        return reply;
    });
    reg("AddSharedGroupMembers", true, true, [this, requireMember](Ctx& c, const json& a) {
        CheckKeys(a, {"SharedGroupId", "BackendIds"});
        std::string id = ArgStr(a, "SharedGroupId", true, 128);
        requireMember(id, c.playerId);
        auto ids = StrList(a, "BackendIds");
        // All ids are checked before the first one is added, so one unknown account refuses the
        // whole list. Any member may add others, not only the owner. Someone who is already a
        // member is passed over by the INSERT OR IGNORE.
        for (const auto& p : ids)
            if (!AccountExists(p)) Fail(kAccountNotFound, "no account '" + p + "'", 404);
        for (const auto& p : ids)
            db_.Prepare("INSERT OR IGNORE INTO shared_group_members (group_id, player_id) VALUES (?, ?)").Bind(1, id).Bind(2, p).Exec();
        return json::object();
    });
    reg("UpdateSharedGroupData", true, true, [this, requireMember](Ctx& c, const json& a) {
        CheckKeys(a, {"SharedGroupId", "Data", "Permission", "KeysToRemove"});
        std::string id = ArgStr(a, "SharedGroupId", true, 128);
        requireMember(id, c.playerId);
        const json& data = ArgObj(a, "Data");
        if (data.size() > 32) Fail(kInvalidArguments, "too many keys in one update");
        // Checks every entry before the second loop writes any. A value is a string of at most
        // 4096 bytes, or null to delete the key. The is_string test comes before get_ref, which
        // throws on another type.
        for (auto it = data.begin(); it != data.end(); ++it)
            if (!(it->is_string() || it->is_null()) || it.key().empty() || it.key().size() > 128 ||
                (it->is_string() && it->get_ref<const std::string&>().size() > 4096))
                Fail(kInvalidArguments, "shared group values must be strings");
        // The data belongs to the group and not to its writer: any member can overwrite or delete
        // any key, and the last write wins. Permission is accepted in the request but has no
        // effect.
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (it->is_null())
                db_.Prepare("DELETE FROM shared_group_data WHERE group_id = ? AND key = ?").Bind(1, id).Bind(2, it.key()).Exec();
            else
                db_.Prepare("INSERT INTO shared_group_data (group_id, key, value, updated) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT (group_id, key) DO UPDATE SET value = excluded.value, updated = excluded.updated")
                    .Bind(1, id).Bind(2, it.key()).Bind(3, it->get<std::string>()).Bind(4, c.now).Exec();
        }
        // As with user data, removals run last, so a key that is both set and listed here is gone
        // afterwards.
        for (const auto& k : StrList(a, "KeysToRemove"))
            db_.Prepare("DELETE FROM shared_group_data WHERE group_id = ? AND key = ?").Bind(1, id).Bind(2, k).Exec();
        return json::object();
    });
    reg("GetFriendsList", true, false, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"IncludeSocialFriends", "ProfileConstraints"});
        json list = json::array();
        // Social friends are the only kind there is, so switching them off gives an empty list.
        // Left out, the flag counts as true.
        if (ArgBool(a, "IncludeSocialFriends", true)) {
            Stmt& f = db_.Prepare(
                "SELECT DISTINCT a.player_id, a.display_name, a.avatar_url, f.friend_id FROM identities i1 "
                "JOIN identity_friends f ON f.user_id = i1.ext_id "
                "JOIN identities i2 ON i2.kind = 'social' AND i2.ext_id = f.friend_id "
                "JOIN accounts a ON a.player_id = i2.player_id AND a.deleted = 0 "
                "WHERE i1.kind = 'social' AND i1.player_id = ? ORDER BY a.player_id");
            f.Bind(1, c.playerId);
            // A friend shows up only if that social user is linked to an account that is not
            // deleted. The reply carries both ids: UserId is the social one, FriendBackendId the
            // one to use in other operations.
            while (f.Step())
                list.push_back({{"FriendBackendId", f.Text(0)}, {"TitleDisplayName", f.Text(1)},
                                {"SocialInfo", {{"UserId", f.Text(3)}}},
                                {"Profile", {{"BackendId", f.Text(0)}, {"AvatarUrl", f.Text(2)}}}});
        }
        return json{{"Friends", list}};
    });

    // ------------------------------------------------------------ script functions
    reg("ExecuteScript", true, true, [this](Ctx& c, const json& a) {
        CheckKeys(a, {"FunctionName", "FunctionParameter", "GeneratePlayStreamEvent", "RevisionSelection"});
        std::string name = ArgStr(a, "FunctionName", true, 64);
        ArgBool(a, "GeneratePlayStreamEvent");
        auto it = scripts_.find(name);
        if (it == scripts_.end()) Fail(kUnknownFunction, "unknown script function '" + name + "'", 404);
        json params = json::object();
        // A missing or null parameter becomes an empty object, so a script function can count on
        // getting an object.
        if (auto p = a.find("FunctionParameter"); p != a.end() && !p->is_null()) {
            if (!p->is_object()) Fail(kInvalidArguments, "field 'FunctionParameter' must be an object");
            params = *p;
        }
        // Error is null in every reply built here. A script that refuses throws instead, so the
        // failure leaves the handler as an exception and not inside this field.
        return json{{"FunctionName", name}, {"FunctionResult", it->second(c, params)}, {"Error", nullptr}};
    });
}

// ---------------------------------------------------------------- identity stand-in

Reply Backend::HandleIdentity(const std::string& op, const std::string& body) {
    // Both handlers at the end turn a thrown ApiError into an error reply, so checks can call Fail
    // at any depth. Here, other exceptions become a plain 500: their text goes to the log and not
    // to the client.
    try {
        if (body.size() > kMaxBody) Fail(kRequestTooLarge, "request body too large", 413);
        // An empty body is read as an empty object, so the client is told about its missing fields
        // and not about malformed JSON.
        json a = json::parse(body.empty() ? "{}" : body, nullptr, false);
        if (a.is_discarded() || !a.is_object()) Fail(kInvalidRequest, "malformed JSON");
        std::string kind;
        // The kind separates the two sets of users: the same UserId under both operations means
        // two users with their own passwords.
        if (op == "SocialSignIn") kind = "social";
        else if (op == "PlatformSignIn") kind = "platform";
        else Fail(kUnknownOperation, "unknown identity operation '" + op + "'", 404);
        CheckKeys(a, {"UserId", "Password", "Name", "Friends"});
        std::string user = ArgStr(a, "UserId", true, 64);
        std::string password = ArgStr(a, "Password", true, 128);
        std::string name = ArgStr(a, "Name", false, 64);
        if (!ValidKey(user) || password.size() < 4) Fail(kInvalidArguments, "user id or password invalid");
        auto friends = StrList(a, "Friends");
        // The password hash is slow on purpose: it runs here, between two short steps on the
        // database thread, never on that thread.
        struct Stored {
            bool found = false;
            std::string scheme, salt, hash, name;
        } stored;
        Reply read = Submit("Identity/" + op, [&, this] {
            // Fills stored by reference and copies each column, since the hash check needs the
            // values after the statement is reset. When no row is found, found stays false and
            // means a first sign-in.
            Stmt& s = db_.Prepare("SELECT scheme, salt, password_hash, name FROM identity_users WHERE kind = ? AND user_id = ?");
            s.Bind(1, kind).Bind(2, user);
            if (s.Step()) stored = {true, s.Text(0), s.Text(1), s.Text(2), s.Text(3)};
            s.Reset();
            return Reply{};
        });
        // A failure on the database thread comes back as a reply and not as an exception, so it
        // has to be tested here. Going on would treat a failed read as an unknown user.
        if (read.http != 200) return read;
        std::string newHash;
        if (stored.found) {
            // Any scheme other than "pwhash" is checked as SHA-256 over salt and password. After a
            // match the plain password is at hand, the only moment at which the stronger hash can
            // be made, so newHash is filled for the second step to store. It stays empty when
            // nothing needs replacing.
            bool legacy = stored.scheme != "pwhash";
            bool match = legacy ? LegacySha256Hex(stored.salt + password) == stored.hash : PasswordMatches(stored.hash, password);
            if (!match) Fail(kInvalidIdentity, "wrong password", 401);
            if (legacy) newHash = PasswordHash(password);
        } else {
            newHash = PasswordHash(password);
        }
        return Submit("Identity/" + op, [&, this] {
        // The second step relies on what the first one read, although other requests may have run
        // in between. For a new user the insert itself detects that case.
        TimeMs now = clock_.Now();
        if (stored.found) {
            if (!newHash.empty()) {
                // The salt column is cleared because PasswordMatches is given only the hash and
                // the password. The scheme and the hash change in one statement, so no row has one
                // without the other.
                db_.Prepare("UPDATE identity_users SET scheme = 'pwhash', salt = '', password_hash = ? WHERE kind = ? AND user_id = ?")
                    .Bind(1, newHash).Bind(2, kind).Bind(3, user).Exec();
                LogLine("the password of " + kind + " user '" + user + "' is now stored with crypto_pwhash");
            }
            // A sign-in without a name keeps the stored one, and one with a name replaces it. A
            // new user without a name is shown under the user id.
            if (name.empty()) name = stored.name;
            else db_.Prepare("UPDATE identity_users SET name = ? WHERE kind = ? AND user_id = ?").Bind(1, name).Bind(2, kind).Bind(3, user).Exec();
        } else {
            if (name.empty()) name = user;
            // Two first sign-ins of one user at once: the first one registers, the other is refused.
            if (db_.Prepare("INSERT INTO identity_users (kind, user_id, salt, password_hash, name, scheme) "
                            "VALUES (?, ?, '', ?, ?, 'pwhash') ON CONFLICT (kind, user_id) DO NOTHING")
                    .Bind(1, kind).Bind(2, user).Bind(3, newHash).Bind(4, name).Exec() == 0)
                Fail(kInvalidIdentity, "this user registered at the same moment; sign in again", 409);
        }
        if (kind == "social")
            for (const auto& f : friends) {
                // Invalid ids and the user's own id are skipped without an error. Friends are
                // added only, so leaving one out of a later sign-in does not end the friendship,
                // and a platform sign-in ignores the list.
                if (!ValidKey(f) || f == user) continue;
                // Both directions are stored in one statement, because the friend queries follow
                // the link from user_id to friend_id only. Pairs that already exist are ignored.
                db_.Prepare("INSERT OR IGNORE INTO identity_friends (user_id, friend_id) VALUES (?, ?), (?, ?)")
                    .Bind(1, user).Bind(2, f).Bind(3, f).Bind(4, user).Exec();
            }
        std::string token = RandomHex(24);
        TimeMs life = kind == "social" ? options_.economy.accessTokenMs : options_.economy.authCodeMs;
        // Only the hash of the token is stored; the token itself exists just in the reply. The end
        // of its life is set here, at the time of issue, so a later change of the setting does not
        // affect tokens already given out.
        db_.Prepare("INSERT INTO identity_tokens (token_hash, kind, user_id, expires) VALUES (?, ?, ?, ?)")
            .Bind(1, secrets_.HashHex(token)).Bind(2, kind).Bind(3, user).Bind(4, now + life).Exec();
        json reply = {{"UserId", user}, {"Name", name}};
        // The field names match what the logins and the link operations read, so a client can pass
        // the value on under the same name.
        reply[kind == "social" ? "AccessToken" : "ServerAuthCode"] = token;
        return Reply{200, {{"data", reply}}};
        });
    } catch (const ApiError& e) {
        LogLine("Identity/" + op + " refused: " + ErrorName(e.code) + " " + e.message);
        return ErrorReply(e);
    } catch (const std::exception& e) {
        LogLine("Identity/" + op + " failed: " + e.what());
        return ErrorReply({500, kInternalError, "internal error"});
    }
}

// ---------------------------------------------------------------- test administration

Reply Backend::HandleAdmin(const std::string& op, const std::string& body) {
    try {
        json a = json::parse(body.empty() ? "{}" : body, nullptr, false);
        if (a.is_discarded() || !a.is_object()) Fail(kInvalidRequest, "malformed JSON");
        if (op == "SetClock") {
            CheckKeys(a, {"Utc", "Release"});
            // Release wins over Utc: with both given, the clock is released and Utc is not read.
            // The change is made directly and does not go through Submit, as no table is involved.
            if (ArgBool(a, "Release")) {
                clock_.Release();
            } else {
                auto t = ParseUtc(ArgStr(a, "Utc"));
                if (!t) Fail(kInvalidArguments, "Utc must read like 2026-12-27T12:00:00.000Z");
                clock_.Fix(*t);
            }
            // Called after either change, so that whatever is held looks at the new time and not
            // at the old one.
            WakeHeldClaims();
            return Reply{200, {{"data", {{"Now", FormatUtc(clock_.Now())}}}}};
        }
        if (op == "DeleteAccount") {
            CheckKeys(a, {"BackendId"});
            std::string id = ArgStr(a, "BackendId");
            return Submit("Admin/" + op, [&, this] {
                // The account row is kept and only marked, so the id stays taken and the queries
                // that test deleted leave it out. A second deletion of the same id still finds the
                // row and succeeds.
                int n = db_.Prepare("UPDATE accounts SET deleted = 1 WHERE player_id = ?").Bind(1, id).Exec();
                // Empties the whole cache and not just this player's entries. Other players'
                // sessions lose only their cached copy.
                sessionCache_.clear();
                if (n == 0) Fail(kAccountNotFound, "no such account", 404);
                // A deleted player leaves the leaderboards at once.
                RemoveStatistics(id);
                return Reply{200, {{"data", json::object()}}};
            });
        }
        // A starting state for client tests: one of the box keys of a player's read-only data.
        if (op == "SetReadOnlyData") {
            CheckKeys(a, {"BackendId", "Key", "Value"});
            std::string id = ArgStr(a, "BackendId", true, 128);
            std::string key = ArgStr(a, "Key", true, 64);
            std::string value = ArgStr(a, "Value", true, 64);
            static const char* kKeys[] = {"RewardBox-1", "RewardBox-2", "RewardBox-3", "RewardBox-4", "RewardPointBox",
                                          "RewardPointBox-UpdateTime", "FreeBox-UpdateTime"};
            // Compares by content, since key is a std::string. The fixed list keeps this operation
            // to box data; any other read-only key is refused.
            if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }))
                Fail(kInvalidArguments, "Key must be a box key");
            return Submit("Admin/" + op, [&, this] {
                SetReadOnly(id, key, value, clock_.Now());
                return Reply{200, {{"data", json::object()}}};
            });
        }
        // The remaining uses (cards, balls) of an item a player owns.
        if (op == "SetItemUses") {
            CheckKeys(a, {"BackendId", "ItemId", "Uses"});
            std::string id = ArgStr(a, "BackendId", true, 128);
            std::string item = ArgStr(a, "ItemId", true, 128);
            int64_t uses = ArgInt(a, "Uses");
            if (uses < 0) Fail(kInvalidArguments, "Uses must be 0 or more");
            return Submit("Admin/" + op, [&, this] {
                // Selects by item id and not by instance, so every row the player has of that item
                // gets the same number. Unlike ConsumeItem, setting 0 leaves the row in place.
                int n = db_.Prepare("UPDATE inventory SET remaining_uses = ? WHERE player_id = ? AND item_id = ?")
                            .Bind(1, uses).Bind(2, id).Bind(3, item).Exec();
                if (n == 0) Fail(kInvalidArguments, "the player owns no such item", 404);
                return Reply{200, {{"data", json::object()}}};
            });
        }
        // Items (balls, drivers, avatars) given to a player as a grant gives them, so that client
        // tests start with a known inventory.
        if (op == "GrantItem") {
            CheckKeys(a, {"BackendId", "ItemId", "Count"});
            std::string id = ArgStr(a, "BackendId", true, 128);
            std::string itemId = ArgStr(a, "ItemId", true, 128);
            int64_t count = ArgInt(a, "Count");
            // The bound applies to the count of one call. It is tested before Submit, so a bad
            // request does not reach the database thread.
            if (count < 1 || count > options_.economy.stackLimit)
                Fail(kInvalidArguments, "Count must be 1 to " + std::to_string(options_.economy.stackLimit));
            const CatalogItem* item = catalog_.Find(itemId);
            // A bundle is only a list of other items, and a currency is a balance, so neither is
            // granted as an inventory item; SetBalance sets the two currencies.
            if (!item || item->isBundle || item->itemClass == "currency") Fail(kItemNotFound, "no such item to grant", 404);
            return Submit("Admin/" + op, [&, this] {
                if (!AccountExists(id)) Fail(kAccountNotFound, "no such account", 404);
                return Reply{200, {{"data", {{"Item", GrantItem(id, *item, count, clock_.Now())}}}}};
            });
        }
        // Every player with balances and owned items, for tests that start the client as a new
        // guest and have to find its account.
        if (op == "Players") {
            CheckKeys(a, {});
            return Submit("Admin/" + op, [&, this] {
                json players = json::array();
                Stmt& s = db_.Prepare("SELECT player_id, display_name FROM accounts WHERE deleted = 0 ORDER BY created, player_id");
                // The rows are collected first and the account query is reset before Balances and
                // Inventory run their own queries for each player, so no cursor stays open across
                // them.
                std::vector<std::pair<std::string, std::string>> rows;
                while (s.Step()) rows.emplace_back(s.Text(0), s.Text(1));
                s.Reset();
                for (const auto& [id, name] : rows)
                    players.push_back({{"BackendId", id}, {"DisplayName", name}, {"VirtualCurrency", Balances(id)},
                                       {"Inventory", Inventory(id)}});
                return Reply{200, {{"data", {{"Players", players}}}}};
            });
        }
        // A player's balance of "GC" or "GJ" set to an amount.
        if (op == "SetBalance") {
            CheckKeys(a, {"BackendId", "Code", "Amount"});
            std::string id = ArgStr(a, "BackendId", true, 128);
            std::string code = ArgStr(a, "Code", true, 2);
            int64_t amount = ArgInt(a, "Amount");
            // Amount is the new balance and not a change to it: with 500 stored, 20 leaves 20. A
            // player without a row for the currency gets one from the same statement.
            if ((code != "GC" && code != "GJ") || amount < 0) Fail(kInvalidArguments, "Code GC or GJ, Amount 0 or more");
            return Submit("Admin/" + op, [&, this] {
                if (!AccountExists(id)) Fail(kAccountNotFound, "no such account", 404);
                db_.Prepare("INSERT INTO currencies (player_id, code, balance) VALUES (?, ?, ?) "
                            "ON CONFLICT (player_id, code) DO UPDATE SET balance = excluded.balance")
                    .Bind(1, id).Bind(2, code).Bind(3, amount).Exec();
                return Reply{200, {{"data", json::object()}}};
            });
        }
        // Reached only for an unknown name, since each branch above ends in a return or in Fail. A
        // new operation must do the same, or its request would end in this error.
        Fail(kUnknownOperation, "unknown admin operation", 404);
    } catch (const ApiError& e) {
        LogLine("Admin/" + op + " refused: " + ErrorName(e.code) + " " + e.message);
        return ErrorReply(e);
    }
}

}  // namespace golf::backend
