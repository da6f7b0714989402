#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A tiny HTTP server on 127.0.0.1 for the update tests: one connection at a
// time, a fixed reply per path (404 for the rest), every request counted.
class LocalFeed
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        std::string extraHeaders; // whole header lines, each ended by CR LF
        bool hang = false;        // read the request, then never answer
        int dripBytesPerSecond = 0; // above 0: the body trickles out at this rate
    };

    static Reply reply (int status, std::string body, std::string extraHeaders = {})
    {
        return { status, std::move (body), std::move (extraHeaders), false };
    }
    static Reply hanging() { return { 200, {}, {}, true }; }
    // Headers at once, then the body a tenth of the rate every 100 ms.
    static Reply dripping (std::string body, int bytesPerSecond) { return { 200, std::move (body), {}, false, bytesPerSecond }; }

    LocalFeed();
    ~LocalFeed();

    void serve (const std::string& path, Reply reply);

    // "http://127.0.0.1:<port>" followed by path.
    juce::String url (const std::string& path) const;

    int requests() const;
    int requests (const std::string& path) const;

   #if defined(_WIN32)
    using Socket = unsigned long long;   // SOCKET
    static constexpr Socket invalidSocket = ~0ull;
   #else
    using Socket = int;
    static constexpr Socket invalidSocket = -1;
   #endif

private:
    void loop();
    void answer (Socket client);

    Socket listener = invalidSocket;
    int port = 0;
    std::atomic<bool> stop { false };
    mutable std::mutex lock;
    std::map<std::string, Reply> replies;
    std::map<std::string, int> counts;
    int total = 0;
    std::thread worker;
};
