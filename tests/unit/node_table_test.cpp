#include "engine/node_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixtures.h"

namespace vtx {
namespace {

using test::Ip;

NodeTable TableOf(const std::vector<const char*>& addresses, int sortKey = kSortByAddress) {
    NodeTable table;
    for (const char* a : addresses) table.Insert(test::LoadedRow(a), sortKey);
    return table;
}

TEST(FindNode, EmptyOneAndManyRows) {
    EXPECT_EQ(NodeTable().FindNode(Ip("10.0.0.1"), kSortByAddress), -1);

    const NodeTable one = TableOf({"10.0.0.1"});
    EXPECT_EQ(one.FindNode(Ip("10.0.0.1"), kSortByAddress), 0);
    EXPECT_EQ(one.FindNode(Ip("10.0.0.2"), kSortByAddress), -1);
    EXPECT_EQ(one.FindNode(Ip("9.0.0.0"), kSortByAddress), -1);

    // Every row of a sorted list is found, first and last included, for odd and even sizes; an
    // address between or outside any two rows is not.
    for (std::uint32_t count : {2u, 7u, 64u, 1000u}) {
        NodeTable table;
        for (std::uint32_t i = 0; i < count; ++i) {
            auto row = test::LoadedRow("0.0.0.0");
            row->record.ip = 0x0A000000u + 2 * i;  // 10.0.0.0, 10.0.0.2, ...
            table.Insert(std::move(row), kSortByAddress);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(table.FindNode(0x0A000000u + 2 * i, kSortByAddress), static_cast<long>(i));
            EXPECT_EQ(table.FindNode(0x0A000000u + 2 * i + 1, kSortByAddress), -1);
        }
        EXPECT_EQ(table.FindNode(0x09FFFFFFu, kSortByAddress), -1);
    }
}

TEST(FindNode, UnsignedOrderAndOtherSortKeys) {
    const NodeTable table = TableOf({"200.0.0.1", "10.0.0.1", "9.255.255.255"});
    EXPECT_EQ(table.row(0).caption, "9.255.255.255");
    EXPECT_EQ(table.row(2).caption, "200.0.0.1");
    EXPECT_EQ(table.FindNode(Ip("200.0.0.1"), kSortByAddress), 2);

    NodeTable byHost = TableOf({"10.0.0.1", "10.0.0.2", "10.0.0.3"});
    byHost.row(0).texts[kColHostName] = "zeta";
    byHost.row(2).texts[kColHostName] = "alpha";
    byHost.SortBy(4);
    EXPECT_EQ(byHost.row(0).caption, "10.0.0.3");
    EXPECT_EQ(byHost.FindNode(Ip("10.0.0.1"), 4), 1) << "scans the rows when not by address";
}

// Sorts rows that differ only in one column and returns their addresses' last octets in order.
std::string OrderBy(int key, int column, const std::vector<std::string>& texts) {
    NodeTable table;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto row = test::LoadedRow("10.0.0.0");
        row->record.ip = Ip("10.0.0.0") + static_cast<Ipv4>(i + 1);
        row->texts[column] = texts[i];
        table.Insert(std::move(row), kSortByAddress);
    }
    table.SortBy(key);
    std::string order;
    for (std::size_t i = 0; i < table.size(); ++i) {
        order += std::to_string(table.row(i).record.ip & 0xFF);
    }
    return order;
}

TEST(CompareNodes, OrdersOfEachColumn) {
    struct Case {
        int key;
        int column;
        std::vector<std::string> texts;  // rows 1, 2, 3, ... by address
        const char* order;
        const char* why;
    };
    const Case cases[] = {
        {1, kColStato, {"OFFLINE", "ONLINE", "OFFLINE", "ONLINE"}, "2413", "online first"},
        {2, kColDistanza, {"03 Hop", "Stessa LAN", "12 Hop", "03 Hop"}, "2143", "by hops"},
        {3, kColSistOp, {"NON WIN", "WINDOWS", "NON WIN"}, "213", "Windows first"},
        {4, kColHostName, {"-", "beta", "Alpha", "-", "alpha"}, "35214",
         "names case-insensitive, equal names by address, '-' last"},
        {5, kColNbtName, {"-", "(n/a)", "ZED", "abc", "(n/a)"}, "43251",
         "names, then (n/a), then '-'"},
        {6, kColNbtUser, {"(n/a)", "-", "USER1"}, "312", "same rule for the user"},
        {7, kColSnmp, {"-", "ON", "-", "ON"}, "2413", "ON first"},
        {8, kColTrap, {"-", "-", "ON"}, "312", "ON first"},
        {0, kColStato, {"ONLINE", "OFFLINE", "ONLINE"}, "123", "address only"},
    };
    for (const auto& c : cases) EXPECT_EQ(OrderBy(c.key, c.column, c.texts), c.order) << c.why;
}

TEST(NodeTable, NewRowGoesWhereTheSortKeyPutsIt) {
    NodeTable table = TableOf({"10.0.0.1", "10.0.0.3"});
    table.row(0).texts[kColStato] = "ONLINE";
    table.SortBy(1);
    auto row = test::LoadedRow("10.0.0.2");
    row->texts[kColStato] = "ONLINE";
    EXPECT_EQ(table.Insert(std::move(row), 1), 1u) << "after 10.0.0.1, before the offline row";
}

}  // namespace
}  // namespace vtx
