/*
 * Provides a component that turns its lifecycle callbacks into text lines such as "a:Update",
 * gathered in a list that the test owns and compares with the order it expects.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"

// Records every lifecycle call of every Recorder into one shared list.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
};

class Recorder : public engine::CloneableComponent<Recorder> {
public:
    // Not owned, and must outlive the component, which still writes while being destroyed. Calls
    // made while it is null are dropped.
    Journal* journal = nullptr;
    std::string id;
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    void Add(const char* what) {
        if (journal) journal->Add(id + ":" + what);
    }
};
