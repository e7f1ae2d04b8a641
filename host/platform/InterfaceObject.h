// The handset's interface objects: reference counted, each with a C facet (the object
// the applet holds, table pointer first) that leads back to the C++ object. The census
// owns every object until the handset ends, so a call through a released object is
// reported instead of reaching freed memory, and whatever is still referenced at the end
// is listed as a leak.
#ifndef DEMO3D_HOST_INTERFACE_OBJECT_H
#define DEMO3D_HOST_INTERFACE_OBJECT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "PlatformContract.h"

class ObjectCensus;

class InterfaceObject {
public:
    InterfaceObject(ObjectCensus& census, const char* kind);
    virtual ~InterfaceObject();
    InterfaceObject(const InterfaceObject&) = delete;
    InterfaceObject& operator=(const InterfaceObject&) = delete;

    uint32_t AddRef();
    uint32_t Release();
    uint32_t References() const { return references; }
    bool Alive() const { return references > 0; }
    const char* Kind() const { return kind; }

protected:
    // Runs once, when the last reference goes: give back what the object holds.
    virtual void LastReleased() {}
    // Makes the facet's address known, so that a handle the applet passes back can be
    // checked against the objects the handset really handed out.
    void RegisterFacet(const void* face);

    ObjectCensus& census;

private:
    const char* kind;
    uint32_t references = 1;
};

// The C object handed to the applet: the interface (its table pointer first) and the
// way back to the handset's object.
template <typename Interface>
struct Facet {
    Interface face;
    InterfaceObject* owner;
};

template <typename Owner, typename Interface>
Owner* OwnerOf(Interface* face)
{
    return static_cast<Owner*>(reinterpret_cast<Facet<Interface>*>(face)->owner);
}

// The three base entries every table begins with.
template <typename Interface>
uint32_t FacetAddRef(Interface* face)
{
    return reinterpret_cast<Facet<Interface>*>(face)->owner->AddRef();
}

template <typename Interface>
uint32_t FacetRelease(Interface* face)
{
    return reinterpret_cast<Facet<Interface>*>(face)->owner->Release();
}

template <typename Interface>
int FacetQueryNothing(Interface*, PlatformInterfaceId, void** out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    return PLATFORM_NO_CLASS;
}

class ObjectCensus {
public:
    ObjectCensus() = default;
    ~ObjectCensus();
    ObjectCensus(const ObjectCensus&) = delete;
    ObjectCensus& operator=(const ObjectCensus&) = delete;

    // Makes an object holding one reference, the creator's.
    template <typename T, typename... Args>
    T* Make(Args&&... args)
    {
        auto object = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T* made = object.get();
        objects.push_back(std::move(object));
        return made;
    }

    // The object behind a facet address, when it is a live one of type T.
    template <typename T>
    T* FindLive(const void* face) const
    {
        auto found = byFacet.find(face);
        if (found == byFacet.end() || !found->second->Alive()) {
            return nullptr;
        }
        return dynamic_cast<T*>(found->second);
    }

    void RegisterFacet(const void* face, InterfaceObject* owner);
    // A call through an object whose references are all gone.
    void NoteStaleUse(const InterfaceObject& object, const char* operation);

    size_t LiveObjects() const;
    size_t StaleUses() const { return staleUses; }
    // One line per live object: its kind and references.
    std::vector<std::string> LiveReport() const;

private:
    std::vector<std::unique_ptr<InterfaceObject>> objects;
    std::unordered_map<const void*, InterfaceObject*> byFacet;
    size_t staleUses = 0;
};

#endif
