/*
 * Walks one request through resolving, connecting, sending and receiving. The constructor parses
 * the address, then either connects straight away or queues a lookup. Each Poll resumes at the
 * stored stage and falls through to the later ones until something would block. Once the stage is
 * Done, Poll only repeats the final status. The lookup record is kept at least until the
 * destructor, because the resolver may still be using it.
 */
#include "app/UrlProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The host lookup runs in the C library's own resolver (getaddrinfo_a), so a slow name server
// never holds up a frame. Numeric addresses need no lookup at all.
struct UrlProbe::Lookup {
    gaicb request{};
    addrinfo hints{};
    addrinfo* result = nullptr;
    // The texts the resolver reads, kept with the record they belong to.
    std::string name, service;
    bool async = false;
};

namespace {
// Splits "scheme://host[:port][/path]" into its parts; false when there is no host.
bool ParseUrl(const std::string& url, std::string& host, std::string& port, std::string& path, bool& secure) {
    std::string rest = url;
    secure = false;
    port = "80";
    if (size_t scheme = rest.find("://"); scheme != std::string::npos) {
        std::string name = rest.substr(0, scheme);
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "https") {
            secure = true;
            port = "443";
        } else if (name != "http") {
            return false;
        }
        rest = rest.substr(scheme + 3);
    }
    size_t slash = rest.find('/');
    path = slash == std::string::npos ? "/" : rest.substr(slash);
    std::string authority = rest.substr(0, slash);
    // With "host:8080/x" the path is already split off as "/x", and the last colon leaves "host"
    // and "8080". The colons inside a bracketed address are not port separators.
    if (size_t colon = authority.rfind(':');
        colon != std::string::npos && authority.find(']') == std::string::npos) {
        port = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
    }
    // The resolver takes a numeric IPv6 address without brackets, so "[::1]" becomes "::1".
    if (authority.size() > 2 && authority.front() == '[' && authority.back() == ']')
        authority = authority.substr(1, authority.size() - 2);
    host = authority;
    return !host.empty() && !port.empty();
}
}  // namespace

// One deadline covers all stages together, on the steady clock so that changes to the system time
// do not move it.
UrlProbe::UrlProbe(const std::string& url, double timeoutSeconds)
    : lookup(std::make_unique<Lookup>()),
      deadline(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(timeoutSeconds))) {
    if (!ParseUrl(url, host, port, path, secure)) {
        status = Status::Failed;
        stage = Stage::Done;
        return;
    }
    request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    // Try the host as a numeric address first: with these flags getaddrinfo never asks a name
    // server, so the call cannot stall the frame.
    lookup->hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (getaddrinfo(host.c_str(), port.c_str(), &lookup->hints, &lookup->result) == 0) {
        StartConnect();
        return;
    }
    lookup->result = nullptr;
    lookup->hints.ai_flags = AI_NUMERICSERV;
    lookup->name = host;
    lookup->service = port;
    // The request holds bare pointers, so the texts and hints must stay in place while the lookup
    // runs. They sit in the heap record, which outlives even the probe when the destructor
    // releases it.
    lookup->request.ar_name = lookup->name.c_str();
    lookup->request.ar_service = lookup->service.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[] = {&lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        Fail();
        return;
    }
    // Set only once the lookup is queued. StartConnect and the destructor use it to tell which of
    // the two address lists is in play.
    lookup->async = true;
}

UrlProbe::~UrlProbe() {
    if (fd >= 0) close(fd);
    if (lookup->async && gai_error(&lookup->request) == EAI_INPROGRESS) {
        if (gai_cancel(&lookup->request) == EAI_NOTCANCELED) {
            // The resolver still writes into the record: leave it to the resolver rather than
            // free memory it is about to use (a few bytes, once per abandoned lookup).
            (void)lookup.release();
            return;
        }
    }
    if (lookup->async && lookup->request.ar_result) freeaddrinfo(lookup->request.ar_result);
    if (!lookup->async && lookup->result) freeaddrinfo(lookup->result);
}

// Resetting fd keeps the destructor from closing the same descriptor again. The lookup is left
// untouched, as it may still be running after a timeout.
void UrlProbe::Fail() {
    if (fd >= 0) close(fd);
    fd = -1;
    stage = Stage::Done;
    status = Status::Failed;
}

void UrlProbe::StartConnect() {
    addrinfo* list = lookup->async ? lookup->request.ar_result : lookup->result;
    // The first address the lookup gave; a host with several falls back on none of the others,
    // which is enough to tell whether the address is reachable.
    if (!list) {
        Fail();
        return;
    }
    // A non-blocking socket makes connect return at once.
    fd = socket(list->ai_family, list->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, list->ai_protocol);
    if (fd < 0) {
        Fail();
        return;
    }
    // EINPROGRESS is the normal result here: the connection is still being set up, and Poll
    // watches for its end.
    if (connect(fd, list->ai_addr, list->ai_addrlen) != 0 && errno != EINPROGRESS) {
        Fail();
        return;
    }
    stage = Stage::Connecting;
}

UrlProbe::Status UrlProbe::Poll() {
    if (stage == Stage::Done) return status;
    if (std::chrono::steady_clock::now() > deadline) {
        Fail();
        return status;
    }
    if (stage == Stage::Resolving) {
        int state = gai_error(&lookup->request);
        if (state == EAI_INPROGRESS) return status;
        if (state != 0) {
            Fail();
            return status;
        }
        // This can fail at once, for example when no socket can be had, so the stage is checked
        // before going on.
        StartConnect();
        if (stage == Stage::Done) return status;
    }
    if (stage == Stage::Connecting) {
        pollfd p{fd, POLLOUT, 0};
        // The zero timeout only asks for the current state. A socket that is not writable yet
        // leaves the probe pending until a later call or the deadline.
        if (poll(&p, 1, 0) <= 0) return status;
        int error = 0;
        socklen_t length = sizeof error;
        // A socket also becomes ready when its connection attempt fails; SO_ERROR tells a refusal
        // from a success.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            Fail();
            return status;
        }
        if (secure) {
            close(fd);
            fd = -1;
            stage = Stage::Done;
            status = Status::Answered;
            return status;
        }
        stage = Stage::Sending;
    }
    if (stage == Stage::Sending) {
        // If the peer has closed the connection, MSG_NOSIGNAL turns the SIGPIPE that would end the
        // process into an ordinary error.
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return status;
            Fail();
            return status;
        }
        // The socket may accept only part of the text. If it takes 40 of 60 bytes, the next Poll
        // continues from byte 40.
        sent += size_t(n);
        if (sent < request.size()) return status;
        stage = Stage::Receiving;
    }
    if (stage == Stage::Receiving) {
        // The content is thrown away: a single byte is enough, and an HTTP error page counts as an
        // answer too.
        char buffer[256];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return status;
            Fail();
            return status;
        }
        if (n == 0) {
            // Closed without a word: no answer.
            Fail();
            return status;
        }
        close(fd);
        fd = -1;
        stage = Stage::Done;
        status = Status::Answered;
    }
    return status;
}
