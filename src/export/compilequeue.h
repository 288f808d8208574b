#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Work items done on a few threads in their order, each taken by the caller in that order. The
// threads run at most a window ahead of what the caller has taken, so that what is done and not
// yet taken stays bounded however many items there are; with no threads the caller does each.
class CCompileQueue {
public:
    // The threads beside the caller's: more give little, since the caller puts the results together alone.
    static constexpr unsigned kMaxHelpers = 7;
    // Items done ahead of the caller, for each thread, the caller's included.
    static constexpr std::size_t kAheadPerThread = 4;

    // work(i) does item i; it may run on any thread, never twice.
    CCompileQueue(std::size_t count, std::function<void(std::size_t)> work);
    // Stops the threads once their items are done.
    ~CCompileQueue();
    CCompileQueue(const CCompileQueue&) = delete;
    CCompileQueue& operator=(const CCompileQueue&) = delete;

    // Waits until item i is done, doing it or the next items here meanwhile, and lets the
    // threads go on. Items are taken in order: i is the one after the last taken. An exception of the
    // work is thrown here.
    void Take(std::size_t i);

private:
    void Serve();
    void Run(std::size_t i);

    const std::size_t m_count;
    const std::size_t m_helpers;
    const std::size_t m_window;
    std::function<void(std::size_t)> m_work;
    std::mutex m_lock;
    std::condition_variable m_itemDone;   // the caller waits for its item
    std::condition_variable m_room;       // the threads wait for the window to move on
    std::size_t m_next = 0;    // the first item no thread has started
    std::size_t m_taken = 0;   // items the caller has taken
    std::vector<char> m_done;
    std::vector<std::exception_ptr> m_failures;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
