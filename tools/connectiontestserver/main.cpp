// Our connection-test server as a program, for the player's tests: listens
// on 127.0.0.1 at a free port and prints "port N", serves until its standard
// input ends, then prints what it did ("tester requests N connected-back N
// nat-requests N"). "--nat-type N" (0 to 255) sets the NAT type it reports.

#include "tools/connectiontestserver/ConnectionTestServer.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    int natType = 1;
    if (argc == 3 && std::strcmp(argv[1], "--nat-type") == 0)
    {
        char* end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || value < 0 || value > 255)
        {
            std::fprintf(stderr, "connection test server: --nat-type needs 0 to 255\n");
            return 2;
        }
        natType = int(value);
    }
    else if (argc != 1)
    {
        std::fprintf(stderr, "usage: connection-test-server [--nat-type N]\n");
        return 2;
    }
    Mirel::ConnectionTestServer server{uint8_t(natType)};
    if (!server.Start())
    {
        std::fprintf(stderr, "connection test server: cannot open a port on 127.0.0.1\n");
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
    const Mirel::ConnectionTestServer::Counts& counts = server.GetCounts();
    std::printf("tester requests %d connected-back %d nat-requests %d\n", counts.requests, counts.connectedBack,
                counts.natRequests);
    return 0;
}
