#include "engine/Platform.h"

#include <cstdio>

void Platform::Log(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void Platform::OpenUrl(const std::string& url) {
    if (openUrl) openUrl(url);
}
