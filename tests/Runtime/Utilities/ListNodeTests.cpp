/*
 * Exercises an intrusive ring of nodes: each item carries its own node, the node leads back to the
 * item, and a list's head closes the ring. One helper reads a list's order from front to end, the
 * other recognises an empty ring. The tests push, insert, move, append, swap and unlink items held
 * on the stack, then compare the order and, where it matters, the neighbouring pointers.
 */
#include "Runtime/Utilities/ListNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirel
{
namespace
{

struct Item
{
    // The node receives the address of its enclosing item, which is how GetData gets from a link
    // back to the value.
    explicit Item(int v)
        : value(v)
        , node(this)
    {
    }
    int value;
    ListNode<Item> node;
};

std::vector<int> Values(List<Item>& list)
{
    std::vector<int> out;
    for (auto it = list.begin(); it != list.end(); ++it)
        out.push_back(it->GetData()->value);
    return out;
}

bool IsSelfLinked(List<Item>& list)
{
    return list.GetHead().GetNext() == &list.GetHead() && list.GetHead().GetPrev() == &list.GetHead();
}

TEST(ListNodeTest, PushInsertRemoveAndMoveBetweenLists)
{
    Item a(1), b(2), c(3);
    List<Item> list, other;
    EXPECT_TRUE(IsSelfLinked(list)) << "an empty head points to itself";
    list.PushBack(a.node);
    list.PushBack(b.node);
    ListNode<Item>::InsertBefore(b.node, c.node);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 2}));
    ListNode<Item>::InsertBefore(c.node, c.node);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 2})) << "inserting a node before itself does nothing";
    EXPECT_EQ(list.Count(), 3u);

    // No removal comes first: the push itself must close the gap between a and b.
    other.PushBack(c.node);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2})) << "pushing a linked node moves it";
    EXPECT_EQ(Values(other), (std::vector<int>{3}));

    b.node.RemoveFromList();
    EXPECT_FALSE(b.node.IsInList());
    EXPECT_EQ(b.node.GetPrev(), nullptr);
    b.node.RemoveFromList(); // harmless when unlinked
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
}

TEST(ListNodeTest, AppendAllClearAndSwap)
{
    Item a(1), b(2), c(3);
    List<Item> first, second, empty;
    first.PushBack(a.node);
    second.PushBack(b.node);
    second.PushBack(c.node);
    first.AppendAll(second);
    EXPECT_EQ(Values(first), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(IsSelfLinked(second));

    List<Item>::SwapLists(first, empty);
    EXPECT_EQ(Values(empty), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(IsSelfLinked(first)) << "the list that received an empty one points to itself";
    EXPECT_EQ(&empty.front(), &a.node);
    EXPECT_EQ(a.node.GetPrev(), &empty.GetHead()) << "nodes point to their new head";
    EXPECT_EQ(c.node.GetNext(), &empty.GetHead());

    // Swapping back puts the empty list in the first argument, so both argument positions meet an
    // empty ring.
    List<Item>::SwapLists(first, empty);
    EXPECT_EQ(Values(first), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(IsSelfLinked(empty));

    first.ClearList();
    EXPECT_TRUE(IsSelfLinked(first));
    EXPECT_FALSE(a.node.IsInList());
    EXPECT_FALSE(c.node.IsInList());
}

TEST(ListNodeTest, WalkingWhileRemovingTakesNextFirst)
{
    Item a(1), b(2), c(3);
    List<Item> list;
    list.PushBack(a.node);
    list.PushBack(b.node);
    list.PushBack(c.node);
    for (ListNode<Item>* node = list.GetHead().GetNext(); node != &list.GetHead();)
    {
        // Removal clears the node's links, so the successor must be read beforehand. Items 1 and 3
        // go, and the walk ends on reaching the head's address.
        ListNode<Item>* next = node->GetNext();
        if (node->GetData()->value != 2)
            node->RemoveFromList();
        node = next;
    }
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
}

} // namespace
} // namespace Mirel
