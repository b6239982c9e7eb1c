#pragma once

// The intrusive node that links a game object into one of the two active
// lists. It has the shape and operations of the engine's ListNode (previous,
// next, owner; a list is a head node of the same shape) and is to be replaced
// by ListNode from Runtime/Utilities/LinkedList.h once that is available.

namespace Mirel
{

class GameObject;

class GameObjectListNode
{
public:
    explicit GameObjectListNode(GameObject* owner = nullptr)
        : m_Prev(nullptr)
        , m_Next(nullptr)
        , m_Owner(owner)
    {
    }
    GameObjectListNode(const GameObjectListNode&) = delete;
    GameObjectListNode& operator=(const GameObjectListNode&) = delete;
    ~GameObjectListNode() { RemoveFromList(*this); }

    // Makes the node the head of an empty list.
    static void InitList(GameObjectListNode& list)
    {
        list.m_Prev = &list;
        list.m_Next = &list;
    }

    // Unlinks the node if it is linked, then links it after the list's last node.
    static void PushBack(GameObjectListNode& list, GameObjectListNode& node)
    {
        RemoveFromList(node);
        node.m_Prev = list.m_Prev;
        node.m_Next = &list;
        list.m_Prev->m_Next = &node;
        list.m_Prev = &node;
    }

    static void RemoveFromList(GameObjectListNode& node)
    {
        if (!node.IsInList())
            return;
        node.m_Prev->m_Next = node.m_Next;
        node.m_Next->m_Prev = node.m_Prev;
        node.m_Prev = nullptr;
        node.m_Next = nullptr;
    }

    // Unlinks every node, then makes the head empty.
    static void ClearList(GameObjectListNode& list)
    {
        GameObjectListNode* node = list.m_Next;
        while (node && node != &list)
        {
            GameObjectListNode* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        InitList(list);
    }

    static int Count(const GameObjectListNode& list)
    {
        int count = 0;
        for (const GameObjectListNode* node = list.m_Next; node && node != &list; node = node->m_Next)
            ++count;
        return count;
    }

    bool IsInList() const { return m_Next != nullptr; }
    GameObjectListNode* GetPrev() const { return m_Prev; }
    GameObjectListNode* GetNext() const { return m_Next; }
    GameObject* GetOwner() const { return m_Owner; }

private:
    GameObjectListNode* m_Prev;
    GameObjectListNode* m_Next;
    GameObject* m_Owner;
};

} // namespace Mirel
