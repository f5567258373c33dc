/*
 * Tests the list helpers: a new item with no predecessor stands alone, each append from the head
 * lands at the tail with both links set, and rewinding from any item returns the head.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "sorvexc_list.h"

TEST(List, AppendsAfterTheLastItemAndRewinds) {
  int a = 1, b = 2, c = 3;
  list_item_t* first = sxNewListItem(nullptr, &a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->prev, nullptr);
  EXPECT_EQ(first->next, nullptr);
  list_item_t* second = sxNewListItem(first, &b);
  // Appending from any item walks to the end.
  list_item_t* third = sxNewListItem(first, &c);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(third->prev, second);
  EXPECT_EQ(third->data, &c);
  // Rewinding from the tail follows the prev links back through second to first; a null item
  // yields null instead of failing.
  EXPECT_EQ(sxRewindList(third), first);
  EXPECT_EQ(sxRewindList(nullptr), nullptr);
  free(first);
  free(second);
  free(third);
}
