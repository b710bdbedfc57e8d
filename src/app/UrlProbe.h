#pragma once

#include <chrono>
#include <memory>
#include <string>

// One non-blocking request to a network address, polled between frames: it resolves the host,
// connects, sends a plain HTTP GET and waits for the first bytes of an answer. Addresses are
// "http://host[:port][/path]"; for "https://" a completed connection counts as the answer, as the
// game only wants to know whether the address can be reached.
class UrlProbe {
public:
    enum class Status { Pending, Answered, Failed };

    explicit UrlProbe(const std::string& url, double timeoutSeconds = 5.0);
    ~UrlProbe();
    UrlProbe(const UrlProbe&) = delete;
    UrlProbe& operator=(const UrlProbe&) = delete;

    // Moves the request on as far as it can go without waiting, and says where it stands.
    Status Poll();

private:
    enum class Stage { Resolving, Connecting, Sending, Receiving, Done };
    void Fail();
    void StartConnect();

    struct Lookup;
    std::unique_ptr<Lookup> lookup;
    std::string host, port, path, request;
    bool secure = false;
    int fd = -1;
    size_t sent = 0;
    Stage stage = Stage::Resolving;
    Status status = Status::Pending;
    std::chrono::steady_clock::time_point deadline;
};
