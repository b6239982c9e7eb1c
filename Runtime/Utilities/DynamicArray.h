#pragma once

// A growable array of plain records (trivially copyable, no constructors run
// beyond value-initialising new records): data pointer, size and capacity.
//
// The top bit of the capacity word marks memory the array does not own (it
// points into a file's resource image): such memory is never freed or
// reallocated. Every capacity comparison uses the capacity without the mark,
// so an array over borrowed memory moves into memory of its own as soon as it
// needs more records than it holds; growing copies the records and clears the
// mark. Owned memory grows to exactly the requested capacity.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Mirel
{

template <class T>
class DynamicArray
{
    static_assert(std::is_trivially_copyable<T>::value, "DynamicArray holds plain records only");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    DynamicArray() = default;
    DynamicArray(const DynamicArray& other) { assign(other.begin(), other.end()); }
    DynamicArray(DynamicArray&& other) noexcept
        : m_Data(other.m_Data)
        , m_Size(other.m_Size)
        , m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_Data = other.m_Data;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }
    ~DynamicArray() { Release(); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    // The capacity in records, without the not-owned mark.
    size_t capacity() const { return m_Capacity & ~kNotOwnedMark; }
    bool owns_data() const { return (m_Capacity & kNotOwnedMark) == 0; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    void clear() { m_Size = 0; }

    // Grows the capacity to exactly count records when it is smaller.
    void reserve(size_t count)
    {
        if (count > capacity())
            Reallocate(count);
    }
    // New records are value-initialised.
    void resize_initialized(size_t count)
    {
        const size_t old = m_Size;
        resize_uninitialized(count);
        for (size_t i = old; i < count; ++i)
            m_Data[i] = T();
    }
    // New records keep whatever the memory holds; for a reader that fills
    // them at once.
    void resize_uninitialized(size_t count)
    {
        reserve(count);
        m_Size = count;
    }

    void push_back(const T& value)
    {
        const T copy = value; // the value may live in this array
        if (m_Size + 1 > capacity())
            Reallocate(capacity() ? capacity() * 2 : 1);
        m_Data[m_Size++] = copy;
    }

    // Inserts before position; returns the inserted record.
    iterator insert(iterator position, const T& value)
    {
        const size_t index = size_t(position - m_Data);
        const T copy = value;
        if (m_Size + 1 > capacity())
            Reallocate(capacity() ? capacity() * 2 : 1);
        std::memmove(m_Data + index + 1, m_Data + index, (m_Size - index) * sizeof(T));
        m_Data[index] = copy;
        ++m_Size;
        return m_Data + index;
    }

    // Erases [first, last) and keeps the order of the rest. Borrowed memory
    // is never written: it moves into owned memory first.
    iterator erase(iterator first, iterator last)
    {
        const size_t from = size_t(first - m_Data);
        const size_t to = size_t(last - m_Data);
        if (from == to)
            return first;
        if (!owns_data())
            Reallocate(capacity());
        std::memmove(m_Data + from, m_Data + to, (m_Size - to) * sizeof(T));
        m_Size -= to - from;
        return m_Data + from;
    }

    // Copies the records of [first, last); the range must not lie in this
    // array.
    void assign(const T* first, const T* last)
    {
        const size_t count = size_t(last - first);
        if (count > capacity() || !owns_data())
        {
            Release();
            m_Data = nullptr;
            m_Size = 0;
            m_Capacity = 0;
            if (count)
                Reallocate(count);
        }
        if (count)
            std::memcpy(m_Data, first, count * sizeof(T));
        m_Size = count;
    }

    // Points the array at memory it does not own (a resource image): never
    // freed, copied before any change.
    void assign_external(T* first, size_t count)
    {
        Release();
        m_Data = first;
        m_Size = count;
        m_Capacity = count | kNotOwnedMark;
    }

private:
    static constexpr size_t kNotOwnedMark = size_t(1) << (sizeof(size_t) * 8 - 1);

    void Reallocate(size_t count)
    {
        T* fresh = static_cast<T*>(std::malloc(count * sizeof(T)));
        if (!fresh)
            throw std::bad_alloc();
        if (m_Size)
            std::memcpy(fresh, m_Data, m_Size * sizeof(T));
        Release();
        m_Data = fresh;
        m_Capacity = count;
    }
    void Release()
    {
        if (owns_data())
            std::free(m_Data);
    }

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

} // namespace Mirel
