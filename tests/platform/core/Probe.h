// A component that writes every hook it receives into a shared journal, for order tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace coretest {

using Journal = std::vector<std::string>;

// Appends its label and the hook's name, such as "a.Awake". Probes that share a journal leave one
// interleaved record of the order in which their hooks ran. The journal is not owned and must
// outlive the probe, because OnDestroy still writes to it.
class Probe : public engine::Component {
public:
    Probe(Journal& journal, std::string label) : _journal(&journal), _label(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }

    const std::string& Label() const { return _label; }

private:
    void Note(const char* hook) { _journal->push_back(_label + "." + hook); }

    Journal* _journal;
    std::string _label;
};

}  // namespace coretest
