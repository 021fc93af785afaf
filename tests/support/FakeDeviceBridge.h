// A scripted device bridge for tests: answers only the static methods and fields a test set,
// records every call, and counts the runtime objects still held so that leaks show.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/IDeviceBridge.h"

namespace engine::testing {

class FakeDeviceBridge final : public IDeviceBridge {
public:
    /// A static method that returns an object answering these string methods; with nothing,
    /// the method returns no object.
    void SetStaticObject(std::string className, std::string method,
                         std::optional<std::map<std::string, std::string>> stringMethods) {
        _objects[{std::move(className), std::move(method)}] = std::move(stringMethods);
    }
    void SetStaticInt(std::string className, std::string field, int value) {
        _ints[{std::move(className), std::move(field)}] = value;
    }
    void SetDeviceModel(std::string model) { _model = std::move(model); }

    std::unique_ptr<IBridgeObject> CallStaticObject(std::string_view className,
                                                    std::string_view method) override {
        Calls.push_back(std::string(className) + "." + std::string(method) + "()");
        const auto it = _objects.find({std::string(className), std::string(method)});
        if (it == _objects.end()) {
            throw BridgeError("no static method " + std::string(className) + "." +
                              std::string(method));
        }
        if (!it->second)
            return nullptr;
        return std::make_unique<Object>(*this, *it->second);
    }

    int GetStaticInt(std::string_view className, std::string_view field) override {
        Calls.push_back(std::string(className) + "." + std::string(field));
        const auto it = _ints.find({std::string(className), std::string(field)});
        if (it == _ints.end()) {
            throw BridgeError("no static field " + std::string(className) + "." +
                              std::string(field));
        }
        return it->second;
    }

    std::string DeviceModel() const override { return _model; }
    BuildTarget Target() const override { return TargetPlatform; }

    /// What Target() answers.
    BuildTarget TargetPlatform = BuildTarget::Android;

    /// Runtime objects handed out and not yet released.
    int LiveObjects() const { return _live; }
    /// Every call in order: "Class.method()" for methods (objects' methods too), "Class.FIELD".
    std::vector<std::string> Calls;

private:
    class Object final : public IBridgeObject {
    public:
        Object(FakeDeviceBridge& bridge, std::map<std::string, std::string> methods)
            : _bridge(bridge), _methods(std::move(methods)) {
            ++_bridge._live;
        }
        ~Object() override { --_bridge._live; }

        std::string CallString(std::string_view method) override {
            _bridge.Calls.push_back("object." + std::string(method) + "()");
            const auto it = _methods.find(std::string(method));
            if (it == _methods.end())
                throw BridgeError("no method " + std::string(method));
            return it->second;
        }

    private:
        FakeDeviceBridge& _bridge;
        std::map<std::string, std::string> _methods;
    };

    using Key = std::pair<std::string, std::string>;
    std::map<Key, std::optional<std::map<std::string, std::string>>> _objects;
    std::map<Key, int> _ints;
    std::string _model = "Fake Device";
    int _live = 0;
};

}  // namespace engine::testing
