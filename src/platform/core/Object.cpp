/*
 * Maps object handles to addresses through one table. Constructing an Object takes a slot and
 * records its address; ReleaseId, at the latest from the destructor, gives the slot back, so
 * Resolve then returns nullptr for that handle.
 */
#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

namespace {

struct Table {
    HandleSlots<ObjectTag> Ids;
    std::vector<Object*> Live = std::vector<Object*>(1, nullptr);  // by slot index
    std::uint64_t Releases = 0;
};

Table& TheTable() {
    // Built on first use, so objects created during static initialization find it ready.
    static Table table;
    return table;
}

}  // namespace

Object* ObjectTable::Resolve(ObjectId id) {
    const Table& t = TheTable();
    return t.Ids.IsLive(id) ? t.Live[id.Index] : nullptr;
}

std::size_t ObjectTable::LiveCount() {
    return TheTable().Ids.LiveCount();
}

std::uint64_t ObjectTable::ReleaseCount() {
    return TheTable().Releases;
}

ObjectId ObjectTable::Acquire(Object* object) {
    Table& t = TheTable();
    const ObjectId id = t.Ids.Acquire();
    if (t.Live.size() <= id.Index)
        t.Live.resize(id.Index + 1, nullptr);
    t.Live[id.Index] = object;
    return id;
}

void ObjectTable::Release(ObjectId id) {
    Table& t = TheTable();
    // A handle that is no longer live changes neither the address list nor the count.
    if (t.Ids.Release(id)) {
        t.Live[id.Index] = nullptr;
        ++t.Releases;
    }
}

Object::Object() : _id(ObjectTable::Acquire(this)) {}

Object::~Object() {
    ReleaseId();
}

void Object::ReleaseId() {
    if (_id.IsNone())
        return;
    ObjectTable::Release(_id);
    // Clearing the id makes the destructor's later call do nothing.
    _id = {};
}

std::string TypeNameOf(const Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace engine
