// `golf --ui-script FILE`: the scripted UI driver. One command a line, run in order on the game
// from its first scene; one JSON line per command on stdout ({"step","cmd","ok","detail"}).
// Exit 0 when every command passed, 3 at the first failed one, 4 when --timeout wall seconds pass.
//
//   tap PATH                      press and release at the object's centre (through the event system)
//   swipe PATH DX DY SECONDS      press at the centre, move by (DX, DY) screen pixels, release
//   back                          press and release the back key (Escape)
//   wait SECONDS                  let engine time pass
//   wait-until PATH active|inactive|text=TEXT [TIMEOUT]   (TIMEOUT engine seconds, default 10)
//   expect-text PATH TEXT         the object's text (or its first text below it) is TEXT
//   expect-active PATH            the object is active in the hierarchy
//   read PATH                     never fails: "absent", or "active"/"inactive" and " text=TEXT" when it has one
//   clock UTC                     the store's UTC clock stands at UTC (2026-12-27T12:00:00.000Z) from now on
//   shot NAME                     a PNG of the frame into --shots-dir (NAME.png)
//   dump NAME                     the draw list's texts and rectangles as JSON into --shots-dir (NAME.json)
//
// PATH names an object from its scene root: "MainScreenGroup/home/MapPanel"; a path with blanks
// goes in double quotes. Empty lines and lines starting with "#" are skipped.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/golf/AccountOptions.h"
#include "app/golf/AppOptions.h"
#include "app/golf/Startup.h"
#include "app/golf/UiDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/UtcClock.h"
#include "game/account/AccountRules.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/DrawList.h"
#include "game/account/LoginManager.h"

namespace golf::app {

namespace {

constexpr float kDt = kFrameSeconds;

struct Outcome {
    bool ok = false;
    std::string detail;
};

// The words of a line; a word in double quotes may hold blanks (a path such as
// "MainScreenGroup/leaderboard/.../[Position] 142 POSITION"). `ends` gets where each word ends.
std::vector<std::string> Tokens(const std::string& line, std::vector<size_t>* ends = nullptr) {
    std::vector<std::string> t;
    size_t i = 0;
    while (true) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote runs to the end of the line; the min below then keeps `i` from
            // passing it.
            if (close == std::string::npos) close = line.size();
            w = line.substr(i + 1, close - i - 1);
            i = std::min(line.size(), close + 1);
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w.push_back(line[i++]);
        }
        t.push_back(w);
        if (ends) ends->push_back(i);
    }
    return t;
}

// The text after the first `n` words of the line.
std::string RestAfter(const std::string& line, int n) {
    std::vector<size_t> ends;
    auto t = Tokens(line, &ends);
    // Cuts the raw line rather than joining words, so blanks and quotes inside the rest survive:
    // `expect-text "A/b c" Hole 3` with n = 2 leaves `Hole 3`. n = 0 only trims the line, and an n
    // beyond the last word gives an empty rest.
    size_t i = n <= 0 ? 0 : n <= static_cast<int>(ends.size()) ? ends[static_cast<size_t>(n - 1)] : line.size();
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::string rest = line.substr(i);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
    return rest;
}

bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole word must be a finite number: `5s`, an empty word and `inf` all fail, though `out`
    // is written even then.
    return end && *end == '\0' && end != s.c_str() && std::isfinite(out);
}

// Runs one script line at a time against the engine. Commands that need time go through Step, so
// each frame waits for backend replies and gives the login button its chance. The frame loops also
// stop once the wall-clock limit is passed, leaving RunUiScript to report that over the command's
// own result.
class Driver {
public:
    Driver(engine::Engine& e, engine::SoftwareRenderer* image) : engine_(e), image_(image) {}

    bool TimedOut() const { return WallSeconds() > AccountOptions::Current().timeout; }

    void Frames(int n) {
        for (int i = 0; i < n && !TimedOut(); ++i) Step();
    }
    void Step() {
        StepWaitingForBackend(engine_, kDt);
        PressLogin();
    }
    // Engine seconds, frame by frame.
    void Pass(double seconds) {
        // The end is fixed once and compared with a tolerance of 1e-9, so a sum of 1/60 steps that
        // lands a hair below it does not cost an extra frame. `wait 0` steps none.
        const double end = engine_.TimeSinceStart() + seconds;
        while (engine_.TimeSinceStart() + 1e-9 < end && !TimedOut()) Step();
    }

    Outcome Run(const std::string& line) {
        // The line must hold at least one word, since t[0] is read unchecked; RunUiScript skips
        // blank lines. The word count is part of the match, so `tap` with an unquoted path that
        // has blanks ends up as malformed.
        auto t = Tokens(line);
        const std::string& cmd = t[0];
        if (cmd == "tap" && t.size() == 2) return Tap(t[1]);
        if (cmd == "swipe" && t.size() == 5) return Swipe(t[1], t[2], t[3], t[4]);
        if (cmd == "back" && t.size() == 1) {
            engine::Input::InjectKey(engine::KeyCode::Escape, true);
            Frames(1);
            engine::Input::InjectKey(engine::KeyCode::Escape, false);
            Frames(2);
            return {true, "back key"};
        }
        if (cmd == "wait" && t.size() == 2) {
            double s;
            if (!ParseNumber(t[1], s) || s < 0) return {false, "wait needs seconds >= 0"};
            Pass(s);
            return {true, "waited " + t[1] + " s"};
        }
        if (cmd == "wait-until" && t.size() >= 3) return WaitUntil(line, t);
        // The wanted text is cut from the raw line, so it needs no quotes, and quotes written
        // there are compared as text. With nothing after the path the wanted text is empty.
        if (cmd == "expect-text" && t.size() >= 2) return ExpectText(t[1], RestAfter(line, 2));
        if (cmd == "expect-active" && t.size() == 2) {
            auto* go = FindByPath(t[1]);
            if (!go) return {false, "no object " + t[1]};
            return {go->ActiveInHierarchy(), go->ActiveInHierarchy() ? "active" : "inactive"};
        }
        if (cmd == "clock" && t.size() == 2) {
            auto at = account::ParseDateTime(t[1]);
            if (!at) return {false, "clock needs a UTC time like 2026-12-27T12:00:00.000Z"};
            // The frame lets the game run once on the fixed time before the next command looks at
            // it.
            engine::UtcClock::Fix(*at);
            Frames(1);
            return {true, "clock at " + t[1]};
        }
        if (cmd == "read" && t.size() == 2) return Read(t[1]);
        if (cmd == "shot" && t.size() == 2) return Shot(t[1]);
        if (cmd == "dump" && t.size() == 2) return Dump(t[1]);
        return {false, "unknown or malformed command"};
    }

private:
    Outcome Tap(const std::string& path) {
        auto* go = FindByPath(path);
        engine::Vector2 at;
        if (!go) return {false, "no object " + path};
        if (!go->ActiveInHierarchy()) return {false, path + " is not active"};
        if (!ScreenCentre(go, at)) return {false, path + " has no rectangle"};
        // Press and release go in as separate events with a frame between them, so the touch is
        // down for a whole frame; the two frames after give the UI time to react before the next
        // command.
        engine::Input::InjectTouchDown(at);
        Frames(1);
        engine::Input::InjectTouchUp(at);
        Frames(2);
        char buf[64];
        std::snprintf(buf, sizeof buf, "at %.0f,%.0f", at.x, at.y);
        return {true, buf};
    }

    Outcome Swipe(const std::string& path, const std::string& sdx, const std::string& sdy, const std::string& ssec) {
        double dx, dy, sec;
        if (!ParseNumber(sdx, dx) || !ParseNumber(sdy, dy) || !ParseNumber(ssec, sec) || sec < 0)
            return {false, "swipe needs DX DY SECONDS"};
        auto* go = FindByPath(path);
        engine::Vector2 at;
        if (!go) return {false, "no object " + path};
        if (!ScreenCentre(go, at)) return {false, path + " has no rectangle"};
        engine::Input::InjectTouchDown(at);
        Frames(1);
        // At least one move, even for 0 seconds; 0.5 seconds gives 30 frames. Rounding keeps a
        // quotient just under a whole number from losing a frame.
        int frames = std::max(1, static_cast<int>(std::lround(sec / kDt)));
        for (int i = 1; i <= frames; ++i) {
            // `i` runs from 1 to `frames`, so the last move already stands at the full offset and
            // the release comes at that same point. With DX 300 and 30 frames each move adds 10
            // pixels.
            float f = static_cast<float>(i) / frames;
            engine::Input::InjectTouchMove({at.x + static_cast<float>(dx) * f, at.y + static_cast<float>(dy) * f});
            Frames(1);
        }
        engine::Input::InjectTouchUp({at.x + static_cast<float>(dx), at.y + static_cast<float>(dy)});
        Frames(2);
        return {true, "from " + std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y))};
    }

    // Tests a wait-until condition now and leaves in `seen` what was found, which becomes the
    // command's detail on success and follows "still " on failure. An absent object counts as
    // inactive, so waiting for a popup to go works whether it is hidden or removed.
    static bool Holds(const std::string& path, const std::string& cond, std::string& seen) {
        auto* go = FindByPath(path);
        if (!go) {
            seen = "absent";
            return cond == "inactive";
        }
        bool active = go->ActiveInHierarchy();
        if (cond == "active" || cond == "inactive") {
            seen = active ? "active" : "inactive";
            return (cond == "active") == active;
        }
        std::string text;
        seen = TextOf(go, text) ? "text=" + text : "no text";
        // rfind at position 0 is a starts-with test; the 5 characters of `text=` are then cut off
        // and the rest must match exactly.
        return cond.rfind("text=", 0) == 0 && text == cond.substr(5);
    }

    Outcome WaitUntil(const std::string& line, const std::vector<std::string>& t) {
        std::string cond = RestAfter(line, 2);
        double timeout = 10;
        double n;
        // The third word belongs to the condition, so a timeout needs a fourth. In `wait-until A
        // text=Hole 3 20` the 20 becomes the timeout and the trimmed condition is `text=Hole 3`; a
        // text whose last word is a number therefore needs its timeout written out.
        if (t.size() >= 4 && ParseNumber(t.back(), n)) {
            timeout = n;
            cond = cond.substr(0, cond.size() - t.back().size());
            while (!cond.empty() && std::isspace(static_cast<unsigned char>(cond.back()))) cond.pop_back();
        }
        if (cond != "active" && cond != "inactive" && cond.rfind("text=", 0) != 0)
            return {false, "wait-until needs active, inactive or text=TEXT"};
        const double end = engine_.TimeSinceStart() + timeout;
        std::string seen;
        // Looks before the first step and again after the last, so a condition that already holds
        // costs no frame, and one that comes true in the final frame still passes.
        while (!Holds(t[1], cond, seen)) {
            if (engine_.TimeSinceStart() >= end || TimedOut()) return {false, "still " + seen};
            Step();
        }
        return {true, seen};
    }

    Outcome ExpectText(const std::string& path, const std::string& want) {
        auto* go = FindByPath(path);
        if (!go) return {false, "no object " + path};
        std::string text;
        if (!TextOf(go, text)) return {false, path + " has no text"};
        return {text == want, "text=" + text};
    }

    static Outcome Read(const std::string& path) {
        auto* go = FindByPath(path);
        if (!go) return {true, "absent"};
        std::string text, detail = go->ActiveInHierarchy() ? "active" : "inactive";
        if (TextOf(go, text)) detail += " text=" + text;
        return {true, detail};
    }

    std::string Into(const std::string& name, const char* ext) const {
        return AccountOptions::Current().shotsDir + "/" + name + ext;
    }

    Outcome Shot(const std::string& name) {
        if (!image_) return {false, "no renderer"};
        // RunUiScript turns off drawing every frame, so the picture has to be drawn here before it
        // can be saved.
        image_->RenderNow();
        std::string path = Into(name, ".png");
        if (!image_->SavePng(path)) return {false, "cannot write " + path};
        return {true, path};
    }

    Outcome Dump(const std::string& name) {
        std::vector<engine::UIDrawItem> items;
        engine::ui::CollectDrawList(engine::Screen::Width(), engine::Screen::Height(), items);
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        for (auto& it : items) {
            nlohmann::ordered_json e;
            e["kind"] = it.kind == engine::UIDrawItem::Text ? "text" : "quad";
            if (it.kind == engine::UIDrawItem::Text) e["text"] = it.text;
            e["rect"] = {std::lround(it.x), std::lround(it.y), std::lround(it.w), std::lround(it.h)};
            j.push_back(e);
        }
        std::string path = Into(name, ".json");
        std::ofstream out(path);
        // The stream does not create folders, so a missing --shots-dir ends here.
        if (!out) return {false, "cannot write " + path};
        out << j.dump(1) << "\n";
        return {true, path + " (" + std::to_string(items.size()) + " items)"};
    }

    void PressLogin();

    engine::Engine& engine_;
    engine::SoftwareRenderer* image_;
    bool pressed_ = false;
    float shownFor_ = 0;
};

// The --login button, pressed once when the login popup has opened.
void Driver::PressLogin() {
    const std::string& kind = AccountOptions::Current().login;
    if (kind.empty() || pressed_) return;
    auto* lm = LoginManager::Existing();
    if (!lm || !lm->loginPopup || !lm->loginPopup->IsDisplayed()) {
        // A popup that closes starts the count again, so the half second is measured over one
        // unbroken showing.
        shownFor_ = 0;
        return;
    }
    shownFor_ += kDt;
    if (shownFor_ < 0.5f) return;
    std::string name = kind == "guest" ? "GuestLoginButton" : kind == "social" ? "SocialLoginButton" : "PlatformLoginButton";
    auto* root = lm->loginPopup->GetGameObject();
    std::vector<engine::GameObject*> stack{root};
    // A stack instead of recursion: the last child pushed comes off first, so of two siblings with
    // the wanted name the later one is found.
    while (!stack.empty()) {
        auto* go = stack.back();
        stack.pop_back();
        if (go->Name() == name) {
            engine::Vector2 at;
            if (ScreenCentre(go, at)) {
                engine::Input::InjectTap(at);
                pressed_ = true;
            }
            // Also taken when the button has no rectangle; `pressed_` is then still false and the
            // next frame searches again.
            return;
        }
        for (int i = 0; i < go->GetTransform()->ChildCount(); ++i) stack.push_back(go->GetTransform()->GetChild(i)->GetGameObject());
    }
}

int RunUiScript(const AppOptions& o) {
    const auto& ao = AccountOptions::Current();
    std::ifstream file;
    // `-` reads the commands from standard input; with each result flushed, a caller can wait for
    // one before sending the next.
    std::istream* in = &std::cin;
    if (ao.uiScript != "-") {
        file.open(ao.uiScript);
        if (!file) {
            std::fprintf(stderr, "golf: cannot read the ui script '%s'\n", ao.uiScript.c_str());
            return 2;
        }
        in = &file;
    }
    engine::Engine engine;
    Presentation p;
    p.renderer = RendererKind::Software;
    p.width = o.width;
    p.height = o.height;
    p.drawEveryFrame = false;
    StartedGame game;
    if (!StartGame(engine, o, p, game)) return 1;
    // StartGame seeds only when a seed was given; the fallback 1 gives a run without one a fixed
    // seed too.
    engine::Random::InitState(o.seed.value_or(1u));
    if (!LoadFirstScene(engine, o)) return 2;
    Driver driver(engine, game.image);
    int step = 0, code = 0;
    std::string line;
    while (std::getline(*in, line)) {
        std::string trimmed = RestAfter(line, 0);
        // Skipped lines get no step number and no JSON line, so `step` counts commands, not file
        // lines.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        ++step;
        Outcome r = driver.Run(trimmed);
        bool timedOut = driver.TimedOut();
        nlohmann::ordered_json j;
        j["step"] = step;
        j["cmd"] = trimmed;
        // A time-out overrules the command: even one that passed is reported as failed, and the
        // run ends with 4 rather than 3.
        j["ok"] = r.ok && !timedOut;
        j["detail"] = timedOut ? "time-out after " + std::to_string(static_cast<int>(ao.timeout)) + " wall seconds" : r.detail;
        std::printf("%s\n", j.dump().c_str());
        std::fflush(stdout);
        if (timedOut) {
            code = 4;
            break;
        }
        if (!r.ok) {
            code = 3;
            break;
        }
    }
    // Reached whether the script ran through, failed or timed out; the early returns above do not
    // send it.
    engine.SendApplicationQuit();
    return code;
}

const ModeRegistrar kUiScript(AppMode{"ui-script", 65, [](const AppOptions&) { return !AccountOptions::Current().uiScript.empty(); },
                                      RunUiScript});

}  // namespace
}  // namespace golf::app
