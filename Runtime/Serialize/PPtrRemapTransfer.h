/*
 * Runs a functor over the references inside an object's fields. The overloads of Transfer are
 * chosen by field type: basic data does nothing, structures and containers recurse, and PPtr and
 * LazyPtr end in VisitReference, which calls the functor. m_MetaFlags links the levels: a level
 * with flags of its own pushes them combined with the inherited ones and pops them when done. Push
 * and pop therefore have to be given the same value.
 */
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

// The transfer kind that visits object references: plain values are ignored;
// every PPtr and LazyPtr goes through the functor with the meta flags
// accumulated along its field path, and with write-back the functor's result
// replaces the reference.
class PPtrRemapTransfer
{
public:
    PPtrRemapTransfer(GenerateIDFunctor& functor, bool readBack, int options = 0)
        : m_Functor(functor)
        , m_ReadBack(readBack)
        , m_Options(options)
    {
        // The bottom entry makes back() valid from the start; PopMetaFlag never removes it.
        m_MetaFlags.push_back(0);
    }

    // All three are false because references are visited in place, with no stream or type tree
    // involved.
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsTypeTree() { return false; }
    int GetOptions() const { return m_Options; }
    int GetCurrentMetaFlags() const { return m_MetaFlags.back(); }
    // Whether the functor's results replace the references.
    bool ReadsBack() const { return m_ReadBack; }

    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        if constexpr (!SerializeTraits<T>::kIsBasic)
        {
            PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            PopMetaFlag(metaFlags);
        }
    }
    // Fields sent with an explicit type name are not searched for references.
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
    }
    void Transfer(std::string& data, const char* name, int metaFlags = 0) {}
    template <class T, class A>
    void Transfer(std::vector<T, A>& data, const char* name, int metaFlags = 0)
    {
        if constexpr (!SerializeTraits<T>::kIsBasic)
        {
            PushMetaFlag(metaFlags);
            // Elements are visited by reference, so write-back changes the vector itself.
            for (T& element : data)
                Transfer(element, "data");
            PopMetaFlag(metaFlags);
        }
    }
    template <class K, class V, class C, class A>
    void Transfer(std::map<K, V, C, A>& data, const char* name, int metaFlags = 0)
    {
        // Basic and string keys hold no references: the values can be changed in place and the
        // order of the map stays valid.
        if constexpr (SerializeTraits<K>::kIsBasic || std::is_same<K, std::string>::value)
        {
            if constexpr (!SerializeTraits<V>::kIsBasic)
            {
                PushMetaFlag(metaFlags);
                for (auto& entry : data)
                    Transfer(entry.second, "second");
                PopMetaFlag(metaFlags);
            }
        }
        else
        {
            // Keys may hold references: rebuild the map from visited copies.
            PushMetaFlag(metaFlags);
            // Keys inside a map are const, so copies are visited. Without write-back they are
            // thrown away and the map stays untouched.
            std::vector<std::pair<K, V>> entries(data.begin(), data.end());
            for (auto& entry : entries)
            {
                Transfer(entry.first, "first");
                Transfer(entry.second, "second");
            }
            if (m_ReadBack)
            {
                // insert keeps the first of equal keys. If keys 3 and 5 are both replaced by 9,
                // the value of 3 survives under 9 and the value of 5 is dropped.
                data.clear();
                for (auto& entry : entries)
                    data.insert(std::move(entry));
            }
            PopMetaFlag(metaFlags);
        }
    }
    template <class T, class C, class A>
    void Transfer(std::set<T, C, A>& data, const char* name, int metaFlags = 0)
    {
        if constexpr (!SerializeTraits<T>::kIsBasic && !std::is_same<T, std::string>::value)
        {
            PushMetaFlag(metaFlags);
            std::vector<T> entries(data.begin(), data.end());
            for (T& entry : entries)
                Transfer(entry, "data");
            // Rebuilt because new IDs change the order. References that became equal merge: 3 and
            // 5 both replaced by 9 leave one entry.
            if (m_ReadBack)
                data = std::set<T, C, A>(entries.begin(), entries.end());
            PopMetaFlag(metaFlags);
        }
    }
    template <class A, class B>
    void Transfer(std::pair<A, B>& data, const char* name, int metaFlags = 0)
    {
        PushMetaFlag(metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        PopMetaFlag(metaFlags);
    }
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, int metaFlags = 0)
    {
        // Without write-back VisitReference returns the third argument, so the reference gets its
        // own ID again.
        data.SetInstanceID(VisitReference(data.GetInstanceID(), metaFlags, data.GetInstanceID()));
    }
    template <class T>
    void Transfer(LazyPtr<T>& data, const char* name, int metaFlags = 0)
    {
        int instanceID = data.GetInstanceID();
        int result = VisitReference(instanceID, metaFlags, instanceID);
        if (m_ReadBack)
            data.SetInstanceID(result);
    }

    // Raw bytes, like the empty nodes below, are passed over without calling the functor.
    void TransferTypelessData(std::vector<unsigned char>& data, const char* name, int metaFlags = 0) {}
    void TransferEmptyNode(const void* address, const char* name, const char* typeName, int metaFlags = 0) {}
    void Align() {}
    void SetVersion(int version) {}
    void AddMetaFlag(int flags) {}

    // Pushes (flags | current) when flags are non-zero.
    void PushMetaFlag(int flags)
    {
        // Under a level with flags 4, a field with flags 1 pushes 5. A field with flags 0 pushes
        // nothing, and what it contains still sees 4.
        if (flags)
            m_MetaFlags.push_back(flags | m_MetaFlags.back());
    }
    void PopMetaFlag(int flags)
    {
        // Skips the same zero flags that PushMetaFlag skipped, which keeps both in step.
        if (flags && m_MetaFlags.size() > 1)
            m_MetaFlags.pop_back();
    }

private:
    // Returns what the reference holds afterwards.
    int VisitReference(int instanceID, int metaFlags, int current)
    {
        PushMetaFlag(metaFlags);
        // The functor runs without write-back too: a collector such as IDCollectorFunctor needs
        // only the call, not the result.
        int result = m_Functor.GenerateInstanceID(instanceID, m_MetaFlags.back());
        PopMetaFlag(metaFlags);
        return m_ReadBack ? result : current;
    }

    GenerateIDFunctor& m_Functor;
    bool m_ReadBack;
    int m_Options;
    // Each entry holds the flags of its own level and of every level around it.
    std::vector<int> m_MetaFlags;
};

} // namespace Mirel
