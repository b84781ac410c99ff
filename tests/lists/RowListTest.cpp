#include <gtest/gtest.h>

#include "lists/RowList.h"

namespace tarvonel {
namespace {

// After a delete the window can only be in three states: the deleted row was the selected one,
// row 0 was selected by choosing the page by its tab, or nothing was selected. The others are
// here because the rule must hold wherever a list's selection and its current row part.
TEST(RowSelectedAfterRemoving, TheFirstRowUnlessARowAboveTheFirstIsStillSelected) {
    const struct {
        int removed;
        int selectedBefore;
        int selectedAfter;
    } cases[] = {
        // The selected row itself: the box keeps no selection.
        {3, 3, 0},
        {0, 0, 0},
        // Row 0 stays selected, or nothing was.
        {3, 0, 0},
        {3, -1, 0},
        {0, -1, 0},
        // A row above 0 still selected, below or above the removed one: the row before the removed one.
        {1, 3, 0},
        {2, 5, 1},
        {4, 2, 3},
        // ... which is none when row 0 was removed.
        {0, 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowSelectedAfterRemoving(c.removed, c.selectedBefore), c.selectedAfter)
            << c.removed << " removed, " << c.selectedBefore << " selected";
}

} // namespace
} // namespace tarvonel
