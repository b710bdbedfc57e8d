// The network check in a page: a page has no sockets or name lookups of its own, and the browser
// already knows whether it is on line. The address is still read, so a malformed one fails as
// it does in the window build.
// The window build's connection state (socket, bytes sent, TLS) has no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include "app/UrlProbe.h"

#include <emscripten.h>

struct UrlProbe::Lookup {};

UrlProbe::UrlProbe(const std::string& url, double timeoutSeconds)
    : lookup(std::make_unique<Lookup>()),
      deadline(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(timeoutSeconds))) {
    size_t scheme = url.find("://");
    std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    std::string name = scheme == std::string::npos ? "http" : url.substr(0, scheme);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    host = rest.substr(0, rest.find_first_of(":/"));
    if (host.empty() || (name != "http" && name != "https")) Fail();
}

UrlProbe::~UrlProbe() = default;

void UrlProbe::Fail() {
    stage = Stage::Done;
    status = Status::Failed;
}

void UrlProbe::StartConnect() {}

UrlProbe::Status UrlProbe::Poll() {
    if (stage == Stage::Done) return status;
    stage = Stage::Done;
    status = EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? Status::Answered : Status::Failed;
    return status;
}
