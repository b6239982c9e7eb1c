// Reads view IDs from the input as a bit stream until one fails, and reads
// the input through a state packer with a delta state made of its own first
// bytes. An ID read must write back to the same ID; nothing may read beyond
// the input.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a stream of IDs
// of every compact form into that folder.

#include "FuzzSupport.h"
#include "Platform/net/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace NetworkViewIDFuzzer
{

namespace
{

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    MirelFuzz::SilenceLog();
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
    {
        BitStream stream;
        NetworkViewID(15, 1023, 1).Write(stream);
        NetworkViewID(300, 9000, 1).Write(stream);
        NetworkViewID::Allocated(16383).Write(stream);
        NetworkViewID::Allocated(536870911).Write(stream);
        if (FILE* file = std::fopen((std::string(folder) + "/view-ids").c_str(), "wb"))
        {
            std::fwrite(stream.GetData(), 1, stream.GetNumberOfBytesUsed(), file);
            std::fclose(file);
        }
    }
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    BitStream stream(data, size);
    NetworkViewID id;
    while (id.Read(stream))
    {
        if (id.GetIDValue() == 0 && id.GetLevelPrefix() == 0)
            continue; // also the wide form, which sets only the type
        BitStream again;
        if (!id.Write(again))
            Fail("a read ID has no compact form");
        NetworkViewID back;
        if (!back.Read(again) || back != id)
            Fail("a read ID does not write back to itself");
    }

    size_t oldSize = size / 2;
    BitStream rest(data + oldSize, size - oldSize);
    std::vector<uint8_t> next;
    StatePacker packer(rest, &next, data, oldSize, true);
    bool flag = false;
    uint8_t byte = 0;
    int32_t number = 0;
    float value = 0;
    Vector3f position;
    Quaternionf rotation;
    packer.Serialize(flag);
    packer.Serialize(byte);
    packer.Serialize(number);
    packer.Serialize(value, 0.1f);
    packer.Serialize(position, 0.1f);
    packer.Serialize(rotation, 0.1f);
    packer.Serialize(id);
    if (next.size() != 1 + 1 + 4 + 4 + 12 + 16 + 12)
        Fail("the new delta state does not hold every value");
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_NetworkViewID", &TestOneInput, &Initialize);

} // namespace NetworkViewIDFuzzer
