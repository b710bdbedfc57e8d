/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks which
 * options may stand together. An option that takes a value reads the next argument and steps over
 * it. Failures go through one local function that keeps the first message, and both the loop and
 * the later checks stop once a message is set. The other fields may be half filled by then, so a
 * caller has to look at the error before it relies on them.
 */
#include "runner/CommandLine.h"

#include <charconv>
#include <string_view>

namespace {

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    // Accepts a text only when the whole of it is a number: from_chars stops at the first
    // character it cannot use, so "12abc" ends early and fails the comparison with the end.
    // Leading spaces and a plus sign are refused too, and a number too large for T comes back as
    // an error code.
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "WxH" with both sides in the accepted range.
bool ParseSize(std::string_view text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // The sides are parsed into locals, so the caller's width and height keep their defaults
    // unless everything passes. "540x960" splits at the first 'x' into 540 and 960; "540x960x2"
    // leaves "960x2" for the height and fails.
    int w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    if (w < CommandLine::MIN_SIDE || h < CommandLine::MIN_SIDE || w > CommandLine::MAX_SIDE ||
        h > CommandLine::MAX_SIDE)
        return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

CommandLine CommandLine::Parse(int argc, const char* const* argv) {
    CommandLine options;
    auto fail = [&](std::string message) {
        if (options.error.empty()) options.error = std::move(message);
    };
    // Starts at 1 because argv[0] is the program's name. A step past a missing value is harmless:
    // the error it set ends the loop before argv is read again.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        std::string_view arg = argv[i];
        bool hasNext = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this option, so a later mistake still sets the error beside
            // the help flag.
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--interactive") {
            options.interactive = true;
        } else if (arg == "--make-texts") {
            options.makeTexts = true;
        } else if (arg == "--list") {
            options.list = true;
            // An optional frame number may follow.
            int frame = 0;
            // The next argument is consumed only if it is a number: "--list 30" takes both, while
            // in "--list --headless" the second stays for the next turn and listFrame remains 0.
            if (hasNext && ParseNumber(std::string_view(argv[i + 1]), frame)) {
                if (frame < 1) fail("--list: the frame must be 1 or more");
                options.listFrame = frame;
                ++i;
            }
        } else if (arg == "--seed") {
            // Parsed as unsigned, so a negative seed such as -7 is refused and not wrapped round.
            uint64_t seed = 0;
            if (!hasNext || !ParseNumber(std::string_view(argv[i + 1]), seed))
                fail("--seed needs a whole number, as in --seed 7");
            options.seed = seed;
            ++i;
        } else if (arg == "--script") {
            if (!hasNext || std::string_view(argv[i + 1]).empty())
                fail("--script needs a file name");
            else
                options.script = argv[i + 1];
            ++i;
        } else if (arg == "--replay") {
            if (!hasNext || std::string_view(argv[i + 1]).empty())
                fail("--replay needs a file name, as in --replay best.json");
            else
                options.replay = argv[i + 1];
            ++i;
        } else if (arg == "--window") {
            if (!hasNext || !ParseSize(argv[i + 1], options.windowWidth, options.windowHeight))
                fail("--window needs a size WxH with each side from " + std::to_string(MIN_SIDE) + " to " +
                     std::to_string(MAX_SIDE) + ", as in --window 540x960");
            ++i;
            options.windowGiven = true;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--data-dir") {
            if (!hasNext || std::string_view(argv[i + 1]).empty())
                fail("--data-dir needs a folder, as in --data-dir ~/brickwell-saves");
            else
                options.dataDir = argv[i + 1];
            ++i;
        } else {
            fail("unknown option '" + std::string(arg) + "'");
        }
    }
    // These checks wait until the loop is over so that the order of the options does not matter:
    // "--list --headless" is as good as the reverse. A replay is left out here because it can also
    // play in a window.
    if (options.error.empty() && !options.headless &&
        (!options.script.empty() || options.interactive || options.list || options.makeTexts))
        fail("--script, --interactive, --list and --make-texts run without a window: add --headless");
    if (options.error.empty() && options.makeTexts &&
        (!options.script.empty() || options.interactive || options.list || !options.replay.empty()))
        fail("--make-texts runs its own tour: leave out --script, --interactive, --list and --replay");
    return options;
}

std::string CommandLine::Usage() {
    // This text is kept by hand apart from Parse, so an option or default changed in one place has
    // to be changed in the other.
    return "Usage: brickwell [options]\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "  --seed N            seed the random generator (a run can then be replayed)\n"
           "  --window WxH        size of the window or of the headless picture (540x960;\n"
           "                      a window otherwise opens as it was last time)\n"
           "  --fullscreen        fill the screen (F11 switches while playing)\n"
           "  --data-dir DIR      keep the saved records (and the window's place) in DIR\n"
           "  --headless          run without a window or sound device, on a manual clock\n"
           "  --script FILE.json  headless: the run's settings, events and snapshots\n"
           "  --replay FILE.json  play a recorded game (a replay kept or shared from the records\n"
           "                      sheet); with --headless it runs to the end and prints the\n"
           "                      last snapshot, with whether the game reached its recorded score\n"
           "  --interactive       headless: read events as JSON lines on standard input\n"
           "  --list [N]          headless: print the tappable objects at frame N (or the last)\n"
           "  --make-texts        headless: tour the game's screens at the --window size and keep\n"
           "                      their texts in the --data-dir folder (the game runs this itself)\n";
}
