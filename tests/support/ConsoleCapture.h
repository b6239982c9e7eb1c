#pragma once

// Collects what the engine prints to the console while it lives. Text printed
// before the console opens is kept by the log code; Text() flushes it here.

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <string>

namespace Mirel
{

class ConsoleCapture
{
public:
    ConsoleCapture()
        : m_File(std::tmpfile())
    {
        FlushPendingConsoleOutput();
        SetConsoleOutputStream(m_File);
    }
    ~ConsoleCapture()
    {
        FlushPendingConsoleOutput();
        SetConsoleOutputStream(nullptr);
        std::fclose(m_File);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string Text()
    {
        FlushPendingConsoleOutput();
        std::fflush(m_File);
        std::string text;
        std::rewind(m_File);
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), m_File)) > 0)
            text.append(buffer, read);
        return text;
    }

private:
    FILE* m_File;
};

} // namespace Mirel
