#pragma once

// The contacts and mail module: the 11 CL_ entry points through which the
// scripts let the player pick one e-mail address from the address book and
// send a prepared mail, and the debug output entry point "Log" (which takes
// a text and does nothing with it).
//
// On this system both are local services of files. The address book is a
// vCard file (the settings' "contacts_file"); a mail is written as an .eml
// file with its attachment into the outbox folder (the settings'
// "mail_outbox"), "Drafts" below it for a mail saved and not sent; nothing
// goes over the network. The picker and the composer are the module's own
// screens, drawn by the shell over the frame (ContactsOverlay.h) and answered
// by taps: the picker is a list of addresses with Cancel, the composer a
// form with Cancel, Save and Send.
//
// Each operation keeps one result code that the scripts poll every frame
// and acknowledge: 0 idle, 1 in progress, 2 failed, 3 sent or picked,
// 4 cancelled, 5 saved. A failure found when the screen would open (no
// address book, a damaged one, an attachment that cannot be read) is
// reported with one log line and arrives as code 2 on the next frame.

#include <string>
#include <vector>

namespace Mirel
{

enum ContactsResult
{
    kContactsIdle = 0,
    kContactsInProgress = 1,
    kContactsFailed = 2,
    kContactsDone = 3,
    kContactsCancelled = 4,
    kContactsSaved = 5
};

// ---- the module's files: set by the shell from the settings ----
void SetContactsFile(const std::string& path);
void SetMailOutbox(const std::string& folder);
// The folders an attachment may come from (the application's own: its data
// folder with Documents, its caches). Empty: none is refused.
void SetMailAttachmentFolders(const std::vector<std::string>& folders);
// The line the shell prints at launch.
std::string ContactsLaunchLine();

// Enters the 11 CL_ functions and "Log" among the native entry points.
void RegisterContactsEntryPoints();
// The module's state for the process (the files, the attachment folders,
// the running module and its screen's font): made once before the shell's
// start-up, destroyed after the player has stopped. A second installation
// ends the process (status 1).
void InstallContacts();
void CleanupContacts();
// Shuts the module down and forgets its files and results, as at start
// (ResetLayerStateForTests("contacts")).
void ResetContactsModule();
// Called by the shell at the start of every frame: failures found by a
// trigger arrive now.
void ContactsFrameStep();

// ---- the module's screens, as the shell draws and taps them ----

struct ContactsScreenButton
{
    std::string label;
    // Surface pixels, origin top left.
    float x = 0, y = 0, width = 0, height = 0;
    int action = 0;
};

struct ContactsScreen
{
    bool shown = false;
    std::string title;
    // Text lines below the title (the composer's fields and body); each at
    // its own row.
    std::vector<std::string> lines;
    float lineTop = 0, lineHeight = 0;
    std::vector<ContactsScreenButton> buttons;
};

// The screen that is up, laid out for a surface of width x height pixels.
ContactsScreen GetContactsScreen(int width, int height);
bool IsContactsScreenShown();
// A tap at surface pixels (x, y), origin top left, on a surface of width x
// height. The screen takes every touch while it is up; a tap on one of its
// buttons acts. False when no screen is up.
bool TapContactsScreen(float x, float y, int width, int height);

// ---- the file formats ----

struct VCardEntry
{
    std::string name;
    std::vector<std::string> emails;
};
// Reads the cards of a vCard text (versions 2.1 to 4.0: folded lines,
// FN/N, EMAIL with or without parameters). False with an error for a text
// that holds no card or a card left open.
bool ParseVCards(const std::string& text, std::vector<VCardEntry>& entries, std::string& error);

struct MailMessage
{
    std::string to, cc, bcc, subject, body;
    bool isHtml = false;
    // The attachment's bytes, type and file name; no attachment when the
    // name is empty.
    std::string attachment, attachmentMime, attachmentName;
    bool draft = false;
};
// The message as an RFC 5322 / MIME text with CRLF line ends: headers only
// for the recipients and subject given (line breaks in them removed,
// non-ASCII subjects encoded), the body and attachment in base64.
std::string FormatMailMessage(const MailMessage& message, const std::string& date, const std::string& boundary);

} // namespace Mirel
