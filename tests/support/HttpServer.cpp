/*
 * Listens on a loopback port and answers each connection with the response set for its path. A
 * single thread runs `serve`, which accepts a connection, lets `handle` read the request head, log
 * it and send the answer, and then closes it. Tests call in from other threads, so the routes, the
 * log and the two stall flags are touched only under `lock`, while `stopping` is atomic and is
 * polled. A stalled response keeps that one thread inside `handle`, so later connections wait in
 * the listen queue meanwhile.
 */
#include "support/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tonvane_test {
namespace {
// The longest a wait for a connection or for request bytes lasts before the loop around it looks
// at `stopping` again.
constexpr int poll_ms = 50;
// Tested before each read, so a head may pass it by up to one read buffer before the connection is
// dropped.
constexpr size_t max_head_bytes = 64 * 1024;

// A status without a case still gets a phrase: 302 goes out as "HTTP/1.1 302 Status".
juce::String reason(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

juce::StringPairArray parse_query(const juce::String& query)
{
    // Splits before it decodes, so an escaped separator stays inside its value: "q=a%26b&x" gives
    // q = "a&b" and x = "". A repeated name keeps its last value.
    juce::StringPairArray result;
    for (auto& pair : juce::StringArray::fromTokens(query, "&", {}))
        if (pair.isNotEmpty())
            result.set(juce::URL::removeEscapeChars(pair.upToFirstOccurrenceOf("=", false, false)),
                       juce::URL::removeEscapeChars(pair.fromFirstOccurrenceOf("=", false, false)));
    return result;
}
} // namespace

HttpServer::HttpServer()
{
    listen_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    jassert(listen_socket >= 0);
    int yes = 1;
    ::setsockopt(listen_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // any free port
    ::bind(listen_socket, (sockaddr*) &address, sizeof(address));
    ::listen(listen_socket, 8);
    // Port 0 let the system choose, so the real port has to be read back. This happens before the
    // thread starts, and the port never changes afterwards, so it is read without the lock.
    socklen_t length = sizeof(address);
    ::getsockname(listen_socket, (sockaddr*) &address, &length);
    listen_port = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
}

HttpServer::~HttpServer()
{
    stopping = true;
    {
        std::lock_guard<std::mutex> guard(lock);
        stall_released = true;
    }
    released.notify_all();
    // The thread polls and accepts on the listening socket, so the socket is closed only after the
    // thread has ended.
    thread.join();
    ::close(listen_socket);
}

juce::String HttpServer::base_url() const
{
    return "http://127.0.0.1:" + juce::String(listen_port);
}

void HttpServer::route(const juce::String& path, const Response& response)
{
    // Erase and emplace: assigning an empty juce::MemoryBlock passes null to memcpy.
    std::lock_guard<std::mutex> guard(lock);
    routes.erase(path);
    routes.emplace(path, response);
}

std::vector<HttpServer::Request> HttpServer::requests() const
{
    // Returns a copy, which the caller can walk through while the server goes on logging.
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

// Compares the path without its query: "/a?x=1" and "/a?x=2" both count for "/a".
int HttpServer::count(const juce::String& path) const
{
    std::lock_guard<std::mutex> guard(lock);
    int n = 0;
    for (auto& r : log)
        n += r.path == path ? 1 : 0;
    return n;
}

bool HttpServer::stalled() const
{
    std::lock_guard<std::mutex> guard(lock);
    return stall_active;
}

// Ends only a stall that has begun: `handle` clears the flag on entering one, so wait for
// `stalled` before calling this.
void HttpServer::release()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stall_released = true;
    }
    released.notify_all();
}

HttpServer::Response HttpServer::json(const juce::String& text, int status)
{
    Response r;
    r.status = status;
    // The byte count leaves out the terminating zero, which would otherwise be sent as part of the
    // body.
    r.body = juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
    return r;
}

juce::MemoryBlock HttpServer::pattern(juce::int64 size)
{
    juce::MemoryBlock block((size_t) size);
    auto* data = static_cast<juce::uint8*>(block.getData());
    // Bytes run 0, 7, 14 up to 245 at i = 35, then 1 at i = 36, and repeat after 251. Data shifted
    // by fewer than 251 bytes therefore differs at every position.
    for (juce::int64 i = 0; i < size; ++i)
        data[i] = (juce::uint8)((i * 7) % 251);
    return block;
}

HttpServer::Response HttpServer::bytes(juce::int64 size)
{
    Response r;
    r.content_type = "application/octet-stream";
    r.body = pattern(size);
    return r;
}

void HttpServer::serve()
{
    while (!stopping)
    {
        pollfd p{listen_socket, POLLIN, 0};
        if (::poll(&p, 1, poll_ms) <= 0)
            continue;
        const int connection = ::accept(listen_socket, nullptr, nullptr);
        if (connection < 0)
            continue;
        handle(connection);
        ::close(connection);
    }
}

bool HttpServer::send_all(int connection, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // MSG_NOSIGNAL: a client that hung up must not end the test process.
        const auto sent = ::send(connection, bytes, size, MSG_NOSIGNAL);
        // The system may take only part of the data, so the loop advances by what was accepted; an
        // error ends it.
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= (size_t) sent;
    }
    return true;
}

void HttpServer::handle(int connection)
{
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos)
    {
        // Returning here sends nothing: the client just sees `serve` close the connection.
        if (stopping || head.size() > max_head_bytes)
            return;
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, poll_ms) <= 0)
            continue;
        char buffer[4096];
        const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        head.append(buffer, (size_t) got);
    }

    auto lines = juce::StringArray::fromLines(juce::String(head.substr(0, head.find("\r\n\r\n"))));
    // Indexing a juce::StringArray out of range gives an empty string, so a malformed request line
    // ends up as an empty path rather than a bad access.
    auto words = juce::StringArray::fromTokens(lines[0], " ", {});
    Request request;
    request.method = words[0];
    const auto target = words[1];
    request.path = target.upToFirstOccurrenceOf("?", false, false);
    request.query = parse_query(target.fromFirstOccurrenceOf("?", false, false));
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].containsChar(':'))
            request.headers.set(lines[i].upToFirstOccurrenceOf(":", false, false).trim(),
                                lines[i].fromFirstOccurrenceOf(":", false, false).trim());

    // Logged before anything is sent, so a client holding its answer will find the request in the
    // log, 404s included. The response is copied, so sending needs no lock and `route` may replace
    // the entry meanwhile.
    const auto response = [&] {
        std::lock_guard<std::mutex> guard(lock);
        log.push_back(request);
        auto it = routes.find(request.path);
        return it != routes.end() ? it->second : json("{}", 404);
    }();

    const auto body_size = (juce::int64) response.body.getSize();
    juce::String header;
    header << "HTTP/1.1 " << response.status << " " << reason(response.status) << "\r\n"
           << "Content-Type: " << response.content_type << "\r\n";
    if (response.announce_length)
        header << "Content-Length: "
               << (response.announced_length >= 0 ? response.announced_length : body_size) << "\r\n";
    for (int i = 0; i < response.extra_headers.size(); ++i)
        header << response.extra_headers.getAllKeys()[i] << ": " << response.extra_headers.getAllValues()[i]
               << "\r\n";
    header << "Connection: close\r\n\r\n";
    if (!send_all(connection, header.toRawUTF8(), header.getNumBytesAsUTF8()))
        return;

    // With a 200-byte body, a stall after 500 sends all 200 and then holds; a stall after 0 sends
    // the header alone.
    const auto to_send = response.stall_after >= 0 ? juce::jmin(response.stall_after, body_size) : body_size;
    if (!send_all(connection, response.body.getData(), (size_t) to_send))
        return;

    if (response.stall_after >= 0)
    {
        std::unique_lock<std::mutex> guard(lock);
        stall_active = true;
        stall_released = false;
        // Waiting gives up the lock, so `stalled`, `release` and the log stay usable during the
        // stall.
        released.wait(guard, [this] { return stall_released; });
        stall_active = false;
    }
}
} // namespace tonvane_test
