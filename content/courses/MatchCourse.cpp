/*
 * Reads the "match" part of the course files and feeds its maps into the game settings.
 * SetupMatchCourse is the step for a starting course: it makes sure the settings exist, adds the
 * maps through LoadMatchMaps, and then selects the map of the current match. The rows come from
 * AllMatchRows, which runs ParseMatchMaps over each course file once and keeps the result. Parsing
 * is strict within a file, but a file that fails is logged and left out without stopping the
 * others.
 */
#include "content/courses/MatchCourse.h"

#include <nlohmann/json.hpp>

#include "content/courses/CourseData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/core/GameSetting.h"
#include "game/network/NetworkManager.h"

namespace golf::content {

namespace {
// Does not derive from std::exception, so ParseMatchMaps can catch it apart from library errors
// and pass its message on without a prefix.
struct Fault {
    std::string what;
};

// Starts from the defaults of MapDetaile, and only mapName is required. The range checks come
// after all reads, so they judge the final mix of defaults and file values.
MapDetaile ReadRow(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) throw Fault{where + " must be an object"};
    MapDetaile m;
    auto text = [&](const char* key, std::string& out) {
        if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
            throw Fault{where + "." + key + " must be a non-empty text"};
        out = j[key].get<std::string>();
    };
    auto number = [&](const char* key, auto& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_number()) throw Fault{where + "." + key + " must be a number"};
        // out is a reference to the field, so decay strips the reference and the number is read in
        // the field's own type.
        out = j[key].get<std::decay_t<decltype(out)>>();
    };
    text("mapName", m.mapName);
    number("driverDistance", m.driverDistance);
    number("turnTime", m.turnTime);
    number("arrowSpeed", m.arrowSpeed);
    number("minWindPower", m.minWindPower);
    number("maxWindPower", m.maxWindPower);
    if (j.contains("IsUsableItem")) {
        if (!j["IsUsableItem"].is_boolean()) throw Fault{where + ".IsUsableItem must be true or false"};
        m.IsUsableItem = j["IsUsableItem"].get<bool>();
    }
    if (!(m.driverDistance > 0)) throw Fault{where + ".driverDistance must be above 0"};
    if (!(m.turnTime > 0)) throw Fault{where + ".turnTime must be above 0"};
    if (!(m.arrowSpeed > 0)) throw Fault{where + ".arrowSpeed must be above 0"};
    // Equal powers are allowed, so 3 and 3 pass while 4 and 2 fail. Giving only one of the two
    // checks it against the default of the other.
    if (m.minWindPower < 0 || m.maxWindPower < m.minWindPower)
        throw Fault{where + ": the wind powers must be 0 <= minWindPower <= maxWindPower"};
    if (j.contains("usableWindDirect")) {
        const auto& d = j["usableWindDirect"];
        if (!d.is_object()) throw Fault{where + ".usableWindDirect must be an object"};
        UsableWindDirection& u = m.usableWindDirect;
        struct Key {
            const char* name;
            bool* field;
        } keys[] = {{"Up", &u.Up},         {"Down", &u.Down},         {"Left", &u.Left},   {"LeftUp", &u.LeftUp},
                    {"LeftDown", &u.LeftDown}, {"Right", &u.Right}, {"RightUp", &u.RightUp}, {"RightDown", &u.RightDown}};
        // Goes through the keys of the file and not through the table, so a misspelt direction is
        // reported instead of ignored. Directions that are not listed keep their defaults.
        for (const auto& [key, value] : d.items()) {
            bool known = false;
            for (auto& k : keys)
                if (key == k.name) {
                    if (!value.is_boolean()) throw Fault{where + ".usableWindDirect." + key + " must be true or false"};
                    *k.field = value.get<bool>();
                    known = true;
                }
            if (!known) throw Fault{where + ".usableWindDirect." + key + " is no wind direction"};
        }
        // Tested on the fields after the loop, so directions left on by default count too.
        bool any = false;
        for (auto& k : keys) any = any || *k.field;
        if (!any) throw Fault{where + ".usableWindDirect must allow at least one direction"};
    }
    return m;
}

// Each course file's rows, read once per process (the files do not change while it runs).
const std::vector<MapDetaile>& AllMatchRows() {
    // Since this runs once, a course file that fails here stays without maps until the process
    // ends.
    static const std::vector<MapDetaile> rows = [] {
        std::vector<MapDetaile> out;
        for (const std::string& name : CourseNames()) {
            auto text = engine::File::ReadAllText(CourseFolder() + "/" + name + ".json");
            if (!text) continue;
            std::string error;
            auto maps = ParseMatchMaps(*text, error);
            if (!maps) {
                engine::Log::Error("[Courses] " + name + ": " + error);
                continue;
            }
            // Names are unique within one file only; the same name in two files is sorted out in
            // LoadMatchMaps.
            out.insert(out.end(), maps->begin(), maps->end());
        }
        return out;
    }();
    return rows;
}
}  // namespace

// An empty list and an empty optional mean different things: the first is a course without match
// maps, the second is a fault described in error.
std::optional<std::vector<MapDetaile>> ParseMatchMaps(const std::string& courseText, std::string& error) {
    std::vector<MapDetaile> out;
    try {
        auto j = nlohmann::json::parse(courseText);
        if (!j.is_object() || !j.contains("match")) return out;
        const auto& m = j["match"];
        if (!m.is_object()) throw Fault{"match must be an object"};
        if (!m.contains("maps") || !m["maps"].is_array() || m["maps"].empty())
            throw Fault{"match.maps must list at least one map"};
        for (size_t i = 0; i < m["maps"].size(); ++i) {
            MapDetaile row = ReadRow(m["maps"][i], "match.maps[" + std::to_string(i) + "]");
            // Maps are later looked up by name, so a second row with the same name is refused.
            for (const auto& seen : out)
                if (seen.mapName == row.mapName) throw Fault{"match.maps names '" + row.mapName + "' twice"};
            out.push_back(row);
        }
    } catch (const Fault& f) {
        error = f.what;
        return std::nullopt;
    } catch (const std::exception& e) {
        error = std::string("the course file does not read: ") + e.what();
        return std::nullopt;
    }
    return out;
}

void LoadMatchMaps() {
    GameSetting* gs = GameSetting::Existing();
    if (!gs) return;
    for (const MapDetaile& row : AllMatchRows()) {
        bool known = false;
        // A map already in the settings wins over one from a file. The list is searched again for
        // each row, including rows just added, so of two files with the same map name the first in
        // sorted order is kept.
        for (const auto& have : gs->mapInfoList)
            if (have && have->mapName == row.mapName) known = true;
        // The settings get their own copy, so changing a map there does not alter the cached rows.
        if (!known) gs->mapInfoList.push_back(std::make_shared<MapDetaile>(row));
    }
}

void SetupMatchCourse() {
    // Has to come before LoadMatchMaps, which does nothing while no settings exist.
    if (!GameSetting::Existing()) GameSetting::Instance();
    LoadMatchMaps();
    NetworkManager* nm = NetworkManager::Instance();
    // The maps are loaded in any case; a map is selected only for a multiplayer or AI match that
    // has a tee name.
    if (!nm || (!nm->IsMultiPlay() && !nm->IsAIPlay()) || nm->MatchTeeName().empty()) return;
    const MapDetaile* current = GameSetting::Instance()->CurrentMap();
    // The tee name doubles as the map name. If that map is already current, it is not set a second
    // time.
    if (!current || current->mapName != nm->MatchTeeName()) GameSetting::Instance()->SetMapDetaile(nm->MatchTeeName(), nm->GameType());
}

}  // namespace golf::content
