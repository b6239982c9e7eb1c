#pragma once

namespace MirelTest
{

// Registers the engine and test classes of this folder once per process and
// builds the message tables.
void RegisterCloneTestClasses();

} // namespace MirelTest
