// The error raised for an authored asset file that cannot be used: it names the file and the
// field at fault ("assets/feedbacks/Dash.json: effects[1].duration: must be >= 0, got -1").
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class AssetError : public std::runtime_error {
public:
    /// `field` is a path like "effects[1].duration"; empty when the fault is the whole file.
    AssetError(std::string file, std::string field, const std::string& problem);

    const std::string& File() const { return _file; }
    const std::string& Field() const { return _field; }

private:
    std::string _file;
    std::string _field;
};

}  // namespace engine
