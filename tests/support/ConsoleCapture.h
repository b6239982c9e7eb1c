#pragma once

// Collects what the engine prints to the console while it lives.
//
// By default the console stays as it is: open if the player opened it, else
// closed, and Text() then also takes the lines the log code keeps for a
// console that is not open yet. A test of the opening itself asks for a
// closed console (the kept lines then appear only once it opens or is
// flushed) or an open one; either is closed again afterwards.

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <string>

namespace Mirel
{

class ConsoleCapture
{
public:
    enum Opening
    {
        kAsItIs,
        kClosed,
        kOpen,
    };

    explicit ConsoleCapture(Opening opening = kAsItIs)
        : m_File(std::tmpfile())
        , m_Opening(opening)
    {
        // Lines that earlier tests left waiting for the console are not ours.
        FlushPendingConsoleOutput();
        if (opening != kAsItIs)
            ResetConsoleForTests();
        SetConsoleOutputStream(m_File);
        if (opening == kOpen)
            OpenConsole();
    }
    ~ConsoleCapture()
    {
        if (m_Opening == kAsItIs)
        {
            FlushPendingConsoleOutput();
            SetConsoleOutputStream(nullptr);
        }
        else
        {
            ResetConsoleForTests();
        }
        std::fclose(m_File);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Opens the console, as the player does once its settings exist.
    void Open() { OpenConsole(); }

    // Everything written so far.
    std::string Text()
    {
        if (m_Opening == kAsItIs)
            FlushPendingConsoleOutput();
        std::fflush(m_File);
        std::string text;
        std::rewind(m_File);
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), m_File)) > 0)
            text.append(buffer, read);
        std::fseek(m_File, 0, SEEK_END);
        return text;
    }
    // What was written since the last call.
    std::string Take()
    {
        const std::string text = Text();
        const std::string taken = text.substr(m_Taken);
        m_Taken = text.size();
        return taken;
    }

private:
    FILE* m_File;
    Opening m_Opening;
    size_t m_Taken = 0;
};

} // namespace Mirel
