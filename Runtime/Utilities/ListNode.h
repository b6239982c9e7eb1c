#pragma once

// The intrusive doubly linked list that game objects, behaviours, renderers
// and managers use to join lists without allocating: the node lives inside its
// owner. A list is a head node whose next is the first node and previous the
// last; an empty head points to itself both ways. A node in no list has null
// links; a node is in at most one list at a time.

#include <cstddef>

namespace Mirel
{

template <class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr)
        : m_Prev(nullptr)
        , m_Next(nullptr)
        , m_Owner(owner)
    {
    }
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Next != nullptr; }
    ListNode* GetPrev() const { return m_Prev; }
    ListNode* GetNext() const { return m_Next; }
    T* GetData() const { return m_Owner; }
    void SetData(T* owner) { m_Owner = owner; }

    // Does nothing when the node is not linked.
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    // Links node before position, unlinking it first; nothing when they are the same node.
    static void InsertBefore(ListNode& position, ListNode& node)
    {
        if (&position == &node)
            return;
        node.RemoveFromList();
        node.m_Prev = position.m_Prev;
        node.m_Next = &position;
        position.m_Prev->m_Next = &node;
        position.m_Prev = &node;
    }

private:
    template <class>
    friend class List;

    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Owner;
};

// The head of a list of ListNode<T>.
template <class T>
class List
{
public:
    typedef ListNode<T> Node;

    List() { MakeEmpty(); }
    ~List() { ClearList(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    class iterator
    {
    public:
        explicit iterator(Node* node)
            : m_Node(node)
        {
        }
        Node& operator*() const { return *m_Node; }
        Node* operator->() const { return m_Node; }
        iterator& operator++()
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Node == other.m_Node; }
        bool operator!=(const iterator& other) const { return m_Node != other.m_Node; }

    private:
        Node* m_Node;
    };

    // Walkers that may remove the current node take its next pointer first.
    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }
    bool empty() const { return m_Root.m_Next == &m_Root; }
    Node& front() { return *m_Root.m_Next; }
    Node& back() { return *m_Root.m_Prev; }
    Node& GetHead() { return m_Root; }

    // Unlinks the node when linked, then links it after the last node.
    void PushBack(Node& node) { Node::InsertBefore(m_Root, node); }

    // Clears every node's links and empties the head.
    void ClearList()
    {
        Node* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            Node* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        MakeEmpty();
    }

    // Moves every node of other, in order, to the end of this list.
    void AppendAll(List& other)
    {
        if (&other == this || other.empty())
            return;
        Node* first = other.m_Root.m_Next;
        Node* last = other.m_Root.m_Prev;
        Node* tail = m_Root.m_Prev;
        tail->m_Next = first;
        first->m_Prev = tail;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.MakeEmpty();
    }

    // Exchanges the contents; an empty result points to itself.
    static void SwapLists(List& a, List& b)
    {
        if (&a == &b)
            return;
        bool aEmpty = a.empty();
        bool bEmpty = b.empty();
        Node* aFirst = a.m_Root.m_Next;
        Node* aLast = a.m_Root.m_Prev;
        Node* bFirst = b.m_Root.m_Next;
        Node* bLast = b.m_Root.m_Prev;
        if (bEmpty)
            a.MakeEmpty();
        else
            a.Link(bFirst, bLast);
        if (aEmpty)
            b.MakeEmpty();
        else
            b.Link(aFirst, aLast);
    }

    size_t Count() const
    {
        size_t count = 0;
        for (const Node* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

private:
    void MakeEmpty()
    {
        m_Root.m_Prev = &m_Root;
        m_Root.m_Next = &m_Root;
    }
    void Link(Node* first, Node* last)
    {
        m_Root.m_Next = first;
        m_Root.m_Prev = last;
        first->m_Prev = &m_Root;
        last->m_Next = &m_Root;
    }

    Node m_Root;
};

} // namespace Mirel
