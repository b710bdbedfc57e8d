/*
 * Passes log lines to the logger, URLs to any installed callback.
 */
#include "engine/Platform.h"

#include "engine/Log.h"

void Platform::Log(const std::string& line) { ::Log::Line(line); }

void Platform::OpenUrl(const std::string& url) {
    if (openUrl) openUrl(url);
}
