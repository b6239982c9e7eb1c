#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

namespace Mirel
{

// An engine-wide service reached through its manager slot. The ten phase
// hooks are called by the player loop on particular slots; their defaults
// do nothing.
class GameManager : public Object
{
    MIREL_DECLARE_ABSTRACT_OBJECT(GameManager, Object, kGameManagerClassID)

    GameManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : Object(allocator, mode)
    {
    }
    // Clears every manager slot that points to this manager.
    ~GameManager() override;

    const char* GetName() const override { return Object::GetClassName(this).c_str(); }

    virtual void AfterBehaviourUpdate() {}
    virtual void BeforeFixedSteps() {}
    virtual void BeforeRendering() {}
    virtual void FixedStep() {}
    virtual void AfterFixedSteps() {}
    virtual void CleanupLevel() {}
    virtual bool PhaseQuery() { return false; }
    virtual void TimeScaleZeroFrame() {}
    virtual void PlayerQuitting() {}
    virtual void NetworkUpdate() {}
};

// Lives for the whole run; read from the global managers file at start-up.
class GlobalGameManager : public GameManager
{
    MIREL_DECLARE_ABSTRACT_OBJECT(GlobalGameManager, GameManager, kGlobalGameManagerClassID)

    GlobalGameManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GameManager(allocator, mode)
    {
    }

    // No fields of its own: a concrete manager's routine starts with this,
    // which the type tree shows as a "Base" node of this type.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferEmptyNode(this, "Base", "GlobalGameManager");
    }
};

// Belongs to the loaded level and is replaced with it.
class LevelGameManager : public GameManager
{
    MIREL_DECLARE_ABSTRACT_OBJECT(LevelGameManager, GameManager, kLevelGameManagerClassID)

    LevelGameManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GameManager(allocator, mode)
    {
    }

    // Level managers show their base as a "Base" node of type "GameManager".
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferEmptyNode(this, "Base", "GameManager");
    }
};

} // namespace Mirel
