/*
 * Converts one game's summary to and from JSON, ranks summaries and formats the date text.
 * FromJson is strict about the numbers, which Count checks one by one, and lenient about the date
 * and the two flags, which keep their defaults when absent or of the wrong kind.
 */
#include "progress/GameSummary.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Largest value a count in a record may hold; a larger one is a damaged or edited file.
constexpr int64_t MAX_COUNT = 1'000'000'000;

bool Count(const Json& j, const char* key, int64_t& out, std::string& problem) {
    auto it = j.find(key);
    // The type is tested before the value is fetched, so text or a fraction such as 3.5 is refused
    // without a conversion.
    if (it == j.end() || !it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > MAX_COUNT) {
        problem = std::string("\"") + key + "\" is missing or not a whole number from 0 to 1000000000";
        return false;
    }
    out = it->get<int64_t>();
    return true;
}

}  // namespace

Json GameSummary::ToJson() const {
    return {{"id", id},           {"score", score},     {"lines", lines},         {"difficulty", difficulty},
            {"reached", reached}, {"seconds", seconds}, {"date", date},           {"hasReplay", hasReplay},
            {"reproduces", reproduces}};
}

bool GameSummary::FromJson(const Json& j, GameSummary& out, std::string& problem) {
    if (!j.is_object()) {
        problem = "a game is not an object";
        return false;
    }
    int64_t v[6];
    const char* keys[6] = {"id", "score", "lines", "difficulty", "reached", "seconds"};
    // Values land in v in the order of keys, and the assignments below rely on that order. The
    // limit of 1000000000 fits an int, so the casts lose nothing.
    for (int i = 0; i < 6; ++i)
        if (!Count(j, keys[i], v[i], problem)) return false;
    GameSummary s;
    s.id = v[0];
    s.score = int(v[1]);
    s.lines = int(v[2]);
    s.difficulty = int(v[3]);
    s.reached = int(v[4]);
    s.seconds = int(v[5]);
    if (auto it = j.find("date"); it != j.end() && it->is_string() && it->get_ref<const std::string&>().size() <= 32)
        s.date = it->get<std::string>();
    if (auto it = j.find("hasReplay"); it != j.end() && it->is_boolean()) s.hasReplay = it->get<bool>();
    if (auto it = j.find("reproduces"); it != j.end() && it->is_boolean()) s.reproduces = it->get<bool>();
    // Written only after the required members passed, so a failed read leaves the caller's summary
    // untouched.
    out = s;
    return true;
}

bool GameSummary::Better(const GameSummary& a, const GameSummary& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.lines != b.lines) return a.lines > b.lines;
    return a.id < b.id;
}

std::string GameSummary::DateText(double localSeconds) {
    // Keeps the year within four digits: 1e11 seconds falls in the year 5138.
    if (!std::isfinite(localSeconds) || localSeconds < 0 || localSeconds > 1e11) return "";
    // The clock already counts local time, so it is cut into fields without a time zone.
    std::time_t t = std::time_t(localSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min);
    return buf;
}
