/*
 * Enters three service modules' entry points through one call; the reset reaches the contacts
 * module alone.
 */
#include "Classes/AbsentServiceModules.h"

#include "Classes/Contacts/ContactsLib.h"
#include "Classes/GameCentre/GCLib.h"
#include "Classes/Social/SocialLib.h"

namespace Mirel
{

// The launch loop prints until the null, so this list prints nothing.
const char* const kAbsentServiceLines[] = {
    nullptr,
};

void ResetAbsentServiceModules()
{
    ResetContactsModule();
}

void RegisterAbsentServiceEntryPoints()
{
    // In the order of the entry-point table.
    RegisterContactsEntryPoints();
    RegisterGameCentreEntryPoints();
    RegisterSocialEntryPoints();
}

} // namespace Mirel
