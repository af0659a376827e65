/*
 * Checks the named operations that a component declares in its constructor and others call by
 * name. A call has to agree with the declaration about passing a value. When it does, the handler
 * runs and appends to a log; when it does not, the call returns false and the log stays as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/Component.h"

namespace {

// Answers "Plain" (no value) and "Given" (a value), recording each call.
class Answering : public engine::Component {
public:
    Answering() {
        DeclareOperation("Plain", [this] { log += "plain;"; });
        DeclareOperationWithValue(
            "Given", [this](const nlohmann::json& v) { log += "given " + v.dump() + ";"; });
        // Declaring while being called: the call goes on with the operation it began with.
        DeclareOperation("Grow", [this] {
            for (int i = 0; i < 100; ++i) {
                DeclareOperation("More" + std::to_string(i), [] {});
            }
            // Uses the captured this after a hundred declarations, which would fail if their
            // growth had destroyed the running handler.
            log += "grew;";
        });
    }
    std::string log;
};

TEST(NamedOperation, AnOperationIsCalledWithAValueOnlyWhenItTakesOne) {
    Answering c;
    EXPECT_TRUE(c.CallOperation("Plain"));
    EXPECT_FALSE(c.CallOperation("Plain", nlohmann::json(1)));
    EXPECT_TRUE(c.CallOperation("Given", nlohmann::json::parse(R"(["a", "b"])")));
    EXPECT_FALSE(c.CallOperation("Given")) << "an animation event passes no value";
    EXPECT_FALSE(c.CallOperation("None"));
    EXPECT_EQ(c.log, "plain;given [\"a\",\"b\"];");
    EXPECT_TRUE(c.AnswersOperation("Given"));
    EXPECT_TRUE(c.OperationTakesValue("Given"));
    EXPECT_FALSE(c.OperationTakesValue("Plain"));
    EXPECT_FALSE(c.AnswersOperation("None"));
    EXPECT_TRUE(c.CallOperation("Grow"));
    EXPECT_EQ(c.log, "plain;given [\"a\",\"b\"];grew;");
    // Three from the constructor plus the hundred that Grow added.
    EXPECT_EQ(c.OperationNames().size(), 103u);
    EXPECT_EQ(c.OperationNames().front(), "Plain");
}

}  // namespace
