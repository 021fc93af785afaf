#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

namespace {

struct Slot {
    Object* Live = nullptr;
    std::uint32_t Generation = 1;
};

struct Table {
    std::vector<Slot> Slots = std::vector<Slot>(1);  // slot 0 stays empty: index 0 means none
    std::vector<std::uint32_t> Free;
    std::size_t LiveCount = 0;
    std::uint64_t Releases = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

Object* ObjectTable::Resolve(ObjectId id) {
    const Table& t = TheTable();
    if (id.Index == 0 || id.Index >= t.Slots.size())
        return nullptr;
    const Slot& slot = t.Slots[id.Index];
    return slot.Generation == id.Generation ? slot.Live : nullptr;
}

std::size_t ObjectTable::LiveCount() {
    return TheTable().LiveCount;
}

std::uint64_t ObjectTable::ReleaseCount() {
    return TheTable().Releases;
}

ObjectId ObjectTable::Acquire(Object* object) {
    Table& t = TheTable();
    std::uint32_t index;
    if (!t.Free.empty()) {
        index = t.Free.back();
        t.Free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.Slots.size());
        t.Slots.emplace_back();
    }
    t.Slots[index].Live = object;
    ++t.LiveCount;
    return {index, t.Slots[index].Generation};
}

void ObjectTable::Release(ObjectId id) {
    Table& t = TheTable();
    if (id.Index == 0 || id.Index >= t.Slots.size())
        return;
    Slot& slot = t.Slots[id.Index];
    if (slot.Generation != id.Generation)
        return;
    slot.Live = nullptr;
    // A generation that wraps to zero would make an old handle valid again; skip it.
    if (++slot.Generation == 0)
        slot.Generation = 1;
    t.Free.push_back(id.Index);
    --t.LiveCount;
    ++t.Releases;
}

Object::Object() : _id(ObjectTable::Acquire(this)) {}

Object::~Object() {
    ReleaseId();
}

void Object::ReleaseId() {
    if (_id.IsNone())
        return;
    ObjectTable::Release(_id);
    _id = {};
}

std::string TypeNameOf(const Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace engine
