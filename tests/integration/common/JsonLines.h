#pragma once
// A proof mode's run read as JSON lines: the command's exit code, its outputs, and every stdout
// line parsed (a line that is no JSON stays as a discarded value, so checks can see it).
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/integration/common/ChildProcess.h"

namespace golf::test {

struct JsonLinesRun {
    int code = -1;
    std::string out, err;
    std::vector<nlohmann::json> lines;

    // The lines whose "event" is `name`, in order.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& l : lines)
            if (l.is_object() && l.value("event", "") == name) found.push_back(l);
        return found;
    }
};

inline JsonLinesRun RunJsonLines(const std::string& commandLine) {
    const CommandRun r = RunCommand(commandLine);
    JsonLinesRun run;
    run.code = r.code;
    run.out = r.out;
    run.err = r.err;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) run.lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return run;
}

}  // namespace golf::test
