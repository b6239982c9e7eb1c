// The contacts and mail module driven through the entry points the scripts
// bind to, its screens answered by taps where the shell delivers them, its
// address book and outbox in a scratch folder.

#include "Classes/Contacts/ContactsLib.h"
#include "Classes/Contacts/ContactsOverlay.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TexturedQuad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace Mirel
{
namespace ContactsTesting
{

namespace fs = std::filesystem;

// Looks up a script entry point by name and casts it to the type the caller states. The cast is
// unchecked, so the type must match the real function's arguments and result; a name that is not
// registered is reported as a failure.
template <class Function>
Function Entry(const char* name)
{
    const NativeEntryPoint function = GetStartupRegistry().FindNativeEntryPoint(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<Function>(function);
}

// Mostly used for the result codes the scripts poll. As the tests below show, 0 is idle or
// acknowledged, 1 still under way, 2 failed, 3 sent or picked, 4 cancelled and 5 saved as a draft.
int IntOf(const char* name)
{
    return Entry<int (*)()>(name)();
}

void Call(const char* name)
{
    Entry<void (*)()>(name)();
}

// A text result, freed as the scripts' runtime frees it; "(null)" for none.
std::string TextOf(const char* name)
{
    char* text = Entry<char* (*)()>(name)();
    const std::string value = text ? text : "(null)";
    std::free(text);
    return value;
}

// Null stands for a field the script leaves out, which is not the same as an empty text. The
// attachment's three arguments default to null, so a plain mail needs no mention of them.
void ComposeMail(const char* to, const char* cc, const char* bcc, const char* subject, const char* body, int html,
                 const char* path = nullptr, const char* mime = nullptr, const char* name = nullptr)
{
    typedef void (*Compose)(const char*, const char*, const char*, const char*, const char*, int, const char*,
                            const char*, const char*);
    Entry<Compose>("CL_TriggerComposeMail")(to, cc, bcc, subject, body, html, path, mime, name);
}

std::string ReadFile(const fs::path& path)
{
    // Binary, so the CRLF line ends reach the parser unchanged on every platform. A file that
    // cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    // With the error code a missing folder gives an empty walk instead of an exception, so an
    // outbox that was never created counts as empty. Subfolders are not entered, so a draft does
    // not count as a mail in the outbox itself.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    return files;
}

std::string DecodeBase64(const std::string& text)
{
    // A digit's position in this string is its value. Each digit adds six bits, and a byte is
    // taken off the top as soon as eight are there. For "SGk=", the values 18 and 6 make 1158, and
    // 1158 >> 4 = 72 is 'H'; adding 36 leaves 'i'.
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned word = 0;
    int bits = 0;
    for (char c : text)
    {
        const size_t value = digits.find(c);
        // Passes over line breaks and the '=' padding, so a wrapped body can be given as it
        // stands.
        if (value == std::string::npos)
            continue;
        // Old bits run off the top of the word without harm: unsigned arithmetic wraps, and no
        // more than the lowest twelve bits are still needed.
        word = (word << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out += char((word >> bits) & 0xff);
        }
    }
    return out;
}

// A mail's headers (the last of a name wins) and its MIME parts' decoded
// contents by content type, from the .eml text.
struct ParsedMail
{
    std::map<std::string, std::string> headers;
    std::map<std::string, std::string> parts;
};

// Splits a block of header lines at the first colon of each. Lines without a colon, such as an
// empty one, are passed over, and a folded line is not joined to the one before it.
std::map<std::string, std::string> HeadersOf(const std::string& block)
{
    std::map<std::string, std::string> headers;
    std::istringstream lines(block);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        // Skips one character after the colon, the usual space, when there is one: "To: a" gives
        // "a", and a bare "To:" gives an empty value.
        if (colon != std::string::npos)
            headers[line.substr(0, colon)] = line.substr(colon + 1 + (colon + 1 < line.size() ? 1 : 0));
    }
    return headers;
}

// Reads back a mail the module wrote. Without a boundary in its type the whole body is one part;
// otherwise the text is walked from one boundary line to the next. Two parts of the same type
// would share a key, and the later would win.
ParsedMail ParseMail(const std::string& text)
{
    ParsedMail mail;
    const size_t end = text.find("\r\n\r\n");
    mail.headers = HeadersOf(text.substr(0, end));
    const std::string type = mail.headers["Content-Type"];
    const size_t marker = type.find("boundary=\"");
    if (marker == std::string::npos)
    {
        // The key is the type without its parameters: "text/plain; charset=UTF-8" is stored as
        // "text/plain". The 4 steps over the empty line that ends the headers.
        mail.parts[type.substr(0, type.find(';'))] = DecodeBase64(text.substr(end + 4));
        return mail;
    }
    // The 10 is the length of boundary=" with its opening quote. In the body each separator
    // carries two dashes in front, so "BOUND" is searched for as "--BOUND".
    const std::string boundary = "--" + type.substr(marker + 10, type.find('"', marker + 10) - marker - 10);
    size_t at = text.find(boundary, end);
    // The last separator has two more dashes behind it, which ends the walk.
    while (at != std::string::npos && text.compare(at + boundary.size(), 2, "--") != 0)
    {
        const size_t headersEnd = text.find("\r\n\r\n", at);
        const size_t next = text.find(boundary, headersEnd);
        // The block starts with the line break that follows the boundary; HeadersOf passes over
        // that empty line.
        std::map<std::string, std::string> headers =
            HeadersOf(text.substr(at + boundary.size(), headersEnd - at - boundary.size()));
        const std::string partType = headers["Content-Type"].substr(0, headers["Content-Type"].find(';'));
        // Reaches as far as the next separator, so the line break before it is included; the
        // decoder ignores it.
        mail.parts[partType] = DecodeBase64(text.substr(headersEnd + 4, next - headersEnd - 4));
        at = next;
    }
    return mail;
}

// Gives each test a freshly registered module with its own scratch folder. The registry is emptied
// and the module reset on both sides, so neither a screen left open nor a stored result carries
// over. The outbox is only named, not created, while the documents folder exists from the start.
class ContactsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetStartupRegistry().Clear();
        ResetContactsModule();
        RegisterContactsEntryPoints();
        m_Outbox = m_Folder.File("outbox");
        m_Documents = m_Folder.File("data/Documents");
        fs::create_directories(m_Documents);
        SetMailOutbox(m_Outbox);
        // The folder above Documents is what is allowed, so files in Documents are covered by it.
        SetMailAttachmentFolders({m_Folder.File("data")});
        Call("CL_Init");
    }
    void TearDown() override
    {
        ResetContactsModule();
        GetStartupRegistry().Clear();
    }

    // Taps the centre of the shown screen's button with that label.
    bool Tap(const std::string& label)
    {
        // The layout depends on the screen's size, so the same width and height must go to the
        // query and to the tap, or the tap would land beside the button.
        const ContactsScreen screen = GetContactsScreen(kWidth, kHeight);
        for (const ContactsScreenButton& button : screen.buttons)
            if (button.label == label)
                return TapContactsScreen(button.x + button.width / 2, button.y + button.height / 2, kWidth, kHeight);
        // Adds a failure without ending the test; the false result lets a caller end it with
        // ASSERT_TRUE.
        ADD_FAILURE() << "no button '" << label << "' on the screen";
        return false;
    }

    std::string WriteContacts(const std::string& text)
    {
        const std::string path = m_Folder.File("contacts.vcf");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the module is told of it. Binary mode keeps the CRLF line ends.
        std::ofstream(path, std::ios::binary) << text;
        SetContactsFile(path);
        return path;
    }

    static constexpr int kWidth = 320, kHeight = 480;
    ScratchFolder m_Folder;
    std::string m_Outbox, m_Documents;
};

// Three cards, of which two carry an address. Ann has a typed and a grouped EMAIL line; Bob has a
// structured name in place of FN and an address folded across two lines, "bob@exam" and "ple.net";
// the last has a telephone number alone.
const char kTwoCards[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Example\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\n"
                         "item1.EMAIL:ann.work@example.com\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Brown;Bob;;;\r\nEMAIL:bob@exam\r\n ple.net\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nobody\r\nTEL:123\r\nEND:VCARD\r\n";

TEST_F(ContactsTest, MailCanBeComposedOnlyAfterTheSupportCheckAndWithAnOutbox)
{
    EXPECT_EQ(IntOf("CL_CanComposeMail"), 0) << "no answer before CL_IsComposeMailSupported";
    EXPECT_EQ(IntOf("CL_IsComposeMailSupported"), 1);
    EXPECT_EQ(IntOf("CL_CanComposeMail"), 1);
    // The support check is still in force here, so the answer changes because of the outbox alone.
    SetMailOutbox("");
    EXPECT_EQ(IntOf("CL_CanComposeMail"), 0) << "no outbox: mail cannot go out";
    Call("CL_Shutdown");
    EXPECT_EQ(IntOf("CL_IsComposeMailSupported"), 0) << "no module instance: every call answers 0";
    // With no instance the trigger must leave nothing behind: no code to wait for and no screen.
    Call("CL_TriggerOpenContacts");
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 0);
    EXPECT_FALSE(IsContactsScreenShown());
}

TEST_F(ContactsTest, AMailWithOnlyAnAddressAndABodyHasNoOtherRecipientsNorSubject)
{
    ComposeMail("friend@example.org", nullptr, nullptr, nullptr, "Come and play", 0);
    EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 1);
    ASSERT_TRUE(IsContactsScreenShown());
    // The mail is written and the screen closed within the tap; no frame step is needed before the
    // result can be read.
    EXPECT_TRUE(Tap("Send"));
    EXPECT_FALSE(IsContactsScreenShown());
    EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 3);
    const std::vector<fs::path> mails = FilesIn(m_Outbox);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].extension(), ".eml");
    const ParsedMail mail = ParseMail(ReadFile(mails[0]));
    EXPECT_EQ(mail.headers.at("To"), "friend@example.org");
    // A field that was not given must leave no header at all, not an empty one. X-Unsent marks
    // drafts, so a sent mail must lack it too.
    for (const char* absent : {"Cc", "Bcc", "Subject", "X-Unsent"})
        EXPECT_EQ(mail.headers.count(absent), 0u) << absent;
    EXPECT_EQ(mail.parts.at("text/plain"), "Come and play");
    // The code stays until the script acknowledges it, and then returns to 0, ready for the next
    // mail.
    Call("CL_AcknowledgeTriggerComposeMailResult");
    EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 0);
}

TEST_F(ContactsTest, TheComposersOutcomesGiveTheirCodes)
{
    struct Case
    {
        const char* button;
        bool outboxIsAFile;
        int code;
        const char* folder;
        size_t files;
    };
    // Sending and saving differ in the folder as well as in the code: a draft goes to Drafts
    // beneath the outbox, and a cancelled mail leaves no file. The last case sends into a path
    // that cannot be a folder.
    const Case cases[] = {
        {"Send", false, 3, "", 1},
        {"Save", false, 5, "Drafts", 1},
        {"Cancel", false, 4, "", 0},
        {"Send", true, 2, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + (c.outboxIsAFile ? " into an unwritable outbox" : ""));
        fs::remove_all(m_Outbox);
        // A regular file under the outbox's name, so no folder can be made there and writing must
        // fail.
        if (c.outboxIsAFile)
            std::ofstream(m_Outbox) << "not a folder";
        // Made anew in each pass, so the count below belongs to this case alone.
        LogCapture log;
        ComposeMail("a@example.org", "c@example.org", "b@example.org", "Hi", "<b>Hi</b>", 1);
        ASSERT_TRUE(Tap(c.button));
        EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), c.code);
        EXPECT_EQ(log.All().size(), c.code == 2 ? 1u : 0u) << "one log line for a failure";
        if (!c.outboxIsAFile)
        {
            // An empty folder name leaves the path at the outbox itself. After a cancel there may
            // be no such folder, and FilesIn then gives an empty list.
            const std::vector<fs::path> files = FilesIn(fs::path(m_Outbox) / c.folder);
            EXPECT_EQ(files.size(), c.files);
            if (c.code == 5 && !files.empty())
            {
                EXPECT_EQ(ParseMail(ReadFile(files[0])).headers.at("X-Unsent"), "1");
            }
            if (c.code == 3 && !files.empty())
            {
                const ParsedMail mail = ParseMail(ReadFile(files[0]));
                EXPECT_EQ(mail.headers.at("Cc"), "c@example.org");
                EXPECT_EQ(mail.headers.at("Bcc"), "b@example.org");
                EXPECT_EQ(mail.parts.at("text/html"), "<b>Hi</b>");
            }
        }
        Call("CL_AcknowledgeTriggerComposeMailResult");
        EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 0);
        fs::remove_all(m_Outbox);
    }
}

TEST_F(ContactsTest, AnAttachmentIsCarriedWholeAndOnlyFromTheApplicationsFolders)
{
    std::string picture;
    // The factor 7 is odd, so within 256 steps every byte value occurs, zero, CR and LF among
    // them. A copy that stopped at a zero or changed line ends would not compare equal.
    for (int i = 0; i < 1000; ++i)
        picture += char(i * 7);
    const std::string inside = m_Documents + "/LastScreenGrab.jpg";
    std::ofstream(inside, std::ios::binary) << picture;
    ComposeMail(nullptr, nullptr, nullptr, "Tower", "Look", 1, inside.c_str(), "image/jpeg", "Tower.jpg");
    ASSERT_TRUE(Tap("Send"));
    ASSERT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 3);
    const std::vector<fs::path> mails = FilesIn(m_Outbox);
    ASSERT_EQ(mails.size(), 1u);
    const std::string text = ReadFile(mails[0]);
    const ParsedMail mail = ParseMail(text);
    EXPECT_EQ(mail.headers.count("To"), 0u) << "no recipients given";
    EXPECT_EQ(mail.parts.at("image/jpeg"), picture);
    EXPECT_NE(text.find("Content-Disposition: attachment; filename=\"Tower.jpg\"\r\n"), std::string::npos);
    Call("CL_AcknowledgeTriggerComposeMailResult");

    // Refused or unreadable: no composer, code 2 on the next frame and one
    // log line.
    const std::string outside = m_Folder.File("elsewhere.jpg");
    // The same bytes as the accepted picture, so the refusal can come from its place alone.
    std::ofstream(outside, std::ios::binary) << picture;
    // The third path starts inside the permitted folder but climbs out: two steps up from
    // data/Documents is the scratch folder, which makes it the outside file again. Comparing the
    // beginning of the path would not catch it.
    for (const std::string& path : {outside, m_Documents + "/missing.jpg", m_Documents + "/../../elsewhere.jpg"})
    {
        SCOPED_TRACE(path);
        LogCapture log;
        ComposeMail(nullptr, nullptr, nullptr, "Tower", "Look", 1, path.c_str(), "image/jpeg", "Tower.jpg");
        EXPECT_FALSE(IsContactsScreenShown());
        EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 1) << "the result arrives on a later frame";
        ContactsFrameStep();
        EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 2);
        EXPECT_EQ(log.All().size(), 1u);
        Call("CL_AcknowledgeTriggerComposeMailResult");
    }
    // Still the one mail sent at the start: the refused attachments did not lead to mails without
    // them.
    EXPECT_EQ(FilesIn(m_Outbox).size(), 1u);
}

TEST_F(ContactsTest, ThePickerGivesTheTouchedAddressUntilAcknowledgedOrCancels)
{
    WriteContacts(kTwoCards);
    Call("CL_TriggerOpenContacts");
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 1);
    ASSERT_TRUE(Tap("Cancel"));
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 4);
    // A cancel has a result code but no address, so the value is null and not an empty text.
    EXPECT_EQ(TextOf("CL_GetTriggerOpenContactsValue"), "(null)");
    Call("CL_AcknowledgeTriggerOpenContactsResult");

    Call("CL_TriggerOpenContacts");
    // The label is the name, two spaces and the address in angle brackets. It must match exactly,
    // since Tap compares whole labels.
    ASSERT_TRUE(Tap("Bob Brown  <bob@example.net>")) << "folded lines joined, the structured name used";
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 3);
    EXPECT_EQ(TextOf("CL_GetTriggerOpenContactsValue"), "bob@example.net");
    // Every call hands out a text of its own, which TextOf frees, so asking twice must not use up
    // the stored value.
    EXPECT_EQ(TextOf("CL_GetTriggerOpenContactsValue"), "bob@example.net") << "kept until the acknowledgement";
    Call("CL_AcknowledgeTriggerOpenContactsResult");
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 0);
    EXPECT_EQ(TextOf("CL_GetTriggerOpenContactsValue"), "(null)");
}

// One screen at a time: a screen opened over the other ends the other's
// operation as cancelled, so that nobody waits for it for ever.
TEST_F(ContactsTest, AScreenOpenedOverTheOtherCancelsIt)
{
    WriteContacts(kTwoCards);
    Call("CL_TriggerOpenContacts");
    // The composer takes the screen, so the picker ends with 4 although nobody touched it, and the
    // composer stands at 1. The next call does the same the other way round.
    ComposeMail("a@example.org", nullptr, nullptr, "Hi", "Hi", 0);
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 4);
    EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 1);
    Call("CL_TriggerOpenContacts");
    EXPECT_EQ(IntOf("CL_GetTriggerComposeMailResult"), 4);
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 1);
    ASSERT_TRUE(Tap("Cancel"));
    EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 4);
    // A composer cancelled by the picker is no different from one cancelled by hand: nothing is
    // sent or saved.
    EXPECT_TRUE(FilesIn(m_Outbox).empty());
}

TEST_F(ContactsTest, AnAddressBookThatCannotBeReadFailsOnTheNextFrameWithOneLine)
{
    const struct
    {
        const char* what;
        const char* text; // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"open card", "BEGIN:VCARD\r\nFN:Ann\r\nEMAIL:a@b.c\r\n"},
        {"no card", "hello\r\n"},
        {"empty", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.text)
            WriteContacts(c.text);
        else
            SetContactsFile(m_Folder.File("none.vcf"));
        LogCapture log;
        Call("CL_TriggerOpenContacts");
        EXPECT_FALSE(IsContactsScreenShown());
        // The failure is known at once but reported a frame later, so a script sees 1 before 2, as
        // it would for a screen that was really opened.
        EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 1);
        ContactsFrameStep();
        EXPECT_EQ(IntOf("CL_GetTriggerOpenContactsResult"), 2);
        EXPECT_EQ(log.All().size(), 1u);
        Call("CL_AcknowledgeTriggerOpenContactsResult");
    }
}

TEST(ContactsFormats, VCardsGiveNamedAddresses)
{
    std::vector<VCardEntry> entries;
    std::string error;
    ASSERT_TRUE(ParseVCards(kTwoCards, entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u) << "a card without an address is left out";
    EXPECT_EQ(entries[0].name, "Ann Example");
    EXPECT_EQ(entries[0].emails, (std::vector<std::string>{"ann@example.org", "ann.work@example.com"}));
    EXPECT_EQ(entries[1].name, "Bob Brown");
    EXPECT_EQ(entries[1].emails, (std::vector<std::string>{"bob@example.net"}));
    ASSERT_TRUE(ParseVCards("BEGIN:VCARD\nFN:Cy\\, the 2nd\nEMAIL:cy@x.y\nEND:VCARD\n", entries, error));
    // The entry at index 0 is the new card, so parsing replaces what the list held and does not
    // add to it.
    EXPECT_EQ(entries[0].name, "Cy, the 2nd") << "escapes undone, LF line ends read";
    // Cards must be properly paired: an END with no BEGIN before it is refused, and so is a BEGIN
    // inside an open card.
    EXPECT_FALSE(ParseVCards("END:VCARD\r\n", entries, error));
    EXPECT_FALSE(ParseVCards("BEGIN:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", entries, error));
}

TEST(ContactsFormats, TheMailTextIsFixed)
{
    MailMessage mail;
    // A line break in an address would otherwise begin a Bcc header of its own. The breaks are
    // taken out, so the rest stays as text on the To line.
    mail.to = "ann@example.org\r\nBcc: everyone@example.org";
    // Not plain ASCII, so the subject is sent as an encoded word: the UTF-8 bytes 54 C3 BC 72
    // become VMO8cg== in base64.
    mail.subject = "Tür";
    mail.body = "Hi";
    mail.attachment = "JPG";
    mail.attachmentMime = "image/jpeg\r\nX: y";
    // The quote is removed, giving ab.jpg, because it would close the quoted file name too early.
    mail.attachmentName = "a\"b.jpg";
    // Date and boundary are passed in, which makes the text the same on every run and lets the
    // whole of it be compared.
    EXPECT_EQ(FormatMailMessage(mail, "Tue, 15 Dec 2026 20:00:00 +0000", "BOUND"),
              "Date: Tue, 15 Dec 2026 20:00:00 +0000\r\n"
              "To: ann@example.orgBcc: everyone@example.org\r\n"
              "Subject: =?UTF-8?B?VMO8cg==?=\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: multipart/mixed; boundary=\"BOUND\"\r\n\r\n"
              "This is a message in MIME format.\r\n"
              "--BOUND\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
              "SGk=\r\n"
              "--BOUND\r\n"
              "Content-Type: application/octet-stream; name=\"ab.jpg\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"ab.jpg\"\r\n\r\n"
              "SlBH\r\n"
              "--BOUND--\r\n")
        << "line breaks never start a header of their own; a bad type becomes the generic one";
}

// The composer drawn over a frame on the headless device: the page, its
// buttons and text take the place of the frame.
TEST_F(ContactsTest, TheComposerIsDrawnOverTheFrame)
{
    HeadlessGLTarget target;
    ASSERT_TRUE(target.Create(kWidth, kHeight));
    const auto clearRed = []
    {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    clearRed();
    DrawContactsScreen(kWidth, kHeight);
    EXPECT_EQ(target.Pixel(5, 5).r, 255) << "nothing drawn while no screen is up";
    EXPECT_EQ(target.Pixel(5, 5).g, 0);

    ComposeMail("friend@example.org", nullptr, nullptr, "Subject line", "Body text", 0);
    clearRed();
    DrawContactsScreen(kWidth, kHeight);
    // The clear colour has no green, so a high green value proves the page was drawn here. Near
    // the right edge and the bottom, it is also away from the text.
    const ColorRGBA32 page = target.Pixel(kWidth - 3, 3);
    EXPECT_GT(page.g, 200) << "the page covers the frame";
    const ContactsScreen screen = GetContactsScreen(kWidth, kHeight);
    for (const ContactsScreenButton& button : screen.buttons)
    {
        // The layout counts rows from the top and the read-back from the bottom, hence kHeight - 1
        // - y. Two points in from the corner shows the button's own colour and not its caption.
        const ColorRGBA32 corner = target.Pixel(int(button.x + 2), kHeight - 1 - int(button.y + 2));
        EXPECT_GT(corner.b, 180) << button.label;
        EXPECT_LT(corner.r, 100) << button.label;
        int light = 0;
        // Counts the pixels with strong red. The button's own red is low, so these belong to the
        // light caption.
        for (int y = int(button.y); y < int(button.y + button.height); ++y)
            for (int x = int(button.x); x < int(button.x + button.width); ++x)
                light += target.Pixel(x, kHeight - 1 - y).r > 200;
        EXPECT_GT(light, 20) << "the caption of " << button.label;
    }
    // The "To:" line: dark text on the light page.
    int dark = 0;
    const int top = int(screen.lineTop);
    // Neither the red frame nor the light page has a red value under 80, so what is counted here
    // is text.
    for (int y = top; y < top + int(screen.lineHeight); ++y)
        for (int x = 0; x < kWidth / 2; ++x)
            dark += target.Pixel(x, kHeight - 1 - y).r < 80;
    EXPECT_GT(dark, 30);
    // Released while the target is still there; as a local it goes at the end of the test, and the
    // GL objects need it.
    ReleaseContactsScreenResources();
}

// The screen's font atlas and the engine's pictures are numbered by one
// counter: a picture made after the picker first drew keeps its own texels,
// and the picker opened again still draws its text.
TEST_F(ContactsTest, APictureMadeAfterThePickerDrewAndThePickerOpenedAgainBothDraw)
{
    HeadlessGLTarget target;
    ASSERT_TRUE(target.Create(kWidth, kHeight));
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
    SetGfxDevice(device.get());
    WriteContacts(kTwoCards);
    // The dark pixels of the picker's text on its light page.
    const auto drawPicker = [&]
    {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawContactsScreen(kWidth, kHeight);
        const std::vector<unsigned char> pixels = target.ReadBack();
        int dark = 0;
        // Four bytes to a pixel, of which the first is red. The cleared frame has red at 255 and
        // so adds nothing to the count.
        for (size_t i = 0; i < pixels.size(); i += 4)
            dark += pixels[i] < 80;
        return dark;
    };
    Call("CL_TriggerOpenContacts");
    const int textFirst = drawPicker();
    EXPECT_GT(textFirst, 100) << "the names are drawn";
    ASSERT_TRUE(Tap("Cancel"));

    // The engine's pictures of a level: their names from the device's
    // counter, their texels put under those names as the device's upload
    // puts them.
    const uint8_t green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    // Sixteen names in a row from the device's counter, so that one equal to the atlas's name
    // would turn up and overwrite its texels.
    std::vector<int> pictures;
    for (int i = 0; i < 16; ++i)
    {
        pictures.push_back(device->CreateTextureID());
        glBindTexture(GL_TEXTURE_2D, GLuint(pictures.back()));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    }

    Call("CL_TriggerOpenContacts");
    // The same book on the same screen must give exactly the same number of dark pixels. Any
    // texels lost from the atlas would change it.
    EXPECT_EQ(drawPicker(), textFirst) << "the atlas is the picker's still";
    for (int picture : pictures)
    {
        // Checks the other direction: opening the picker again must not have put its atlas under a
        // name that belongs to a picture.
        DrawTexturedQuad(*device, picture);
        const ColorRGBA32 shown = target.Pixel(kWidth / 2, kHeight / 2);
        EXPECT_EQ(shown.r, 0) << picture;
        EXPECT_EQ(shown.g, 255) << "each picture is its own: " << picture;
    }
    ASSERT_TRUE(Tap("Cancel"));
    ReleaseContactsScreenResources();
    // The global pointer is cleared while the device still exists; the unique_ptr destroys it when
    // the test ends.
    SetGfxDevice(nullptr);
}

// The test executable installs the contacts module before its first test,
// as the player does. A second installation, or a reset or a use once it is
// cleaned up, is a wiring fault.
TEST(ContactsState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    // Passes the layer's name, how to install and clean it up, and one named use to try while it
    // is absent. The name must be the one the layer gives itself, because the message at the end
    // of the process is expected to contain it.
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "contacts", [] { InstallContacts(); }, [] { CleanupContacts(); },
        {{"ContactsLaunchLine", [] { ContactsLaunchLine(); }}});
}

} // namespace ContactsTesting
} // namespace Mirel
