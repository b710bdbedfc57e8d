#pragma once

#include <nlohmann/json.hpp>

// The engine's JSON reader and writer.
using Json = nlohmann::json;
