#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/WebStream/CompressedFileStream.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/WebStream/iPhoneWWW.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TlsTestServer.h"
#include "tests/support/WebStreamFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

using namespace Mirel;

namespace
{

// Runs the frame's download and stream updates until the condition holds
// (at most a minute).
template <class Condition>
bool Pump(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        UpdateWWWDownloads();
        UpdateWebStreams();
        OSHttpTransfer::WaitForActivity(10);
    }
    return true;
}

// A download held by the test, released at the end of the scope.
struct Download
{
    WWW* www;
    explicit Download(const std::string& url, const std::string& post = "", const WWW::Headers& headers = {})
        : www(WWW::Create(url.c_str(), post.empty() ? nullptr : post.data(), int(post.size()), headers, false, 0))
    {
        www->Retain();
    }
    ~Download() { www->Release(); }
    WWW* operator->() { return www; }
    std::string Bytes() { return std::string(reinterpret_cast<const char*>(www->GetData()), size_t(www->GetSize())); }
    bool WaitDone()
    {
        return Pump([&] { return www->IsDone(); });
    }
};

HttpTestScript Reply(const std::string& response)
{
    return {HttpTestStep::Send(response)};
}

// Limits that a test shortens, put back when it ends.
struct TimeLimitsForTest
{
    WWWTimeLimits saved = GetWWWTimeLimits();
    TimeLimitsForTest(double idle, double total) { SetWWWTimeLimits({idle, total}); }
    ~TimeLimitsForTest() { SetWWWTimeLimits(saved); }
};

// The time limits measured on a clock of the test's own while it lives:
// a limit runs out when the test moves the clock past it, never on a wait.
struct LimitClockForTest
{
    FakeClock clock{0.0};
    LimitClockForTest() { OSHttpTransfer::SetTimeLimitClock(&clock); }
    ~LimitClockForTest() { OSHttpTransfer::SetTimeLimitClock(nullptr); }
    // Moves the clock on, then waits until it has been read twice since:
    // while no bytes arrive, only the receiving thread's passes over the
    // limits read it, so that one of them, whole, saw the new time.
    bool Advance(double seconds)
    {
        const long before = clock.Readings();
        clock.Advance(seconds);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (clock.Readings() < before + 2)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Transfers held to the engine's clock while it lives.
struct EngineClockLatencyForTest
{
    EngineClockLatencyForTest(double latency, double waitLimit)
    {
        OSHttpTransfer::SetEngineClockLatency(latency, waitLimit);
    }
    ~EngineClockLatencyForTest() { OSHttpTransfer::SetEngineClockLatency(0, 0); }
};

// The process's resident memory in megabytes.
double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(file);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

TEST(WWW, GetReadsBytesAndHeadersAndSendsNoGivenHeaders)
{
    HttpTestServer server([](const HttpTestRequest&)
                          { return Reply(HttpTestResponse(200, "hello web", "X-Kind: greeting\r\n")); });
    Download get(server.Url("/a?x=1"), "", {{"X-Custom", "1"}});
    ASSERT_TRUE(get.WaitDone());
    EXPECT_EQ(nullptr, get->GetError());
    EXPECT_EQ("hello web", get.Bytes());
    EXPECT_FLOAT_EQ(1.0f, get->GetProgress());
    EXPECT_FLOAT_EQ(1.0f, get->GetUploadProgress());
    EXPECT_EQ(0.0, get->GetETA());
    EXPECT_EQ(9, get->GetExpectedSize());
    EXPECT_NE(std::string::npos, get->GetResponseHeaders().find("X-Kind: greeting\r\n"));
    EXPECT_EQ(0u, get->GetResponseHeaders().find("HTTP/1.1 200"));
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("/a?x=1", requests[0].target);
    EXPECT_FALSE(requests[0].HasHeader("X-Custom"));
    EXPECT_FALSE(requests[0].HasHeader("Content-Length"));
}

TEST(WWW, PostSendsBodyLengthAndEveryHeader)
{
    HttpTestServer server([](const HttpTestRequest&) { return Reply(HttpTestResponse(200, "ok")); });
    Download post(server.Url("/form"), "name=A+B&n=5",
                  {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Empty", ""}, {"X-Two", "b"}});
    ASSERT_TRUE(post.WaitDone());
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("name=A+B&n=5", requests[0].body);
    EXPECT_EQ("12", requests[0].Header("Content-Length"));
    EXPECT_EQ("application/x-www-form-urlencoded", requests[0].Header("Content-Type"));
    EXPECT_TRUE(requests[0].HasHeader("X-Empty"));
    EXPECT_EQ("b", requests[0].Header("X-Two"));
    EXPECT_FALSE(requests[0].HasHeader("Expect"));
}

TEST(WWW, HeaderWithLineBreakIsDropped)
{
    HttpTestServer server([](const HttpTestRequest&) { return Reply(HttpTestResponse(200, "ok")); });
    Download post(server.Url("/"), "x", {{"X-Bad", "a\r\nX-Injected: 1"}, {"X-Good", "g"}});
    ASSERT_TRUE(post.WaitDone());
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_FALSE(requests[0].HasHeader("X-Injected"));
    EXPECT_FALSE(requests[0].HasHeader("X-Bad"));
    EXPECT_EQ("g", requests[0].Header("X-Good"));
}

TEST(WWW, WithoutLengthProgressAndExpectedSizeStayZeroUntilDone)
{
    HttpTestServer server(
        [](const HttpTestRequest&)
        {
            return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, "first ", "", false)),
                                  HttpTestStep::WaitGate(1), HttpTestStep::Send("second")};
        });
    Download get(server.Url("/stream"));
    ASSERT_TRUE(Pump([&] { return get->GetPartialSize() == 6; }));
    EXPECT_FALSE(get->IsDone());
    EXPECT_EQ(0.0f, get->GetProgress());
    EXPECT_EQ(0, get->GetExpectedSize());
    EXPECT_EQ(0.0, get->GetETA()); // nothing to estimate without a length
    server.OpenGate(1);
    ASSERT_TRUE(get.WaitDone());
    EXPECT_EQ(nullptr, get->GetError());
    EXPECT_EQ("first second", get.Bytes());
    EXPECT_EQ(nullptr, get->GetWebStream());
    EXPECT_EQ(0.0, get->GetETA());
}

TEST(WWW, SignatureSplitOverPiecesCreatesTheWebStream)
{
    const std::string stream = BuildWebStream({{"level0", NoiseBytes(5000, 3)}});
    HttpTestServer server(
        [&](const HttpTestRequest&)
        {
            const std::string head = HttpTestResponse(200, "", "", false);
            return HttpTestScript{HttpTestStep::Send(head + stream.substr(0, 3)), HttpTestStep::WaitGate(1),
                                  HttpTestStep::Send(stream.substr(3))};
        });
    Download get(server.Url("/game.stream"));
    ASSERT_TRUE(Pump([&] { return get->GetPartialSize() == 3; }));
    EXPECT_EQ(nullptr, get->GetWebStream());
    server.OpenGate(1);
    ASSERT_TRUE(get.WaitDone());
    ASSERT_NE(nullptr, get->GetWebStream());
    EXPECT_TRUE(get->GetWebStream()->IsReady());
    EXPECT_EQ(nullptr, get->GetWebStream()->GetError());
    EXPECT_EQ(int(stream.size()), get->GetSize());
}

TEST(WWW, CutStreamDownloadEndsTheStreamWithAnError)
{
    const std::string stream = BuildWebStream({{"level0", NoiseBytes(300000, 4)}});
    // The reply announces the whole stream and is cut after a thousand bytes.
    HttpTestServer cutting(
        [&](const HttpTestRequest&)
        {
            std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(stream.size()) + "\r\n\r\n";
            return HttpTestScript{HttpTestStep::Send(head + stream.substr(0, 1000)), HttpTestStep::Cut()};
        });
    Download get(cutting.Url("/cut.stream"));
    ASSERT_TRUE(get.WaitDone());
    ASSERT_NE(nullptr, get->GetWebStream());
    EXPECT_NE(nullptr, get->GetWebStream()->GetError());
    EXPECT_NE(nullptr, get->GetError());
}

TEST(WWW, TransportFailuresEndDoneWithAnError)
{
    HttpTestServer server(
        [](const HttpTestRequest& request)
        {
            if (request.target == "/cut")
                return HttpTestScript{HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"),
                                      HttpTestStep::Cut()};
            if (request.target == "/huge")
                return Reply("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\nx");
            return Reply(HttpTestResponse(200, "ok"));
        });
    // A port nobody listens on: taken from a server that is gone.
    int closedPort = 0;
    {
        HttpTestServer gone([](const HttpTestRequest&) { return HttpTestScript{}; });
        closedPort = gone.Port();
    }
    const std::string urls[] = {server.Url("/cut"), server.Url("/huge"),
                                "http://127.0.0.1:" + std::to_string(closedPort) + "/", "file:///etc/hostname",
                                "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/"};
    for (const std::string& url : urls)
    {
        SCOPED_TRACE(url);
        Download get(url);
        ASSERT_TRUE(get.WaitDone());
        ASSERT_NE(nullptr, get->GetError());
    }
}

TEST(WWW, RedirectsKeepToHttpsOrFromThisMachineToItAndFormsStayWithTheirHost)
{
    // Another host on this machine: what a form sent again there would reach.
    HttpTestServer other([](const HttpTestRequest&) { return Reply(HttpTestResponse(200, "other")); });
    const std::string otherRoot = "http://localhost:" + std::to_string(other.Port());
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            const std::string target = request.target;
            if (target.compare(0, 5, "/to?u") == 0)
            {
                const int status = std::atoi(target.substr(6, 3).c_str());
                return Reply(HttpTestResponse(status, "", "Location: " + target.substr(10) + "\r\n"));
            }
            return Reply(HttpTestResponse(200, "here " + request.method + " " + request.body));
        });
    struct Case
    {
        std::string to;
        int status;
        bool post;
        const char* error; // null: followed
        const char* body;
    };
    const Case cases[] = {
        {"http://example.invalid/x", 302, false, "Redirect refused: plain http:// to example.invalid", nullptr},
        {"http://127.0.0.1.example.invalid/", 301, false,
         "Redirect refused: plain http:// to 127.0.0.1.example.invalid", nullptr},
        {"http://127.0.0.1:1@example.invalid/", 302, false, "Redirect refused: plain http:// to example.invalid",
         nullptr},
        {"ftp://127.0.0.1/", 302, false, "Redirect refused: not an http(s) address", nullptr},
        {otherRoot + "/", 307, true, "Redirect refused: a form sent again to another host", nullptr},
        {otherRoot + "/", 308, true, "Redirect refused: a form sent again to another host", nullptr},
        // Followed: this machine to this machine, a form to its own host, and
        // a form answered by a 303 (fetched, not sent again).
        {otherRoot + "/", 302, false, nullptr, "other"},
        {"/same", 307, true, nullptr, "here POST f=1"},
        {otherRoot + "/", 303, true, nullptr, "other"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to + " " + std::to_string(c.status));
        Download get(server.Url("/to?u=" + std::to_string(c.status) + "=" + c.to), c.post ? "f=1" : "");
        ASSERT_TRUE(get.WaitDone());
        if (c.error != nullptr)
        {
            ASSERT_NE(nullptr, get->GetError());
            EXPECT_STREQ(c.error, get->GetError());
        }
        else
        {
            EXPECT_EQ(nullptr, get->GetError());
            EXPECT_EQ(c.body, get.Bytes());
        }
    }
    for (const HttpTestRequest& request : other.Requests())
        EXPECT_EQ("GET", request.method) << "no form reached the other host";
}

TEST(WWW, CancelEndsARunningDownloadButNotAFinishedOne)
{
    HttpTestServer server(
        [](const HttpTestRequest& request)
        {
            if (request.target == "/slow")
                return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, "a", "", false)),
                                      HttpTestStep::WaitGate(1)};
            return Reply(HttpTestResponse(200, "done"));
        });
    {
        Download slow(server.Url("/slow"));
        ASSERT_TRUE(Pump([&] { return slow->GetPartialSize() == 1; }));
        slow->Cancel();
        EXPECT_TRUE(slow->IsDone());
        EXPECT_STREQ(kWWWCancelledError, slow->GetError());
        EXPECT_EQ(0u, OSHttpTransfer::GetActiveCount());
    }
    server.OpenGate(1);
    Download finished(server.Url("/fast"));
    ASSERT_TRUE(finished.WaitDone());
    finished->Cancel();
    EXPECT_EQ(nullptr, finished->GetError());
    EXPECT_EQ("done", finished.Bytes());
}

TEST(WWW, ReleasingARunningDownloadStopsItsTransfer)
{
    HttpTestServer server(
        [](const HttpTestRequest&) {
            return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, "a", "", false)), HttpTestStep::WaitGate(1)};
        });
    {
        Download slow(server.Url("/slow"));
        ASSERT_TRUE(Pump([&] { return slow->GetPartialSize() == 1; }));
    }
    EXPECT_EQ(0u, OSHttpTransfer::GetActiveCount());
    server.OpenGate(1);
}

TEST(WWW, UrlCredentialsAnswerAChallengeOfThatHostOnly)
{
    HttpTestServer other(
        [](const HttpTestRequest& request)
        {
            if (request.HasHeader("Authorization"))
                return Reply(HttpTestResponse(200, "leaked"));
            return Reply(HttpTestResponse(401, "no", "WWW-Authenticate: Basic realm=\"r\"\r\n"));
        });
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            if (request.target == "/away")
                return Reply(HttpTestResponse(302, "", "Location: " + other.Url("/secret") + "\r\n"));
            if (!request.HasHeader("Authorization"))
                return Reply(HttpTestResponse(401, "no", "WWW-Authenticate: Basic realm=\"r\"\r\n"));
            return Reply(HttpTestResponse(200, "secret for " + request.Header("Authorization")));
        });
    const std::string base = "http://tester:p%40ss@127.0.0.1:" + std::to_string(server.Port());
    {
        Download get(base + "/secret");
        ASSERT_TRUE(get.WaitDone());
        EXPECT_EQ(server.Url("/secret"), get->GetUrl());
        // "tester:p@ss" in base64.
        EXPECT_EQ("secret for Basic dGVzdGVyOnBAc3M=", get.Bytes());
        const auto requests = server.Requests();
        ASSERT_EQ(2u, requests.size());
        EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    }
    {
        Download get(base + "/away");
        ASSERT_TRUE(get.WaitDone());
        EXPECT_EQ("no", get.Bytes());
        for (const HttpTestRequest& request : other.Requests())
            EXPECT_FALSE(request.HasHeader("Authorization"));
    }
}

TEST(WWW, AtSignOnlyInTheQueryLeavesTheUrlWhole)
{
    HttpTestServer server([](const HttpTestRequest&) { return Reply(HttpTestResponse(200, "ok")); });
    const std::string url = server.Url("/mail?to=a@b");
    Download get(url);
    ASSERT_TRUE(get.WaitDone());
    EXPECT_EQ(url, get->GetUrl());
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("/mail?to=a@b", server.Requests()[0].target);
    EXPECT_FALSE(server.Requests()[0].HasHeader("Authorization"));
}

TEST(WWW, ETAFollowsTheRate)
{
    EXPECT_EQ(0.0, ComputeDownloadETA(10, 0, 0.0, 5.0));
    EXPECT_DOUBLE_EQ(10.0, ComputeDownloadETA(50, 100, 0.0, 10.0));
    EXPECT_EQ(0.0, ComputeDownloadETA(200, 100, 0.0, 10.0));
    EXPECT_TRUE(std::isinf(ComputeDownloadETA(0, 100, 0.0, 10.0)));
}

namespace
{

// Fetches the server's reply over TLS without checking the certificate: the
// control that shows the server itself answers.
std::string FetchWithoutVerifying(int port)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    std::string reply;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, connection);
        if (SSL_connect(ssl) == 1)
        {
            static const char kRequest[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            SSL_write(ssl, kRequest, int(sizeof(kRequest) - 1));
            char buffer[256];
            int count = 0;
            while ((count = SSL_read(ssl, buffer, sizeof(buffer))) > 0)
                reply.append(buffer, size_t(count));
        }
        SSL_free(ssl);
    }
    close(connection);
    SSL_CTX_free(context);
    return reply;
}

} // namespace

TEST(WWW, SelfSignedHttpsServerIsRefused)
{
    TlsTestServer server;
    Download get(server.Url("/"));
    ASSERT_TRUE(get.WaitDone());
    ASSERT_NE(nullptr, get->GetError());
    EXPECT_EQ(0, get->GetSize());
    // The connection reached the server and the handshake was broken off by
    // the download's side, over the certificate.
    EXPECT_EQ(1, server.HandshakesBegun());
    EXPECT_EQ(0, server.HandshakesCompleted());
    EXPECT_NE(std::string::npos, std::string(get->GetError()).find("certificate")) << get->GetError();

    const std::string reply = FetchWithoutVerifying(server.Port());
    EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK"));
    EXPECT_EQ(1, server.HandshakesCompleted());
}

TEST(WWW, TheCertificateAuthoritiesFileIsTrusted)
{
    TlsTestServer server;
    ScratchFolder folder;
    const std::string authorities = folder.File("authorities.pem");
    std::ofstream(authorities) << server.CertificatePEM();
    SetHttpCertificateAuthorities(authorities);
    Download get(server.Url("/"));
    const bool done = get.WaitDone();
    SetHttpCertificateAuthorities("");
    ASSERT_TRUE(done);
    EXPECT_EQ(nullptr, get->GetError()) << get->GetError();
    EXPECT_EQ(1, server.HandshakesCompleted()) << "the server's certificate is trusted through the file";
    EXPECT_EQ(2, get->GetSize());
}

namespace
{

struct BadStreamCase
{
    const char* name;
    std::string stream;
    const char* error;
};

// Web streams that must end their download with the stream's error.
std::vector<BadStreamCase> BadStreams()
{
    std::vector<BadStreamCase> cases;
    const std::string good = BuildWebStream({{"level0", NoiseBytes(200000, 9)}});
    WebStreamLayout layout;
    const size_t headerSize = WebStreamHeaderBytes(layout, 0).size();

    // A few hundred bytes that declare 300 MB: refused before anything is unpacked.
    WebStreamLayout declaresTooMuch;
    declaresTooMuch.overrideSize = true;
    declaresTooMuch.declaredSize = uint64_t(300) << 20;
    cases.push_back({"declared size above the cap",
                     BuildWebStream({{"level0", std::string(100000, 'z')}}, declaresTooMuch),
                     "Invalid Mirel Web File (Uncompressed size too large)."});

    // 8 MB of zeros (about 1 KB coded) behind a declared 100 KB: stopped at
    // the declared size, never unpacked whole. (Its level ends beyond it, so
    // that it never counts as ready before the error.)
    WebStreamLayout declaresLittle;
    declaresLittle.overrideSize = true;
    declaresLittle.declaredSize = 100000;
    declaresLittle.levelEnds = {200000};
    cases.push_back({"unpacks beyond its declared size",
                     BuildWebStream({{"level0", std::string(size_t(8) << 20, '\0')}}, declaresLittle),
                     "Invalid Mirel Web File (Decompression Failure)."});

    std::string badProperties = good;
    badProperties[headerSize] = char(0xff); // lc/lp/pb beyond their ranges
    cases.push_back({"properties out of range", badProperties, "Invalid Mirel Web File (Couldn't Decode Properties)."});

    std::string damaged = good;
    for (size_t i = headerSize + 13; i < headerSize + 200; ++i)
        damaged[i] = char(0xff);
    cases.push_back({"coded data overwritten", damaged, "Invalid Mirel Web File (Decompression Failure)."});

    cases.push_back({"cut in the middle", good.substr(0, good.size() / 2), "Bad file length."});

    // The header claims to be longer than the first 128 KB chunk.
    WebStreamLayout longHeader;
    longHeader.padding = 140000;
    cases.push_back({"header longer than the first chunk", BuildWebStream({{"level0", "x"}}, longHeader),
                     "Invalid Mirel Web File (Can't parse header)."});

    // A header cut short by the end of the download, and one whose level
    // table (2^31 - 1 levels) runs past its bytes: streams that fail, not
    // plain bytes.
    cases.push_back({"header cut short", good.substr(0, 20), "Invalid Mirel Web File (Can't parse header)."});
    std::string hugeTable = std::string("MirelWeb") + '\0';
    AppendBigEndian(hugeTable, 2);
    hugeTable += std::string("a") + '\0' + "b" + '\0';
    AppendBigEndian(hugeTable, 0);
    AppendBigEndian(hugeTable, 33);
    AppendBigEndian(hugeTable, 0);
    AppendBigEndian(hugeTable, 0x7fffffffu);
    hugeTable += NoiseBytes(5000, 11);
    cases.push_back({"level count 2^31 - 1", hugeTable, "Invalid Mirel Web File (Can't parse header)."});

    // The directory names a billion files in a few bytes.
    std::string directory;
    AppendBigEndian(directory, 1000000000u);
    directory += NoiseBytes(5000, 10);
    cases.push_back(
        {"directory runs past its bytes",
         WebStreamHeaderBytes(layout, uint32_t(directory.size())) + CompressedPart(directory, directory.size()),
         "Invalid Mirel Web File (Can't read Directory)."});
    return cases;
}

} // namespace

TEST(WWW, DamagedAndOversizedWebStreamsEndTheDownloadWithTheirError)
{
    const std::vector<BadStreamCase> cases = BadStreams();
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            const size_t index = size_t(std::stoul(request.target.substr(1)));
            return Reply(HttpTestResponse(200, cases[index].stream));
        });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        Download get(server.Url("/" + std::to_string(i)));
        ASSERT_TRUE(get.WaitDone());
        ASSERT_NE(nullptr, get->GetWebStream());
        EXPECT_FALSE(get->GetWebStream()->IsReady());
        ASSERT_NE(nullptr, get->GetError());
        EXPECT_STREQ(cases[i].error, get->GetError());
        // Never more than it declared.
        const CompressedFileStream& unpacked = get->GetWebStream()->GetCompressedStream();
        EXPECT_LE(unpacked.GetDecompressedBytes(), unpacked.GetTotalBytes());
    }
}

TEST(WWW, AnErrorStatusIsNoErrorOfTheDownloadButItsWebStreamDoesNotLoad)
{
    const std::string stream = BuildWebStream({{"level0", NoiseBytes(20000, 14)}});
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        { return Reply(HttpTestResponse(500, request.target == "/stream" ? stream : std::string("oops"))); });
    Download page(server.Url("/page"));
    ASSERT_TRUE(page.WaitDone());
    EXPECT_EQ(nullptr, page->GetError()) << "an HTTP error status is the script's to read";
    EXPECT_EQ("oops", page.Bytes());
    Download streamed(server.Url("/stream"));
    ASSERT_TRUE(streamed.WaitDone());
    ASSERT_NE(nullptr, streamed->GetWebStream());
    EXPECT_FALSE(streamed->GetWebStream()->IsReady());
    EXPECT_STREQ(kWWWErrorStatusStream, streamed->GetError());
}

TEST(WWW, RepliesPastTheCapsEndWithWhatHappened)
{
    const uint64_t saved = GetWWWMaxDownloadBytes();
    EXPECT_EQ(uint64_t(64) << 20, saved) << "the default cap";
    SetWWWMaxDownloadBytes(uint64_t(1) << 20);
    const std::string longLine = "X-Long: " + std::string(size_t(1) << 20, 'h') + "\r\n";
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            if (request.target == "/endless")
                return HttpTestScript{HttpTestStep::Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"),
                                      HttpTestStep::Repeat(std::string(65536, 'e'), 64)};
            if (request.target == "/headers")
                return HttpTestScript{HttpTestStep::Send("HTTP/1.1 200 OK\r\n"),
                                      HttpTestStep::Repeat("X-More: " + std::string(1000, 'm') + "\r\n", 2000)};
            return Reply("HTTP/1.1 200 OK\r\n" + longLine + "Content-Length: 2\r\n\r\nok");
        });
    const struct
    {
        const char* path;
        const char* error;
    } cases[] = {
        {"/endless", kWWWTooLargeError},
        {"/line", "Reply refused: a header line longer than 100 KB"},
        // libcurl's own bound on a reply's header lines, in its own words.
        {"/headers", "Too large response headers"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        Download get(server.Url(c.path));
        ASSERT_TRUE(get.WaitDone());
        ASSERT_NE(nullptr, get->GetError());
        EXPECT_EQ(0u, std::string(get->GetError()).find(c.error)) << get->GetError();
        EXPECT_LE(get->GetSize(), 1 << 20);
    }
    SetWWWMaxDownloadBytes(saved);
}

TEST(WWW, ADownloadPastTheCapIsTooLargeWhetherItsLengthIsAnnouncedOrNot)
{
    const uint64_t saved = GetWWWMaxDownloadBytes();
    SetWWWMaxDownloadBytes(uint64_t(1) << 20);
    const std::string plain = NoiseBytes(size_t(3) << 19, 21);
    const std::string stream = BuildWebStream({{"level0", NoiseBytes(size_t(3) << 19, 22)}});
    ASSERT_GT(stream.size(), size_t(1) << 20) << "the stream must be past the cap";
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            // Growing, the stream's header arrives alone, and the rest once
            // the download has made its stream.
            if (request.target == "/stream-growing")
                return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, "", "", false) + stream.substr(0, 4096)),
                                      HttpTestStep::WaitGate(1), HttpTestStep::Send(stream.substr(4096))};
            const std::string& body = request.target.find("stream") != std::string::npos ? stream : plain;
            // Announced: the length is in the head; growing: the body runs
            // to the connection's end.
            return Reply(HttpTestResponse(200, body, "", request.target.find("announced") != std::string::npos));
        });
    const struct
    {
        const char* path;
        bool streamed; // the stream's header came before the cap was met
    } cases[] = {
        {"/plain-announced", false},
        {"/plain-growing", false},
        {"/stream-announced", false},
        {"/stream-growing", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        Download get(server.Url(c.path));
        if (c.streamed)
        {
            ASSERT_TRUE(Pump([&] { return get->GetWebStream() != nullptr; }));
            server.OpenGate(1);
        }
        ASSERT_TRUE(get.WaitDone());
        EXPECT_STREQ(kWWWTooLargeError, get->GetError());
        EXPECT_LE(get->GetSize(), 1 << 20);
        ASSERT_EQ(c.streamed, get->GetWebStream() != nullptr);
        if (c.streamed)
        {
            EXPECT_STREQ(kWWWTooLargeError, get->GetWebStream()->GetError());
            EXPECT_FALSE(get->GetWebStream()->IsReady());
        }
    }
    SetWWWMaxDownloadBytes(saved);
}

TEST(WWW, AnUnpackedStreamsMemoryGoesBackWhenTheDownloadIsReleased)
{
    // 48 MB in a stream of a few kilobytes, and a small stream unpacked
    // after it that stays: its blocks must not hold the big one's memory.
    const std::string big = BuildWebStream({{"level0", std::string(size_t(48) << 20, 'w')}});
    const std::string small = BuildWebStream({{"level0", NoiseBytes(300000, 13)}});
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            return Reply(HttpTestResponse(200, request.target == "/warm"  ? std::string("warm")
                                               : request.target == "/big" ? big
                                                                          : small));
        });
    {
        // The HTTP client's libraries and threads are there before the count.
        Download warm(server.Url("/warm"));
        ASSERT_TRUE(warm.WaitDone());
    }
    const double before = ResidentMegabytes();
    double unpacked = 0;
    auto bigDownload = std::make_unique<Download>(server.Url("/big"));
    ASSERT_TRUE(bigDownload->WaitDone());
    EXPECT_EQ(nullptr, (*bigDownload)->GetError());
    ASSERT_TRUE((*bigDownload)->GetWebStream()->IsReady());
    Download smallDownload(server.Url("/small"));
    ASSERT_TRUE(smallDownload.WaitDone());
    ASSERT_TRUE(smallDownload->GetWebStream()->IsReady());
    unpacked = ResidentMegabytes();
    bigDownload.reset();
    EXPECT_GT(unpacked - before, 40.0);
    // The sanitizers keep freed memory in their own quarantine, so only a
    // plain build sees it go back.
    bool sanitized = false;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    sanitized = true;
#endif
#endif
    if (!sanitized)
    {
        EXPECT_LT(ResidentMegabytes() - before, 12.0)
            << "unpacked at " << unpacked << " MB, " << before << " MB before";
    }
}

TEST(WWW, TimeLimitsEndStalledAndTricklingDownloads)
{
    LimitClockForTest limitClock;
    const TimeLimitsForTest limits(1.5, 3.5);
    HttpTestServer server(
        [](const HttpTestRequest& request)
        {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
            if (request.target == "/silent")
                return HttpTestScript{HttpTestStep::WaitGate(1)};
            if (request.target == "/stalls")
                return HttpTestScript{HttpTestStep::Send(head + "some"), HttpTestStep::WaitGate(1)};
            // A byte every 20 ms: never idle, never done.
            return HttpTestScript{HttpTestStep::Send(head), HttpTestStep::Drip(std::string(1000, 'd'), 20)};
        });
    const struct
    {
        const char* path;
        const char* error;
    } cases[] = {
        {"/silent", "Request timed out: nothing received for 1.5 s"},
        {"/stalls", "Request timed out: nothing received for 1.5 s"},
        {"/drips", "Request timed out: not finished after 3.5 s"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.path);
        Download get(server.Url(test.path));
        if (std::string(test.path) == "/drips")
        {
            // Half a second of the clock between two bytes, until the
            // whole limit has passed: never idle for 1.5 s.
            while (!get->IsDone())
            {
                const int received = get->GetPartialSize();
                ASSERT_TRUE(limitClock.Advance(0.5));
                ASSERT_TRUE(Pump([&] { return get->GetPartialSize() > received || get->IsDone(); }));
            }
        }
        else
        {
            // Silent from the start, or after its first bytes.
            if (std::string(test.path) == "/stalls")
                ASSERT_TRUE(Pump([&] { return get->GetPartialSize() > 0; }));
            ASSERT_TRUE(limitClock.Advance(1.0));
            UpdateWWWDownloads();
            EXPECT_FALSE(get->IsDone()) << "ended before its limit";
            ASSERT_TRUE(limitClock.Advance(0.6));
        }
        ASSERT_TRUE(get.WaitDone());
        ASSERT_NE(nullptr, get->GetError());
        EXPECT_STREQ(test.error, get->GetError());
        EXPECT_EQ(0u, OSHttpTransfer::GetActiveCount());
    }
    server.OpenGate(1);
}

TEST(WWW, ADownloadWaitingForTheFrameIsNotIdle)
{
    // More than the transfer queues: its queue full, it pauses until the
    // main thread takes the bytes, here for over two idle limits of the
    // clock.
    const std::string body = NoiseBytes(OSHttpTransfer::kMaxQueuedBytes + (size_t(4) << 20), 12);
    const std::string response = HttpTestResponse(200, body);
    HttpTestServer server([&](const HttpTestRequest&) { return Reply(response); });
    LimitClockForTest limitClock;
    const TimeLimitsForTest limits(5.0, 0);
    Download get(server.Url("/large"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OSHttpTransfer::GetWaitingToBeTakenCount() == 0 && std::chrono::steady_clock::now() < deadline)
        OSHttpTransfer::WaitForActivity(10);
    ASSERT_EQ(1u, OSHttpTransfer::GetWaitingToBeTakenCount()) << "the transfer did not fill its queue";
    ASSERT_TRUE(limitClock.Advance(11.0));
    EXPECT_EQ(1u, OSHttpTransfer::GetWaitingToBeTakenCount()) << "it ended while it waited";
    ASSERT_TRUE(get.WaitDone());
    EXPECT_EQ(nullptr, get->GetError()) << get->GetError();
    EXPECT_TRUE(get.Bytes() == body);
}

TEST(WWW, HeldToTheEngineClockADownloadIsDoneWholeOnItsFrame)
{
    FakeClock clock(10.0);
    const EngineClockLatencyForTest held(0.05, 60);
    const std::string stream = BuildWebStream({{"level0", NoiseBytes(20000, 5)}});
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            if (request.target == "/slow")
                return HttpTestScript{HttpTestStep::WaitGate(1), HttpTestStep::Send(HttpTestResponse(200, "late"))};
            if (request.target == "/game.stream")
                return Reply(HttpTestResponse(200, stream));
            return Reply(HttpTestResponse(200, "quick"));
        });

    // A quick reply waits for its frame, the download reporting nothing
    // received until then.
    Download quick(server.Url("/quick"));
    clock.Set(10.04);
    const auto answered = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Requests().empty() && std::chrono::steady_clock::now() < answered)
        OSHttpTransfer::WaitForActivity(10);
    OSHttpTransfer::WaitForActivity(200);
    UpdateWWWDownloads();
    EXPECT_FALSE(quick->IsDone()) << "handed on before its time";
    EXPECT_EQ(0, quick->GetPartialSize());
    EXPECT_EQ(0.0f, quick->GetProgress());
    EXPECT_EQ(0.0f, quick->GetUploadProgress());
    EXPECT_EQ(nullptr, quick->GetError());
    clock.Set(10.05);
    UpdateWWWDownloads();
    ASSERT_TRUE(quick->IsDone());
    EXPECT_EQ("quick", quick.Bytes());
    EXPECT_FLOAT_EQ(1.0f, quick->GetProgress());

    // A slow host: the frame whose time has come waits for the reply, and
    // for a web stream's unpacking.
    Download slow(server.Url("/slow"));
    Download packed(server.Url("/game.stream"));
    std::thread host(
        [&]
        {
            server.WaitUntilWaitingAt(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            server.OpenGate(1);
        });
    clock.Set(10.1);
    UpdateWWWDownloads();
    host.join();
    ASSERT_TRUE(slow->IsDone());
    EXPECT_EQ(nullptr, slow->GetError());
    EXPECT_EQ("late", slow.Bytes());
    ASSERT_TRUE(packed->IsDone());
    ASSERT_NE(nullptr, packed->GetWebStream());
    EXPECT_TRUE(packed->GetWebStream()->IsReady());
    EXPECT_EQ(nullptr, packed->GetWebStream()->GetError());
    EXPECT_EQ(0u, OSHttpTransfer::GetActiveCount());
}

TEST(WWW, HeldToTheEngineClockAHostPastTheWaitLimitIsNoLongerWaitedFor)
{
    FakeClock clock(0.0);
    const EngineClockLatencyForTest held(0.05, 0.2);
    HttpTestServer server(
        [](const HttpTestRequest& request)
        {
            return HttpTestScript{HttpTestStep::WaitGate(request.target == "/first" ? 1 : 2),
                                  HttpTestStep::Send(HttpTestResponse(200, request.target))};
        });
    Download first(server.Url("/first"));
    Download second(server.Url("/second"));
    clock.Set(1.0);
    testing::internal::CaptureStderr();
    UpdateWWWDownloads();
    UpdateWWWDownloads();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    EXPECT_EQ("HTTP: a transfer held to the frame clock was still running after 0.2 s of waiting: it, and any other "
              "that runs that long, lands when it arrives\n",
              said)
        << "said once, for the first that ran out";
    // From then on they land as they arrive.
    server.OpenGate(2);
    ASSERT_TRUE(Pump([&] { return second->IsDone(); }));
    EXPECT_FALSE(first->IsDone());
    server.OpenGate(1);
    ASSERT_TRUE(first.WaitDone());
    EXPECT_EQ("/first", first.Bytes());
    EXPECT_EQ("/second", second.Bytes());
}
