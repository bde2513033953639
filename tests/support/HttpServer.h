#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tonvane_test {
/** A small HTTP/1.1 server on 127.0.0.1 for the tests' own requests, on a thread of its own.
    It serves one connection at a time and closes each after its response. Routes, the request
    log and the stall state are guarded by one mutex: any thread may use them. */
class HttpServer
{
public:
    struct Response
    {
        int status = 200;
        juce::String content_type = "application/json";
        juce::StringPairArray extra_headers; // for example "Location" of a redirect
        juce::MemoryBlock body;
        juce::int64 announced_length = -1; // Content-Length sent; -1: the body's size
        bool announce_length = true;       // false: no Content-Length, the close ends the body
        juce::int64 stall_after = -1;      // >= 0: send this many body bytes, then hold the
                                           // connection open until `release` or the end
    };

    struct Request
    {
        juce::String method;
        juce::String path; // without the query
        juce::StringPairArray query;
        juce::StringPairArray headers; // names as sent
    };

    HttpServer();
    ~HttpServer();

    /** "http://127.0.0.1:<port>". */
    juce::String base_url() const;
    int port() const { return listen_port; }

    /** Serves `response` for GETs of `path`; other paths answer 404. */
    void route(const juce::String& path, const Response& response);

    std::vector<Request> requests() const;
    int count(const juce::String& path) const;

    /** A stalled response is holding its connection. */
    bool stalled() const;
    void release();

    static Response json(const juce::String& text, int status = 200);

    /** A body of `size` bytes that follow a fixed pattern (byte i = i * 7 mod 251). */
    static Response bytes(juce::int64 size);
    static juce::MemoryBlock pattern(juce::int64 size);

private:
    void serve();
    void handle(int connection);
    bool send_all(int connection, const void* data, size_t size);

    int listen_socket = -1;
    int listen_port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::condition_variable released;
    bool stall_active = false;
    bool stall_released = false;
    std::map<juce::String, Response> routes;
    std::vector<Request> log;
    std::thread thread;
};
} // namespace tonvane_test
