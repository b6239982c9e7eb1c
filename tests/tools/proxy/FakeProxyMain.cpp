// The fake network proxy as a program, for the player's tests: prints
// "port N", relays until its standard input ends, then prints what it did
// ("proxy clients N to-server N to-clients N states-to-clients N
// states-to-server N").

#include "support/FakeNetworkProxy.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

int main()
{
    Mirel::FakeNetworkProxy proxy;
    if (!proxy.Start())
    {
        std::fprintf(stderr, "fake proxy: cannot open a port on 127.0.0.1\n");
        return 1;
    }
    std::printf("port %d\n", int(proxy.Port()));
    std::fflush(stdout);
    for (;;)
    {
        proxy.Pump(10);
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) > 0)
        {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
                break;
        }
    }
    std::printf("proxy clients %d to-server %d to-clients %d states-to-clients %d states-to-server %d\n",
                proxy.ClientsRegistered(), proxy.MessagesToServer(), proxy.MessagesToClients(), proxy.StatesToClients(),
                proxy.StatesToServer());
    return 0;
}
