// Identity of every scene thing that can be destroyed (game objects, components): a handle of
// index and generation kept in one process-wide table, so checked references never dangle.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/core/Handle.h"

namespace engine {

struct ObjectTag;
/// An object's handle: slot index and generation; zero means none.
using ObjectId = Handle<ObjectTag>;

/// Raised when an absent reference is dereferenced.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object;

/// The process-wide slot table behind `ObjectId`. Single-threaded, like the rest of the engine.
class ObjectTable {
public:
    /// The live object with this id, or nullptr when it was destroyed (or never existed).
    static Object* Resolve(ObjectId id);
    /// Number of live objects (diagnostics and tests).
    static std::size_t LiveCount();
    /// Objects released so far: whoever holds many ids need not check them while it is unchanged.
    static std::uint64_t ReleaseCount();

private:
    friend class Object;
    static ObjectId Acquire(Object* object);
    static void Release(ObjectId id);
};

/// Base of everything that `Ref<T>` can point at. Not copyable: identity is the point.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// This object's handle; none once the object has been released.
    ObjectId Id() const { return _id; }

protected:
    /// Makes every reference to this object read as absent now, before its memory goes away.
    void ReleaseId();

private:
    ObjectId _id;
};

/// Readable (demangled) name of an object's dynamic type, for log lines.
std::string TypeNameOf(const Object& object);

}  // namespace engine
