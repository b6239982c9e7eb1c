// Decodes the input as a level's potentially-visible-set bytes and, when it
// holds a set, asks it about cells, objects and boxes across and around its
// bounds. Any crash, sanitizer report or unbounded memory is a fault.

#include "FuzzSupport.h"
#include "Runtime/Camera/PotentiallyVisibleSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PotentiallyVisibleSetFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    Mirel::PotentiallyVisibleSet set;
    if (!set.Decode(data, size))
        return 0;
    std::vector<int> visible;
    for (float x = -40.0f; x <= 40.0f; x += 10.0f)
    {
        const Mirel::Vector3f point(x, x * 0.5f, -x);
        const int cell = set.FindViewCell(point);
        set.CountVisible(cell);
        set.GetVisible(cell, visible);
        set.IsBoxVisible(cell, point - Mirel::Vector3f(1, 1, 1), point + Mirel::Vector3f(1, 1, 1));
        for (int object = -1; object <= set.GetObjectCount() && object < 64; ++object)
            set.IsObjectVisible(object, cell);
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_PotentiallyVisibleSet", &TestOneInput);

} // namespace PotentiallyVisibleSetFuzzer
