// Reads the input as the contacts and mail module's address book and lays
// the picker out over what it read; the cards' names and addresses then
// travel into a mail's text. Nothing may crash, and no header of the mail
// may carry a line break from the book.

#include "Classes/Contacts/ContactsLib.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace AddressBookFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<VCardEntry> entries;
    std::string error;
    if (!ParseVCards(text, entries, error))
        return 0;
    for (const VCardEntry& entry : entries)
        for (const std::string& email : entry.emails)
        {
            MailMessage mail;
            mail.to = email;
            mail.subject = entry.name;
            mail.body = entry.name;
            mail.attachmentName = entry.name + ".jpg";
            mail.attachmentMime = email;
            const std::string message = FormatMailMessage(mail, "date", "boundary");
            const size_t headersEnd = message.find("\r\n\r\n");
            const std::string headers = message.substr(0, headersEnd);
            // Every line break of the headers ends a header line.
            for (size_t i = 0; i < headers.size(); ++i)
                if ((headers[i] == '\n' && (i == 0 || headers[i - 1] != '\r')) ||
                    (headers[i] == '\r' && (i + 1 >= headers.size() || headers[i + 1] != '\n')))
                    std::abort();
            for (size_t at = headers.find("\r\n"); at != std::string::npos; at = headers.find("\r\n", at + 2))
                if (headers.compare(at + 2, 4, "To: ") != 0 && headers.compare(at + 2, 9, "Subject: ") != 0 &&
                    headers.compare(at + 2, 13, "MIME-Version:") != 0 &&
                    headers.compare(at + 2, 13, "Content-Type:") != 0)
                    std::abort();
        }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_AddressBook", &TestOneInput);

} // namespace AddressBookFuzzer
