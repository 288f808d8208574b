/*
 * Passes messages, questions and beeps to the current sink, looked up anew on each call, so a swap
 * takes effect at once.
 */
#include "platform/messages.h"

#include <cstdio>

namespace {
CStderrSink g_stderrSink;
CMessageSink* g_sink = nullptr;
} // namespace

void CStderrSink::Show(const std::string& text, MessageKind)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

Answer CStderrSink::Ask(const std::string& text, Buttons)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return Answer::No;
}

void CCapturingSink::Show(const std::string& text, MessageKind)
{
    messages.push_back(text);
}

Answer CCapturingSink::Ask(const std::string& text, Buttons)
{
    questions.push_back(text);
    // The question is recorded even when the script has run out; with answers {Yes}, the first
    // call gives Yes and the second Cancel.
    if (answers.empty())
        return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

CMessageSink& GetMessageSink() { return g_sink ? *g_sink : g_stderrSink; }

void SetMessageSink(CMessageSink* sink) { g_sink = sink; }

// Nested scopes must end in reverse order, since each puts back the pointer it found; a null one
// brings back standard error.
CScopedMessageSink::CScopedMessageSink(CMessageSink& sink) : m_previous(g_sink) { g_sink = &sink; }

CScopedMessageSink::~CScopedMessageSink() { g_sink = m_previous; }

void ShowMessage(const std::string& text, MessageKind kind) { GetMessageSink().Show(text, kind); }

Answer AskQuestion(const std::string& text, Buttons buttons) { return GetMessageSink().Ask(text, buttons); }

void MessageBeep() { GetMessageSink().Beep(); }
