/*
 * Keeps a linked list of the process's layer state owners and guards the life of each record. An
 * owner joins the list in its constructor, and the lookups and the reset of all installed layers
 * walk it from there. Installing twice or resetting too early ends the process through one failure
 * line.
 */
#include "Runtime/Utilities/LayerState.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Mirel
{

namespace
{

// The owners link themselves in, newest first, as the layers' sources are
// initialised; the head is constant-initialised, so the order of
// initialisation between sources does not matter.
LayerStateOwner* gNewestOwner = nullptr;

[[noreturn]] void FailLine(const std::string& line)
{
    // Text kept while the console is closed is written first, ahead of the failure line.
    FlushPendingConsoleOutput();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::exit(1);
}

} // namespace

LayerStateOwner::LayerStateOwner(const char* layer)
    : m_Layer(layer)
    , m_Next(gNewestOwner)
{
    // Nothing unlinks an owner, so it must outlive every walk of the list.
    gNewestOwner = this;
}

void LayerStateOwner::Fail(const char* what) const
{
    FailLine(std::string("the layer ") + m_Layer + " " + what);
}

void LayerStateOwner::Install()
{
    if (m_Installed)
        Fail("was installed twice");
    MakeRecord();
    // Set only after MakeRecord, so a record whose constructor throws does not count as installed.
    m_Installed = true;
}

void LayerStateOwner::Cleanup()
{
    if (!m_Installed)
        return;
    // Cleared first, so a Cleanup called while the record is being destroyed does nothing.
    m_Installed = false;
    DestroyRecord();
}

void LayerStateOwner::ResetForTests()
{
    if (!m_Installed)
        Fail("was reset before it was installed");
    DestroyRecord();
    MakeRecord();
}

std::vector<LayerStateOwner*> LayerStateOwner::GetAll()
{
    std::vector<LayerStateOwner*> owners;
    for (LayerStateOwner* owner = gNewestOwner; owner != nullptr; owner = owner->m_Next)
        owners.push_back(owner);
    std::reverse(owners.begin(), owners.end());
    return owners;
}

LayerStateOwner* LayerStateOwner::Find(const std::string& layer)
{
    // Of two owners with the same name, the newest is found.
    for (LayerStateOwner* owner = gNewestOwner; owner != nullptr; owner = owner->m_Next)
        if (layer == owner->m_Layer)
            return owner;
    return nullptr;
}

void ResetLayerStateForTests(const std::string& layer)
{
    LayerStateOwner* owner = LayerStateOwner::Find(layer);
    if (owner == nullptr)
        FailLine("the layer " + layer + " has no state to reset");
    owner->ResetForTests();
}

void ResetInstalledLayerStatesForTests()
{
    for (LayerStateOwner* owner : LayerStateOwner::GetAll())
        if (owner->IsInstalled())
            owner->ResetForTests();
}

} // namespace Mirel
