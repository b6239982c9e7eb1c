/*
 * Runs the network manager's connection test against peers on loopback in one process and checks
 * the status number it ends with, the messages it logs and the state it leaves. A test points the
 * manager at a tester address, starts the test, then pumps frames until the tester's mode is back
 * at none; the status is read after that. The far end is either the real test server, pumped in
 * turn with the manager, or a bare peer that answers, stays silent or is already shut down. Two
 * clocks are at work: a fake one for the tester's timeout and the real one that bounds the
 * waiting.
 */
#include "Platform/net/NetPeer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/ManagerFixture.h"
#include "support/RecordingNetworkMessages.h"
#include "tools/connectiontestserver/ConnectionTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

class ConnectionTesterTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        RegisterClassesForTest<NetworkManager, NetworkView>();
        manager = CreateManagerInSlot<NetworkManager>(kNetworkManagerSlot);
    }
    void TearDown() override
    {
        // The manager is destroyed here while the base fixture is still set up; the pointer
        // dangles afterwards.
        DestroyAllObjectsForTest();
        FreshEngineTest::TearDown();
    }

    // Runs the manager's frame and the test server until the condition
    // holds; false after a generous bound.
    bool PumpUntil(const std::function<bool()>& done, ConnectionTestServer* server)
    {
        // The bound uses the real clock because the fake one moves only when a test advances it,
        // so a hang would never end by that one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Both sides run on this thread, so neither progresses unless it gets its turn. With a
            // null server, the condition itself has to receive for the far end, if there is one.
            manager->NetworkUpdate();
            if (server)
                server->Pump(1);
        }
        return true;
    }
    // True after failure as well as success, so the status must be checked separately. It needs a
    // live tester and cannot be called once quitting has destroyed it.
    bool Finished() const { return manager->GetConnectionTester()->GetTestMode() == kConnectionTestNone; }

    FakeClock clock{500.0};
    RecordingNetworkMessages messages;
    NetworkManager* manager = nullptr;
};

TEST_F(ConnectionTesterTest, TheNatTypesOfTheTestServerGiveTheirResults)
{
    struct Case
    {
        uint8_t natType;
        int status;
        bool invalid;
    };
    // Types 1 to 4 have a status of their own, for example 3 gives 5; 0 and 5 lie just outside
    // that range and give -2 with a logged message.
    const Case cases[] = {{1, 7, false}, {2, 8, false}, {3, 5, false}, {4, 6, false}, {0, -2, true}, {5, -2, true}};
    for (const Case& c : cases)
    {
        // A new server for each case starts its request count afresh, while the manager stays. Its
        // status must therefore go from the last case's result back to -1 when the next test
        // starts.
        ConnectionTestServer server(c.natType);
        ASSERT_TRUE(server.Start());
        manager->SetTesterAddress(server.Address());
        LogCapture log;
        EXPECT_EQ(manager->StartConnectionTest(kConnectionTestNatType), -1);
        ASSERT_TRUE(PumpUntil([&] { return Finished(); }, &server)) << int(c.natType);
        EXPECT_EQ(manager->GetTesterStatus(), c.status) << int(c.natType);
        EXPECT_EQ(log.Count("Connection Tester returned invalid NAT type."), c.invalid ? 1 : 0) << int(c.natType);
        // The peer is down: later polls give the stored result.
        EXPECT_FALSE(manager->GetConnectionTester()->GetPeer().IsActive());
        EXPECT_EQ(manager->TestConnection(), c.status);
        EXPECT_EQ(server.GetCounts().natRequests, 1);
    }
}

TEST_F(ConnectionTesterTest, TheTestServerReachingTheSessionPeerGivesTwo)
{
    manager->SetDebugLevel(1);
    // The session must be up first: its peer is what the test server connects back to.
    ASSERT_TRUE(manager->InitializeServer(4, 0, "127.0.0.1"));
    ConnectionTestServer server;
    ASSERT_TRUE(server.Start());
    manager->SetTesterAddress(server.Address());
    LogCapture log;
    manager->StartConnectionTest(kConnectionTestPublicAddress);
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }, &server));
    EXPECT_EQ(manager->GetTesterStatus(), 2);
    EXPECT_EQ(log.Count("Connection Tester requesting test on external IP and port " +
                        std::to_string(manager->GetInternalPort())),
              1);
    // The test server's closing is no player leaving.
    ASSERT_TRUE(PumpUntil([&] { return server.GetCounts().connectedBack == 1; }, &server));
    // An absent message cannot be waited for, so twenty more rounds give a late disconnect the
    // chance to show up.
    for (int i = 0; i < 20; ++i)
    {
        manager->NetworkUpdate();
        server.Pump(1);
    }
    EXPECT_EQ(log.CountContaining("disconnected"), 0);
    EXPECT_EQ(manager->GetPlayerCount(), 0);
}

TEST_F(ConnectionTesterTest, TheAnswerOfTheTestServerGivesThree)
{
    // A test server that answers without connecting back.
    NetPeer answering;
    answering.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(answering.Startup(4, 0, "127.0.0.1"));
    manager->SetTesterAddress(answering.GetInternalID());
    ASSERT_TRUE(manager->InitializeServer(4, 0, "127.0.0.1"));
    manager->StartConnectionTest(kConnectionTestPublicAddress);
    std::vector<uint8_t> request;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // Empties the queue each round and skips packets of other kinds. The reply is one
            // byte, and as nothing connects to the session's peer the result is 3, not 2.
            while (std::unique_ptr<NetPacket> packet = answering.Receive(1))
                if (packet->data[0] == kNetConnectionTestRequest)
                {
                    request = packet->data;
                    const uint8_t answer = kNetConnectionTestAnswer;
                    answering.Send(&answer, 1, kHighPriority, kReliable, 0, packet->systemAddress, false);
                }
            return Finished();
        },
        nullptr));
    EXPECT_EQ(manager->GetTesterStatus(), 3);
    const uint16_t port = manager->GetInternalPort();
    // The request is its id, 253, two zero bytes and the session's port, high byte first: port
    // 50000 would end in 195, 80.
    EXPECT_EQ(request, (std::vector<uint8_t>{253, 0, 0, uint8_t(port >> 8), uint8_t(port)}));
}

TEST_F(ConnectionTesterTest, TheTestTimesOutAfterTenSecondsAndStaysFailed)
{
    // A test server that accepts the connection and never answers.
    NetPeer silent;
    silent.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(silent.Startup(4, 0, "127.0.0.1"));
    manager->SetTesterAddress(silent.GetInternalID());
    LogCapture log;
    manager->StartConnectionTest(kConnectionTestNatType);
    // Time stands still until the request has arrived, so the timeout is tested on a connected
    // tester waiting for its answer, not on a failed connect.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            std::unique_ptr<NetPacket> packet = silent.Receive(1);
            return packet && packet->data[0] == kNetNatTypeDetectionRequest;
        },
        nullptr));
    // The limit is exclusive: from 500 to 510 the test is still undecided at -1, and at 510.5 it
    // fails.
    clock.Advance(10.0);
    manager->NetworkUpdate();
    EXPECT_EQ(manager->GetTesterStatus(), -1) << "not more than 10 s yet";
    clock.Advance(0.5);
    manager->NetworkUpdate();
    EXPECT_EQ(manager->GetTesterStatus(), -2);
    EXPECT_EQ(log.Count("Timeout during connection test"), 1);
    // Further polls, long past the limit, must return the stored failure without logging the
    // timeout again.
    clock.Advance(30.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager->TestConnection(), -2);
    EXPECT_EQ(log.Count("Timeout during connection test"), 1);
}

TEST_F(ConnectionTesterTest, ATestServerThatCannotBeReachedFailsTheTest)
{
    // A port nobody listens on: the attempt fails.
    NetPeer closed;
    ASSERT_TRUE(closed.Startup(1, 0, "127.0.0.1"));
    // The address has to be read while the peer is still up; shutting it down then leaves a port
    // that was valid a moment ago.
    const SystemAddress nobody = closed.GetInternalID();
    closed.Shutdown(0);
    manager->SetTesterAddress(nobody);
    manager->SetDebugLevel(1);
    LogCapture log;
    manager->StartConnectionTest(kConnectionTestNatType);
    // The fake clock is not advanced, so the ten-second limit cannot end this test; the failed
    // attempt does, as the logged message confirms.
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }, nullptr));
    EXPECT_EQ(manager->GetTesterStatus(), -2);
    EXPECT_EQ(log.Count("Connection tester failed to connect to " + nobody.ToString()), 1);
}

TEST_F(ConnectionTesterTest, QuittingDestroysTheTester)
{
    ConnectionTestServer server(1);
    ASSERT_TRUE(server.Start());
    manager->SetTesterAddress(server.Address());
    manager->StartConnectionTest(kConnectionTestNatType);
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }, &server));
    PlayerLibraryHooks quitting;
    quitting.getQuitRequested = [] { return true; };
    // The hooks are a local object, so the pointer is cleared right after the call that needs it.
    SetPlayerLibraryHooks(&quitting);
    manager->PlayerQuitting();
    SetPlayerLibraryHooks(nullptr);
    EXPECT_EQ(manager->GetConnectionTester(), nullptr);
    // The finished test had left 7 for type 1; without a tester the status reads -1 again and the
    // address is back to port 10737.
    EXPECT_EQ(manager->GetTesterStatus(), -1);
    EXPECT_EQ(manager->GetTesterAddress(), SystemAddress(0, 10737));
}

} // namespace
