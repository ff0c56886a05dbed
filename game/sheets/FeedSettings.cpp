/*
 * Loads the address and worksheet ids of the sheet downloads from a settings file and builds feed
 * addresses from them. Parse checks a text into a fresh object, and Load copies that into the
 * single object held by Current, which reads the default file on first use. FeedUrl checks the
 * settings again each time it builds an address, and EnsureFeedDefaults hands the shop and item
 * ids to their containers once.
 */
#include "game/sheets/FeedSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/tables/ItemSheet.h"
#include "game/tables/ShopSheet.h"
#include "engine/platform/ContentDir.h"

namespace golf {
namespace {

// May leave out half filled when it fails; Parse then drops the whole settings object, so nothing
// partial gets out.
bool ReadIds(const nlohmann::json& j, const char* key, size_t members, SpreadsheetIds& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) {
        error = std::string("\"") + key + "\" is missing";
        return false;
    }
    auto id = it->find("spreadsheetId");
    auto gIds = it->find("gId");
    if (id == it->end() || !id->is_string() || gIds == it->end() || !gIds->is_array()) {
        error = std::string("\"") + key + "\" needs a text \"spreadsheetId\" and a list \"gId\"";
        return false;
    }
    out.spreadsheetId = id->get<std::string>();
    out.gId.clear();
    for (const auto& g : *gIds) {
        if (!g.is_string()) {
            error = std::string("\"") + key + ".gId\" holds a value that is not text";
            return false;
        }
        out.gId.push_back(g.get<std::string>());
    }
    // More ids than members are accepted and kept; with four members, three ids fail and five
    // pass.
    if (out.gId.size() < members) {
        error = std::string("\"") + key + ".gId\" needs " + std::to_string(members) + " worksheet ids";
        return false;
    }
    return true;
}

}  // namespace

std::string FeedSettings::DefaultPath() { return engine::ContentPath("sheets/feed.json"); }

std::optional<FeedSettings> FeedSettings::Parse(const std::string& text, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    FeedSettings s;
    auto scheme = j.find("scheme");
    auto host = j.find("host");
    auto port = j.find("port");
    // Only the types are checked here. An unusable scheme, host or port still loads and is
    // reported later by FeedUrl.
    if (scheme == j.end() || !scheme->is_string() || host == j.end() || !host->is_string() || port == j.end() ||
        !port->is_number_integer()) {
        error = "needs a text \"scheme\", a text \"host\" and a whole number \"port\"";
        return std::nullopt;
    }
    s.scheme = scheme->get<std::string>();
    s.host = host->get<std::string>();
    s.port = port->get<int>();
    if (!ReadIds(j, "shop", ShopSheet::memberCount, s.shop, error)) return std::nullopt;
    if (!ReadIds(j, "item", ItemSheet::memberCount, s.item, error)) return std::nullopt;
    if (!ReadIds(j, "version", 1, s.version, error)) return std::nullopt;
    return s;
}

FeedSettings& FeedSettings::Current() {
    static FeedSettings settings;
    static bool loaded = false;
    if (!loaded) {
        // Set before the call because Load itself calls Current() to store its result; otherwise
        // the two would call each other without end. It also means that a failed default load is
        // not tried again.
        loaded = true;
        Load(DefaultPath());
    }
    return settings;
}

bool FeedSettings::Load(const std::string& path) {
    auto text = engine::File::ReadAllText(path);
    if (!text) {
        engine::Log::Error("[FeedSettings] cannot read '" + path + "'; sheet downloads are off");
        return false;
    }
    std::string error;
    auto parsed = Parse(*text, error);
    if (!parsed) {
        engine::Log::Error("[FeedSettings] '" + path + "': " + error + "; settings unchanged");
        return false;
    }
    // Replaces the contents of the shared object, so references obtained earlier from Current()
    // see the new settings. If this is the first use, the default file is read before being
    // overwritten.
    Current() = *parsed;
    return true;
}

bool IsValidSheetId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    // Compares against plain character ranges, so the result does not depend on the locale.
    for (unsigned char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::optional<std::string> FeedUrl(const std::string& spreadsheetId, const std::string& gId, std::string& error) {
    const FeedSettings& s = FeedSettings::Current();
    if (s.scheme != "http" && s.scheme != "https") {
        error = "the feed scheme '" + s.scheme + "' is not http or https";
        return std::nullopt;
    }
    // These characters would end or split the host part: with "a/b", the b would become the start
    // of the path.
    if (s.host.empty() || s.host.find_first_of("/?#@ \t\r\n") != std::string::npos) {
        error = "the feed host '" + s.host + "' is not a host name";
        return std::nullopt;
    }
    if (s.port < 1 || s.port > 65535) {
        error = "the feed port " + std::to_string(s.port) + " is out of range";
        return std::nullopt;
    }
    // Both ids are inserted below without escaping, so this check must come before the address is
    // built.
    if (!IsValidSheetId(spreadsheetId) || !IsValidSheetId(gId)) {
        error = "refused spreadsheet id '" + spreadsheetId + "' / worksheet id '" + gId + "'";
        return std::nullopt;
    }
    return s.scheme + "://" + s.host + ":" + std::to_string(s.port) + "/feeds/cells/" + spreadsheetId + "/" + gId +
           "/public/basic?alt=json-in-script";
}

void EnsureFeedDefaults() {
    static bool applied = false;
    if (applied) return;
    // Later calls return at once, so settings loaded after the first call do not reach the
    // containers through this function.
    applied = true;
    const FeedSettings& s = FeedSettings::Current();
    // Calls the containers directly. ShopSheetOps and ItemSheetOps would come back to this
    // function first.
    ShopSheet::Instance().SetSpreadsheetId(s.shop.spreadsheetId, s.shop.gId);
    ItemSheet::Instance().SetSpreadsheetId(s.item.spreadsheetId, s.item.gId);
}

}  // namespace golf
