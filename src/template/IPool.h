// A pool of reusable copies of one prefab: objects spawned often (bullets, grass blades) are made
// once and then handed out and taken back instead of being created and destroyed during play.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Prefab.h"

namespace KOZ::PrototypeTemplate {

/// Raised with one pooled instance.
template <typename T>
using PoolEvent = engine::Event<T&>;

/// T is the component that every pooled object carries on its root.
template <typename T>
class IPool {
public:
    virtual ~IPool() = default;

    /// Raised with the instance after each Pick.
    virtual PoolEvent<T>& OnObjectPicked() = 0;
    /// Raised with the instance after each Return that took it back.
    virtual PoolEvent<T>& OnObjectReturned() = 0;
    /// The prefab new instances are copied from.
    virtual const engine::Prefab& Template() const = 0;
    /// How many instances Init makes up front.
    virtual int NumberToInstantiate() const = 0;
    /// Builds the holders and fills the pool; fails when the pool is already initialized.
    virtual void Init() = 0;
    /// Hands out an active instance (the one idle longest, or a new one when none is idle).
    virtual T& Pick() = 0;
    /// Takes an instance back (switched off, under the in-pool holder); idle ones are ignored.
    virtual void Return(T& instance) = 0;
    /// Returns the instance after `delay` seconds of game time.
    virtual void ReturnDelayed(T& instance, float delay) = 0;
    /// Returns every handed-out instance, the last picked first.
    virtual void ReturnAll() = 0;
    /// Destroys every instance and the holders; the next Pick initializes the pool again.
    virtual void Clear() = 0;
};

}  // namespace KOZ::PrototypeTemplate
