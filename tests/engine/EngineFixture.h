#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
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
    std::vector<std::string>& trace = Trace();
};
