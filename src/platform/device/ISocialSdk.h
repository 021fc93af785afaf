// The social SDK: only initialized at start-up, without arguments or callbacks.
#pragma once

namespace engine {

class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    virtual void Init() = 0;
    virtual bool IsInitialized() const = 0;
};

}  // namespace engine
