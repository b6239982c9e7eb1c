/*
 * Transfers a material's saved properties, which are keyed by property ID in memory and by
 * property name in stored data. Each map is copied into a temporary map with name-writing keys,
 * sent through the transfer, and rebuilt from what comes back. Reading, writing and remapping all
 * take this one path, so the maps are replaced even when nothing was read.
 */
#include "Runtime/Shaders/MirelPropertySheet.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <string>

namespace Mirel
{

namespace
{

// A property key as it is stored: its name, turned into the property ID on
// reading.
struct StoredPropertyName
{
    int id = -1;

    static const char* GetTypeString() { return "FastPropertyName"; }
    bool operator<(const StoredPropertyName& other) const { return id < other.id; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        FastPropertyName property;
        property.index = id;
        // An ID of -1 means no property, so it gets an empty name instead of a name lookup.
        std::string name = id == -1 ? std::string() : std::string(property.GetName());
        transfer.Transfer(name, "name");
        id = GetPropertyID(name.c_str());
    }
};

// What is not stored survives a transfer of the same entry.
template <class Value>
void KeepMemoryOnlyValues(Value&, const Value&)
{
}

void KeepMemoryOnlyValues(MirelTexEnv& fresh, const MirelTexEnv& old)
{
    // Pivot and rotation are not transferred, so an entry that was just read would otherwise fall
    // back to the defaults.
    fresh.m_Pivot = old.m_Pivot;
    fresh.m_Rotation = old.m_Rotation;
}

// Stores one map under its stored keys and takes back what was read (or
// remapped).
template <class Value, class TransferFunction>
void TransferPropertyMap(TransferFunction& transfer, std::map<int, Value>& map, const char* name)
{
    std::map<StoredPropertyName, Value> stored;
    for (auto& entry : map)
        stored.emplace(StoredPropertyName{entry.first}, entry.second);
    transfer.Transfer(stored, name);
    std::map<int, Value> result;
    for (auto& entry : stored)
    {
        Value& value = result[entry.first.id];
        value = entry.second;
        // Looked up in the old map by ID: a property present before and after keeps its
        // memory-only values, a new one keeps its defaults, and one no longer stored disappears.
        auto existing = map.find(entry.first.id);
        if (existing != map.end())
            KeepMemoryOnlyValues(value, existing->second);
    }
    // The swap comes last because the loop still reads the old entries from map.
    map.swap(result);
}

} // namespace

template <class TransferFunction>
void MirelTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template <class TransferFunction>
void MirelPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferPropertyMap(transfer, m_TexEnvs, "m_TexEnvs");
    TransferPropertyMap(transfer, m_Floats, "m_Floats");
    TransferPropertyMap(transfer, m_Colors, "m_Colors");
}

// The template bodies are visible only in this source file, so each transfer type used elsewhere
// needs its instantiation here or linking fails.
template void MirelPropertySheet::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
template void MirelPropertySheet::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void MirelPropertySheet::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void MirelPropertySheet::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);

} // namespace Mirel
