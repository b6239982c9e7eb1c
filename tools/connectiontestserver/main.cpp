// Our connection-test server as a program, for the player's tests: listens
// on 127.0.0.1 at a free port and prints "port N", serves until its standard
// input ends, then prints what it did ("tester requests N connected-back N
// nat-requests N"). "--nat-type N" (0 to 255) sets the NAT type it reports.

#include "tools/connectiontestserver/ConnectionTestServer.h"
#include "tools/support/ServeUntilInputEnds.h"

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
    if (!Mirel::ServeUntilInputEnds(server, "connection test server"))
        return 1;
    const Mirel::ConnectionTestServer::Counts& counts = server.GetCounts();
    std::printf("tester requests %d connected-back %d nat-requests %d\n", counts.requests, counts.connectedBack,
                counts.natRequests);
    return 0;
}
