#pragma once

#include <sstream>
#include <string>
#include <string_view>

// The game's one way to say something on stderr: a whole line "Component: what happened", the
// component named as a person at the terminal knows it ("Preferences", "Records", "brickwell").
// The parts of a line are written as a stream writes them (numbers as digits, paths quoted) and
// the line goes to std::cerr in one write, so a line from the worker thread never cuts into another.
class Log {
public:
    // Something is wrong and the game goes on with a safe default, which the line names.
    template <class... Parts>
    static void Warn(std::string_view component, const Parts&... parts) {
        Line(Compose(component, parts...));
    }
    // News worth a line: a controller came or went, a game was recorded.
    template <class... Parts>
    static void Info(std::string_view component, const Parts&... parts) {
        Line(Compose(component, parts...));
    }
    // Writes `line` as it stands, with a line break.
    static void Line(std::string_view line);
    // The component as it sits on one object: "Cover on 'Background'".
    static std::string On(std::string_view component, std::string_view object);

private:
    template <class... Parts>
    static std::string Compose(std::string_view component, const Parts&... parts) {
        std::ostringstream line;
        line << component << ": ";
        (line << ... << parts);
        return line.str();
    }
};
