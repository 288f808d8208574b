#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <QStringList>
#include <QTest>

#include "app/singleinstance.h"

// A later start handing files over, on a thread of its own (it is another process really) while
// this thread serves the socket and runs the program.
class CLaterStart {
public:
    CLaterStart(const QString& socketPath, const QStringList& files) : m_state(std::make_shared<State>())
    {
        std::thread([state = m_state, socketPath, files] {
            state->result = CSingleInstance(socketPath).HandOff(files);
            state->done = true;
        }).detach();
    }
    // Serves events until the start has its answer; false when it has none in time. A thread
    // still waiting ends when the running copy's socket closes.
    bool Wait(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return m_state->done.load(); }, timeoutMs);
    }
    bool Done() const { return m_state->done; }
    // Nothing: no running copy answered; else the reasons of the files not opened.
    const std::optional<QStringList>& Result() const { return m_state->result; }

private:
    struct State {
        std::atomic<bool> done{false};
        std::optional<QStringList> result;
    };
    std::shared_ptr<State> m_state;
};
