// The test HTTP server as a program, for the player's tests: prints
// "port N", then serves until its standard input ends. GET /hello answers a
// greeting, GET /words.txt a word list of "ab" and "abc", GET /bomb.stream a
// web stream of 8 MB declaring 300 MB, GET /drip a body that comes a byte
// every 100 ms; any request under /endless/ a body that does not end (64 GB
// without a length), any POST under /moved/ a 307 to the same path under
// /landed/ on "localhost" (another host name for this machine); any other
// request is answered with its method and body, and
// printed as "request METHOD TARGET BODY" (one line each, for the tests that
// check what the player sent).

#include "support/HttpTestServer.h"
#include "support/WebStreamFixtures.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

int main()
{
    Mirel::WebStreamLayout declaresTooMuch;
    declaresTooMuch.overrideSize = true;
    declaresTooMuch.declaredSize = uint64_t(300) << 20;
    const std::string bomb = Mirel::BuildWebStream({{"level0", std::string(size_t(8) << 20, '\0')}}, declaresTooMuch);
    std::mutex printing;
    std::atomic<int> port{0};
    Mirel::HttpTestServer server(
        [&](const Mirel::HttpTestRequest& request)
        {
            if (request.method == "GET" && request.target == "/bomb.stream")
                return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, bomb))};
            if (request.method == "GET" && request.target == "/drip")
                return Mirel::HttpTestScript{
                    Mirel::HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"),
                    Mirel::HttpTestStep::Drip(std::string(1000, 'd'), 100)};
            if (request.target.compare(0, 9, "/endless/") == 0)
                return Mirel::HttpTestScript{Mirel::HttpTestStep::Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"),
                                             Mirel::HttpTestStep::Repeat(std::string(65536, 'e'), size_t(1) << 20)};
            if (request.method == "POST" && request.target.compare(0, 7, "/moved/") == 0)
                return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(
                    Mirel::HttpTestResponse(307, "",
                                            "Location: http://localhost:" + std::to_string(port.load()) + "/landed/" +
                                                request.target.substr(7) + "\r\n"))};
            if (request.method == "GET" && request.target == "/hello")
                return Mirel::HttpTestScript{
                    Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, "hello from the test server"))};
            if (request.method == "GET" && request.target == "/words.txt")
                return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, "ab\nabc\n"))};
            {
                std::lock_guard<std::mutex> lock(printing);
                std::printf("request %s %s %s\n", request.method.c_str(), request.target.c_str(), request.body.c_str());
                std::fflush(stdout);
            }
            return Mirel::HttpTestScript{
                Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, request.method + " " + request.body))};
        });
    port = server.Port();
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line))
    {
    }
    return 0;
}
