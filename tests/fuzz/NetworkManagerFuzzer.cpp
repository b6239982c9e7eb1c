// Feeds arbitrary packets to the network manager's dispatcher, from an
// arbitrary sender, as a server (with the players earlier packets of the
// same input registered) and as a peer with no session yet, with scene and
// allocated network views registered. Nothing may crash or read beyond the
// packet; every refusal is a logged error.
//
// Input: a mode byte (even: server), then packets, each a sender byte (which
// of four loopback senders), a length byte and that many bytes.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes inputs holding
// each engine message into that folder.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace NetworkManagerFuzzer
{

namespace
{

Mirel::NetworkManager* gManager = nullptr;

void WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::vector<uint8_t> Input(uint8_t mode, const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<uint8_t> input = {mode};
    for (const std::vector<uint8_t>& packet : packets)
    {
        input.push_back(0);
        input.push_back(uint8_t(packet.size()));
        input.insert(input.end(), packet.begin(), packet.end());
    }
    return input;
}

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    MirelFuzz::SilenceLog();
    MirelFuzz::InstallLayersOnce();
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
    {
        const std::vector<uint8_t> init = {129, 0, 0, 0,  1, 0, 0, 0, 0, 0, 0, 0, 1,
                                           0,   0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 0};
        WriteSeed(folder, "server-client-init", Input(0, {{131, 0, 0, 0, 1}, {127, 0x40, 0x01}, {19}}));
        WriteSeed(folder, "server-relayed", Input(0, {{135, 1, 2, 3, 4, 5, 6, 131, 0, 0, 0, 1, 0, 0, 0, 1}}));
        WriteSeed(folder, "client-init", Input(1, {init, {128, 0x00, 0x01}, {20}}));
        WriteSeed(folder, "timestamped", Input(1, {{27, 0, 0, 0, 0, 0, 0, 1, 0, 127, 0x00, 0x02}}));
    }
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<NetworkManager>();
    RegisterClassStartup<NetworkView>();
    Object::InitializeAllClasses();
    gManager = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID));
    SetManagerPtrInContext(kNetworkManagerSlot, gManager);
    const NetworkViewID ids[] = {NetworkViewID::Scene(1), NetworkViewID::Scene(2), NetworkViewID::Allocated(1),
                                 NetworkViewID::Allocated(10), NetworkViewID::Allocated(150)};
    int sync = 0;
    for (const NetworkViewID& id : ids)
    {
        NetworkView* view = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
        view->SetStateSynchronization(sync++ % 3);
        view->SetViewID(id);
        view->AddToManager();
        gManager->AddToAllViews(view->GetAllViewsNode());
    }
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    if (size == 0)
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
    size_t at = 1;
    while (at + 2 <= size)
    {
        const SystemAddress sender(0x7f000001, uint16_t(4000 + data[at] % 4));
        const size_t length = data[at + 1];
        at += 2;
        if (length > size - at)
            break;
        std::unique_ptr<NetPacket> packet(new NetPacket());
        packet->systemAddress = sender;
        packet->data.assign(data + at, data + at + length);
        at += length;
        gManager->ProcessPacketForTests(std::move(packet));
    }
    // The next server input starts from no players.
    if (gManager->IsServer())
        gManager->Disconnect(0, false);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_NetworkManager", &TestOneInput, &Initialize);

} // namespace NetworkManagerFuzzer
