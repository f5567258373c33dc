/*
 * Builds and walks a doubly linked list: appending scans from the given item to the tail, so each
 * append costs the list's length; rewinding scans back to the head.
 */
#include "sorvexc_list.h"

#include <cstdlib>

list_item_t* sxNewListItem(list_item_t* list, void* data) {
  auto* item = static_cast<list_item_t*>(malloc(sizeof(list_item_t)));
  if (!item) return nullptr;
  item->prev = nullptr;
  item->next = nullptr;
  item->data = data;
  if (list) {
    list_item_t* last = list;
    while (last->next) last = last->next;
    last->next = item;
    item->prev = last;
  }
  return item;
}

list_item_t* sxRewindList(list_item_t* item) {
  if (!item) return nullptr;
  while (item->prev) item = item->prev;
  return item;
}
