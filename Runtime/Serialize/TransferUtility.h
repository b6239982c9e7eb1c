#pragma once

// Implementing the four transfer kinds of an engine class from one routine.
//
// In the class body (after MIREL_DECLARE_OBJECT):
//     MIREL_DECLARE_TRANSFER()
// In the class's .cpp, inside namespace Mirel:
//     template <class TransferFunction>
//     void Foo::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);              // the base class's fields first
//         transfer.Transfer(m_Enabled, "m_Enabled");
//         transfer.Align();                       // after byte-sized fields
//         transfer.Transfer(m_Target, "m_Target", kFollowReferenceFlag);
//     }
//     MIREL_IMPLEMENT_TRANSFER(Foo)
//
// MIREL_IMPLEMENT_TRANSFER defines the four virtual transfers (each transfers
// the whole object as the field "Base") and instantiates Foo::Transfer for the
// four kinds, so that classes derived from Foo in other files can call it.

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#define MIREL_DECLARE_TRANSFER()                                                                                       \
public:                                                                                                                \
    template <class TransferFunction>                                                                                  \
    void Transfer(TransferFunction& transfer);                                                                         \
    void VirtualTransferTypeTree(::Mirel::TypeTreeTransfer& transfer) override;                                        \
    void VirtualTransferWrite(::Mirel::BinaryWriteTransfer& transfer) override;                                        \
    void VirtualTransferRead(::Mirel::BinaryReadTransfer& transfer) override;                                          \
    void VirtualTransferRemap(::Mirel::PPtrRemapTransfer& transfer) override;

#define MIREL_IMPLEMENT_TRANSFER(Class)                                                                                \
    template void Class::Transfer<::Mirel::TypeTreeTransfer>(::Mirel::TypeTreeTransfer&);                              \
    template void Class::Transfer<::Mirel::BinaryWriteTransfer>(::Mirel::BinaryWriteTransfer&);                        \
    template void Class::Transfer<::Mirel::BinaryReadTransfer>(::Mirel::BinaryReadTransfer&);                          \
    template void Class::Transfer<::Mirel::PPtrRemapTransfer>(::Mirel::PPtrRemapTransfer&);                            \
    void Class::VirtualTransferTypeTree(::Mirel::TypeTreeTransfer& transfer)                                           \
    {                                                                                                                  \
        transfer.Transfer(*this, "Base");                                                                              \
    }                                                                                                                  \
    void Class::VirtualTransferWrite(::Mirel::BinaryWriteTransfer& transfer)                                           \
    {                                                                                                                  \
        transfer.Transfer(*this, "");                                                                                  \
    }                                                                                                                  \
    void Class::VirtualTransferRead(::Mirel::BinaryReadTransfer& transfer)                                             \
    {                                                                                                                  \
        transfer.Transfer(*this, "Base");                                                                              \
    }                                                                                                                  \
    void Class::VirtualTransferRemap(::Mirel::PPtrRemapTransfer& transfer)                                             \
    {                                                                                                                  \
        transfer.Transfer(*this, "Base");                                                                              \
    }
