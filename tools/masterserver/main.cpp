// Our master server as a program, for the player's tests: listens on
// 127.0.0.1 at a free port and prints "port N", serves until its standard
// input ends, then prints what it did ("master rows N registrations N
// updates N queries N removals N refused N").

#include "tools/masterserver/MasterServer.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

int main()
{
    Mirel::MasterServer server;
    if (!server.Start())
    {
        std::fprintf(stderr, "master server: cannot open a port on 127.0.0.1\n");
        return 1;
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
                break;
        }
    }
    const Mirel::MasterServer::Counts& counts = server.GetCounts();
    std::printf("master rows %d registrations %d updates %d queries %d removals %d refused %d\n",
                int(server.RowCount()), counts.registrations, counts.updates, counts.queries, counts.removals,
                counts.refused);
    return 0;
}
