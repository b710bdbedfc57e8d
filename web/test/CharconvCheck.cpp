// Checks the web build's double conversions (web/include/charconv) under Node: the store keeps
// doubles as text, and a page that read them back differently would change the player's records.
// Prints "N passed, N failed"; exits non-zero on a failure.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

namespace {

int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
    (ok ? passed : failed)++;
    if (!ok) std::printf("FAILED - %s\n", what.c_str());
}

std::string Text(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "<error>";
}

struct Parse {
    std::errc ec;
    size_t used;
    double value;
};

Parse Read(const std::string& text) {
    double value = -7.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return {ec, size_t(end - text.data()), value};
}

}  // namespace

int main() {
    // Written as the shortest text that reads back as exactly the same double.
    const struct {
        double value;
        const char* text;
    } written[] = {{0.0, "0"},     {0.1, "0.1"},   {-2.5, "-2.5"},   {1.0 / 3, "0.3333333333333333"},
                   {1e300, "1e+300"}, {123456789.0, "123456789"}, {5e-324, "5e-324"}};
    for (const auto& w : written) {
        Check(Text(w.value) == w.text, "to_chars(" + std::string(w.text) + ") gave " + Text(w.value));
        Parse back = Read(Text(w.value));
        Check(back.ec == std::errc() && back.value == w.value, "reads back " + std::string(w.text));
    }
    double largest = std::numeric_limits<double>::max();
    Check(Read(Text(largest)).value == largest, "the largest double reads back");
    char tiny[2];
    Check(std::to_chars(tiny, tiny + sizeof tiny, 0.125).ec == std::errc::value_too_large,
          "a buffer too small is refused");

    // Read as the standard reads: no space, no plus sign, no hex; partial texts say where they end.
    const struct {
        const char* text;
        std::errc ec;
        size_t used;
        double value;
    } read[] = {{"1e5", std::errc(), 3, 1e5},
                {"-0.5", std::errc(), 4, -0.5},
                {"1.5abc", std::errc(), 3, 1.5},
                {"0.00000000000000000000000000000000000000000000000000000000000000000000000001", std::errc(), 76,
                 1e-74},
                {"", std::errc::invalid_argument, 0, -7.0},
                {"-", std::errc::invalid_argument, 0, -7.0},
                {" 1", std::errc::invalid_argument, 0, -7.0},
                {"+1", std::errc::invalid_argument, 0, -7.0},
                {"0x10", std::errc::invalid_argument, 0, -7.0},
                {"abc", std::errc::invalid_argument, 0, -7.0},
                {"1e999", std::errc::result_out_of_range, 5, -7.0}};
    for (const auto& r : read) {
        Parse got = Read(r.text);
        Check(got.ec == r.ec && got.used == r.used && got.value == r.value,
              std::string("from_chars(\"") + r.text + "\") gave " + std::to_string(int(got.ec)) + ", " +
                  std::to_string(got.used) + ", " + Text(got.value));
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
