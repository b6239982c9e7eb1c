// Feeds the input to the networking kit as a received packet: the arrival
// check (lengths, timestamps moved to the local clock), the control-frame
// parser of the connection handshake and pings, and the RPC dispatcher with
// one registered function. A packet that passes must hold together: an RPC's
// parameters lie inside the packet.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes an RPC packet,
// a timestamped message and each control frame into that folder.

#include "FuzzSupport.h"
#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace NetPacketFuzzer
{

namespace
{

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void WriteSeed(const std::string& folder, const char* name, const Mirel::BitStream& stream)
{
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(stream.GetData(), 1, stream.GetNumberOfBytesUsed(), file);
        std::fclose(file);
    }
}

const uint8_t* s_Begin = nullptr;
const uint8_t* s_End = nullptr;

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    MirelFuzz::SilenceLog();
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
    {
        BitStream parameters;
        parameters.Write(uint32_t(54));
        parameters.Write1();
        BitStream rpc;
        uint64_t time = 5000;
        WriteRPCPacket("Fuzz", parameters, &time, rpc);
        WriteSeed(folder, "rpc", rpc);
        BitStream stamped;
        stamped.Write(uint8_t(kNetTimestamp));
        stamped.Write(uint64_t(1234));
        stamped.Write(uint8_t(127));
        stamped.Write(uint16_t(0x4001));
        WriteSeed(folder, "stamped", stamped);
        const NetControlFrame frames[] = {kFrameChallenge, kFrameResponse, kFrameAccept,
                                          kFrameReject,    kFramePing,     kFramePong};
        for (NetControlFrame type : frames)
        {
            ControlFrame frame;
            frame.type = type;
            BitStream out;
            WriteControlFrame(frame, out);
            WriteSeed(folder, ("control-" + std::to_string(int(type))).c_str(), out);
        }
    }
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    static NetPeer* peer = []
    {
        NetPeer* made = new NetPeer;
        made->RegisterRPC("Fuzz",
                          [](const RPCParameters& parameters)
                          {
                              size_t bytes = (size_t(parameters.numberOfBitsOfData) + 7) / 8;
                              if (parameters.input < s_Begin || parameters.input + bytes > s_End)
                                  Fail("RPC parameters outside the packet");
                              BitStream input(parameters.input, bytes);
                              uint32_t value = 0;
                              input.Read(value);
                          });
        return made;
    }();

    std::vector<uint8_t> packet(data, data + size);
    std::string error;
    ControlFrame frame;
    ParseControlFrame(packet.data(), packet.size(), frame, error);
    bool passed = CheckAndRebaseIncoming(packet.data(), packet.size(), -995000, error);
    if (passed && size > 0 && data[0] == kNetTimestamp && size < 10)
        Fail("a timestamped packet without its message passed");
    if (passed && size > 0 && packet[0] == kNetRemoteProcedureCall)
    {
        s_Begin = packet.data();
        s_End = packet.data() + packet.size();
        if (!peer->DispatchRPC(packet.data(), packet.size(), UNASSIGNED_SYSTEM_ADDRESS).empty())
        {
            RPCPacket parsed;
            if (!ParseRPCPacket(packet.data(), packet.size(), parsed, error))
                Fail("a checked RPC packet did not parse");
        }
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_NetPackets", &TestOneInput, &Initialize);

} // namespace NetPacketFuzzer
