#include "export/compilequeue.h"

#include <algorithm>

namespace {

std::size_t HelperCount(std::size_t items)
{
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t helpers = cores > 1 ? std::min(cores - 1, CCompileQueue::kMaxHelpers) : 0;
    return std::min(helpers, items > 0 ? items - 1 : 0);
}

} // namespace

CCompileQueue::CCompileQueue(std::size_t count, std::function<void(std::size_t)> work)
    : m_count(count), m_window((HelperCount(count) + 1) * kAheadPerThread), m_work(std::move(work)), m_done(count, 0),
      m_failures(count)
{
    const std::size_t helpers = HelperCount(count);
    m_threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        m_threads.emplace_back([this] { Serve(); });
}

CCompileQueue::~CCompileQueue()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void CCompileQueue::Run(std::size_t i)
{
    try {
        m_work(i);
    } catch (...) {
        m_failures[i] = std::current_exception();
    }
    {
        std::lock_guard lock(m_lock);
        m_done[i] = 1;
    }
    m_changed.notify_all();
}

void CCompileQueue::Serve()
{
    std::unique_lock lock(m_lock);
    while (true) {
        m_changed.wait(lock, [&] { return m_stop || (m_next < m_count && m_next < m_taken + m_window); });
        if (m_stop)
            return;
        const std::size_t i = m_next++;
        lock.unlock();
        Run(i);
        lock.lock();
    }
}

void CCompileQueue::Take(std::size_t i)
{
    std::unique_lock lock(m_lock);
    if (m_next == i) {
        // No thread has come so far: this one does it.
        m_next = i + 1;
        lock.unlock();
        Run(i);
        lock.lock();
    }
    m_changed.wait(lock, [&] { return m_done[i] != 0; });
    m_taken = i + 1;
    lock.unlock();
    m_changed.notify_all();
    if (m_failures[i])
        std::rethrow_exception(m_failures[i]);
}
