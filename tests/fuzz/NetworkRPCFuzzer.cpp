// Feeds arbitrary script RPCs to the views' RPC handler and unpacks their
// arguments by arbitrary parameter lists, as a server and as a peer with no
// session, with scene and allocated views registered. Nothing may crash,
// read beyond the call or allocate by an unchecked length.
//
// Input: a mode byte (even: server), a count byte (at most 8 is used) and
// that many parameter kinds (each byte modulo the kinds), then the call's
// parameter bytes (view ID, mode bits, target, arguments), every bit of them.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes inputs holding
// well-formed calls into that folder.

#include "Platform/net/BitStream.h"
#include "Platform/net/NetPeer.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RPCArguments.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace NetworkRPCFuzzer
{

namespace
{

Mirel::NetworkManager* gManager = nullptr;
std::vector<Mirel::RPCParameterKind> gKinds;

// The scripting bridge's part, without scripts: the arguments unpacked by
// this input's parameter list.
void UnpackArguments(Mirel::GameObject&, const std::string&, Mirel::BitStream& parameters,
                     const Mirel::NetworkMessageInfo& info, Mirel::NetworkView*)
{
    Mirel::BlockAllocator values(Mirel::RPCArguments::kValueBlockSize);
    std::vector<Mirel::RPCArgument> arguments;
    Mirel::RPCArguments::Unpack(parameters, gKinds, info, values, arguments);
}

void WriteSeed(const std::string& folder, const char* name, uint8_t mode, const std::vector<uint8_t>& kinds,
               const Mirel::BitStream& call)
{
    std::vector<uint8_t> bytes = {mode, uint8_t(kinds.size())};
    bytes.insert(bytes.end(), kinds.begin(), kinds.end());
    bytes.insert(bytes.end(), call.GetData(), call.GetData() + call.GetNumberOfBytesUsed());
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void WriteSeeds(const std::string& folder)
{
    using namespace Mirel;
    const uint8_t twoBits = 2, targeted = 3;
    BitStream text;
    NetworkViewID::Scene(1).Write(text);
    text.WriteBits(&twoBits, 3, true);
    StringCompressor::EncodeString("hello there", text);
    text.Write(int32_t(42));
    WriteSeed(folder, "string-int-info", 0, {kRPCParameterString, kRPCParameterInt, kRPCParameterMessageInfo}, text);
    BitStream forwarded;
    NetworkViewID::Allocated(10).Write(forwarded);
    forwarded.WriteBits(&targeted, 3, true);
    forwarded.Write1();
    forwarded.Write(int32_t(1));
    forwarded.Write(1.5f);
    WriteSeed(folder, "targeted", 0, {kRPCParameterFloat}, forwarded);
    BitStream values;
    NetworkViewID::Allocated(150).Write(values);
    values.WriteBits(&twoBits, 3, true);
    values.Write(true);
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        values.Write(value);
    NetworkViewID::Scene(2).Write(values);
    values.Write(int32_t(3));
    values.Write(uint8_t(1));
    values.Write(uint8_t(2));
    values.Write(uint8_t(3));
    WriteSeed(folder, "every-kind", 1,
              {kRPCParameterBool, kRPCParameterVector3, kRPCParameterQuaternion, kRPCParameterViewID,
               kRPCParameterByteArray, kRPCParameterPlayer},
              values);
}

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    MirelFuzz::SilenceLog();
    MirelFuzz::InstallLayersOnce();
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
        WriteSeeds(folder);
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<NetworkManager>();
    RegisterClassStartup<NetworkView>();
    Object::InitializeAllClasses();
    gManager = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID));
    SetManagerPtrInContext(kNetworkManagerSlot, gManager);
    NetworkScriptCalls calls;
    calls.invokeRPC = &UnpackArguments;
    NetworkView::SetScriptCalls(calls);
    const NetworkViewID ids[] = {NetworkViewID::Scene(1), NetworkViewID::Scene(2), NetworkViewID::Allocated(10),
                                 NetworkViewID::Allocated(150)};
    for (const NetworkViewID& id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        NetworkView* view = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
        gameObject->AddComponentInternal(view);
        view->SetViewID(id);
        view->AddToManager();
    }
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    if (size < 2)
        return 0;
    if (data[0] % 2 == 0)
    {
        if (!gManager->IsServer())
            gManager->InitializeServer(8, 0, "127.0.0.1");
    }
    else
    {
        gManager->Disconnect(0, false);
    }
    const size_t count = data[1] % 9;
    if (size < 2 + count)
        return 0;
    gKinds.clear();
    for (size_t i = 0; i < count; ++i)
        gKinds.push_back(RPCParameterKind(data[2 + i] % (kRPCParameterUnsupported + 1)));
    const uint8_t* parameters = data + 2 + count;
    const size_t length = size - 2 - count;

    RPCParameters call;
    call.input = parameters;
    call.numberOfBitsOfData = uint32_t(length * 8);
    call.sender = SystemAddress(0x7f000001, 4000);
    call.remoteTimestamp = 1000;
    call.functionName = "Fuzzed";
    NetworkView::ReceiveRPC(call);

    // The arguments alone, from the first bit.
    BitStream stream(parameters, length);
    BlockAllocator values(RPCArguments::kValueBlockSize);
    std::vector<RPCArgument> arguments;
    RPCArguments::Unpack(stream, gKinds, NetworkMessageInfo(), values, arguments);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_NetworkRPC", &TestOneInput, &Initialize);

} // namespace NetworkRPCFuzzer
