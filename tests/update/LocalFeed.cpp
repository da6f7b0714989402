/*
 * Runs a worker thread that accepts loopback connections, reads a request up to its blank line,
 * counts it under its path and sends the reply stored for that path. Test threads store replies
 * and read counts meanwhile, so one mutex guards both maps and the total. Sockets are polled in
 * short steps, which lets the worker see the atomic stop flag soon after the destructor sets it.
 */
#if defined(_WIN32)
 #include <winsock2.h>   // before windows.h
#endif
#include "LocalFeed.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <cstdlib>

// The few calls in which Windows' sockets differ from POSIX's.
#if defined(_WIN32)
 #include <winsock2.h>
 #include <ws2tcpip.h>
namespace
{
    using socklen_t = int;
    // Winsock raises no SIGPIPE, so send() needs no flag here.
    constexpr int MSG_NOSIGNAL = 0;
    constexpr int SHUT_WR = SD_SEND;
    void closeSocket (LocalFeed::Socket s) { ::closesocket (s); }
    LocalFeed::Socket newSocket() { return ::socket (AF_INET, SOCK_STREAM, 0); }
    LocalFeed::Socket acceptClient (LocalFeed::Socket l) { return ::accept (l, nullptr, nullptr); }
    int pollOne (pollfd* p, int ms) { return ::WSAPoll (p, 1, ms); }
    bool startSockets() { WSADATA data; return ::WSAStartup (MAKEWORD (2, 2), &data) == 0; }
}
#else
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <unistd.h>
namespace
{
    void closeSocket (LocalFeed::Socket s) { ::close (s); }
    LocalFeed::Socket newSocket() { return ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
    // An accepted socket does not inherit close-on-exec from the listener, so it is asked for
    // again; a child process holding a copy would keep the connection open after closeSocket().
    LocalFeed::Socket acceptClient (LocalFeed::Socket l) { return ::accept4 (l, nullptr, nullptr, SOCK_CLOEXEC); }
    int pollOne (pollfd* p, int ms) { return ::poll (p, 1, ms); }
    bool startSockets() { return true; }
}
#endif

namespace
{
    constexpr int stepMs = 20;
    constexpr int maxSteps = 60000 / stepMs; // no connection is held longer than a minute

    // Waits one step for fd to become readable; true when it is.
    bool readable (LocalFeed::Socket fd)
    {
        pollfd p { fd, POLLIN, 0 };
        // A hang-up also counts as readable, and the recv() that follows reports it. A timeout (0)
        // and a failed poll (-1) both give false.
        return pollOne (&p, stepMs) > 0;
    }

    void sendAll (LocalFeed::Socket fd, const std::string& data)
    {
        for (size_t sent = 0; sent < data.size();)
        {
            // send() may take only part of the data, hence the loop. Without MSG_NOSIGNAL, a
            // client that has hung up could end the whole test process with SIGPIPE.
            const auto n = ::send (fd, data.data() + sent, (int) (data.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += (size_t) n;
        }
    }
}

LocalFeed::LocalFeed()
{
    // The client must reach 127.0.0.1 directly, whatever proxy the machine sets.
    for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        lumeth::test::setEnv (name, nullptr);
    lumeth::test::setEnv ("no_proxy", "127.0.0.1");

    if (! startSockets())
        std::abort();
    listener = newSocket();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (listener == invalidSocket
        || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 8) != 0
        || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        std::abort();
    port = ntohs (address.sin_port);
    worker = std::thread ([this] { loop(); });
}

LocalFeed::~LocalFeed()
{
    // The order matters: the worker polls the listener until it sees the flag, so the socket may
    // close only after the join.
    stop = true;
    worker.join();
    closeSocket (listener);
}

void LocalFeed::serve (const std::string& path, Reply reply)
{
    std::lock_guard<std::mutex> hold (lock);
    replies[path] = std::move (reply);
}

juce::String LocalFeed::url (const std::string& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + juce::String (path);
}

int LocalFeed::requests() const
{
    std::lock_guard<std::mutex> hold (lock);
    return total;
}

int LocalFeed::requests (const std::string& path) const
{
    std::lock_guard<std::mutex> hold (lock);
    const auto found = counts.find (path);
    // Looking up with find() adds no entry for a path that was never requested.
    return found == counts.end() ? 0 : found->second;
}

void LocalFeed::loop()
{
    while (! stop)
    {
        if (! readable (listener))
            continue;
        const Socket client = acceptClient (listener);
        if (client == invalidSocket)
            continue;
        answer (client);
        closeSocket (client);
    }
}

void LocalFeed::answer (Socket client)
{
    std::string request;
    char buffer[1024];
    for (int step = 0; step < maxSteps && ! stop && request.find ("\r\n\r\n") == std::string::npos; ++step)
    {
        if (! readable (client))
            continue;
        const auto n = ::recv (client, buffer, (int) sizeof (buffer), 0);
        // A client that leaves early or sends too much is dropped before it is counted.
        if (n <= 0 || request.size() > 16384)
            return;
        request.append (buffer, (size_t) n);
    }

    // "GET /path HTTP/1.1"
    const auto start = request.find (' ') + 1;
    // For "GET /feed HTTP/1.1", start is 4 and the next space is at 9, so the path is the 5
    // characters "/feed".
    const auto path = request.substr (start, request.find (' ', start) - start);

    Reply reply { 404, "not found", {}, false };
    {
        // Counting comes before answering, so a test can see a request whose reply hangs. The
        // reply is copied so that the lock is free during a slow send.
        std::lock_guard<std::mutex> hold (lock);
        ++total;
        ++counts[path];
        if (const auto found = replies.find (path); found != replies.end())
            reply = found->second;
    }

    if (reply.hang)
    {
        // Until the client gives up or the server stops.
        for (int step = 0; step < maxSteps && ! stop; ++step)
            if (readable (client) && ::recv (client, buffer, (int) sizeof (buffer), 0) <= 0)
                return;
        return;
    }

    const std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " Reply\r\n"
                             "Content-Type: application/json\r\n"
                             "Content-Length: " + std::to_string (reply.body.size()) + "\r\n"
                             "Connection: close\r\n" + reply.extraHeaders + "\r\n";
    if (reply.dripBytesPerSecond <= 0)
        sendAll (client, head + reply.body);
    else
    {
        sendAll (client, head);
        // At 150 bytes a second a chunk is 15 bytes, so 9000 bytes take 600 rounds, about a
        // minute. The minimum of 1 keeps rates below 10 from giving an empty chunk that never
        // advances.
        const auto chunk = (size_t) std::max (1, reply.dripBytesPerSecond / 10);
        for (size_t sent = 0; sent < reply.body.size() && ! stop; sent += chunk)
        {
            sendAll (client, reply.body.substr (sent, chunk));
            // Five steps of 20 ms; a client that hangs up ends the drip.
            for (int step = 0; step < 5; ++step)
                if (readable (client) && ::recv (client, buffer, (int) sizeof (buffer), 0) <= 0)
                    return;
        }
    }

    // Let the client read everything before the connection goes.
    ::shutdown (client, SHUT_WR);
    // Closing with unread input could reset the connection and lose the end of the reply, so this
    // reads until the client closes.
    for (int step = 0; step < maxSteps && ! stop; ++step)
        if (readable (client) && ::recv (client, buffer, (int) sizeof (buffer), 0) <= 0)
            return;
}
