// Our master server as a program, for the player's tests: listens on
// 127.0.0.1 at a free port and prints "port N", serves until its standard
// input ends, then prints what it did ("master rows N registrations N
// updates N queries N removals N refused N").

#include "tools/masterserver/MasterServer.h"
#include "tools/support/ServeUntilInputEnds.h"

#include <cstdio>

int main()
{
    Mirel::MasterServer server;
    if (!Mirel::ServeUntilInputEnds(server, "master server"))
        return 1;
    const Mirel::MasterServer::Counts& counts = server.GetCounts();
    std::printf("master rows %d registrations %d updates %d queries %d removals %d refused %d\n",
                int(server.RowCount()), counts.registrations, counts.updates, counts.queries, counts.removals,
                counts.refused);
    return 0;
}
