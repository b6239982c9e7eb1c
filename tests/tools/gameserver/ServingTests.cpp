// How the game server meets its clients: requests read whole from pieces
// of any size, and the real program's refusals of slow, greedy and
// oversized clients, each while another client is still served.

#include "tools/gameserver/HttpRequestReader.h"

#include "support/GameServerProcess.h"
#include "support/RawConnection.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{

using GameServer::HttpRequestReader;
using Mirel::GameServerProcess;
using Mirel::RawConnection;
using Mirel::ScratchFolder;
using Status = HttpRequestReader::Status;

// ---- the request reader ----

struct ReadResult
{
    Status status;
    // Left empty unless the status is Complete, so a refused or unfinished case compares equal to
    // "".
    std::string request;
};

// Feeds the bytes in pieces of the given size.
ReadResult ReadInPieces(const std::string& bytes, size_t piece, size_t maxBody = 64)
{
    // The head may take 256 bytes and the body 64 by default. The ordinary heads of the cases stay
    // well below that, and the cases with 300 x's go past it.
    HttpRequestReader reader(256, maxBody);
    Status status = Status::NeedMore;
    // Feeding stops at the first status other than NeedMore, so the bytes after a refusal are not
    // handed over and cannot change the result. The last piece is cut to what is left. The piece
    // must be above 0, or the position would not advance.
    for (size_t at = 0; at < bytes.size() && status == Status::NeedMore; at += piece)
        status = reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    return {status, status == Status::Complete ? reader.Request() : ""};
}

// Each chunk carries one body byte in 37 bytes on the wire: a size line of 34 with its long
// extension, then "a" and its line end. Ten of them make a body of 10, far below the cap of 64,
// but 370 bytes in all, so a refusal shows that the framing is bounded too and not just the
// decoded body. No last chunk of size 0 is added.
std::string TinyChunks(int count)
{
    std::string chunks;
    for (int i = 0; i < count; ++i)
        chunks += "1;" + std::string(30, 'x') + "\r\na\r\n";
    return chunks;
}

TEST(HttpRequestReaderTest, ReadsWholeRequestsFromPiecesOfAnySizeOrRefusesThem)
{
    // The head is left open, without its blank line, so that each case can add header lines of its
    // own and end it, or leave it unfinished.
    const std::string kHead = "POST /signin HTTP/1.1\r\nHost: a\r\n";
    // The one form that three different requests must come out in: with a length, chunked, and
    // with Expect. Whatever takes the request from the reader then sees a plain Content-Length
    // body and no chunk framing.
    const std::string kSigninAb = kHead + "Content-Length: 2\r\n\r\nab";
    // The cases sit close to the limits where they can. A length of 65 is one over the cap of 64;
    // the chunked case fills the cap exactly with hexadecimal 40, which is 64 bytes, and the next
    // chunk's size line of 1 is what goes over it. Complete cases give the request as rewritten,
    // so a GET without a body gains "Content-Length: 0".
    const struct
    {
        const char* what;
        std::string bytes;
        Status status;
        std::string request; // when complete
    } cases[] = {
        {"a GET", "GET /health HTTP/1.1\r\nHost: a\r\n\r\n", Status::Complete,
         "GET /health HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n"},
        {"a body of a length", kHead + "Content-Length: 2\r\n\r\nab", Status::Complete, kSigninAb},
        {"a chunked body, extensions and a trailer",
         kHead + "Transfer-Encoding: chunked\r\n\r\n1;x=y\r\na\r\n1\r\nb\r\n0\r\nX-T: 1\r\n\r\n", Status::Complete,
         kSigninAb},
        {"Expect is answered by the server, not passed on",
         kHead + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\nab", Status::Complete, kSigninAb},
        {"a head not yet ended", kHead, Status::NeedMore, ""},
        {"a body not yet whole", kHead + "Content-Length: 3\r\n\r\nab", Status::NeedMore, ""},
        {"a head over its size", kHead + "X: " + std::string(300, 'x') + "\r\n\r\n", Status::HeadTooLarge, ""},
        {"a head over its size, never ended", kHead + "X: " + std::string(300, 'x'), Status::HeadTooLarge, ""},
        {"a length over the cap", kHead + "Content-Length: 65\r\n\r\n", Status::BodyTooLarge, ""},
        {"chunks over the cap", kHead + "Transfer-Encoding: chunked\r\n\r\n40\r\n" + std::string(64, 'a') + "\r\n1\r\n",
         Status::BodyTooLarge, ""},
        {"a chunk size past any number", kHead + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffffffffff\r\n",
         Status::BodyTooLarge, ""},
        {"tiny chunks with long extensions", kHead + "Transfer-Encoding: chunked\r\n\r\n" + TinyChunks(10),
         Status::BodyTooLarge, ""},
        {"a chunk size that is no number", kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", Status::BadRequest, ""},
        {"a chunk without its line end", kHead + "Transfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n", Status::BadRequest,
         ""},
        {"both a length and chunks", kHead + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n",
         Status::BadRequest, ""},
        {"two different lengths", kHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n", Status::BadRequest, ""},
        {"a length that is no number", kHead + "Content-Length: -2\r\n\r\n", Status::BadRequest, ""},
        {"a coding other than chunked", kHead + "Transfer-Encoding: gzip\r\n\r\n", Status::Unsupported, ""},
        {"a folded header line", kHead + " folded\r\n\r\n", Status::BadRequest, ""},
        {"a space before the colon", kHead + "Content-Length : 2\r\n\r\nab", Status::BadRequest, ""},
        {"no version", "GET /health\r\n\r\n", Status::BadRequest, ""},
        {"another protocol", "GET /health SPDY/3\r\n\r\n", Status::BadRequest, ""},
    };
    // Single bytes split every line end and number, pieces of 7 split at shifting places, and the
    // full size brings all in one call. The outcome must be the same for each, so the reader may
    // not depend on how the bytes were cut.
    for (const auto& c : cases)
        for (size_t piece : {size_t(1), size_t(7), c.bytes.size()})
        {
            const ReadResult result = ReadInPieces(c.bytes, piece);
            EXPECT_EQ(c.status, result.status) << c.what << ", in pieces of " << piece;
            EXPECT_EQ(c.request, result.request) << c.what << ", in pieces of " << piece;
        }
}

TEST(HttpRequestReaderTest, KeepsPipelinedRequestsForTheNext)
{
    HttpRequestReader reader(256, 64);
    // Two whole requests and the first four bytes of a third, all in one buffer. The second has no
    // body and an older version, so that both the added length and the version flag can be seen to
    // change between requests.
    const std::string two = "POST /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nxGET /b HTTP/1.0\r\n\r\nPOST";
    // Complete is answered for the first request although more bytes follow it; those have to be
    // kept, since they are not fed again.
    ASSERT_EQ(Status::Complete, reader.Feed(two.data(), two.size()));
    EXPECT_EQ("POST /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", reader.Request());
    EXPECT_TRUE(reader.HasBytes());
    // Next moves on to the kept bytes without a new Feed. A server that waited for the socket here
    // could wait forever, as the client has already sent everything.
    ASSERT_EQ(Status::Complete, reader.Next());
    EXPECT_EQ("GET /b HTTP/1.0\r\nContent-Length: 0\r\n\r\n", reader.Request());
    EXPECT_TRUE(reader.IsHttp10());
    EXPECT_EQ(Status::NeedMore, reader.Next());
    // The flag belongs to the request being read, so the 1.0 of the finished GET must not linger
    // while just "POST" has come.
    EXPECT_FALSE(reader.IsHttp10());
}

// ---- the program ----

const char kServingSecret[] = "serving-test-secret";
// HTTP/1.1 without a Connection header asks for the connection to be kept, so tests can send this
// several times over one connection, also back to back.
const std::string kHealth = "GET /health HTTP/1.1\r\nHost: a\r\n\r\n";
const std::string kHealthReply = "HTTP/1.1 200 OK\r\n";

// Returns the first line with its line end, which the expected texts therefore include. If no line
// end came, npos + 2 wraps round to 1 and at most one character is returned, so the comparison
// fails rather than throws.
std::string StatusLine(const std::string& reply)
{
    return reply.substr(0, reply.find("\r\n") + 2);
}

// The replies' status codes in the bytes received, in order.
std::vector<std::string> Statuses(const std::string& replies)
{
    static const std::regex kStatus("HTTP/1.1 ([0-9]+) ");
    std::vector<std::string> statuses;
    for (auto at = std::sregex_iterator(replies.begin(), replies.end(), kStatus); at != std::sregex_iterator(); ++at)
        statuses.push_back((*at)[1]);
    return statuses;
}

// What a kept-alive connection sends within the time, until `count`
// replies' heads have come whole (the server does not close it, so a wait
// for its close would take the whole time).
std::string ReceiveReplies(RawConnection& connection, size_t count, int milliseconds)
{
    return connection.ReceiveUntil(milliseconds,
                                   [count](const std::string& got)
                                   {
                                       // The last reply's head is the one that may still be
                                       // incomplete. With no reply yet this is npos, but then the
                                       // count of statuses is 0 and the search below is not
                                       // reached, given a count of at least 1.
                                       const size_t last = got.rfind("HTTP/1.1 ");
                                       // The wait covers heads and not the last body, which may
                                       // turn up at the start of the next receive. That does no
                                       // harm to callers that count status lines.
                                       return Statuses(got).size() >= count &&
                                              got.find("\r\n\r\n", last) != std::string::npos;
                                   });
}

// Another client, from another address, is answered at once.
void ExpectOthersServed(int port, const char* what)
{
    // Limits are kept per address, so this client needs one that no test uses for its own
    // connections; otherwise it would be refused along with them.
    RawConnection other(port, "127.0.0.77");
    // A failed ASSERT leaves this helper alone, and the calling test goes on; the helper returns
    // void because ASSERT needs that.
    ASSERT_TRUE(other.Send(kHealth)) << what;
    const std::string reply = other.Receive(2000, true);
    EXPECT_EQ(kHealthReply, StatusLine(reply)) << what;
}

class ServingTest : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, so no server finds another's files. As a member it
    // also outlives the server process, which is a local of the test body.
    ScratchFolder folder;
};

TEST_F(ServingTest, HealthAndMetricsAnswerInTheirFormats)
{
    GameServerProcess server(folder, kServingSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    RawConnection client(server.Port());
    ASSERT_TRUE(client.Send(kHealth));
    // The connection stays open: wait for the whole reply, not for a close.
    const std::string healthReply =
        "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Keep-Alive: timeout=30, max=1000\r\n\r\nok\n";
    EXPECT_EQ(healthReply,
              client.ReceiveUntil(5000, [&](const std::string& got) { return got.size() >= healthReply.size(); }));

    // One bad request, so that a refusal shows.
    RawConnection bad(server.Port());
    ASSERT_TRUE(bad.Send("GET /health SPDY/3\r\n\r\n"));
    EXPECT_EQ("HTTP/1.1 400 Bad Request\r\n", StatusLine(bad.Receive()));

    RawConnection scraper(server.Port());
    // An HTTP/1.0 request without keep-alive lets the reply end with the connection, so no length
    // of the metrics text has to be known here.
    ASSERT_TRUE(scraper.Send("GET /metrics HTTP/1.0\r\n\r\n"));
    const std::string reply = scraper.Receive();
    // Must stop the test if the head's end is missing: npos + 4 would wrap to 3, and the parsing
    // below would run over the head.
    ASSERT_NE(std::string::npos, reply.find("\r\n\r\n")) << reply;
    EXPECT_NE(std::string::npos, reply.find("Content-Type: text/plain; version=0.0.4")) << reply;
    const std::string text = reply.substr(reply.find("\r\n\r\n") + 4);
    // Every family with its help and type, in this order; every sample a
    // name, optional labels and a number.
    std::vector<std::string> families;
    std::smatch match;
    const std::regex kType("# TYPE ([a-z_]+) (counter|gauge|histogram)");
    // At most one label is allowed. A histogram's "+Inf" bucket passes because a label's value may
    // be anything without a quote, while the sample's own number may not be Inf or NaN.
    const std::regex kSample("[a-z_]+(\\{[a-z]+=\"[^\"]*\"\\})? [0-9.e+-]+");
    size_t start = 0;
    while (start < text.size())
    {
        // Without a final line end the length becomes huge and substr takes the rest, after which
        // start lies past the end and the loop stops. An empty line matches none of the forms and
        // fails as a sample.
        const std::string line = text.substr(start, text.find('\n', start) - start);
        start += line.size() + 1;
        if (std::regex_match(line, match, kType))
            families.push_back(match[1].str() + " " + match[2].str());
        else if (line.rfind("# HELP ", 0) != 0)
        {
            EXPECT_TRUE(std::regex_match(line, kSample)) << line;
        }
    }
    // The whole list is compared, so a family added, dropped, renamed or moved fails here and has
    // to be entered in its place.
    EXPECT_EQ((std::vector<std::string>{"vexil_server_requests_total counter",
                                        "vexil_server_request_duration_seconds histogram",
                                        "vexil_server_errors_total counter", "vexil_server_refused_total counter",
                                        "vexil_server_connections_total counter", "vexil_server_open_connections gauge",
                                        "vexil_server_queued_requests gauge"}),
              families);
    // One 200 is the health request; the metrics request is being answered while the text is made
    // and does not count itself. With the bad request that gives a duration count of 2, while the
    // connections are 3, since the scraper's own is already open.
    EXPECT_NE(std::string::npos, text.find("vexil_server_requests_total{status=\"200\"} 1\n")) << text;
    EXPECT_NE(std::string::npos, text.find("vexil_server_requests_total{status=\"400\"} 1\n")) << text;
    EXPECT_NE(std::string::npos, text.find("vexil_server_refused_total{reason=\"bad_request\"} 1\n")) << text;
    EXPECT_NE(std::string::npos, text.find("vexil_server_request_duration_seconds_count 2\n")) << text;
    EXPECT_NE(std::string::npos, text.find("vexil_server_connections_total 3\n")) << text;
    // A range, because the server may not yet have noted which connections ended. The leading line
    // end keeps the match to a sample line, away from the HELP and TYPE lines.
    EXPECT_TRUE(std::regex_search(text, std::regex("\nvexil_server_open_connections [1-3]\n"))) << text;
}

TEST_F(ServingTest, SlowHeadsAndBodiesAreCutOffWhileOthersAreServed)
{
    // One second for each phase keeps the test short, and leaves a wide margin to the 4 seconds
    // that each refusal is waited for below.
    GameServerProcess server(folder, kServingSecret, {"--header-timeout", "1", "--body-timeout", "1"});
    ASSERT_GT(server.Port(), 0) << server.Line();
    const struct
    {
        const char* what;
        std::string start;
    } cases[] = {
        {"a head that never ends", "POST /signin HTTP/1.1\r\nHost: a\r\n"},
        {"nothing at all", ""},
        {"a body that never comes whole",
         "POST /signin HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
         "100\r\n\r\nver=1"},
    };
    // All slow clients are held open together, so the other client is served while every kind of
    // slowness is going on at once.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (const auto& c : cases)
    {
        slow.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.5"));
        if (!c.start.empty())
        {
            ASSERT_TRUE(slow.back()->Send(c.start)) << c.what;
        }
    }
    ExpectOthersServed(server.Port(), "while slow clients wait");
    // The result of sending the extra byte is not checked: the clients are taken in turn, and by
    // the time of the later ones the server may already have timed them out and closed.
    for (size_t i = 0; i < slow.size(); ++i)
    {
        // Another byte now and then does not buy more time.
        slow[i]->Send("X");
        EXPECT_EQ("HTTP/1.1 408 Request Timeout\r\n", StatusLine(slow[i]->Receive(4000))) << cases[i].what;
        EXPECT_TRUE(slow[i]->ClosedByServer()) << cases[i].what;
    }
}

TEST_F(ServingTest, OversizedBodiesAreRefusedAsTheyArrive)
{
    GameServerProcess server(folder, kServingSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    const std::string head = "POST /signin HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    // Two chunks of hexadecimal 80000 are 524288 bytes each, 1 MiB together, and the size line of
    // the third chunk goes past that without its byte being sent. Hexadecimal 6400000 is
    // 104857600, the same 100 MiB that the first case announces as a length.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Announced: refused before any of it is sent.
        {"a length over the cap", head + "Content-Length: 104857600\r\n\r\n"},
        // Chunked: refused when the chunks pass the cap, not at the end.
        {"chunks past the cap", head + "Transfer-Encoding: chunked\r\n\r\n" + "80000\r\n" + std::string(0x80000, 'a') +
                                    "\r\n80000\r\n" + std::string(0x80000, 'a') + "\r\n1\r\n"},
        {"one chunk past the cap", head + "Transfer-Encoding: chunked\r\n\r\n6400000\r\n"},
    };
    for (const auto& c : cases)
    {
        // Each case needs a fresh connection, since a refusal for size ends the one it came on:
        // the rest of the body could not be told from a next request.
        RawConnection client(server.Port());
        ASSERT_TRUE(client.Send(c.bytes)) << c.what;
        EXPECT_EQ("HTTP/1.1 413 Payload Too Large\r\n", StatusLine(client.Receive())) << c.what;
        EXPECT_TRUE(client.ClosedByServer()) << c.what;
    }
    ExpectOthersServed(server.Port(), "after oversized bodies");
}

TEST_F(ServingTest, AnAddressGetsItsShareOfConnectionsAndRequests)
{
    // Connections and requests are limited apart from each other, so each part of the test uses an
    // address of its own and starts with an unspent burst of 2. The list of free addresses mixes a
    // block and a single address to cover both forms.
    GameServerProcess server(folder, kServingSecret,
                             {"--max-connections-per-address", "3", "--requests-per-second", "1", "--request-burst",
                              "2", "--unlimited-addresses", "127.0.1.0/24, 127.0.0.9"});
    ASSERT_GT(server.Port(), 0) << server.Line();
    {
        // The inner scope closes the held connections before the part on requests begins.
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.6"));
        // The third connection is surely taken before the fourth comes.
        ASSERT_TRUE(held.back()->Send(kHealth));
        EXPECT_EQ(kHealthReply, StatusLine(held.back()->Receive(2000, true)));
        RawConnection over(server.Port(), "127.0.0.6");
        // Nothing was sent on this connection: the refusal answers the connecting itself, with 3
        // already held by the address.
        const std::string refusal = over.Receive();
        EXPECT_EQ("HTTP/1.1 429 Too Many Requests\r\n", StatusLine(refusal));
        EXPECT_NE(std::string::npos, refusal.find("\r\nRetry-After: 1\r\n")) << refusal;
        EXPECT_TRUE(over.ClosedByServer());
        ExpectOthersServed(server.Port(), "while an address holds its connections");
    }

    // Requests: the burst, then 429 with the wait, on the same connection
    // (one more may pass if a slow machine lets a second go by).
    RawConnection client(server.Port(), "127.0.0.8");
    // Five requests in one send against a burst of 2 and a refill of 1 a second: the first two get
    // 200, and of the other three at least one must get 429 even if a second or two go by.
    ASSERT_TRUE(client.Send(kHealth + kHealth + kHealth + kHealth + kHealth));
    const std::string replies = ReceiveReplies(client, 5, 3000);
    const std::vector<std::string> statuses = Statuses(replies);
    // Refused requests are answered as well, each in its turn, so five requests give five status
    // lines.
    ASSERT_EQ(5u, statuses.size()) << replies;
    EXPECT_EQ("200", statuses[0]) << replies;
    EXPECT_EQ("200", statuses[1]) << replies;
    EXPECT_NE(statuses.end(), std::find(statuses.begin() + 2, statuses.end(), "429")) << replies;
    EXPECT_NE(std::string::npos, replies.find("\r\nRetry-After: 1\r\n")) << replies;
    // The connection stays open: a further request on it is answered.
    ASSERT_TRUE(client.Send(kHealth));
    // Just the number of replies is checked, since the status depends on whether a second has
    // passed: 200 if it has, else 429.
    EXPECT_EQ(1u, Statuses(ReceiveReplies(client, 1, 3000)).size());
    EXPECT_FALSE(client.ClosedByServer());
    ExpectOthersServed(server.Port(), "while an address is over its rate");

    // The addresses set free of the limits (a measuring run's) get every
    // connection and every request; an address beside their block does not.
    for (const char* address : {"127.0.0.9", "127.0.1.200"})
    {
        std::vector<std::unique_ptr<RawConnection>> held;
        // Five connections exceed the limit of 3, and with one request on each and five more on
        // the last, the ten requests exceed the burst of 2. A single 429 would show that the
        // address was still being limited.
        for (int i = 0; i < 5; ++i)
        {
            held.push_back(std::make_unique<RawConnection>(server.Port(), address));
            ASSERT_TRUE(held.back()->Send(kHealth)) << address;
            EXPECT_EQ(kHealthReply, StatusLine(held.back()->Receive(2000, true))) << address << " connection " << i;
        }
        ASSERT_TRUE(held.back()->Send(kHealth + kHealth + kHealth + kHealth + kHealth)) << address;
        const std::vector<std::string> more = Statuses(ReceiveReplies(*held.back(), 5, 2000));
        EXPECT_EQ(std::vector<std::string>(5, "200"), more) << address;
    }
    RawConnection beside(server.Port(), "127.0.2.1");
    ASSERT_TRUE(beside.Send(kHealth + kHealth + kHealth + kHealth + kHealth));
    const std::string refused = ReceiveReplies(beside, 5, 2000);
    EXPECT_NE(std::string::npos, refused.find("HTTP/1.1 429 ")) << refused;
}

} // namespace
