// The test HTTP server as a program, for the player's tests: prints
// "port N", then serves until its standard input ends. GET /hello answers a
// greeting, GET /words.txt a word list of "ab" and "abc"; any other request
// is answered with its method and body.

#include "support/HttpTestServer.h"

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    Mirel::HttpTestServer server(
        [](const Mirel::HttpTestRequest& request)
        {
            if (request.method == "GET" && request.target == "/hello")
                return Mirel::HttpTestScript{
                    Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, "hello from the test server"))};
            if (request.method == "GET" && request.target == "/words.txt")
                return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, "ab\nabc\n"))};
            return Mirel::HttpTestScript{
                Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, request.method + " " + request.body))};
        });
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line))
    {
    }
    return 0;
}
