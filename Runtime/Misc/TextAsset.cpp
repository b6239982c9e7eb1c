/*
 * Stores an asset's text, reducing it to ASCII when it should be a string but does not convert
 * from UTF-8, and serializes it along with the path name.
 */
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Utilities/UTF8.h"

#include <vector>

namespace Mirel
{

bool TextAsset::SetScriptText(const std::string& text, bool keepAsIs)
{
    m_Script = text;
    std::vector<uint16_t> converted;
    if (keepAsIs || ConvertUTF8ToUTF16String(text, converted))
        return true;
    // Bytes are dropped rather than the call failing: "caf" followed by the lone byte 0xE9 is
    // stored as "caf".
    std::string ascii;
    ascii.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) < 127)
            ascii.push_back(c);
    m_Script.swap(ascii);
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    static const std::string kEmpty;
    return kEmpty;
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kMarkedFieldFlag);
    transfer.Transfer(m_PathName, "m_PathName", kMarkedFieldFlag);
}
MIREL_IMPLEMENT_TRANSFER(TextAsset)

} // namespace Mirel
