#pragma once

// The contacts and mail module's process-wide state, in one record: made by
// InstallContacts, destroyed by CleanupContacts, started over by tests
// through ResetLayerStateForTests("contacts").

#include "Runtime/Utilities/LayerState.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

// The running module (ContactsLib.cpp): between CL_Init and CL_Shutdown.
class ContactsModule
{
public:
    virtual ~ContactsModule() = default;
};

struct ContactsState
{
    std::unique_ptr<ContactsModule> module;
    // The address book; empty: none.
    std::string contactsFile;
    // Where mail is written; empty: no mail.
    std::string outbox;
    // Where attachments are looked up.
    std::vector<std::string> attachmentFolders;
    // The overlay's font atlas (a GL texture name; 0 before it is made).
    unsigned fontTexture = 0;
};

extern LayerState<ContactsState> gContactsState;

} // namespace Mirel
