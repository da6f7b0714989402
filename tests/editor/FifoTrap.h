#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if ! defined(_WIN32)
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace fifotest
{

#if defined(_WIN32)
// Windows has no FIFO at a file path (its pipes live in a namespace of their
// own): no code can be made to wait on one, and there is no trap to set.
constexpr bool supported = false;

class FifoTrap
{
public:
    explicit FifoTrap (const juce::File&, int = 10000) {}
    bool ready() const { return false; }
    void expectWriter() {}
    void disarm() {}
    bool sprung() const { return false; }
};
#else
constexpr bool supported = true;

// A FIFO put at a path that code under test must never wait on. Should
// anything still wait there after the limit, the trap opens the FIFO itself,
// which ends a blocked open, and reports it through sprung(): a regression
// fails the test instead of hanging it. A waiting reader then sees the end
// of the file; a waiting writer can write what it meant to, as the trap holds
// the FIFO open until it goes.
class FifoTrap
{
public:
    explicit FifoTrap (const juce::File& path, int limitMs = 10000) : fifo (path)
    {
        fifo.deleteFile();
        made = fifo.getParentDirectory().createDirectory()
            && ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0;
        watcher = std::thread ([this, limitMs]
        {
            std::unique_lock<std::mutex> hold (lock);
            if (done.wait_for (hold, std::chrono::milliseconds (limitMs), [this] { return disarmed; }))
                return;
            fired = true;
            held = ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            // A blocked reader wakes as the FIFO gains a writer; it sees the
            // end only once that writer is gone again.
            juce::Thread::sleep (200);
            if (readerWaits)
            {
                ::close (held);
                held = -1;
            }
        });
    }

    ~FifoTrap()
    {
        disarm();
        if (held >= 0)
            ::close (held);
        fifo.deleteFile();
    }

    // The FIFO exists at the path.
    bool ready() const { return made; }

    // What the code under test would block as: a reader (the default) or a
    // writer.
    void expectWriter() { readerWaits = false; }

    // Ends the watch; what waits from here on is no longer rescued.
    void disarm()
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            disarmed = true;
        }
        done.notify_all();
        if (watcher.joinable())
            watcher.join();
    }

    // Whether the limit passed with the trap still armed.
    bool sprung() const { return fired; }

private:
    const juce::File fifo;
    bool made = false;
    std::atomic<bool> readerWaits { true };
    std::mutex lock;
    std::condition_variable done;
    bool disarmed = false;   // guarded by lock
    std::atomic<bool> fired { false };
    int held = -1;           // the trap's own end, once it sprang
    std::thread watcher;
};

#endif

} // namespace fifotest
