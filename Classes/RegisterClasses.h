#pragma once

#include <cstddef>

namespace Mirel
{

// One engine class's start-up entry.
struct ClassRegistration
{
    int classID;
    int (*registerStartup)();
};

// Sets the class-ID bound (200) and registers the start-up entry of every
// engine class, in table order. Run once by the engine's initialisation,
// before Object::InitializeAllClasses.
void RegisterAllClasses();
// The table RegisterAllClasses walks.
const ClassRegistration* GetClassRegistrations(size_t& count);

} // namespace Mirel
