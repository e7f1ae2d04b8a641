// A singly linked list of object pointers. It owns its cells, never the objects.
#ifndef DEMO3D_PTR_LIST_H
#define DEMO3D_PTR_LIST_H

class PtrListNode {
public:
    explicit PtrListNode(void* object_) : object(object_), next(nullptr) {}
    virtual ~PtrListNode() {}

    void* object;
    PtrListNode* next;
};

class PtrList {
public:
    PtrList() : head(nullptr) {}
    ~PtrList();
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Links a new last cell; null, with the list unchanged, when no cell can be allocated.
    PtrListNode* Append(void* object);
    PtrListNode* First() const { return head; }

    PtrListNode* head;
};

#endif
