// Where the worksheets are downloaded from: the spreadsheet service's address (scheme, host,
// port) and the default spreadsheet keys and worksheet ids, read from one settings file
// (content/sheets/feed.json unless another is loaded).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace golf {

struct SpreadsheetIds {
    std::string spreadsheetId;
    std::vector<std::string> gId;  // one per member of the spreadsheet's container
};

struct FeedSettings {
    std::string scheme;
    std::string host;
    int port = 0;
    SpreadsheetIds shop;     // worksheets bundle, drop
    SpreadsheetIds item;     // worksheets driverInfo, avatarInfo, ballInfo, currencyInfo
    SpreadsheetIds version;  // worksheet version

    // The settings in use; the default file is read on first use.
    static FeedSettings& Current();
    static std::string DefaultPath();
    // Reads a settings file into Current(); false (with a log line, settings unchanged) when the
    // file is missing or malformed.
    static bool Load(const std::string& path);
    static std::optional<FeedSettings> Parse(const std::string& text, std::string& error);
};

// Keys and worksheet ids go into the feed's path as they are, so only letters, digits, "-" and
// "_" (1 to 128 of them) are accepted.
bool IsValidSheetId(const std::string& id);

// The feed address of one worksheet, or nothing (with the reason in `error`) when the address
// settings or the ids are not usable.
std::optional<std::string> FeedUrl(const std::string& spreadsheetId, const std::string& gId, std::string& error);

// Gives the shop and item containers the settings' keys and worksheet ids, once per run, before
// the first refresh or cache operation of the sheets layer.
void EnsureFeedDefaults();

}  // namespace golf
