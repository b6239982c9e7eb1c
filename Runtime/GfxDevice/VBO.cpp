#include "Runtime/GfxDevice/VBO.h"

#include <atomic>

namespace Mirel
{

namespace
{
// Nothing walks the list of buffers; its length is all that is kept.
std::atomic<int> gVBOCount{0};
} // namespace

VBO::VBO()
{
    ++gVBOCount;
}

VBO::~VBO()
{
    --gVBOCount;
}

int GetVBOCount()
{
    return gVBOCount;
}

} // namespace Mirel
