// A drawable object that owns a list of children and draws them in order.
#ifndef DEMO3D_NODE_H
#define DEMO3D_NODE_H

#include "PtrList.h"

class Node {
public:
    Node();
    // Deletes every child (and so the whole tree below), then the list.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual void Draw();
    // The child is owned from here on; add it to one node, once, never null.
    virtual PtrListNode* AddChild(Node* child);
    virtual PtrListNode* FirstChild();

    PtrList* children;  // null only when it could not be allocated
};

// Deletes a whole tree and clears the pointer first, so that nothing reached from the
// deletion sees a half-deleted tree and a second call frees nothing.
void DeleteTree(Node*& tree);

#endif
