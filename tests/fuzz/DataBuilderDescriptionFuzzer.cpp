// Checks the input as a data-folder builder description, as a build would
// before writing. Any crash, hang, sanitizer report or leak is a fault of the
// builder's reader; a refusal is the expected answer to most inputs.

#include "EngineFuzzSupport.h"

#include "tools/databuilder/DataBuilder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace DataBuilderDescriptionFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    MirelFuzz::StartEngineOnce();
    std::string error;
    CheckDescription("fuzz.json", std::string(reinterpret_cast<const char*>(data), size), error);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_DataBuilderDescription", &TestOneInput);

} // namespace DataBuilderDescriptionFuzzer
