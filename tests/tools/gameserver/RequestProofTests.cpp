// How the game server tells a request of the moment from one taken off the
// wire and sent again, on a clock of the test's own: the request's time
// against the window, the nonces it remembers (and forgets, within a
// bound), and the sessions that sign-ins open.

#include "tools/gameserver/RequestProof.h"
#include "tools/gameserver/WireFormat.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{

using namespace GameServer;

const char kProofSecret[] = "proof-secret";

struct SignedValues
{
    std::string time, nonce, signature;
};

SignedValues SignAt(const std::vector<std::string>& values, int64_t time, const std::string& nonce)
{
    const std::string timeText = std::to_string(time);
    return {timeText, nonce, Signature(values, timeText, nonce, kProofSecret)};
}

class RequestProofTest : public ::testing::Test
{
protected:
    RequestProof& Proof()
    {
        store = OpenStore(folder.File("games.db"));
        ProofSettings settings{kProofSecret, 300, 3600};
        proof = std::make_unique<RequestProof>(*store, settings, [this] { return now; });
        return *proof;
    }

    int Check(const std::vector<std::string>& values, int64_t time, const std::string& nonce)
    {
        const SignedValues s = SignAt(values, time, nonce);
        return proof->CheckSigned(s.time, s.nonce, s.signature, values);
    }

    Mirel::ScratchFolder folder;
    std::unique_ptr<Store> store;
    std::unique_ptr<RequestProof> proof;
    int64_t now = 1000000;
};

} // namespace

TEST_F(RequestProofTest, ARequestIsTakenOnceAndOnlyWithinTheWindow)
{
    Proof();
    const struct
    {
        const char* what;
        int64_t time;
        const char* nonce;
        int code;
    } cases[] = {
        {"now", 1000000, "nonce-of-request-1", 0},
        {"the same nonce again", 1000000, "nonce-of-request-1", WireFormat::RefusalReplayed},
        {"the window's first second", 1000000 - 300, "nonce-of-request-2", 0},
        {"the window's last second", 1000000 + 300, "nonce-of-request-3", 0},
        {"a second before the window", 1000000 - 301, "nonce-of-request-4", WireFormat::RefusalStaleRequest},
        {"a second after the window", 1000000 + 301, "nonce-of-request-5", WireFormat::RefusalStaleRequest},
        {"a nonce too short", 1000000, "short", WireFormat::RefusalMalformed},
        {"a nonce with a separator", 1000000, "nonce|of|request|6", WireFormat::RefusalMalformed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, Check({"ann", "device"}, c.time, c.nonce)) << c.what;
    // A stale request's refusal tells the server's time.
    EXPECT_EQ("0\n17\n1000000\n", proof->RefusalBody(WireFormat::RefusalStaleRequest));

    // The signature covers the time and the nonce: either changed is a bad
    // signature, and a time that is no number is malformed.
    SignedValues s = SignAt({"ann"}, now, "nonce-of-request-7");
    EXPECT_EQ(WireFormat::RefusalBadSignature,
              proof->CheckSigned(std::to_string(now - 1), s.nonce, s.signature, {"ann"}));
    EXPECT_EQ(WireFormat::RefusalBadSignature, proof->CheckSigned(s.time, "nonce-of-request-8", s.signature, {"ann"}));
    EXPECT_EQ(WireFormat::RefusalMalformed, proof->CheckSigned("1e6", s.nonce, s.signature, {"ann"}));
    EXPECT_EQ(0, proof->CheckSigned(s.time, s.nonce, s.signature, {"ann"}));

    // Once a nonce's request is out of the window, it is forgotten; the
    // request itself is then stale.
    now += 601;
    EXPECT_EQ(WireFormat::RefusalStaleRequest, Check({"ann", "device"}, 1000000, "nonce-of-request-1"));
    EXPECT_EQ(0, Check({"ann", "device"}, now, "nonce-of-request-1"));
}

// A request's form: the player's id, account name, device and session.
FormBody PlayerForm(const std::string& id, const std::string& name, const std::string& device,
                    const std::string& session)
{
    using namespace WireFormat;
    return *FormBody::Parse(std::string(FieldPlayerId) + "=" + id + "&" + FieldAccountName + "=" + name + "&" +
                            FieldDeviceHash + "=" + device + "&" + FieldSession + "=" + session);
}

// A request names its own player, by id or by name; the account is proven
// and the session is the player's own until it expires.
TEST_F(RequestProofTest, ASessionProvesItsOwnPlayerUntilItExpires)
{
    Proof();
    const int64_t ann = *store->CreatePlayer({"ann", "", "device-a", "hw", "Vexil", 1});
    const int64_t bob = *store->CreatePlayer({"bob", "", "device-b", "hw", "Vexil", 1});
    const std::string token = proof->OpenSession(ann);
    const std::string bobToken = proof->OpenSession(bob);
    ASSERT_EQ(64u, token.size());
    EXPECT_NE(token, proof->OpenSession(ann)) << "each sign-in its own token";
    const std::string annId = std::to_string(ann);
    using NamedBy = RequestProof::NamedBy;
    const struct
    {
        const char* what;
        FormBody form;
        int byId, byName;
    } cases[] = {
        {"her own session", PlayerForm(annId, "ann", "device-a", token), 0, 0},
        {"bob's session", PlayerForm(annId, "ann", "device-a", bobToken), WireFormat::RefusalNoSession,
         WireFormat::RefusalNoSession},
        {"no session", PlayerForm(annId, "ann", "device-a", ""), WireFormat::RefusalNoSession,
         WireFormat::RefusalNoSession},
        {"no such session", PlayerForm(annId, "ann", "device-a", std::string(64, 'a')), WireFormat::RefusalNoSession,
         WireFormat::RefusalNoSession},
        {"another device", PlayerForm(annId, "ann", "device-b", token), WireFormat::RefusalLoginRefused,
         WireFormat::RefusalLoginRefused},
        {"bob's id", PlayerForm(std::to_string(bob), "ann", "device-a", token), WireFormat::RefusalLoginRefused,
         WireFormat::RefusalLoginRefused},
        {"an id that is no number", PlayerForm("x", "ann", "device-a", token), WireFormat::RefusalLoginRefused,
         WireFormat::RefusalLoginRefused},
        {"nobody's name", PlayerForm(annId, "nobody", "device-a", token), WireFormat::RefusalLoginRefused,
         WireFormat::RefusalUnknownPlayer},
    };
    for (const auto& c : cases)
    {
        const RequestProof::ProvenPlayer byId = proof->ProvePlayer(c.form, NamedBy::Id);
        const RequestProof::ProvenPlayer byName = proof->ProvePlayer(c.form, NamedBy::Name);
        EXPECT_EQ(c.byId, byId.code) << c.what;
        EXPECT_EQ(c.byName, byName.code) << c.what;
        EXPECT_EQ(c.byId == 0, byId.player.has_value()) << c.what;
        EXPECT_EQ(c.byName == 0, byName.player.has_value()) << c.what;
        if (byName.player)
        {
            EXPECT_EQ(ann, byName.player->id) << c.what;
        }
    }
    // The store keeps the token's digest, never the token.
    EXPECT_FALSE(store->FindPlayerInSession(ann, token, now)->inSession);
    EXPECT_TRUE(store->FindPlayerInSession(ann, RequestProof::SessionDigest(token), now)->inSession);
    now += 3600;
    EXPECT_EQ(WireFormat::RefusalNoSession, proof->ProvePlayer(cases[0].form, NamedBy::Id).code) << "expired";
}

// Expired sessions of every player are swept by a sign-in once in a sweep
// interval, not by every sign-in; signed requests (a status poll, which
// must not wait for the database's writer) sweep no sessions.
TEST_F(RequestProofTest, ExpiredSessionsAreSweptBySignInsOnceAnInterval)
{
    Proof();
    const int64_t ann = *store->CreatePlayer({"ann", "", "device-a", "hw", "Vexil", 1});
    auto sessions = [&]
    {
        int count = 0;
        for (const char* digest : {"expired-1", "expired-2", "good"})
            count += store->FindPlayerInSession(ann, digest, 0)->inSession;
        return count;
    };
    store->AddSession("expired-1", ann, now - 1);
    store->AddSession("good", ann, now + 3600);
    ASSERT_EQ(0, Check({"ann"}, now, "sweep-request-0001"));
    EXPECT_EQ(2, sessions()) << "a signed request sweeps no sessions";
    proof->OpenSession(ann);
    EXPECT_EQ(1, sessions()) << "the first sign-in sweeps";
    store->AddSession("expired-2", ann, now - 1);
    now += 59;
    proof->OpenSession(ann);
    EXPECT_EQ(2, sessions()) << "within the interval";
    now += 1;
    ASSERT_EQ(0, Check({"ann"}, now, "sweep-request-0002"));
    EXPECT_EQ(2, sessions()) << "a signed request, the interval over";
    proof->OpenSession(ann);
    EXPECT_EQ(1, sessions());
}

// More expired rows than a sweep takes are swept by the next requests, a
// batch each, until a sweep finds less than a batch: the rows expire no
// faster than they go.
TEST_F(RequestProofTest, ABacklogOfExpiredSessionsIsSweptBatchAfterBatch)
{
    store = OpenStore(folder.File("games.db"));
    ProofSettings settings{kProofSecret, 300, 3600};
    settings.sweepBatch = 2;
    proof = std::make_unique<RequestProof>(*store, settings, [this] { return now; });
    const int64_t ann = *store->CreatePlayer({"ann", "", "device-a", "hw", "Vexil", 1});
    for (int i = 0; i < 5; ++i)
        store->AddSession("expired-" + std::to_string(i), ann, now - 1);
    auto expired = [&]
    {
        int count = 0;
        for (int i = 0; i < 5; ++i)
            count += store->FindPlayerInSession(ann, "expired-" + std::to_string(i), 0)->inSession;
        return count;
    };
    const int left[] = {3, 1, 0};
    for (int expected : left)
    {
        proof->OpenSession(ann);
        EXPECT_EQ(expected, expired()) << "no time passed between the sign-ins";
    }
    store->AddSession("expired-0", ann, now - 1);
    proof->OpenSession(ann);
    EXPECT_EQ(1, expired()) << "the last sweep found less than a batch: the next waits for the interval";
}

// The digests the proofs are made of, against the standard's test vector.
TEST(Digest, RawAndHexDigestsAgree)
{
    const std::array<unsigned char, 20> raw = Sha1("abc");
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Hex(raw.data(), raw.size()));
    EXPECT_EQ(Hex(raw.data(), raw.size()), Sha1Hex("abc"));
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ("000fa5ff", Hex(bytes, sizeof(bytes)));
    EXPECT_EQ("", Hex(bytes, 0));
}
