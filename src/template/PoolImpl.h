// The template's object pool: copies of one prefab kept under a holder object beneath the owning
// component, handed out first-in-first-out and grown by one copy whenever a pick finds none idle.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "kits/basekit/utils/Precondition.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "template/IPool.h"

namespace KOZ::PrototypeTemplate {

namespace detail {
/// Unqualified readable name of a type ("Bullet" for ::Bullet or ns::Bullet).
std::string ShortTypeName(const std::type_info& type);
}  // namespace detail

template <typename T>
requires std::derived_from<T, engine::Component>
class PoolImpl : public IPool<T> {
public:
    /// `prefab` must carry a T on its root; an empty prefab fails with "Object is null". The
    /// holders go under `parent`'s object, which also hosts the delayed returns. Initializes
    /// and fills the pool at once.
    PoolImpl(const engine::Prefab& prefab, int numberToInstantiate, engine::Component& parent)
        : _template(CheckedTemplate(prefab)),
          _numberToInstantiate(numberToInstantiate),
          _parent(parent) {
        Init();
    }
    ~PoolImpl() override = default;
    // Pending delayed returns refer to this pool.
    PoolImpl(const PoolImpl&) = delete;
    PoolImpl& operator=(const PoolImpl&) = delete;

    PoolEvent<T>& OnObjectPicked() override { return _onObjectPicked; }
    PoolEvent<T>& OnObjectReturned() override { return _onObjectReturned; }
    const engine::Prefab& Template() const override { return _template; }
    int NumberToInstantiate() const override { return _numberToInstantiate; }

    void Init() override {
        if (_isInit)
            throw std::runtime_error(TypeName() + " Pool is already Init");
        engine::Component& owner = *_parent;
        engine::Scene& scene = owner.GetScene();
        const std::string& name = _template.Name();
        engine::GameObject& poolParent =
            scene.CreateGameObject(name + " Pool", &owner.GetTransform());
        engine::GameObject& picked =
            scene.CreateGameObject("Picked " + name, &poolParent.GetTransform());
        engine::GameObject& inPool =
            scene.CreateGameObject("In Pool " + name, &poolParent.GetTransform());
        _poolParent = poolParent;
        _pickedParent = picked;
        _inPoolParent = inPool;
        _pool.Clear();
        _picked.clear();
        _instances = 0;
        _room = 0;
        _isInit = true;
        try {
            for (int i = 0; i < _numberToInstantiate; ++i)
                PutBack(MakeInstance());
        } catch (...) {
            // A prefab that cannot be pooled leaves no half-built holders behind.
            scene.Destroy(poolParent);
            _pool.Clear();
            _picked.clear();
            _instances = 0;
            _room = 0;
            _isInit = false;
            throw;
        }
    }

    T& Pick() override {
        if (!_isInit)
            Init();
        T* item = TakeIdle();
        if (item == nullptr) {
            item = &MakeInstance();
            TakeRoomFor(++_instances);
        }
        _picked.emplace_back(item);
        item->GetTransform().SetParent(&_pickedParent->GetTransform(), true);
        item->GetGameObject().SetActive(true);
        _onObjectPicked.Invoke(*item);
        return *item;
    }

    void Return(T& instance) override {
        if (IsInPool(instance))
            return;
        PutBack(instance);
        _onObjectReturned.Invoke(instance);
    }

    void ReturnDelayed(T& instance, float delay) override {
        if (IsInPool(instance))
            return;
        _parent->StartRoutine(ReturnAfter(this, _alive, engine::Ref<T>(instance), delay));
    }

    void ReturnAll() override {
        // Handlers of OnObjectReturned may pick or return, so walk a copy, last pick first.
        std::vector<engine::Ref<T>> picked(_picked.rbegin(), _picked.rend());
        for (const engine::Ref<T>& ref : picked) {
            if (T* item = ref.Get())
                Return(*item);
        }
        // Instances destroyed from outside leave nothing behind.
        std::erase_if(_picked, [](const engine::Ref<T>& ref) { return !ref; });
    }

    void Clear() override {
        ReturnAll();
        if (engine::GameObject* holder = _poolParent.Get())
            holder->GetScene().Destroy(*holder);
        _pool.Clear();
        _picked.clear();
        _instances = 0;
        _room = 0;
        _poolParent.Reset();
        _pickedParent.Reset();
        _inPoolParent.Reset();
        _isInit = false;
    }

    /// Idle instances (diagnostics and tests).
    std::size_t IdleCount() const { return _pool.Size(); }
    /// Handed-out instances, in pick order (diagnostics and tests).
    const std::vector<engine::Ref<T>>& Picked() const { return _picked; }
    /// The pool holder, absent while the pool is not initialized.
    engine::GameObject* PoolHolder() const { return _poolParent.Get(); }
    bool IsInit() const { return _isInit; }

private:
    /// First-in-first-out queue on a ring of slots, so steady picking and returning never
    /// allocates.
    class IdleQueue {
    public:
        std::size_t Size() const { return _count; }
        void Clear() {
            _slots.clear();
            _front = 0;
            _count = 0;
        }
        /// Room for `count` items, so that holding up to that many allocates nothing.
        void Reserve(std::size_t count) {
            if (count > _slots.size())
                Resize(count);
        }
        void PushBack(engine::Ref<T> item) {
            if (_count == _slots.size())
                Grow();
            _slots[(_front + _count) % _slots.size()] = item;
            ++_count;
        }
        engine::Ref<T> PopFront() {
            engine::Ref<T> item = _slots[_front];
            _slots[_front].Reset();
            _front = (_front + 1) % _slots.size();
            --_count;
            return item;
        }
        bool Contains(const engine::Ref<T>& item) const {
            for (std::size_t i = 0; i < _count; ++i) {
                if (_slots[(_front + i) % _slots.size()] == item)
                    return true;
            }
            return false;
        }

    private:
        void Grow() { Resize(std::max<std::size_t>(8, _slots.size() * 2)); }
        void Resize(std::size_t size) {
            std::vector<engine::Ref<T>> bigger(size);
            for (std::size_t i = 0; i < _count; ++i)
                bigger[i] = _slots[(_front + i) % _slots.size()];
            _slots = std::move(bigger);
            _front = 0;
        }

        std::vector<engine::Ref<T>> _slots;
        std::size_t _front = 0;
        std::size_t _count = 0;
    };

    static const engine::Prefab& CheckedTemplate(const engine::Prefab& prefab) {
        KOZ::Kit::BaseKit::Utils::Precondition::CheckNotNull(prefab.IsValid() ? &prefab : nullptr);
        return prefab;
    }

    static std::string TypeName() { return "PoolImpl<" + detail::ShortTypeName(typeid(T)) + ">"; }

    static engine::Routine ReturnAfter(PoolImpl* pool, std::weak_ptr<int> alive,
                                       engine::Ref<T> instance, float delay) {
        co_await engine::WaitForSeconds{delay};
        // The pool may have gone while its owner lived on.
        if (alive.expired())
            co_return;
        if (T* item = instance.Get())
            pool->Return(*item);
    }

    bool IsInPool(T& instance) const { return _pool.Contains(engine::Ref<T>(instance)); }

    /// The instance idle longest; copies destroyed from outside are skipped.
    T* TakeIdle() {
        while (_pool.Size() > 0) {
            T* item = _pool.PopFront().Get();
            if (item != nullptr && !item->GetGameObject().IsMarkedForDestroy())
                return item;
        }
        return nullptr;
    }

    T& MakeInstance() {
        engine::Scene& scene = _parent->GetScene();
        engine::GameObject& object = scene.Instantiate(_template);
        object.SetName(_template.Name() + " instance");
        T* item = object.template GetComponent<T>();
        if (item == nullptr) {
            scene.Destroy(object);
            throw std::runtime_error("Prefab " + _template.Name() + " has no " +
                                     detail::ShortTypeName(typeid(T)) + " on its root");
        }
        return *item;
    }

    /// Every copy the pool holds is either idle or picked, under one holder or the other: each
    /// list takes room for all of them as soon as the pool holds them, so that picking and
    /// returning never grows one in play.
    void TakeRoomFor(std::size_t instances) {
        if (instances <= _room)
            return;
        _room = std::max<std::size_t>({8, 2 * _room, instances});
        _pool.Reserve(_room);
        _picked.reserve(_room);
        _pickedParent->GetTransform().ReserveChildren(_room);
        _inPoolParent->GetTransform().ReserveChildren(_room);
    }

    void PutBack(T& instance) {
        if (IsInPool(instance))
            return;
        // An instance returned after Clear brings the holders back.
        if (!_isInit)
            Init();
        const auto it = std::find(_picked.begin(), _picked.end(), engine::Ref<T>(instance));
        if (it != _picked.end())
            _picked.erase(it);
        else
            TakeRoomFor(++_instances);  // a new copy, or one adopted from outside
        _pool.PushBack(engine::Ref<T>(instance));
        instance.GetTransform().SetParent(&_inPoolParent->GetTransform(), true);
        instance.GetGameObject().SetActive(false);
    }

    PoolEvent<T> _onObjectPicked;
    PoolEvent<T> _onObjectReturned;
    const engine::Prefab _template;
    const int _numberToInstantiate;
    engine::Ref<engine::Component> _parent;
    engine::Ref<engine::GameObject> _poolParent;
    engine::Ref<engine::GameObject> _pickedParent;
    engine::Ref<engine::GameObject> _inPoolParent;
    IdleQueue _pool;
    std::vector<engine::Ref<T>> _picked;
    std::size_t _instances = 0;  ///< copies made or adopted since Init
    std::size_t _room = 0;       ///< copies the lists and holders have room for
    bool _isInit = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);  ///< watched by delayed returns
};

}  // namespace KOZ::PrototypeTemplate
