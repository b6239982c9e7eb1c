#pragma once

// Text or raw bytes imported into the project, and the base of script and
// shader assets, which keep their source text in the same field.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <string>

namespace Mirel
{

class TextAsset : public NamedObject
{
    MIREL_DECLARE_OBJECT(TextAsset, NamedObject, kTextAssetClassID)
    MIREL_DECLARE_TRANSFER()

    TextAsset(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }

    // Stores the text. Unless keepAsIs is set or the text is valid UTF-8 (so
    // scripts can read it as a string), only its bytes below 127 are kept.
    virtual bool SetScriptText(const std::string& text, bool keepAsIs);
    virtual bool SetScriptTextChecked(const std::string& text) { return SetScriptText(text, false); }
    // Empty for a plain text asset; scripts and shaders answer their own.
    virtual const std::string& GetScriptClassName() const;

    // Stores the text unchanged.
    void AssignScriptText(const std::string& text) { m_Script = text; }
    // Any bytes, zero bytes included.
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }

protected:
    std::string m_Script;
    std::string m_PathName;
};

} // namespace Mirel
