// The online games screen's new-game panel on the game's scripts in the
// embedded runtime: the address sent for a lookup, the lookup's outcomes,
// the found player's prompt, and the invitation mail through the contacts
// and mail module with its picker, over a host that records what the panel
// asks of the screen.

#include "Classes/Contacts/ContactsLib.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "SaveFixtureCalls.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

void NewGameReset(int resolutionMode)
{
    Call("NewGameFixtures.Reset", {&resolutionMode});
}

std::string NewGameLookup(int ok, int code, int candidates)
{
    return CallText("NewGameFixtures.Lookup", {&ok, &code, &candidates});
}

std::string NewGameTick(int message, float time)
{
    return CallText("NewGameFixtures.ShowAndTick", {&message, &time});
}

void NewGameNative(const char* name)
{
    reinterpret_cast<void (*)()>(Mirel::GetStartupRegistry().FindNativeEntryPoint(name))();
}

// Taps the shown module screen's button with that label.
bool NewGameTap(const std::string& label)
{
    const Mirel::ContactsScreen screen = Mirel::GetContactsScreen(320, 480);
    for (const Mirel::ContactsScreenButton& button : screen.buttons)
        if (button.label == label)
            return Mirel::TapContactsScreen(button.x + 2, button.y + 2, 320, 480);
    return false;
}

// The one mail in the outbox, its text; "" when there is not exactly one.
std::string NewGameOnlyMail(const std::string& outbox)
{
    std::string text;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(outbox))
    {
        if (!entry.is_regular_file())
            continue;
        ++count;
        std::ifstream file(entry.path(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return count == 1 ? text : std::string();
}

TEST(NewGamePanel, AnAddressIsLookedUpOnlyWhenSomethingIsLeftOfIt)
{
    NewGameReset(41);
    const struct
    {
        const char* typed;
        const char* result;
        const char* calls;
    } cases[] = {
        {"", "not sent, field cleared, ''", ""},
        {"   ", "not sent, field cleared, ''", ""},
        // Nothing left once the characters no address holds are gone.
        {"<&;>", "not sent, '<&;>'", ""},
        {" ann@example.org ", "sent, ' ann@example.org '",
         "message 9 'Looking for ann@example.org...' 1/0; lookup ann@example.org"},
        {"bo<b>@example.org", "sent, 'bo<b>@example.org'",
         "message 9 'Looking for bob@example.org...' 1/0; lookup bob@example.org"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result, CallText("NewGameFixtures.Send", {ToText(c.typed)})) << "'" << c.typed << "'";
        EXPECT_EQ(c.calls, CallText("NewGameFixtures.Calls", {})) << "'" << c.typed << "'";
    }
}

TEST(NewGamePanel, TheLookupsOutcomesLeadToTheirMessages)
{
    NewGameReset(41);
    EXPECT_EQ("sent, 'cy@example.org'", CallText("NewGameFixtures.Send", {ToText("cy@example.org")}));
    CallText("NewGameFixtures.Calls", {});
    EXPECT_EQ("select 0; message 34 'Found Ann' 1/0", NewGameLookup(1, 0, 1)) << "found";
    EXPECT_EQ("close panel; message 29 'Nobody plays with cy@example.org yet. Invite them by mail?' 3/1",
              NewGameLookup(0, 4, 0))
        << "nobody has that address: the offer of an invitation";
    EXPECT_EQ("message 35 2/0; clear error", NewGameLookup(0, 6, 0)) << "the lookup failed";
    EXPECT_EQ("message 22 'Ann cannot start another game now.' 2/0; clear error", NewGameLookup(0, 9, 0))
        << "the game limit";
}

TEST(NewGamePanel, AFoundPlayersPromptStandsThreeSecondsBeforeTheChoice)
{
    const struct
    {
        int candidates;
        const char* choice;
    } cases[] = {{1, "start game"}, {2, "message 25 5/2"}};
    for (const auto& c : cases)
    {
        NewGameReset(41);
        NewGameLookup(1, 0, c.candidates);
        EXPECT_EQ("", NewGameTick(34, 27.5f)) << "shown for 2.5 s: no choice yet";
        EXPECT_EQ(c.choice, NewGameTick(34, 26.9f)) << c.candidates << " candidates";
        EXPECT_EQ("", NewGameTick(34, 20.0f)) << "the choice comes once";
    }
}

// A contact picked from the address book is invited by mail at once: the
// composer gets the address, the subject of the screen's class, the body
// (the link with the name escaped on an odd-sized screen, else HTML with the
// name HTML-escaped), and no attachment; the composer's end closes the
// message and is acknowledged. Without mail: message 14, saying so; without
// an address book: a message saying so.
TEST(NewGamePanel, APickedContactGetsTheInvitationMail)
{
    Mirel::ScratchFolder folder;
    const std::string book = folder.File("book.vcf");
    std::ofstream(book) << "BEGIN:VCARD\r\nFN:Dee\r\nEMAIL:dee@example.org\r\nEND:VCARD\r\n";
    Mirel::SetContactsFile(book);
    // The profile as an online account keeps it: the stored name carries
    // the account tag, and a password is kept (as its digest).
    const std::string tag = CallText("ShareFixtures.AccountTag", {});
    const std::string digest = CallText("ShareFixtures.StoredPassword", {ToText("Secret-pass")});
    Call("NewGameFixtures.SetDisplayName", {ToText(tag + "Ann & Bo")});
    Call("NewGameFixtures.SetPassword", {ToText("Secret-pass")});
    const struct
    {
        int mode;
        const char* subject;
        const char* body;
    } cases[] = {
        {44, "Subject: Play Vexil with me\r\n", "vexil://invite?name=Ann+%26+Bo"},
        {41, "Subject: An invitation to Vexil\r\n", "<p><b>Ann &amp; Bo</b> invites you"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const std::string outbox = folder.File("outbox" + std::to_string(c.mode));
        Mirel::SetMailOutbox(outbox);
        NewGameNative("CL_Init");
        NewGameReset(c.mode);
        Call("NewGameFixtures.OpenContacts", {});
        ASSERT_TRUE(NewGameTap("Dee  <dee@example.org>"));
        EXPECT_EQ("", NewGameTick(0, 30.0f));
        EXPECT_EQ("contact False, mail True, address 'dee@example.org'", CallText("NewGameFixtures.State", {}));
        ASSERT_TRUE(NewGameTap("Send"));
        EXPECT_EQ("close message", NewGameTick(0, 30.0f));
        EXPECT_EQ("contact False, mail False, address 'dee@example.org'", CallText("NewGameFixtures.State", {}));
        const std::string mail = NewGameOnlyMail(outbox);
        EXPECT_NE(mail.find("To: dee@example.org\r\n"), std::string::npos) << mail;
        EXPECT_NE(mail.find(c.subject), std::string::npos) << mail;
        EXPECT_NE(mail.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
        EXPECT_EQ(mail.find("multipart"), std::string::npos) << "no attachment";
        const size_t start = mail.find("\r\n\r\n") + 4;
        std::string encoded = mail.substr(start);
        static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string body;
        unsigned word = 0;
        int bits = 0;
        for (char ch : encoded)
        {
            const size_t v = digits.find(ch);
            if (v == std::string::npos)
                continue;
            word = (word << 6) | unsigned(v);
            bits += 6;
            if (bits >= 8)
            {
                bits -= 8;
                body += char((word >> bits) & 0xff);
            }
        }
        EXPECT_NE(body.find(c.body), std::string::npos) << body;
        // Only the public player name goes into a mail.
        for (const std::string& kept : {tag, std::string("Secret-pass"), digest})
        {
            EXPECT_EQ(body.find(kept), std::string::npos) << kept << " in " << body;
            EXPECT_EQ(mail.find(kept), std::string::npos) << kept << " in the mail";
        }
        NewGameNative("CL_Shutdown");
    }

    // No outbox: mail cannot go out.
    Mirel::SetMailOutbox("");
    NewGameNative("CL_Init");
    NewGameReset(41);
    Call("NewGameFixtures.OpenContacts", {});
    ASSERT_TRUE(NewGameTap("Dee  <dee@example.org>"));
    // The front end's own text for message 14 says so (its popup test).
    EXPECT_EQ("message 14 2/0", NewGameTick(0, 30.0f));
    EXPECT_FALSE(Mirel::IsContactsScreenShown());
    NewGameNative("CL_Shutdown");

    // No address book: the option says so instead of doing nothing.
    Mirel::SetContactsFile("");
    NewGameNative("CL_Init");
    NewGameReset(41);
    Call("NewGameFixtures.OpenContacts", {});
    Mirel::ContactsFrameStep(); // the failure is told on the next frame
    EXPECT_EQ("message 13 'No address book on this device to invite from.' 2/0", NewGameTick(0, 30.0f));
    EXPECT_EQ("contact False, mail False, address ''", CallText("NewGameFixtures.State", {}));
    NewGameNative("CL_Shutdown");
    Call("NewGameFixtures.RestoreDisplayName", {});
}

} // namespace
