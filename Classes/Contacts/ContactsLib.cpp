/*
 * Lets the user pick an e-mail address from a vCard file, and confirm a mail that is written as an
 * .eml file rather than sent. The CL_ functions are registered by name: a trigger opens one of two
 * screens, ContactsFrameStep delivers failures the trigger found, and TapContactsScreen finishes a
 * screen and sets its result. Callers poll that result, read the picked address, then acknowledge.
 * Settings and the single module object live in gContactsState; while there is no module, the
 * trigger and screen calls do nothing.
 */
#include "Classes/Contacts/ContactsLib.h"

#include "Classes/Contacts/ContactsState.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace Mirel
{

namespace
{

namespace fs = std::filesystem;

// The screens' button actions; a picker row is kRowAction + its index.
enum Action
{
    kActionCancel = 1,
    kActionSave = 2,
    kActionSend = 3,
    // Rows come last and count upward, so the fixed actions must stay below 100; the row with
    // index 3 carries action 103.
    kRowAction = 100
};

enum Screen
{
    kNoScreen = 0,
    kPickerScreen = 1,
    kComposerScreen = 2
};

// One row per address, not per card: label is what the screen draws, email what the caller
// receives.
struct PickerRow
{
    std::string label;
    std::string email;
};

// One copy for the process, made by CL_Init and dropped by CL_Shutdown.
struct ContactsLib : ContactsModule
{
    int composeMailResult = kContactsIdle;
    int openContactsResult = kContactsIdle;
    bool havePickedEmail = false;
    std::string pickedEmail;
    int composeMailSupported = 0;
    int composeMailSupportChecked = 0;

    int screen = kNoScreen;
    std::vector<PickerRow> rows;
    MailMessage mail;
    // Results found by a trigger, handed over at the next frame's start.
    int dueComposeMailResult = -1;
    // For both due fields -1 means nothing is waiting, as ContactsFrameStep delivers a value of 0
    // or more.
    int dueOpenContactsResult = -1;
    int mailsWritten = 0;
};

// Null before CL_Init and after CL_Shutdown, so callers test it first. The cast holds only while
// nothing but a ContactsLib is stored in module, as CL_Init does.
ContactsLib* Module()
{
    return static_cast<ContactsLib*>(gContactsState->module.get());
}

// Hands out a C string the receiver owns and must release with free, since it comes from calloc.
// The extra zeroed byte is the terminator; null means the allocation failed.
char* CopyOut(const std::string& text)
{
    char* copy = static_cast<char*>(std::calloc(text.size() + 1, 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size());
    return copy;
}

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        return false;
    bytes = content.str();
    return true;
}

// Whether a file lies inside one of the folders an attachment may come from.
bool IsAttachmentAllowed(const std::string& path)
{
    if (gContactsState->attachmentFolders.empty())
        return true;
    std::error_code error;
    // Resolves links and .. steps before comparing, so /app/data/../other is judged as /app/other
    // and not as lying below /app/data.
    const fs::path wanted = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error || wanted.empty())
        return false;
    for (const std::string& folder : gContactsState->attachmentFolders)
    {
        if (folder.empty())
            continue;
        const fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
        // An empty base would match every path, because the comparison below would reach its end
        // at once.
        if (error || base.empty())
            continue;
        // Compares path components, not characters: with base /app/data the path /app/data/a.png
        // uses up all of base and is inside, while /app/database/a.png differs at the second name
        // and is not.
        const auto mismatch = std::mismatch(base.begin(), base.end(), wanted.begin(), wanted.end());
        if (mismatch.first == base.end())
            return true;
    }
    return false;
}

// ---- vCard ----

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string TrimText(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// A property value with the vCard escapes (\\, \, \; \n) undone.
std::string Unescape(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i)
    {
        // A backslash at the very end has nothing to escape and is kept. An escaped n becomes a
        // space, not a line break, so a name stays on one line: Ann\nLee gives Ann Lee.
        if (value[i] == '\\' && i + 1 < value.size())
        {
            const char next = value[++i];
            out += (next == 'n' || next == 'N') ? ' ' : next;
        }
        else
            out += value[i];
    }
    return out;
}

// The lines of the text with folded lines (a line break followed by a space
// or tab) joined.
std::vector<std::string> UnfoldedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw))
    {
        // The CR goes first, or a folded CRLF line would leave one in the middle of the joined
        // value. Just one leading blank belongs to the fold: FN:Ann followed by a line of two
        // spaces and Lee gives FN:Ann Lee.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t') && !lines.empty())
            lines.back() += raw.substr(1);
        else
            lines.push_back(raw);
    }
    return lines;
}

// ---- mail ----

const char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Turns three bytes at a time into four digits, padding a short last group: Ma gives TWE= and M
// gives TQ==. With lines set, a CRLF follows every 76 digits, that is 57 bytes, but not the last
// group, so callers add the final line end.
std::string Base64(const std::string& bytes, bool lines)
{
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const unsigned a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const unsigned word = (a << 16) | (b << 8) | c;
        out += kBase64Digits[(word >> 18) & 63];
        out += kBase64Digits[(word >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64Digits[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64Digits[word & 63] : '=';
        column += 4;
        if (lines && column >= 76 && i + 3 < bytes.size())
        {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

// A header value on one line: line breaks and other control characters go.
std::string HeaderText(const std::string& text)
{
    std::string out;
    // The cast matters where char is signed: UTF-8 bytes from 128 up would otherwise look negative
    // and be dropped. Tabs go as well, and without line breaks a value cannot start a header of
    // its own.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            out += c;
    return TrimText(out);
}

// A quoted MIME parameter: quotes and backslashes go too.
std::string ParameterText(const std::string& text)
{
    std::string out;
    for (char c : HeaderText(text))
        if (c != '"' && c != '\\')
            out += c;
    return out;
}

bool IsAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 128)
            return false;
    return true;
}

// "type/subtype" of token characters, else the generic type.
std::string MimeType(const std::string& text)
{
    const std::string type = HeaderText(text);
    const size_t slash = type.find('/');
    // Needs exactly one slash with text on both sides: image/png passes, while png, /png and a/b/c
    // fall back.
    bool fine = slash != std::string::npos && slash > 0 && slash + 1 < type.size() &&
                type.find('/', slash + 1) == std::string::npos;
    // The slash is in the allowed set because the whole type is tested. strchr would also find a
    // zero byte, but HeaderText has already removed those.
    for (char c : type)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/!#$&^_.+-", c) != nullptr))
            fine = false;
    return fine ? type : std::string("application/octet-stream");
}

std::string MailDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// The hyphens are not base64 digits, and FormatMailMessage encodes both body and attachment in
// base64, so no line of their content can be taken for the boundary. The text is 27 characters
// long and fits the buffer.
std::string NewBoundary()
{
    std::random_device device;
    char text[40];
    std::snprintf(text, sizeof(text), "vexil-mail-%08x%08x", unsigned(device()), unsigned(device()));
    return text;
}

// Writes the mail into the outbox (Drafts below it for a draft), whole: a
// new file renamed into place. False with an error line.
bool WriteMail(ContactsLib& module, const MailMessage& mail, std::string& error)
{
    if (gContactsState->outbox.empty())
    {
        error = "no mail_outbox setting";
        return false;
    }
    const fs::path folder = mail.draft ? fs::path(gContactsState->outbox) / "Drafts" : fs::path(gContactsState->outbox);
    std::error_code code;
    fs::create_directories(folder, code);
    if (code)
    {
        error = "the outbox '" + folder.string() + "' cannot be made: " + code.message();
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The stamp is UTC in spite of the variable's name.
    gmtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    fs::path target;
    // Counts up until a name is free, so mails of the same second get different names and files
    // already in the folder are kept.
    do
        target = folder / ("Mail-" + std::string(stamp) + "-" + std::to_string(++module.mailsWritten) + ".eml");
    while (fs::exists(target, code));
    const std::string text = FormatMailMessage(mail, MailDate(), NewBoundary());
    // Written under a .new name in the same folder, where rename can put it in place in one step;
    // a reader of .eml files does not meet a half-written mail.
    const std::string temporary = target.string() + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        error = "the mail cannot be written in '" + folder.string() + "': " + std::strerror(errno);
        return false;
    }
    // Both results are taken before either is judged, so the file is closed after a short write
    // too. fclose counts because it flushes the buffer and may be the first to notice a full disk.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), target.string().c_str()) != 0)
    {
        std::remove(temporary.c_str());
        error = "the mail cannot be written in '" + folder.string() + "'";
        return false;
    }
    return true;
}

void Report(const std::string& line)
{
    ErrorString("Contacts and mail: " + line);
}

// ---- the entry points ----

void Log(const char*)
{
}

void CL_Init()
{
    gContactsState->module.reset(new ContactsLib());
}

void CL_Shutdown()
{
    gContactsState->module.reset();
}

// Has to be called before CL_CanComposeMail, which answers 0 until the check here has been made.
int CL_IsComposeMailSupported()
{
    if (!Module())
        return 0;
    // The composer is part of this module: it is always there.
    if (!Module()->composeMailSupportChecked)
    {
        Module()->composeMailSupported = 1;
        Module()->composeMailSupportChecked = 1;
    }
    return Module()->composeMailSupported;
}

int CL_CanComposeMail()
{
    if (!Module() || !Module()->composeMailSupportChecked)
        return 0;
    // Mail can go out when there is an outbox to write it to.
    return Module()->composeMailSupported == 1 && !gContactsState->outbox.empty() ? 1 : 0;
}

void CL_TriggerComposeMail(const char* to, const char* cc, const char* bcc, const char* subject, const char* body,
                           int isHtml, const char* attachmentPath, const char* attachmentMime,
                           const char* attachmentName)
{
    if (!Module())
        return;
    ContactsLib& module = *Module();
    MailMessage mail;
    mail.to = Text(to);
    mail.cc = Text(cc);
    mail.bcc = Text(bcc);
    mail.subject = Text(subject);
    mail.body = Text(body);
    mail.isHtml = isHtml != 0;
    // Set before the attachment is checked, so a caller sees a request in progress even when it
    // fails; the failure itself waits in dueComposeMailResult and shows after the next
    // ContactsFrameStep.
    module.composeMailResult = kContactsInProgress;
    if (attachmentPath != nullptr && *attachmentPath != '\0')
    {
        std::string failure;
        if (!IsAttachmentAllowed(attachmentPath))
            failure = "the attachment '" + std::string(attachmentPath) +
                      "' is refused: attachments come from the application's own folders";
        else if (!ReadWholeFile(attachmentPath, mail.attachment))
            failure = "the attachment '" + std::string(attachmentPath) + "' cannot be read";
        if (!failure.empty())
        {
            Report(failure);
            module.dueComposeMailResult = kContactsFailed;
            return;
        }
        mail.attachmentMime = Text(attachmentMime);
        mail.attachmentName = Text(attachmentName);
        // The name must not stay empty: FormatMailMessage takes an empty name to mean no
        // attachment and would leave the file's bytes out. The path /app/data/a.png gives a.png.
        if (mail.attachmentName.empty())
            mail.attachmentName = fs::path(attachmentPath).filename().string();
    }
    // The picker, when it was up, gives way: it ends as cancelled.
    if (module.screen == kPickerScreen)
        module.openContactsResult = kContactsCancelled;
    module.mail = mail;
    module.screen = kComposerScreen;
}

int CL_GetTriggerComposeMailResult()
{
    return Module() ? Module()->composeMailResult : 0;
}

void CL_AcknowledgeTriggerComposeMailResult()
{
    if (Module())
        Module()->composeMailResult = kContactsIdle;
}

void CL_TriggerOpenContacts()
{
    if (!Module())
        return;
    ContactsLib& module = *Module();
    module.openContactsResult = kContactsInProgress;
    // Forgets the earlier pick, so an address from the last request cannot be read as the answer
    // to this one.
    module.havePickedEmail = false;
    module.pickedEmail.clear();
    std::string text, error;
    std::vector<VCardEntry> entries;
    // The file is read and parsed on each call, so edits show up at the next opening. error stays
    // empty only when all three steps succeed, which the test below relies on.
    if (gContactsState->contactsFile.empty())
        error = "no address book (no contacts_file setting)";
    else if (!ReadWholeFile(gContactsState->contactsFile, text))
        error = "the address book '" + gContactsState->contactsFile + "' cannot be read";
    else if (!ParseVCards(text, entries, error))
        error = "the address book '" + gContactsState->contactsFile + "' is damaged: " + error;
    if (!error.empty())
    {
        Report(error);
        module.dueOpenContactsResult = kContactsFailed;
        return;
    }
    // The composer, when it was up, gives way: its mail is cancelled.
    if (module.screen == kComposerScreen)
        module.composeMailResult = kContactsCancelled;
    module.rows.clear();
    for (const VCardEntry& entry : entries)
        for (const std::string& email : entry.emails)
            module.rows.push_back({entry.name.empty() ? email : entry.name + "  <" + email + ">", email});
    module.screen = kPickerScreen;
}

int CL_GetTriggerOpenContactsResult()
{
    return Module() ? Module()->openContactsResult : 0;
}

// Null until a row has been tapped and again after the acknowledge call, so the value has to be
// fetched before acknowledging. Each call makes a new copy.
char* CL_GetTriggerOpenContactsValue()
{
    if (!Module() || !Module()->havePickedEmail)
        return nullptr;
    return CopyOut(Module()->pickedEmail);
}

void CL_AcknowledgeTriggerOpenContactsResult()
{
    if (!Module())
        return;
    Module()->openContactsResult = kContactsIdle;
    Module()->havePickedEmail = false;
    Module()->pickedEmail.clear();
}

// Registers any signature under one pointer type. Whoever calls the entry must cast it back to the
// function's true type first; a call through another type is undefined behaviour.
template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

// ---- screens ----

// The body as the composer shows it: tags dropped from an HTML body, then
// cut into lines of at most width characters.
std::vector<std::string> BodyLines(const MailMessage& mail, size_t width, size_t count)
{
    std::string text;
    bool inTag = false;
    for (char c : mail.body)
    {
        if (mail.isHtml && c == '<')
        {
            // A tag parts the words on either side.
            inTag = true;
            text += ' ';
        }
        else if (mail.isHtml && c == '>')
            inTag = false;
        else if (!inTag)
            text += c == '\r' || c == '\t' ? ' ' : c;
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string paragraph;
    while (std::getline(in, paragraph) && lines.size() < count)
    {
        paragraph = TrimText(paragraph);
        while (!paragraph.empty() && lines.size() < count)
        {
            // Breaks at the last space at or before index width, so a line may fill the width
            // exactly: with width 11, hello brave world gives hello brave and world. A word longer
            // than the width has no such space and is cut at width.
            size_t cut = paragraph.size() <= width ? paragraph.size() : paragraph.rfind(' ', width);
            if (cut == std::string::npos || cut == 0)
                cut = std::min(width, paragraph.size());
            lines.push_back(paragraph.substr(0, cut));
            paragraph = TrimText(paragraph.substr(cut));
        }
    }
    return lines;
}

// Leaves the results alone; the caller sets the one that belongs to the closed screen. Anything
// needed from rows or mail must be copied out first.
void Close(ContactsLib& module)
{
    module.screen = kNoScreen;
    module.rows.clear();
    module.mail = MailMessage();
}

} // namespace

// ---- file formats ----

bool ParseVCards(const std::string& text, std::vector<VCardEntry>& entries, std::string& error)
{
    // entries may hold the cards read so far when false is returned, so it counts only on success;
    // error is written only on failure.
    entries.clear();
    bool open = false;
    int cards = 0;
    VCardEntry card;
    std::string structuredName;
    for (const std::string& line : UnfoldedLines(text))
    {
        if (TrimText(line).empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
        {
            if (!open)
            {
                error = "a line outside any card";
                return false;
            }
            continue;
        }
        std::string name = Upper(line.substr(0, colon));
        const std::string value = line.substr(colon + 1);
        // Reduces the property to its bare name: item1.EMAIL;TYPE=home becomes ITEM1.EMAIL and
        // then EMAIL. Parameters go first, since a dot inside one would otherwise be taken for the
        // group's.
        const size_t semicolon = name.find(';');
        if (semicolon != std::string::npos)
            name = name.substr(0, semicolon);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name = name.substr(dot + 1);
        if (name == "BEGIN" && Upper(TrimText(value)) == "VCARD")
        {
            if (open)
            {
                error = "card " + std::to_string(cards + 1) + " is not closed";
                return false;
            }
            open = true;
            card = VCardEntry();
            structuredName.clear();
        }
        else if (name == "END" && Upper(TrimText(value)) == "VCARD")
        {
            if (!open)
            {
                error = "a card ends that did not begin";
                return false;
            }
            open = false;
            ++cards;
            // FN wins wherever it stands in the card; the name built from N only fills in when FN
            // is absent or empty.
            if (card.name.empty())
                card.name = structuredName;
            // A card without an address is left out but still counted, so a file of such cards is
            // valid and opens an empty picker.
            if (!card.emails.empty())
                entries.push_back(card);
        }
        else if (!open)
        {
            error = "a line outside any card";
            return false;
        }
        else if (name == "FN")
            card.name = TrimText(Unescape(value));
        else if (name == "N")
        {
            // Family; given; additional; prefixes; suffixes.
            std::vector<std::string> parts;
            std::string part;
            // Runs one step past the end so that the last part is stored too. A semicolon after a
            // backslash belongs to the text, and the backslash stays until Unescape. N:Lee;Ann
            // gives the parts Lee and Ann, joined as Ann Lee.
            for (size_t i = 0; i <= value.size(); ++i)
            {
                if (i == value.size() || (value[i] == ';' && (i == 0 || value[i - 1] != '\\')))
                {
                    parts.push_back(TrimText(Unescape(part)));
                    part.clear();
                }
                else
                    part += value[i];
            }
            std::string given = parts.size() > 1 ? parts[1] : std::string();
            std::string family = parts.empty() ? std::string() : parts[0];
            structuredName = TrimText(given + " " + family);
        }
        else if (name == "EMAIL")
        {
            const std::string email = HeaderText(Unescape(value));
            if (!email.empty() && email.find(' ') == std::string::npos)
                card.emails.push_back(email);
        }
    }
    if (open)
    {
        error = "card " + std::to_string(cards + 1) + " is not closed";
        return false;
    }
    if (cards == 0)
    {
        error = "no card";
        return false;
    }
    return true;
}

std::string FormatMailMessage(const MailMessage& mail, const std::string& date, const std::string& boundary)
{
    std::string out;
    out += "Date: " + date + "\r\n";
    if (!HeaderText(mail.to).empty())
        out += "To: " + HeaderText(mail.to) + "\r\n";
    if (!HeaderText(mail.cc).empty())
        out += "Cc: " + HeaderText(mail.cc) + "\r\n";
    if (!HeaderText(mail.bcc).empty())
        out += "Bcc: " + HeaderText(mail.bcc) + "\r\n";
    const std::string subject = HeaderText(mail.subject);
    // Bytes above 127 do not go into the header raw; such a subject becomes an encoded word, so é
    // gives =?UTF-8?B?w6k=?=. It is encoded without line breaks, which would end the header.
    if (!subject.empty())
        out += "Subject: " + (IsAscii(subject) ? subject : "=?UTF-8?B?" + Base64(subject, false) + "?=") + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    if (mail.draft)
        out += "X-Unsent: 1\r\n";
    const std::string bodyHeaders = std::string("Content-Type: ") + (mail.isHtml ? "text/html" : "text/plain") +
                                    "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n";
    const std::string body = Base64(mail.body, true) + "\r\n";
    if (mail.attachmentName.empty())
        return out + bodyHeaders + "\r\n" + body;
    const std::string name = ParameterText(mail.attachmentName);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a message in MIME format.\r\n";
    out += "--" + boundary + "\r\n" + bodyHeaders + "\r\n" + body;
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + MimeType(mail.attachmentMime) + "; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    out += Base64(mail.attachment, true) + "\r\n";
    out += "--" + boundary + "--\r\n";
    return out;
}

// ---- the module's files ----

void SetContactsFile(const std::string& path)
{
    gContactsState->contactsFile = path;
}

void SetMailOutbox(const std::string& folder)
{
    gContactsState->outbox = folder;
}

void SetMailAttachmentFolders(const std::vector<std::string>& folders)
{
    // Replaces the whole list; an empty one lifts the restriction, as IsAttachmentAllowed then
    // accepts any path.
    gContactsState->attachmentFolders = folders;
}

std::string ContactsLaunchLine()
{
    const std::string contacts = gContactsState->contactsFile.empty()
                                     ? std::string("no address book (no contacts_file setting)")
                                     : "the address book '" + gContactsState->contactsFile + "'";
    const std::string mail = gContactsState->outbox.empty()
                                 ? std::string("no mail (no mail_outbox setting)")
                                 : "mail written as .eml files to '" + gContactsState->outbox + "', nothing sent";
    return "Contacts and mail: " + contacts + ", " + mail;
}

// Delivers failures that a trigger found and clears each, so it is handed over once. Without this
// call a failed request would stay in progress.
void ContactsFrameStep()
{
    if (!Module())
        return;
    ContactsLib& module = *Module();
    if (module.dueComposeMailResult >= 0)
    {
        module.composeMailResult = module.dueComposeMailResult;
        module.dueComposeMailResult = -1;
    }
    if (module.dueOpenContactsResult >= 0)
    {
        module.openContactsResult = module.dueOpenContactsResult;
        module.dueOpenContactsResult = -1;
    }
}

bool IsContactsScreenShown()
{
    return Module() && Module()->screen != kNoScreen;
}

// Derives the layout from the given size and the module's state alone, so drawing and tapping
// agree when both pass the same size. With no screen up, a default view is returned.
ContactsScreen GetContactsScreen(int width, int height)
{
    ContactsScreen view;
    if (!IsContactsScreenShown())
        return view;
    const ContactsLib& module = *Module();
    const float w = float(width), unit = float(height) / 24.0f;
    view.shown = true;
    view.lineHeight = unit * 1.25f;
    view.lineTop = unit * 4.5f;
    const float barY = unit * 2.2f, barHeight = unit * 1.8f;
    // A line holds about this many characters of the screens' font.
    const size_t columns = size_t(std::max(8.0f, (w - unit) / (unit * 0.55f)));
    if (module.screen == kPickerScreen)
    {
        view.title = "Contacts";
        view.buttons.push_back({"Cancel", w * 0.70f, barY, w * 0.28f, barHeight, kActionCancel});
        // Rows that do not fit are left out and cannot be tapped: at height 480 they start at 90
        // and are 40 apart, so 9 fit.
        const size_t fit = size_t(std::max(0.0f, (float(height) - view.lineTop) / (unit * 2.0f)));
        if (module.rows.empty())
            view.lines.push_back("No e-mail addresses");
        for (size_t i = 0; i < module.rows.size() && i < fit; ++i)
            view.buttons.push_back({module.rows[i].label, w * 0.02f, view.lineTop + float(i) * unit * 2.0f, w * 0.96f,
                                    unit * 1.8f, int(kRowAction + i)});
        return view;
    }
    const MailMessage& mail = module.mail;
    view.title = "New Message";
    view.buttons.push_back({"Cancel", w * 0.02f, barY, w * 0.30f, barHeight, kActionCancel});
    view.buttons.push_back({"Save", w * 0.35f, barY, w * 0.30f, barHeight, kActionSave});
    view.buttons.push_back({"Send", w * 0.68f, barY, w * 0.30f, barHeight, kActionSend});
    view.lines.push_back("To: " + HeaderText(mail.to));
    if (!mail.cc.empty())
        view.lines.push_back("Cc: " + HeaderText(mail.cc));
    if (!mail.bcc.empty())
        view.lines.push_back("Bcc: " + HeaderText(mail.bcc));
    view.lines.push_back("Subject: " + HeaderText(mail.subject));
    if (!mail.attachmentName.empty())
        view.lines.push_back("Attached: " + ParameterText(mail.attachmentName) + " (" +
                             std::to_string(mail.attachment.size()) + " bytes)");
    view.lines.push_back("");
    // room counts all lines, so those already added are taken off before the body is cut; the test
    // keeps the unsigned subtraction from wrapping when they fill it.
    const size_t room = size_t(std::max(0.0f, (float(height) - view.lineTop) / view.lineHeight));
    const size_t left = room > view.lines.size() ? room - view.lines.size() : 0;
    for (const std::string& line : BodyLines(mail, columns, left))
        view.lines.push_back(line);
    return view;
}

bool TapContactsScreen(float x, float y, int width, int height)
{
    if (!IsContactsScreenShown())
        return false;
    ContactsLib& module = *Module();
    // Lays the screen out again, so width and height must be those it was drawn with, or the tap
    // lands on another button.
    const ContactsScreen view = GetContactsScreen(width, height);
    for (const ContactsScreenButton& button : view.buttons)
    {
        if (x < button.x || y < button.y || x > button.x + button.width || y > button.y + button.height)
            continue;
        if (module.screen == kPickerScreen)
        {
            if (button.action == kActionCancel)
            {
                Close(module);
                module.openContactsResult = kContactsCancelled;
            }
            else if (button.action >= kRowAction && size_t(button.action - kRowAction) < module.rows.size())
            {
                // Copied before Close, which empties rows.
                module.pickedEmail = module.rows[size_t(button.action - kRowAction)].email;
                module.havePickedEmail = true;
                Close(module);
                module.openContactsResult = kContactsDone;
            }
            return true;
        }
        if (button.action == kActionCancel)
        {
            Close(module);
            module.composeMailResult = kContactsCancelled;
            return true;
        }
        MailMessage mail = module.mail;
        mail.draft = button.action == kActionSave;
        std::string error;
        const bool written = WriteMail(module, mail, error);
        if (!written)
            Report(error);
        // Closes after a failed write too, so the mail is dropped and the caller learns of it
        // through kContactsFailed.
        Close(module);
        module.composeMailResult = !written ? kContactsFailed : mail.draft ? kContactsSaved : kContactsDone;
        return true;
    }
    // A tap beside the buttons still counts as handled while a screen is up.
    return true;
}

void RegisterContactsEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    Enter(registry, "CL_Init", &CL_Init);
    Enter(registry, "CL_Shutdown", &CL_Shutdown);
    Enter(registry, "CL_IsComposeMailSupported", &CL_IsComposeMailSupported);
    Enter(registry, "CL_CanComposeMail", &CL_CanComposeMail);
    Enter(registry, "CL_TriggerComposeMail", &CL_TriggerComposeMail);
    Enter(registry, "CL_GetTriggerComposeMailResult", &CL_GetTriggerComposeMailResult);
    Enter(registry, "CL_AcknowledgeTriggerComposeMailResult", &CL_AcknowledgeTriggerComposeMailResult);
    Enter(registry, "CL_TriggerOpenContacts", &CL_TriggerOpenContacts);
    Enter(registry, "CL_GetTriggerOpenContactsResult", &CL_GetTriggerOpenContactsResult);
    Enter(registry, "CL_GetTriggerOpenContactsValue", &CL_GetTriggerOpenContactsValue);
    Enter(registry, "CL_AcknowledgeTriggerOpenContactsResult", &CL_AcknowledgeTriggerOpenContactsResult);
    Enter(registry, "Log", &Log);
}

LayerState<ContactsState> gContactsState("contacts");

void InstallContacts()
{
    gContactsState.Install();
}

void CleanupContacts()
{
    gContactsState.Cleanup();
}

void ResetContactsModule()
{
    // Uses the name gContactsState is built with; the two strings must change together.
    ResetLayerStateForTests("contacts");
}

} // namespace Mirel
