#pragma once

// The loop of the small servers the player's tests start (the fake proxy,
// our master server, our connection-test server): the server opens a port
// on 127.0.0.1, the program prints "port N" and serves until its standard
// input ends, which is how the test that started it stops it.

#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace Mirel
{

// Returns false, with a line naming the program, when the server cannot
// open its port.
template <class Server>
bool ServeUntilInputEnds(Server& server, const char* programName)
{
    if (!server.Start())
    {
        std::fprintf(stderr, "%s: cannot open a port on 127.0.0.1\n", programName);
        return false;
    }
    std::printf("port %d\n", int(server.Port()));
    std::fflush(stdout);
    for (;;)
    {
        server.Pump(10);
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) > 0)
        {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
                return true;
        }
    }
}

} // namespace Mirel
