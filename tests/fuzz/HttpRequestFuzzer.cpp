// Feeds the input to the game server's request reader as a connection
// would bring it: the first byte picks the size of the pieces. Nothing may
// crash; a request read whole keeps its body under the cap, and reads back
// as itself.

#include "tools/gameserver/HttpRequestReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace HttpRequestFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    using GameServer::HttpRequestReader;
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    --size;
    constexpr size_t kMaxBody = 256;
    HttpRequestReader reader(512, kMaxBody);
    HttpRequestReader::Status status = HttpRequestReader::Status::NeedMore;
    size_t at = 0;
    while (at < size)
    {
        const size_t take = size - at < piece ? size - at : piece;
        status = reader.Feed(bytes + at, take);
        at += take;
        // Pipelined requests, one after the other.
        while (status == HttpRequestReader::Status::Complete)
        {
            const std::string request = reader.Request();
            HttpRequestReader again(512 + 32, kMaxBody);
            if (again.Feed(request.data(), request.size()) != HttpRequestReader::Status::Complete ||
                again.Request() != request || request.size() > 512 + 32 + kMaxBody)
                std::abort();
            status = reader.Next();
        }
        if (status != HttpRequestReader::Status::NeedMore)
            break;
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_HttpRequests", &TestOneInput);

} // namespace HttpRequestFuzzer
