#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Finger.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

// Steps written by test behaviours, in the order they ran.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// A clean engine for each test: no scenes, time at 0, an in-memory store, and a trace that
// behaviours write their steps into.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        PrefStore::Reset();
        Trace().clear();
    }
    void TearDown() override {
        Engine::Reset();
        PrefStore::Reset();
    }
    // Runs `n` frames of 1/60 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(1 / 60.f);
    }
    // A finger down and up on the middle of the object of that name (or of that object), a frame
    // each, as a player taps it; fails when it is missing, hidden or covered.
    void Tap(const std::string& name) { finger::Tap(name, [this] { Frames(1); }); }
    void Tap(const GameObject* object) { finger::Tap(object, [this] { Frames(1); }); }
    std::vector<std::string>& trace = Trace();
};
