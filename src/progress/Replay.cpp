/*
 * Converts a recorded game to JSON text and back, so that the values read equal those written. A
 * recording holds the generator's state, a duration and a clock reading for every frame, and
 * commands tied to frame numbers. Writing shrinks the per-frame lists in two steps: values become
 * whole numbers where that is exact, then equal neighbours are merged into runs. Reading undoes
 * both in reverse order and checks each member as it goes, stopping at the first bad one with a
 * reason in `problem`. The two directions must change together.
 */
#include "progress/Replay.h"

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "engine/JsonReader.h"

namespace {

// Indexed by the value of Command, so the order must follow the enum; the assertion below compares
// only the number of entries. The names are written into replay files, so renaming one makes older
// files with it unreadable.
constexpr const char* COMMAND_NAMES[] = {"leftDown", "leftUp", "rightDown", "rightUp", "fastKeyDown",
                                          "fastKeyUp", "fastButtonDown", "fastButtonUp", "rotate", "drop",
                                          "hold", "pause", "resume", "appPause", "start"};
static_assert(std::size(COMMAND_NAMES) == size_t(Replay::Command::Count));

// Frame durations of 1/128 s and longer are whole multiples of 2^-30 s as floats, so they are
// written as that whole number: shorter and exact. Anything else is written as seconds.
constexpr double SECONDS_UNIT = 1.0 / 1073741824.0;
// A frame longer than this is no frame the game ever runs (the window caps its frames far below).
constexpr double MAX_FRAME_SECONDS = 10;

// The spacing of doubles at `x`: clock readings near the start are whole multiples of it.
double ClockUnit(double x) {
    // The distance to the next larger double. For the largest finite value, or one that is not
    // finite, this gives no usable spacing, and 1 is returned so that later divisions stay valid.
    double next = std::nextafter(x, std::numeric_limits<double>::infinity());
    double unit = next - x;
    return std::isfinite(unit) && unit > 0 ? unit : 1;
}

// A value written once per frame, with runs of equal values as [value, count].
void Push(Json& runs, Json value) {
    // A value becomes a pair only at its first repeat: 5, 5, 5, 7 goes from 5 to [5,2] to [5,3]
    // and ends as [[5,3],7].
    if (!runs.empty()) {
        Json& last = runs.back();
        if (last.is_array() && last.size() == 2 && last[0] == value) {
            last[1] = last[1].get<int64_t>() + 1;
            return;
        }
        if (!last.is_array() && last == value) {
            last = Json::array({value, 2});
            return;
        }
    }
    runs.push_back(std::move(value));
}

// The values of a run list, one per frame; false when it holds anything else.
bool Expand(const Json& runs, std::vector<Json>& out, size_t limit) {
    if (!runs.is_array()) return false;
    for (const Json& r : runs) {
        if (r.is_array()) {
            if (r.size() != 2 || !r[0].is_number() || !r[1].is_number_integer()) return false;
            int64_t n = r[1].get<int64_t>();
            // The count is tested before anything is inserted, so a few bytes of text cannot ask
            // for a list longer than the limit.
            if (n < 1 || out.size() + size_t(n) > limit) return false;
            out.insert(out.end(), size_t(n), r[0]);
        } else {
            if (!r.is_number() || out.size() + 1 > limit) return false;
            out.push_back(r);
        }
    }
    return true;
}

// A float has 24 significant bits, so from 2^-7 s upward its last bit is worth at least 2^-30 s. A
// frame of 1/64 s becomes 16777216. The JSON number type tells the reader which form it has: an
// integer is a count of units, a floating point number is seconds.
Json SecondsValue(float s) {
    double units = double(s) / SECONDS_UNIT;
    if (s >= 1.0f / 128 && units == std::floor(units) && units < 9e15) return int64_t(units);
    return double(s);
}

Json ClockValue(double reading, double previous, double unit) {
    double d = reading - previous;
    double n = d / unit;
    // The step is used only if adding it back gives exactly the same double, with the same
    // expression FromJson uses; otherwise the full reading is written. From a start of 8 the unit
    // is 2^-49, so a reading of 8.015625 is stored as 2^43. Below 9e15 a double still holds every
    // whole number exactly.
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 9e15 && previous + n * unit == reading)
        return int64_t(n);
    return reading;
}

}  // namespace

// A value outside the enum gives "?", which CommandFromName does not accept.
const char* Replay::CommandName(Command c) {
    int i = int(c);
    return i >= 0 && i < int(Command::Count) ? COMMAND_NAMES[i] : "?";
}

std::optional<Replay::Command> Replay::CommandFromName(const std::string& name) {
    for (int i = 0; i < int(Command::Count); ++i)
        if (name == COMMAND_NAMES[i]) return Command(i);
    return std::nullopt;
}

Json Replay::ToJson() const {
    // One unit, taken from clockStart alone, serves the whole list, so the reader can work it out
    // again from the stored start.
    const double unit = ClockUnit(clockStart);
    Json seconds = Json::array(), readings = Json::array(), commands = Json::array();
    for (float s : frameSeconds) Push(seconds, SecondsValue(s));
    double previous = clockStart;
    for (double r : clock) {
        Push(readings, ClockValue(r, previous, unit));
        previous = r;
    }
    for (const Step& s : steps) commands.push_back(Json::array({s.frame, CommandName(s.command)}));
    return {{"format", FORMAT},       {"version", VERSION},     {"rules", rules},
            {"game", outcome.ToJson()},
            {"difficulty", difficulty}, {"waitsForStart", waitsForStart}, {"random", random},       {"clockStart", clockStart},
            {"frameSeconds", seconds}, {"clock", readings},      {"commands", commands}};
}

// Bytes that are not valid UTF-8 are replaced; the library's default would throw while writing.
std::string Replay::ToText() const { return ToJson().dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

std::optional<Replay> Replay::FromText(const std::string& text, std::string& problem) {
    std::string why;
    Json j = JsonReader::Parse(text, why);
    if (j.is_discarded()) {
        problem = "it " + why;
        return std::nullopt;
    }
    return FromJson(j, problem);
}

std::optional<Replay> Replay::FromJson(const Json& j, std::string& problem) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        problem = why;
        return std::nullopt;
    };
    if (!j.is_object()) return fail("it is not a JSON object");
    if (!j.contains("format") || j["format"] != FORMAT) return fail("it is not a Brickwell replay (\"format\")");
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != VERSION)
        return fail("it is a replay of another version (\"version\" is not 1)");
    Replay r;
    // A file without "rules" counts as rules 1 and then has to pass the same comparison as the
    // others.
    r.rules = 1;
    if (j.contains("rules")) {
        if (!j["rules"].is_number_integer()) return fail("\"rules\" is not a number");
        r.rules = j["rules"].get<int>();
    }
    if (r.rules != RULES)
        return fail("it was recorded under other rules of the game (rules " + std::to_string(r.rules) + "; this game plays rules " +
                    std::to_string(RULES) + ") and would not play as it was recorded");
    if (!j.contains("game") || !GameSummary::FromJson(j["game"], r.outcome, problem)) {
        problem = "its \"game\": " + problem;
        return std::nullopt;
    }
    if (!j.contains("difficulty") || !j["difficulty"].is_number_integer() || j["difficulty"].get<int>() < 0 ||
        j["difficulty"].get<int>() > 1000)
        return fail("\"difficulty\" is not a difficulty");
    r.difficulty = j["difficulty"].get<int>();
    if (j.contains("waitsForStart")) {
        if (!j["waitsForStart"].is_boolean()) return fail("\"waitsForStart\" is not true or false");
        r.waitsForStart = j["waitsForStart"].get<bool>();
    }
    if (!j.contains("random") || !j["random"].is_string()) return fail("\"random\" is missing");
    r.random = j["random"].get<std::string>();
    {
        // The text is read into a throwaway generator only to prove that it parses as a state; the
        // text itself is what the replay keeps.
        std::istringstream in(r.random);
        std::mt19937_64 check;
        in >> check;
        if (in.fail()) return fail("\"random\" is not the state of the game's generator");
    }
    if (!j.contains("clockStart") || !j["clockStart"].is_number()) return fail("\"clockStart\" is not a number");
    r.clockStart = j["clockStart"].get<double>();
    if (!std::isfinite(r.clockStart)) return fail("\"clockStart\" is not a number");

    std::vector<Json> values;
    if (!j.contains("frameSeconds") || !Expand(j["frameSeconds"], values, MAX_FRAMES))
        return fail("\"frameSeconds\" is not a list of frame durations of at most " + std::to_string(MAX_FRAMES) +
                    " frames");
    for (const Json& v : values) {
        // An integer is turned back from units into seconds: 16777216 gives 1/64 s.
        double s = v.is_number_integer() ? double(v.get<int64_t>()) * SECONDS_UNIT : v.get<double>();
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!(s >= 0 && s <= MAX_FRAME_SECONDS)) return fail("\"frameSeconds\" holds a value that is no frame duration");
        r.frameSeconds.push_back(float(s));
    }
    values.clear();
    // Frame i takes its duration and its reading from the same index, so the two lists must be
    // equally long once expanded.
    if (!j.contains("clock") || !Expand(j["clock"], values, MAX_FRAMES) || values.size() != r.frameSeconds.size())
        return fail("\"clock\" does not give one reading per frame");
    const double unit = ClockUnit(r.clockStart);
    double previous = r.clockStart;
    for (const Json& v : values) {
        // An integer is a step from the reading before it, a floating point number a reading by
        // itself. `previous` moves on after both kinds, as it does in ToJson.
        double reading = v.is_number_integer() ? previous + double(v.get<int64_t>()) * unit : v.get<double>();
        if (!std::isfinite(reading)) return fail("\"clock\" holds a reading that is not a time");
        r.clock.push_back(reading);
        previous = reading;
    }
    if (!j.contains("commands") || !j["commands"].is_array() || j["commands"].size() > MAX_COMMANDS)
        return fail("\"commands\" is not a list of commands");
    // Frames may repeat, since several commands can fall in one frame, but not go back: 0, 4, 4, 9
    // passes and 0, 4, 3 does not.
    uint32_t last = 0;
    for (const Json& c : j["commands"]) {
        if (!c.is_array() || c.size() != 2 || !c[0].is_number_unsigned() || !c[1].is_string())
            return fail("\"commands\" holds an entry that is not [frame, command]: " + c.dump());
        uint64_t frame = c[0].get<uint64_t>();
        auto command = CommandFromName(c[1].get<std::string>());
        if (!command) return fail("\"commands\" holds an unknown command " + c[1].dump());
        // Compared at 64 bits before the value is narrowed below, so a huge frame number cannot
        // wrap into range. A replay with no frames can hold no commands.
        if (frame < last || frame >= r.frameSeconds.size())
            return fail("\"commands\" holds a frame out of order or past the last frame: " + c.dump());
        last = uint32_t(frame);
        r.steps.push_back({last, *command});
    }
    return r;
}
