#include "engine/node_text.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/classify.h"
#include "engine/node_model.h"

namespace vtx {
namespace {

TEST(NodeTextTest, RepeatedTextsAreSharedAndOthersOwned) {
    struct Case {
        std::string text;
        bool shared;
    };
    const Case cases[] = {
        {"", true},          {text::kNone, true},         {text::kChecking, true},
        {text::kOnline, true}, {DistanceText(0), true},   {DistanceText(7), true},
        {DistanceText(255), true}, {"ONLINE ", false},   {"printer.lan", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        const NodeText text(c.text);
        EXPECT_EQ(text.shared(), c.shared) << c.text;
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(text.size(), c.text.size());
    }
    EXPECT_EQ(NodeText(text::kNone).c_str(), NodeText(std::string("-")).c_str()) << "one copy";
}

TEST(NodeTextTest, CopiesMovesAndAssignmentsKeepTheirOwnText) {
    NodeText name("host.example.lan");
    NodeText copy = name;
    EXPECT_EQ(copy, name);
    EXPECT_NE(copy.c_str(), name.c_str()) << "an owned text is copied, not shared";
    NodeText moved = std::move(copy);
    EXPECT_EQ(moved, "host.example.lan");
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text reads as empty
    const NodeText& same = moved;
    moved = same;  // self-assignment keeps it
    EXPECT_EQ(moved, "host.example.lan");
    moved = text::kNone;
    EXPECT_TRUE(moved.shared());
    moved = name;
    EXPECT_EQ(std::string(moved), "host.example.lan");
    EXPECT_LT(NodeText("a"), NodeText("b"));
    EXPECT_TRUE(name.starts_with("host") && name.contains(".example."));
}

TEST(NodeTextTest, RowStaysSmall) {
    // 65,536 rows of a /16 live in memory at once; a row should not grow back past this.
    EXPECT_LE(sizeof(NodeRow), 176u);
}

}  // namespace
}  // namespace vtx
