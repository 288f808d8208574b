#pragma once

#include <deque>
#include <string>
#include <vector>

// Every message to the user goes through one sink: a message box in the editor, standard error
// in the CLI, a list in tests.
enum class MessageKind { Information, Warning, Error };
enum class Answer { Ok, Yes, No, Cancel };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };

class CMessageSink {
public:
    virtual ~CMessageSink() = default;
    virtual void Show(const std::string& text, MessageKind kind) = 0;
    virtual Answer Ask(const std::string& text, Buttons buttons) = 0;
    // The default beep of the system (for example when a window is already open).
    virtual void Beep() {}
};

// Prints to standard error; questions answer No (nothing is saved without a user).
class CStderrSink : public CMessageSink {
public:
    void Show(const std::string& text, MessageKind kind) override;
    Answer Ask(const std::string& text, Buttons buttons) override;
};

// Collects messages and answers questions from a script; for tests and for the CLI's JSON output.
class CCapturingSink : public CMessageSink {
public:
    void Show(const std::string& text, MessageKind kind) override;
    Answer Ask(const std::string& text, Buttons buttons) override;
    void Beep() override { ++beeps; }

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::deque<Answer> answers;   // answered in order; Cancel once they run out
    int beeps = 0;
};

CMessageSink& GetMessageSink();
// Installs a sink (not owned); null restores the standard-error sink.
void SetMessageSink(CMessageSink* sink);

// Installs a sink for the lifetime of this object and restores the previous one.
class CScopedMessageSink {
public:
    explicit CScopedMessageSink(CMessageSink& sink);
    ~CScopedMessageSink();
    CScopedMessageSink(const CScopedMessageSink&) = delete;
    CScopedMessageSink& operator=(const CScopedMessageSink&) = delete;

private:
    CMessageSink* m_previous;
};

void ShowMessage(const std::string& text, MessageKind kind = MessageKind::Warning);
Answer AskQuestion(const std::string& text, Buttons buttons);
void MessageBeep();
