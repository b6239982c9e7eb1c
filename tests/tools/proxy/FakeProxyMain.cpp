// The fake network proxy as a program, for the player's tests: prints
// "port N", relays until its standard input ends, then prints what it did
// ("proxy clients N to-server N to-clients N states-to-clients N
// states-to-server N").

#include "support/FakeNetworkProxy.h"
#include "tools/support/ServeUntilInputEnds.h"

#include <cstdio>

int main()
{
    Mirel::FakeNetworkProxy proxy;
    if (!Mirel::ServeUntilInputEnds(proxy, "fake proxy"))
        return 1;
    std::printf("proxy clients %d to-server %d to-clients %d states-to-clients %d states-to-server %d\n",
                proxy.ClientsRegistered(), proxy.MessagesToServer(), proxy.MessagesToClients(), proxy.StatesToClients(),
                proxy.StatesToServer());
    return 0;
}
