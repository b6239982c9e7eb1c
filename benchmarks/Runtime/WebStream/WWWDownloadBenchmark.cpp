// A 400 MB body from a server on 127.0.0.1 received by a download driven as
// the player drives it (the transfers' poll once a frame, 60 frames a
// second), beside the curl program fetching the same body from the same
// server. The ratio is the download's time over curl's. The body is past the
// player's default cap on a download kept in memory ("www_max_download_mb",
// 64 MB): the benchmark raises the cap to the body's size for its run, as
// that setting does for the player.

#include "benchmarks/support/BaselineRatio.h"

#include "Runtime/WebStream/WWW.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/WebStreamFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace Mirel
{
namespace
{

constexpr size_t kPieceBytes = size_t(1) << 20;
constexpr size_t kPieces = 400;
constexpr size_t kBodyBytes = kPieceBytes * kPieces;

HttpTestServer& Server()
{
    static const std::string piece = NoiseBytes(kPieceBytes, 77);
    static HttpTestServer server(
        [](const HttpTestRequest&)
        {
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodyBytes) + "\r\nConnection: close\r\n\r\n";
            return HttpTestScript{HttpTestStep::Send(head), HttpTestStep::Repeat(piece, kPieces)};
        });
    return server;
}

void BM_WWWDownload400MB(benchmark::State& state)
{
    const std::string url = Server().Url("/body");
    const uint64_t savedCap = GetWWWMaxDownloadBytes();
    SetWWWMaxDownloadBytes(kBodyBytes);
    const auto frame = std::chrono::microseconds(16667);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        WWW* download = WWW::Create(url.c_str(), nullptr, 0, {}, false, 0);
        download->Retain();
        auto next = std::chrono::steady_clock::now();
        while (!download->IsDone())
        {
            UpdateWWWDownloads();
            next += frame;
            std::this_thread::sleep_until(next);
        }
        if (download->GetError() != nullptr || size_t(download->GetSize()) != kBodyBytes)
            state.SkipWithError(download->GetError() ? download->GetError() : "short body");
        download->Release();
    }
    SetWWWMaxDownloadBytes(savedCap);
    const std::string command = "curl -s -o /dev/null " + url;
    ratio.Report(state,
                 [&]
                 {
                     if (std::system(command.c_str()) != 0)
                         state.SkipWithError("curl failed");
                 });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}
BENCHMARK(BM_WWWDownload400MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace Mirel
