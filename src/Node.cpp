/*
 * Keeps a tree of drawables in which a node owns its children through an untyped pointer list.
 * Drawing and deletion walk that list in order and go down the tree through virtual calls, so a
 * derived node can put its own transformation around its whole subtree.
 */
#include "Node.h"

#include <new>

Node::Node() : children(new (std::nothrow) PtrList) {}

Node::~Node()
{
    if (children == nullptr) {
        return;
    }
    // The list frees only its cells, so the children must go first, while the cells still lead to
    // them.
    for (PtrListNode* cell = children->First(); cell != nullptr; cell = cell->next) {
        delete static_cast<Node*>(cell->object);
    }
    delete children;
    children = nullptr;
}

void Node::Draw()
{
    if (children == nullptr) {
        return;
    }
    for (PtrListNode* cell = children->First(); cell != nullptr; cell = cell->next) {
        if (cell->object != nullptr) {
            static_cast<Node*>(cell->object)->Draw();
        }
    }
}

PtrListNode* Node::AddChild(Node* child)
{
    // A null child, or one this node already owns, would be drawn through null or
    // deleted twice; neither is taken.
    if (children == nullptr || child == nullptr) {
        return nullptr;
    }
    for (PtrListNode* cell = children->First(); cell != nullptr; cell = cell->next) {
        if (cell->object == child) {
            return nullptr;
        }
    }
    return children->Append(child);
}

PtrListNode* Node::FirstChild() { return children == nullptr ? nullptr : children->First(); }

void DeleteTree(Node*& tree)
{
    Node* held = tree;
    tree = nullptr;
    delete held;
}
