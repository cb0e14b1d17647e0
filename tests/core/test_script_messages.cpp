/*
 * Checks the values that scripts and screens exchange, named variables and messages, and the queue
 * that delivers them. Variable sets and messages behave as independent values when copied. The
 * queue keeps two stores: ordinary messages, taken out last in first out, and those named with a
 * "post:" prefix, which become available only after MovePosted. The queue tests therefore put,
 * drain, move and drain again to tell the two apart.
 */
#include "core/Message.h"

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <string>
#include <vector>

namespace {

// Each test has a queue of its own, separate from the engine's shared one.
struct ScriptQueue : ::testing::Test {
    Core::MessageManagerImpl queue;

    // Takes out all that is deliverable now and returns the names in order of delivery. It does
    // not call MovePosted, so posted messages stay behind.
    std::vector<std::string> drain()
    {
        std::vector<std::string> names;
        while (!queue.isEmpty()) {
            names.push_back(queue.PopMessage().getPublisher());
        }
        return names;
    }
};

} // namespace

TEST(ScriptVariableSet, AbsentNameReadsFalseAndRaisesForOtherKinds)
{
    VariableSet set;
    EXPECT_FALSE(set.getBool("a"));
    // Reading is not free of side effects: the lookup created the name with the value false.
    EXPECT_TRUE(set.findName("a"));

    EXPECT_THROW(set.getInt("b"), boost::bad_get);
    // The entry is created before the kind is checked, so it remains although getInt threw, and it
    // then reads as false.
    EXPECT_TRUE(set.findName("b"));
    EXPECT_FALSE(set.getBool("b"));
    EXPECT_THROW(set.getString("c"), boost::bad_get);
    EXPECT_THROW(set.getColor("d"), boost::bad_get);
    EXPECT_THROW(set.getPoint("e"), boost::bad_get);
    EXPECT_THROW(set.getFPoint("f"), boost::bad_get);
    EXPECT_THROW(set.getWidget("g"), boost::bad_get);
    EXPECT_THROW(set.getFloat("h"), boost::bad_get);
    try {
        set.getInt("b");
    } catch (const boost::bad_get& e) {
        EXPECT_STREQ("boost::bad_get: failed value get using boost::get", e.what());
    }
}

TEST(ScriptVariableSet, SetterReplacesAnyKind)
{
    VariableSet set;
    set.setInt("n", 3);
    set.setString("n", "three");
    EXPECT_EQ("three", set.getString("n"));
    // Only the last value set under a name exists, so the old integer is gone and no conversion
    // from the string is attempted.
    EXPECT_THROW(set.getInt("n"), boost::bad_get);

    set.setColor("c", Color(1, 2, 3, 4));
    set.setPoint("p", IPoint(5, -6));
    set.setFPoint("f", FPoint(0.5f, 1.5f));
    set.setFloat("x", 2.25f);
    EXPECT_EQ(2.25f, set.getFloat("x"));
    EXPECT_EQ(3, set.getColor("c").blue);
    EXPECT_EQ(-6, set.getPoint("p").y);
    EXPECT_EQ(1.5f, set.getFPoint("f").y);

    // The copy holds its own values and survives the reset of the original.
    VariableSet copy = set;
    set.reset();
    EXPECT_FALSE(set.findName("n"));
    EXPECT_EQ("three", copy.getString("n"));
    copy.eraseName("n");
    copy.eraseName("never there");
    EXPECT_FALSE(copy.findName("n"));
    EXPECT_TRUE(copy.findName("x"));
}

TEST(ScriptMessageValue, ConstructorsAndComparisons)
{
    Message withInt("Show", 7);
    EXPECT_EQ("", withInt.getData());
    EXPECT_EQ(7, withInt.getIntegerParam());

    Message full("Show", "a", 2);
    EXPECT_TRUE(full.is("Show"));
    EXPECT_TRUE(full.is("Show", "a"));
    // With two arguments both name and data must match, and names are compared with regard to
    // case.
    EXPECT_FALSE(full.is("Show", "b"));
    EXPECT_FALSE(full.is("show"));

    Message onlyInt(9);
    EXPECT_EQ("", onlyInt.getPublisher());
    EXPECT_EQ(9, onlyInt.getIntegerParam());

    full.getVariables().setInt("k", 1);
    full.setTargetLayer("Menu");
    Message copy = full;
    // Changed after copying, to show that the copy does not share its variable set.
    full.getVariables().setInt("k", 2);
    EXPECT_EQ(1, copy.getVariables().getInt("k"));
    EXPECT_EQ("Menu", copy.getTargetLayer());
}

TEST_F(ScriptQueue, LastPutIsDeliveredFirst)
{
    queue.putMessage(Message("A"));
    queue.putMessage(Message("B"));
    queue.putMessage(Message("xpost:C")); // "post:" further on is an ordinary name
    EXPECT_EQ((std::vector<std::string>{"xpost:C", "B", "A"}), drain());
    EXPECT_EQ("", queue.PopMessage().getPublisher()); // an empty queue gives an empty message
}

TEST_F(ScriptQueue, PostedMessagesWaitForTheNextFrame)
{
    Message posted("post:Show", "data", 4);
    posted.setTargetLayer("Menu");
    queue.putMessage(posted);
    queue.putMessage(Message("Now"));
    queue.putMessage(Message("post:post:Twice"));
    // Both posted messages are held back, although one was put before and one after the ordinary
    // message.
    EXPECT_EQ(std::vector<std::string>{"Now"}, drain());

    queue.MovePosted();
    ASSERT_FALSE(queue.isEmpty());
    Message delivered = queue.PopMessage();
    // The prefix is removed on the way, while data, number and target layer arrive unchanged.
    EXPECT_EQ("Show", delivered.getPublisher());
    EXPECT_EQ("data", delivered.getData());
    EXPECT_EQ(4, delivered.getIntegerParam());
    EXPECT_EQ("Menu", delivered.getTargetLayer());
    EXPECT_TRUE(queue.isEmpty());
    // A name with the prefix twice stays posted as it is.
    ASSERT_EQ(1u, queue.postedMessages().size());
    EXPECT_EQ("post:post:Twice", queue.postedMessages().front().getPublisher());
}

TEST_F(ScriptQueue, StackChangeDropsQueuedButKeepsPosted)
{
    queue.putMessage(Message("Lost"));
    queue.putMessage(Message("post:Kept"));
    // Drops only what is deliverable now. ClearAll further down empties the posted store as well,
    // so MovePosted then finds nothing.
    queue.DiscardQueued();
    EXPECT_TRUE(queue.isEmpty());
    queue.MovePosted();
    EXPECT_EQ(std::vector<std::string>{"Kept"}, drain());

    queue.putMessage(Message("A"));
    queue.putMessage(Message("post:B"));
    queue.ClearAll();
    queue.MovePosted();
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(ScriptQueue, MessagesPutWhileDrainingAreDeliveredInTheSamePass)
{
    queue.putMessage(Message("First"));
    std::vector<std::string> names;
    // The condition is tested again after each message, so a plain message put by a handler
    // arrives in this same loop. One that puts itself again each time would never let the loop
    // end, whereas the "post:" form waits for the next frame.
    while (!queue.isEmpty()) {
        Message m = queue.PopMessage();
        names.push_back(m.getPublisher());
        if (m.is("First")) {
            queue.putMessage(Message("Refresh"));
            queue.putMessage(Message("post:Refresh"));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"First", "Refresh"}), names);
    queue.MovePosted();
    EXPECT_EQ(std::vector<std::string>{"Refresh"}, drain());
}
