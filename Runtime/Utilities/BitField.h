#pragma once

// A 32-bit mask as serialized data (layer masks): one UInt32 "m_Bits".

#include <cstdint>

namespace Mirel
{

struct BitField
{
    uint32_t m_Bits = 0;

    BitField() {}
    explicit BitField(uint32_t bits)
        : m_Bits(bits)
    {
    }

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

} // namespace Mirel
