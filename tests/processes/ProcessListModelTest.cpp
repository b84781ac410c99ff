#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>
#include <vector>

#include "processes/ProcessListModel.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tarvonel {
namespace {

using Walk = std::vector<platform::ProcessEntry>;

// What a view is told: rows inserted and removed, as "+first..last" and "-first..last".
struct ChangeRecord {
    QStringList changes;
    int resets = 0;

    explicit ChangeRecord(ProcessListModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            changes << QStringLiteral("+%1..%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            changes << QStringLiteral("-%1..%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
};

QStringList shownPaths(const ProcessListModel& model) {
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.data(model.index(row, ProcessListModel::PathColumn)).toString();
    return paths;
}

QStringList pathsOf(const Walk& walk) {
    QStringList paths;
    for (const platform::ProcessEntry& entry : walk)
        paths << entry.exeFile;
    return paths;
}

TEST(ProcessListModel, ShowsNameHexadecimalIdAndPathInWalkOrder) {
    ProcessListModel model;
    model.show({1, {{4, "/usr/bin/bash"}, {0x80000001u, "kworker/0:1"}}});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    const QStringList first{model.data(model.index(0, 0)).toString(), model.data(model.index(0, 1)).toString(),
                            model.data(model.index(0, 2)).toString()};
    EXPECT_EQ(first, (QStringList{"bash", "0004", "/usr/bin/bash"}));
    // A bare name is its own name, slashes and all.
    EXPECT_EQ(model.at(1).columns.name, "kworker/0:1");
    EXPECT_EQ(model.at(1).columns.id, "80000001");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("进程"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("路径"));
    EXPECT_EQ(model.shownSerial(), 1u);
}

struct RebuildCase {
    const char* name;
    Walk before;
    Walk after;
    QStringList changes; // what the view is told, no more
};

class Rebuild : public testing::TestWithParam<RebuildCase> {};

// Rows that stay are kept: only the processes that came or went are inserted or removed, and the
// list ends up exactly as the new walk.
TEST_P(Rebuild, KeepsTheRowsThatStayAndEndsAsTheWalk) {
    ProcessListModel model;
    model.show({1, GetParam().before});
    ChangeRecord record(model);
    model.show({2, GetParam().after});
    EXPECT_EQ(shownPaths(model), pathsOf(GetParam().after));
    for (int row = 0; row < model.count(); ++row)
        EXPECT_EQ(model.at(row).process.startTime, GetParam().after[static_cast<size_t>(row)].startTime) << row;
    EXPECT_EQ(record.changes, GetParam().changes);
    EXPECT_EQ(record.resets, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, Rebuild,
    testing::Values(
        RebuildCase{"Unchanged", {{1, "/a"}, {2, "/b"}}, {{1, "/a"}, {2, "/b"}}, {}},
        RebuildCase{"FromEmpty", {}, {{1, "/a"}, {2, "/b"}}, {"+0..1"}},
        RebuildCase{"ToEmpty", {{1, "/a"}, {2, "/b"}}, {}, {"-0..1"}},
        RebuildCase{"OneEnded", {{1, "/a"}, {2, "/b"}, {3, "/c"}}, {{1, "/a"}, {3, "/c"}}, {"-1..1"}},
        RebuildCase{"OneStarted", {{1, "/a"}, {3, "/c"}}, {{1, "/a"}, {2, "/b"}, {3, "/c"}}, {"+1..1"}},
        RebuildCase{"NewAtTheEnd", {{1, "/a"}}, {{1, "/a"}, {9, "/z"}, {10, "/y"}}, {"+1..2"}},
        // An ID that now runs another program is another process: its row is replaced.
        RebuildCase{"SameIdOtherProgram", {{1, "/a"}, {2, "/b"}}, {{1, "/a"}, {2, "/exec"}}, {"-1..1", "+1..1"}},
        // The ID handed out again to the same program between two walks: a new process all the
        // same, whose row must carry its own start time (ending goes by it).
        RebuildCase{"SameIdSameProgramStartedAgain", {{1, "/a", 100}, {2, "/b", 200}}, {{1, "/a", 100}, {2, "/b", 900}},
                    {"-1..1", "+1..1"}},
        RebuildCase{"SeveralApart",
                    {{1, "/a"}, {2, "/b"}, {3, "/c"}, {4, "/d"}, {5, "/e"}},
                    {{2, "/b"}, {3, "/c"}, {6, "/f"}, {7, "/g"}},
                    {"-0..0", "-2..3", "+2..3"}},
        // Out of order (IDs wrapped round): still the walk, row for row.
        RebuildCase{"Reordered", {{1, "/a"}, {2, "/b"}, {3, "/c"}}, {{3, "/c"}, {1, "/a"}, {2, "/b"}},
                    {"+0..0", "-3..3"}}),
    [](const testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

TEST(ProcessListModel, RemovingARowTakesOnlyThatRow) {
    ProcessListModel model;
    model.show({1, {{1, "/a"}, {2, "/b"}, {3, "/c"}}});
    model.removeAt(1);
    EXPECT_EQ(shownPaths(model), (QStringList{"/a", "/c"}));
    EXPECT_THROW(model.removeAt(5), std::out_of_range);
    EXPECT_EQ(model.count(), 2);
}

} // namespace
} // namespace tarvonel
