#include "export/compilequeue.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// The processors this process may run on: a machine's other cores are of no use to it, and
// threads sharing one core only take turns.
unsigned UsableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

std::size_t HelperCount(std::size_t items)
{
    const unsigned cores = UsableCores();
    const std::size_t helpers = cores > 1 ? std::min(cores - 1, CCompileQueue::kMaxHelpers) : 0;
    return std::min(helpers, items > 0 ? items - 1 : 0);
}

} // namespace

CCompileQueue::CCompileQueue(std::size_t count, std::function<void(std::size_t)> work)
    : m_count(count), m_helpers(HelperCount(count)), m_window((m_helpers + 1) * kAheadPerThread),
      m_work(std::move(work)), m_done(count, 0), m_failures(count)
{
    m_threads.reserve(m_helpers);
    for (std::size_t t = 0; t < m_helpers; ++t)
        m_threads.emplace_back([this] { Serve(); });
}

CCompileQueue::~CCompileQueue()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_room.notify_all();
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
    m_itemDone.notify_one();
}

void CCompileQueue::Serve()
{
    std::unique_lock lock(m_lock);
    while (true) {
        m_room.wait(lock, [&] { return m_stop || (m_next < m_count && m_next < m_taken + m_window); });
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
    // Rather than wait, this thread does the next item not started, item i first of all.
    while (!m_done[i]) {
        if (m_next < m_count && m_next < m_taken + m_window) {
            const std::size_t j = m_next++;
            lock.unlock();
            Run(j);
            lock.lock();
        } else {
            m_itemDone.wait(lock);
        }
    }
    m_taken = i + 1;
    lock.unlock();
    // One more item may be started.
    m_room.notify_one();
    if (m_failures[i])
        std::rethrow_exception(m_failures[i]);
}
