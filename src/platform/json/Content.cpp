#include "platform/json/Content.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace engine::content {

ContentError::ContentError(std::string file, std::string place, std::string problem)
    : std::runtime_error(file + ": " + (place.empty() ? std::string("(top)") : place) + ": " +
                         problem),
      _file(std::move(file)),
      _place(std::move(place)),
      _problem(std::move(problem)) {}

Node::Node(const nlohmann::ordered_json& value, std::string file, std::string place)
    : _value(&value), _file(std::move(file)), _place(std::move(place)) {}

nlohmann::ordered_json Node::ParseFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ContentError(path.string(), "", "cannot open the file");
    try {
        return nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(path.string(), "byte " + std::to_string(e.byte), "not valid JSON");
    }
}

bool Node::Has(const std::string& key) const {
    return _value->is_object() && _value->contains(key);
}

Node Node::operator[](const std::string& key) const {
    const std::string place = _place.empty() ? key : _place + "." + key;
    if (!_value->is_object())
        Fail("expected an object");
    auto it = _value->find(key);
    if (it == _value->end())
        throw ContentError(_file, place, "missing");
    return Node(*it, _file, place);
}

Node Node::operator[](std::size_t index) const {
    if (!_value->is_array())
        Fail("expected an array");
    const std::string place = _place + "[" + std::to_string(index) + "]";
    if (index >= _value->size())
        throw ContentError(_file, place, "missing");
    return Node((*_value)[index], _file, place);
}

std::size_t Node::Size() const {
    if (!_value->is_array() && !_value->is_object())
        Fail("expected an array");
    return _value->size();
}

Node Node::RequireObject() const {
    if (!_value->is_object())
        Fail("expected an object");
    return *this;
}

Node Node::RequireArray() const {
    if (!_value->is_array())
        Fail("expected an array");
    return *this;
}

std::string Node::AsString() const {
    if (!_value->is_string())
        Fail("expected a string");
    return _value->get<std::string>();
}

int Node::AsInt() const {
    if (!_value->is_number_integer())
        Fail("expected an integer");
    const auto v = _value->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        Fail("integer out of range");
    }
    return static_cast<int>(v);
}

float Node::AsFloat() const {
    if (!_value->is_number())
        Fail("expected a number");
    const double v = _value->get<double>();
    if (!std::isfinite(v))
        Fail("expected a finite number");
    return static_cast<float>(v);
}

bool Node::AsBool() const {
    if (!_value->is_boolean())
        Fail("expected true or false");
    return _value->get<bool>();
}

std::string Node::GetString(const std::string& key, const std::string& fallback) const {
    return Has(key) ? (*this)[key].AsString() : fallback;
}
int Node::GetInt(const std::string& key, int fallback) const {
    return Has(key) ? (*this)[key].AsInt() : fallback;
}
float Node::GetFloat(const std::string& key, float fallback) const {
    return Has(key) ? (*this)[key].AsFloat() : fallback;
}
bool Node::GetBool(const std::string& key, bool fallback) const {
    return Has(key) ? (*this)[key].AsBool() : fallback;
}

void Node::Fail(const std::string& problem) const {
    throw ContentError(_file, _place, problem);
}

}  // namespace engine::content
