// Checks the input as a data-folder builder description, as a build would
// before writing. Any crash, hang, sanitizer report or leak is a fault of the
// builder's reader; a refusal is the expected answer to most inputs.

#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/databuilder/DataBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
void IgnoreLog(const std::string&, const std::string&, int)
{
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        RegisterAllClasses();
        Object::InitializeAllClasses();
        SetLogCallback(&IgnoreLog, true);
        if (FILE* sink = std::fopen("/dev/null", "w"))
            SetConsoleOutputStream(sink);
    }
    std::string error;
    CheckDescription("fuzz.json", std::string(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
