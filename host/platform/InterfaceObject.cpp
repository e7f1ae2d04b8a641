/*
 * Counts references on the objects handed to the applet and keeps the census's records of them.
 * When a count reaches zero the object gives up its resources through LastReleased but stays in
 * memory, so a later AddRef or Release finds zero, reports a stale use and returns 0. The live
 * reports then cover just the objects with references left.
 */
#include "InterfaceObject.h"

#include <cstdio>

InterfaceObject::InterfaceObject(ObjectCensus& census_, const char* kind_) : census(census_), kind(kind_) {}

InterfaceObject::~InterfaceObject() = default;

uint32_t InterfaceObject::AddRef()
{
    if (references == 0) {
        // Reviving a released object would hand the applet something already torn down.
        census.NoteStaleUse(*this, "add-reference");
        return 0;
    }
    return ++references;
}

uint32_t InterfaceObject::Release()
{
    if (references == 0) {
        census.NoteStaleUse(*this, "release");
        return 0;
    }
    // Zero is reached once at most, as AddRef refuses to leave it; that is why LastReleased cannot
    // run twice from here.
    if (--references == 0) {
        LastReleased();
    }
    return references;
}

void InterfaceObject::RegisterFacet(const void* face) { census.RegisterFacet(face, this); }

ObjectCensus::~ObjectCensus()
{
    // Objects may refer to each other; none touches another in its destructor.
    objects.clear();
}

// A face registered again would belong to the latest owner.
void ObjectCensus::RegisterFacet(const void* face, InterfaceObject* owner) { byFacet[face] = owner; }

void ObjectCensus::NoteStaleUse(const InterfaceObject& object, const char* operation)
{
    ++staleUses;
    std::fprintf(stderr, "handset: the applet called %s on a %s it had already released\n", operation, object.Kind());
}

size_t ObjectCensus::LiveObjects() const
{
    size_t live = 0;
    for (const auto& object : objects) {
        if (object->Alive()) {
            ++live;
        }
    }
    return live;
}

std::vector<std::string> ObjectCensus::LiveReport() const
{
    std::vector<std::string> lines;
    for (const auto& object : objects) {
        if (object->Alive()) {
            uint32_t references = object->References();
            lines.push_back(std::string(object->Kind()) + " (" + std::to_string(references) +
                            (references == 1 ? " reference)" : " references)"));
        }
    }
    return lines;
}
