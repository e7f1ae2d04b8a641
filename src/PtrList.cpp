/*
 * Appends at the end of a null-terminated chain, so a walk from head meets objects in the order
 * they were added.
 */
#include "PtrList.h"

#include <new>

PtrList::~PtrList()
{
    PtrListNode* cell = head;
    while (cell != nullptr) {
        // Read before the delete, which takes the link away with the cell.
        PtrListNode* next = cell->next;
        delete cell;
        cell = next;
    }
    head = nullptr;
}

PtrListNode* PtrList::Append(void* object)
{
    PtrListNode* cell = new (std::nothrow) PtrListNode(object);
    if (cell == nullptr) {
        return nullptr;
    }
    if (head == nullptr) {
        head = cell;
        return cell;
    }
    PtrListNode* last = head;
    while (last->next != nullptr) {
        last = last->next;
    }
    last->next = cell;
    return cell;
}
