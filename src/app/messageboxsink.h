#pragma once

#include "platform/messages.h"

// Shows messages in message boxes captioned with the application name.
class CMessageBoxSink : public CMessageSink {
public:
    void Show(const std::string& text, MessageKind kind) override;
    Answer Ask(const std::string& text, Buttons buttons) override;
    void Beep() override;
};
