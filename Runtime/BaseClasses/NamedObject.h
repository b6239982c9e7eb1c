/*
 * Gives assets a serialized name that reads as a C string and is replaced only when it differs.
 */
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <string>

namespace Mirel
{

// An asset with a name (m_Name).
class NamedObject : public EditorExtension
{
    MIREL_DECLARE_ABSTRACT_OBJECT(NamedObject, EditorExtension, kNamedObjectClassID)
    MIREL_DECLARE_TRANSFER()

    NamedObject(BaseAllocator* allocator, ObjectCreationMode mode)
        : EditorExtension(allocator, mode)
    {
    }

    // The pointer leads into m_Name, so a later SetName can invalidate it.
    const char* GetName() const override { return m_Name.c_str(); }
    // Assigns only a different name.
    void SetName(const char* name) override
    {
        // Null counts as the empty name, since std::string can be neither compared with nor
        // assigned a null pointer.
        if (!name)
            name = "";
        if (m_Name != name)
            m_Name = name;
    }

protected:
    std::string m_Name;
};

} // namespace Mirel
