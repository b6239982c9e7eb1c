/*
 * Pushes numbered ints through a RingBufferQueue and checks that they come out once each and in
 * order. The first tests work on one thread without waiting, to pin down capacity, wrapping and
 * growth exactly. The threaded ones pair ProduceBlocking with ConsumeBlocking through Transfer
 * records, which are read back only after the threads are joined. A capacity of 0 asks for a
 * growable queue, while another number fixes the room and costs one extra slot.
 */
#include "Runtime/Threads/RingBufferQueue.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Mirel;

namespace
{

TEST(RingBufferQueue, FixedCapacityKeepsOrderAcrossTheWrap)
{
    RingBufferQueue queue(sizeof(int), 3);
    EXPECT_EQ(queue.GetCapacity(), 4) << "one slot always stays empty";
    int value = 0;
    EXPECT_FALSE(queue.PopFront(&value, false)) << "an empty queue gives nothing without waiting";

    // next is the value to write and expected the value due out. next advances only after a
    // successful push, so the value refused by the full queue is offered again in the next round;
    // had it been stored after all, the order check would see it twice.
    int next = 0;
    int expected = 0;
    // Many rounds of three in, two out move the indices around the ring.
    for (int round = 0; round < 10; ++round)
    {
        // The first round pushes three and later ones two, since one element is left over each
        // time. Ten rounds push 21 and pop 20 elements through 4 slots, so the indices pass the
        // end several times.
        while (queue.GetSize() < 3)
        {
            ASSERT_TRUE(queue.PushBack(&next, false));
            ++next;
        }
        EXPECT_FALSE(queue.PushBack(&next, false)) << "a full fixed queue refuses without waiting";
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(queue.PopFront(&value, false));
            EXPECT_EQ(value, expected++) << "elements leave in the order they came";
        }
        EXPECT_EQ(queue.GetSize(), 1);
    }
    EXPECT_EQ(queue.GetCapacity(), 4) << "a fixed queue never grows";
}

TEST(RingBufferQueue, GrowableDoublesWhenFullAndKeepsWrappedContent)
{
    RingBufferQueue queue(sizeof(int), 0);
    ASSERT_EQ(queue.GetCapacity(), 33) << "a growable queue starts with 33 slots";
    int value = 0;
    // Move the read index forward so that the content wraps when full.
    for (int i = 0; i < 10; ++i)
    {
        queue.PushBack(&i, false);
        queue.PopFront(&value, false);
    }
    // With both indices now ten slots on, the 32 elements cannot lie in one stretch. Counting from
    // slot 0, 23 of them fill slots 10 to 32 and 9 go to slots 0 to 8, which leaves slot 9 empty.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(queue.PushBack(&i, false));
    EXPECT_EQ(queue.GetCapacity(), 33) << "32 elements fit in 33 slots";
    const int last = 32;
    ASSERT_TRUE(queue.PushBack(&last, false)) << "a full growable queue grows instead of refusing";
    EXPECT_EQ(queue.GetCapacity(), 66) << "growing doubles the slots";
    EXPECT_EQ(queue.GetSize(), 33);
    for (int i = 0; i <= 32; ++i)
    {
        ASSERT_TRUE(queue.PopFront(&value, false));
        EXPECT_EQ(value, i) << "the wrapped part was moved behind the old end in order";
    }
    EXPECT_EQ(queue.GetSize(), 0);
}

// A producer uses firstValue and a consumer uses received; each record belongs to one thread until
// that thread is joined.
struct Transfer
{
    RingBufferQueue* queue;
    int count;
    int firstValue;
    std::vector<int> received;
};

void* ProduceBlocking(void* userData)
{
    Transfer* transfer = static_cast<Transfer*>(userData);
    for (int i = 0; i < transfer->count; ++i)
    {
        const int value = transfer->firstValue + i;
        transfer->queue->PushBack(&value, true);
    }
    return nullptr;
}

void* ConsumeBlocking(void* userData)
{
    Transfer* transfer = static_cast<Transfer*>(userData);
    // The pops of all consumers together must equal the pushes of all producers, or a blocking
    // thread would never return and the join would hang.
    for (int i = 0; i < transfer->count; ++i)
    {
        // No producer sends -1, so a pop that returned without filling the value would be noticed.
        int value = -1;
        transfer->queue->PopFront(&value, true);
        transfer->received.push_back(value);
    }
    return nullptr;
}

TEST(RingBufferQueue, BlockingEndsHandOverEveryElementInOrder)
{
    // Two slots' room makes both ends block many times.
    RingBufferQueue queue(sizeof(int), 2);
    Transfer producer = {&queue, 5000, 0, {}};
    Transfer consumer = {&queue, 5000, 0, {}};
    Thread producerThread;
    Thread consumerThread;
    // Starting the consumer first gives it the chance to meet an empty queue and wait.
    consumerThread.Run(ConsumeBlocking, &consumer);
    producerThread.Run(ProduceBlocking, &producer);
    producerThread.WaitForExit();
    consumerThread.WaitForExit();
    ASSERT_EQ(consumer.received.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(consumer.received[i], i) << "one producer's elements arrive in order";
    EXPECT_EQ(queue.GetSize(), 0);
}

TEST(RingBufferQueue, SeveralWritersAndReadersLoseNothing)
{
    RingBufferQueue queue(sizeof(int), 4);
    const int perThread = 2000;
    // Each producer gets its own range of 2000 values, so dividing by perThread names the writer:
    // 4500 / 2000 is 2, the third one.
    Transfer producers[3] = {
        {&queue, perThread, 0, {}}, {&queue, perThread, perThread, {}}, {&queue, perThread, 2 * perThread, {}}};
    Transfer consumers[3] = {{&queue, perThread, 0, {}}, {&queue, perThread, 0, {}}, {&queue, perThread, 0, {}}};
    Thread threads[6];
    for (int i = 0; i < 3; ++i)
    {
        threads[i].Run(ConsumeBlocking, &consumers[i]);
        threads[3 + i].Run(ProduceBlocking, &producers[i]);
    }
    for (Thread& thread : threads)
        thread.WaitForExit();

    std::vector<int> seen(3 * perThread, 0);
    for (const Transfer& consumer : consumers)
    {
        // Order is tracked per reader, because nothing orders what two readers receive relative to
        // each other. Starting at -1 lets the value 0 pass the greater-than check.
        int lastOfProducer[3] = {-1, -1, -1};
        for (int value : consumer.received)
        {
            // These two stop the test before a bad value is used as an index into seen.
            ASSERT_GE(value, 0);
            ASSERT_LT(value, 3 * perThread);
            ++seen[value];
            const int producer = value / perThread;
            EXPECT_GT(value, lastOfProducer[producer]) << "a reader sees each writer's elements in order";
            lastOfProducer[producer] = value;
        }
    }
    for (int i = 0; i < 3 * perThread; ++i)
        ASSERT_EQ(seen[i], 1) << "element " << i << " arrived exactly once";
}

TEST(RingBufferQueue, BlockingGrowableWriterNeverWaits)
{
    RingBufferQueue queue(sizeof(int), 0);
    // Nobody reads from this queue, so a push that waited for room would hang here.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(queue.PushBack(&i, true)) << "a growable queue grows rather than blocking";
    EXPECT_EQ(queue.GetSize(), 1000);
    // 1000 elements plus the empty slot need 1001; doubling from 33 goes past 528 and gets there
    // with 1056.
    EXPECT_GE(queue.GetCapacity(), 1001);
}

} // namespace
