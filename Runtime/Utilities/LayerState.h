#pragma once

// Each layer keeps its process-wide state in one record, owned by one
// LayerState object in the layer's own source: the layer's installation
// makes the record, its clean-up destroys it, and tests start it over with
// the layer's one reset. A layer installed twice, or reset or used before it
// was installed, ends the process with a line naming the layer, status 1:
// two owners of one state, or code that runs before its layer exists, are
// wiring faults that must not pass silently.

#include <string>
#include <vector>

namespace Mirel
{

class LayerStateOwner
{
public:
    LayerStateOwner(const LayerStateOwner&) = delete;
    LayerStateOwner& operator=(const LayerStateOwner&) = delete;

    const char* GetLayer() const { return m_Layer; }
    bool IsInstalled() const { return m_Installed; }

    // Makes the layer's record.
    void Install();
    // Destroys the record; nothing when the layer is not installed (a
    // clean-up after a start-up that failed early).
    void Cleanup();
    // Replaces the record with a fresh one, for tests that run several lives
    // in one process.
    void ResetForTests();

    // Every layer state of the process, in the order their owners were made.
    static std::vector<LayerStateOwner*> GetAll();
    // The layer state of that name, or null.
    static LayerStateOwner* Find(const std::string& layer);

protected:
    explicit LayerStateOwner(const char* layer);
    ~LayerStateOwner() = default;
    // Ends the process with "the layer <layer> <what>" and status 1.
    [[noreturn]] void Fail(const char* what) const;

private:
    virtual void MakeRecord() = 0;
    virtual void DestroyRecord() = 0;

    const char* m_Layer;
    bool m_Installed = false;
    LayerStateOwner* m_Next = nullptr;
};

// The owner of one layer's record. A namespace-scope object of the layer's
// source: it holds nothing until the layer is installed.
template <class State>
class LayerState final : public LayerStateOwner
{
public:
    explicit LayerState(const char* layer)
        : LayerStateOwner(layer)
    {
    }

    // The record; a use before the installation is a wiring fault.
    State& operator*() const
    {
        if (m_State == nullptr)
            Fail("was used before it was installed");
        return *m_State;
    }
    State* operator->() const { return &**this; }
    // The record, or null while the layer is not installed.
    State* TryGet() const { return m_State; }

private:
    void MakeRecord() override { m_State = new State(); }
    void DestroyRecord() override
    {
        State* state = m_State;
        m_State = nullptr;
        delete state;
    }

    State* m_State = nullptr;
};

// The one test entry point for process-wide state: starts the named layer's
// record over (fails like a reset before installation when the layer is not
// installed, and names an unknown layer).
void ResetLayerStateForTests(const std::string& layer);
// Starts every installed layer's record over, the others are left alone.
void ResetInstalledLayerStatesForTests();

} // namespace Mirel
