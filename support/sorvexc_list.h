// sorvexc: a plain doubly linked list of untyped records.
#pragma once

struct list_item_t {
  list_item_t* prev;
  list_item_t* next;
  void* data;
};

// Without a list: a single item with null links. With a list: appends a new
// item after the list's last item (walking there from `list`) and returns it.
list_item_t* sxNewListItem(list_item_t* list, void* data);
// The first item of the list that `item` belongs to.
list_item_t* sxRewindList(list_item_t* item);
