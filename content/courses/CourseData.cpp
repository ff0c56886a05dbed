/*
 * Turns the JSON text of a course into a CourseData, or into one message that says what is wrong
 * and where. ParseCourse drives the work: it hands each part of the document to a reader, and the
 * readers build their values from a few small checked getters. A path such as "tees[0].fieldGuide"
 * is passed down and extended on the way, so a fault deep inside can name its place. Faults travel
 * as exceptions and stop at ParseCourse, which turns them into an error text and an empty result.
 * LoadCourse puts file access in front of that, and CourseNames lists the names it can be asked
 * for.
 */
#include "content/courses/CourseData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/platform/DataFolder.h"
#include "game/core/Json.h"
#include "engine/platform/ContentDir.h"

namespace golf::content {
namespace {

using engine::Vector3;

// Derives from std::runtime_error so that the one std::exception handler in ParseCourse catches
// these faults together with those the JSON library throws.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Texts, booleans and null are refused, not converted. The value is checked as a double and only
// then narrowed to float.
float Num(const Json& j, const std::string& where) {
    if (!j.is_number()) throw Fault(where + " must be a number");
    double v = j.get<double>();
    if (!std::isfinite(v)) throw Fault(where + " must be finite");
    return static_cast<float>(v);
}

// The default stands in for an absent key only. A key that is present with a wrong type, null
// included, still goes through Num and is a fault.
float NumOr(const Json& obj, const char* key, float def, const std::string& where) {
    auto it = obj.find(key);
    return it == obj.end() ? def : Num(*it, where + "." + key);
}

// A null value fails the array test, so callers can pass an empty Json for a missing key and get a
// fault that names it.
Vector3 Vec(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw Fault(where + " must be an array of three numbers");
    return {Num(j[0], where + "[0]"), Num(j[1], where + "[1]"), Num(j[2], where + "[2]")};
}

Vector3 VecOr(const Json& obj, const char* key, Vector3 def, const std::string& where) {
    auto it = obj.find(key);
    return it == obj.end() ? def : Vec(*it, where + "." + key);
}

// The required flag and the default matter only when the key is absent. A present value must be a
// text, and an empty text is accepted.
std::string Str(const Json& obj, const char* key, const std::string& where, bool required = true,
                const std::string& def = "") {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) throw Fault(where + "." + key + " is missing");
        return def;
    }
    if (!it->is_string()) throw Fault(where + "." + key + " must be a text");
    return it->get<std::string>();
}

// The value must be written as an integer: 8 passes, 8.0 and "8" do not. Unlike the getters with a
// default, this one always needs its key, so a caller with an optional layer has to test for the
// key first.
int Layer(const Json& obj, const std::string& where) {
    auto it = obj.find("layer");
    if (it == obj.end()) throw Fault(where + ".layer is missing");
    if (!it->is_number_integer()) throw Fault(where + ".layer must be a whole number");
    int layer = it->get<int>();
    if (layer < 0 || layer > 31) throw Fault(where + ".layer must be 0 to 31");
    return layer;
}

// Returns a reference into parent, so the result lives only as long as the parent document does.
const Json& Obj(const Json& parent, const char* key, const std::string& where) {
    auto it = parent.find(key);
    if (it == parent.end() || !it->is_object()) throw Fault(where + "." + key + " must be an object");
    return *it;
}

// A rectangle of the ground plane split into cells, each corner at its own height.
void ExpandHeightmap(const Json& h, SurfaceData& s, const std::string& where) {
    if (!h.is_object()) throw Fault(where + " must be an object");
    auto origin = h.find("origin");
    auto size = h.find("size");
    // The origin and the size have two parts because they lie in the ground plane; the y of each
    // corner comes from the heights instead.
    if (origin == h.end() || !origin->is_array() || origin->size() != 2) throw Fault(where + ".origin must be [x, z]");
    if (size == h.end() || !size->is_array() || size->size() != 2) throw Fault(where + ".size must be [width, length]");
    const float x0 = Num((*origin)[0], where + ".origin[0]"), z0 = Num((*origin)[1], where + ".origin[1]");
    const float w = Num((*size)[0], where + ".size[0]"), l = Num((*size)[1], where + ".size[1]");
    if (w <= 0 || l <= 0) throw Fault(where + ".size must be positive");
    // Without "cells" the whole rectangle is a single cell, which makes a flat patch of two
    // triangles when no heights are given.
    int nx = 1, nz = 1;
    if (auto cells = h.find("cells"); cells != h.end()) {
        if (!cells->is_array() || cells->size() != 2 || !(*cells)[0].is_number_integer() ||
            !(*cells)[1].is_number_integer())
            throw Fault(where + ".cells must be [across, along] whole numbers");
        nx = (*cells)[0].get<int>();
        nz = (*cells)[1].get<int>();
        if (nx < 1 || nz < 1 || nx > 512 || nz > 512) throw Fault(where + ".cells must be 1 to 512 each");
    }
    const float base = NumOr(h, "height", 0.0f, where);
    // Heights belong to corners, not cells, so there is one more per direction: 2 by 1 cells need
    // 3 * 2 = 6. All of them start at the base height, which is what remains when "heights" is
    // absent.
    std::vector<float> heights(static_cast<size_t>((nx + 1) * (nz + 1)), base);
    if (auto hs = h.find("heights"); hs != h.end()) {
        if (!hs->is_array() || hs->size() != heights.size())
            throw Fault(where + ".heights must hold (across+1)*(along+1) numbers");
        // Listed heights are offsets from the base: with "height" 2, an entry of 0.5 puts its
        // corner at 2.5.
        for (size_t i = 0; i < heights.size(); ++i) heights[i] = base + Num((*hs)[i], where + ".heights");
    }
    // Triangle indices count from the start of the surface's vertex list, so the vertices already
    // in it are the offset for the new ones.
    const size_t first = s.vertices.size();
    // x runs fastest, and the heights list and the index formula below rely on the same order.
    // With x0 = -10, w = 20 and nx = 4, the corner ix = 1 lies at -10 + 20 * 1 / 4 = -5.
    for (int iz = 0; iz <= nz; ++iz)
        for (int ix = 0; ix <= nx; ++ix)
            s.vertices.push_back({x0 + w * static_cast<float>(ix) / static_cast<float>(nx),
                                  heights[static_cast<size_t>(iz * (nx + 1) + ix)],
                                  z0 + l * static_cast<float>(iz) / static_cast<float>(nz)});
    auto at = [&](int ix, int iz) { return static_cast<int>(first) + iz * (nx + 1) + ix; };
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
            // a and b are the cell's corners at the lower z, c and d those at the higher z. Both
            // triangles wind the same way, and (c - a) x (b - a) points along +y, so the ground
            // faces up. A single cell gives 0, 2, 1 and 1, 2, 3. Changing the order in one
            // triangle would turn it over.
            int a = at(ix, iz), b = at(ix + 1, iz), c = at(ix, iz + 1), d = at(ix + 1, iz + 1);
            s.triangles.insert(s.triangles.end(), {a, c, b, b, c, d});
        }
}

// Both ways to describe a surface end in the same form, a vertex list and index triples, so users
// of SurfaceData need not know which one the file used.
SurfaceData ReadSurface(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where + " must be an object");
    SurfaceData s;
    s.name = Str(j, "name", where);
    s.layer = Layer(j, where);
    // An absent colour leaves the optional empty, which is different from any colour given here.
    // Alpha is not read and is set to 1.
    if (auto c = j.find("color"); c != j.end()) {
        if (!c->is_array() || c->size() != 3) throw Fault(where + ".color must be [r, g, b] from 0 to 1");
        s.color = engine::Color{Num((*c)[0], where + ".color"), Num((*c)[1], where + ".color"),
                                Num((*c)[2], where + ".color"), 1.0f};
    }
    const bool hasMap = j.contains("heightmap"), hasMesh = j.contains("mesh");
    // Equal flags mean that both forms are given or neither is, so one comparison refuses both
    // cases.
    if (hasMap == hasMesh) throw Fault(where + " needs exactly one of heightmap and mesh");
    if (hasMap) {
        ExpandHeightmap(j["heightmap"], s, where + ".heightmap");
    } else {
        const Json& m = Obj(j, "mesh", where);
        auto v = m.find("vertices");
        auto t = m.find("triangles");
        if (v == m.end() || !v->is_array()) throw Fault(where + ".mesh.vertices must be an array");
        // An empty list passes this test, since 0 % 3 is 0; the check for no triangles at the end
        // of the function refuses it.
        if (t == m.end() || !t->is_array() || t->size() % 3 != 0)
            throw Fault(where + ".mesh.triangles must be an array of index triples");
        // The vertices have to be read before the triangles, because each index is checked against
        // the number of vertices.
        for (size_t i = 0; i < v->size(); ++i) s.vertices.push_back(Vec((*v)[i], where + ".mesh.vertices"));
        for (const auto& idx : *t) {
            if (!idx.is_number_integer()) throw Fault(where + ".mesh.triangles must hold whole numbers");
            int k = idx.get<int>();
            if (k < 0 || k >= static_cast<int>(s.vertices.size()))
                throw Fault(where + ".mesh.triangles has an index out of range");
            s.triangles.push_back(k);
        }
    }
    if (s.triangles.empty()) throw Fault(where + " has no triangles");
    return s;
}

VolumeData ReadVolume(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where + " must be an object");
    VolumeData v;
    v.name = Str(j, "name", where);
    v.tag = Str(j, "tag", where, false, "Untagged");
    v.layer = Layer(j, where);
    // A missing "center" or "size" becomes a null value here, which Vec refuses, so both keys are
    // required although they are read with a fallback.
    v.center = Vec(j.value("center", Json()), where + ".center");
    v.size = Vec(j.value("size", Json()), where + ".size");
    if (v.size.x <= 0 || v.size.y <= 0 || v.size.z <= 0) throw Fault(where + ".size must be positive");
    v.yaw = NumOr(j, "yaw", 0.0f, where);
    // An absent key keeps the default of VolumeData, which is a trigger; a solid box must say
    // false.
    if (auto t = j.find("trigger"); t != j.end()) {
        if (!t->is_boolean()) throw Fault(where + ".trigger must be true or false");
        v.trigger = t->get<bool>();
    }
    return v;
}

TeeData ReadTee(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where + " must be an object");
    TeeData t;
    t.name = Str(j, "name", where);
    if (auto a = j.find("active"); a != j.end()) {
        if (!a->is_boolean()) throw Fault(where + ".active must be true or false");
        t.active = a->get<bool>();
    }
    t.position = Vec(j.value("position", Json()), where + ".position");
    t.yaw = NumOr(j, "yaw", 0.0f, where);
    // Without these keys, peg and respawn are zero, the tee's own origin. The camera point instead
    // passes its present value as the default, so the offset set in TeeData stays.
    t.peg = VecOr(j, "peg", {}, where);
    t.respawn = VecOr(j, "respawn", {}, where);
    t.cameraPoint = VecOr(j, "cameraPoint", t.cameraPoint, where);
    // Stays empty when the key is absent, so a tee without a field spot can be told from one whose
    // spot is at zero.
    if (j.contains("fieldSpot")) t.fieldSpot = Vec(j["fieldSpot"], where + ".fieldSpot");
    const Json& g = Obj(j, "fieldGuide", where);
    const std::string gw = where + ".fieldGuide";
    t.guidePosition = VecOr(g, "position", {}, gw);
    // "points" and "spacing" may both be given. Named points come first and the spaced ones are
    // appended, with no sorting and no check for duplicates.
    if (auto pts = g.find("points"); pts != g.end()) {
        if (!pts->is_array()) throw Fault(gw + ".points must be an array");
        for (size_t i = 0; i < pts->size(); ++i) {
            const std::string pw = gw + ".points[" + std::to_string(i) + "]";
            const Json& p = (*pts)[i];
            if (!p.is_object()) throw Fault(pw + " must be an object");
            t.guidePoints.push_back({Str(p, "name", pw), Vec(p.value("position", Json()), pw + ".position")});
        }
    }
    // evenly spaced points straight down the course: {"from": 0, "to": 1100, "step": 25}
    if (auto sp = g.find("spacing"); sp != g.end()) {
        const std::string sw = gw + ".spacing";
        if (!sp->is_object()) throw Fault(sw + " must be an object");
        const float from = NumOr(*sp, "from", 0.0f, sw), to = NumOr(*sp, "to", 0.0f, sw);
        const float step = NumOr(*sp, "step", 0.0f, sw);
        // The step defaults to 0, so a spacing without one is refused here. The ratio limits how
        // many points one line can ask for: 0 to 1100 with a step of 0.1 would be about 11000
        // steps and fails.
        if (step <= 0 || to < from || (to - from) / step > 10000) throw Fault(sw + " needs from <= to and a step > 0");
        // Both ends are included: 0 to 1100 by 25 gives 45 points. The small allowance keeps the
        // last point when repeated adding ends slightly above "to".
        for (float y = from; y <= to + 1e-3f; y += step) {
            char name[32];
            // %g drops trailing zeros, so the point at 25 is named "25" and not "25.000000".
            std::snprintf(name, sizeof name, "%g", static_cast<double>(y));
            t.guidePoints.push_back({name, Vector3{0, 0, y}});
        }
    }
    if (t.guidePoints.empty()) throw Fault(gw + " has no points");
    return t;
}

// Writes over a template that already holds its defaults. Each read passes the field's present
// value as the fallback, so a file needs to list only what it changes.
void ReadBall(const Json& j, BallTemplateData& b, const std::string& where) {
    if (!j.is_object()) throw Fault(where + " must be an object");
    b.radius = NumOr(j, "radius", b.radius, where);
    if (b.radius <= 0) throw Fault(where + ".radius must be positive");
    // The key is tested first because Layer treats a missing one as a fault, while here the
    // default layer should stay.
    if (j.contains("layer")) b.layer = Layer(j, where);
    b.bodyMass = NumOr(j, "bodyMass", b.bodyMass, where);
    if (b.bodyMass <= 0) throw Fault(where + ".bodyMass must be positive");
    b.bodyDrag = NumOr(j, "bodyDrag", b.bodyDrag, where);
    b.bodyAngularDrag = NumOr(j, "bodyAngularDrag", b.bodyAngularDrag, where);
    b.friction = NumOr(j, "friction", b.friction, where);
    b.bounciness = NumOr(j, "bounciness", b.bounciness, where);
    BallSettings& t = b.settings;
    auto positive = [&](const char* key, float& value) {
        // The limit is tested after the fallback, so it applies to a default as well as to a value
        // from the file.
        value = NumOr(j, key, value, where);
        if (value <= 0) throw Fault(where + "." + key + " must be positive");
    };
    auto notNegative = [&](const char* key, float& value) {
        value = NumOr(j, key, value, where);
        if (value < 0) throw Fault(where + "." + key + " must not be negative");
    };
    positive("time", t.time);
    notNegative("perfectAngle", t.perfectAngle);
    notNegative("OBAngle", t.OBAngle);
    notNegative("mass", t.mass);
    notNegative("airResitValue", t.airResitValue);
    t.lift = NumOr(j, "lift", t.lift, where);
    t.launchTorque = NumOr(j, "launchTorque", t.launchTorque, where);
    notNegative("maxAngularVelocity", t.maxAngularVelocity);
    notNegative("startFrictionFactor", t.startFrictionFactor);
    t.minRollingDecay = NumOr(j, "minRollingDecay", t.minRollingDecay, where);
    // 1 is allowed and 0 is not, so neither helper above fits and the range is tested by hand.
    if (t.minRollingDecay <= 0 || t.minRollingDecay > 1) throw Fault(where + ".minRollingDecay must be above 0 and at most 1");
    notNegative("stopDistance", t.stopDistance);
    notNegative("stopSqrSpeed", t.stopSqrSpeed);
    positive("waterStopTime", t.waterStopTime);
    positive("coastTime", t.coastTime);
    b.driverDistance = NumOr(j, "driverDistance", b.driverDistance, where);
    b.perfectBonusPercent = NumOr(j, "perfectBonusPercent", b.perfectBonusPercent, where);
    b.ballWindResistPercent = NumOr(j, "ballWindResistPercent", b.ballWindResistPercent, where);
    b.backspinPercent = NumOr(j, "backspinPercent", b.backspinPercent, where);
    b.windHorizontalPower = NumOr(j, "windHorizontalPower", b.windHorizontalPower, where);
    // The key is spelled as in the code and must be written that way in the file. The keys inside
    // are optional one by one.
    if (auto p = j.find("prictions"); p != j.end()) {
        const std::string pw = where + ".prictions";
        if (!p->is_object()) throw Fault(pw + " must be an object");
        Priction& f = b.prictions;
        f.fairway = NumOr(*p, "fairway", f.fairway, pw);
        f.rough = NumOr(*p, "rough", f.rough, pw);
        f.road = NumOr(*p, "road", f.road, pw);
        f.grass = NumOr(*p, "grass", f.grass, pw);
        f.leaf = NumOr(*p, "leaf", f.leaf, pw);
        f.bunker = NumOr(*p, "bunker", f.bunker, pw);
        f.asphalt = NumOr(*p, "asphalt", f.asphalt, pw);
        f.fairway2 = NumOr(*p, "fairway2", f.fairway2, pw);
    }
}

}  // namespace

// The error text is written only on failure. The first try covers the syntax of the text and marks
// its message with "not JSON"; the second covers the content.
std::optional<CourseData> ParseCourse(const std::string& text, std::string& error) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("not JSON: ") + e.what();
        return std::nullopt;
    }
    try {
        if (!j.is_object()) throw Fault("the course must be an object");
        // Filled as a local and returned only at the end, so a fault in the last tee or the ball
        // discards everything read before it.
        CourseData c;
        c.name = Str(j, "name", "course");
        c.gravity = VecOr(j, "gravity", c.gravity, "course");
        c.groundFriction = NumOr(j, "groundFriction", c.groundFriction, "course");
        c.groundBounciness = NumOr(j, "groundBounciness", c.groundBounciness, "course");
        // The return type is spelled out because a lambda would otherwise return the array by
        // value and copy it.
        auto list = [&](const char* key) -> const Json& {
            auto it = j.find(key);
            if (it == j.end() || !it->is_array()) throw Fault(std::string("course.") + key + " must be an array");
            return *it;
        };
        const Json& surfaces = list("surfaces");
        for (size_t i = 0; i < surfaces.size(); ++i)
            c.surfaces.push_back(ReadSurface(surfaces[i], "surfaces[" + std::to_string(i) + "]"));
        // Volumes may be left out, but if the key is there it must be an array. Surfaces and tees
        // are required, and only the tees must also be non-empty.
        if (j.contains("volumes")) {
            const Json& volumes = list("volumes");
            for (size_t i = 0; i < volumes.size(); ++i)
                c.volumes.push_back(ReadVolume(volumes[i], "volumes[" + std::to_string(i) + "]"));
        }
        const Json& tees = list("tees");
        for (size_t i = 0; i < tees.size(); ++i) c.tees.push_back(ReadTee(tees[i], "tees[" + std::to_string(i) + "]"));
        if (c.tees.empty()) throw Fault("course.tees is empty");
        if (j.contains("ball")) ReadBall(j["ball"], c.ball, "ball");
        return c;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::string CourseFolder() { return engine::ContentPath("courses"); }

// Failures in the name, the file and the content all come back as an empty result with a text in
// error.
std::optional<CourseData> LoadCourse(const std::string& name, std::string& error) {
    // a course name is a plain file name: no folder parts may reach the path
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
        error = "'" + name + "' is not a course name";
        return std::nullopt;
    }
    const std::string path = CourseFolder() + "/" + name + ".json";
    auto text = engine::File::ReadAllText(path);
    if (!text) {
        error = "no course file " + path;
        return std::nullopt;
    }
    auto course = ParseCourse(*text, error);
    // ParseCourse knows only places inside the document, so the path is put in front, as in
    // "<path>: tees[0].name is missing".
    if (!course) error = path + ": " + error;
    return course;
}

std::vector<std::string> CourseNames() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception, and so an empty list. The stem drops ".json", which LoadCourse adds again.
    for (const auto& entry : std::filesystem::directory_iterator(CourseFolder(), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory iteration has no defined order; sorting makes the list the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace golf::content
