/*
 * Builds the message of an asset fault, dropping the field part when the field is empty.
 */
#include "platform/animation/AssetError.h"

#include <utility>

namespace engine {

namespace {

std::string Compose(const std::string& file, const std::string& field, const std::string& problem) {
    return field.empty() ? file + ": " + problem : file + ": " + field + ": " + problem;
}

}  // namespace

// The base is initialised first, so Compose reads both strings before they are moved into the
// members.
AssetError::AssetError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(Compose(file, field, problem)),
      _file(std::move(file)),
      _field(std::move(field)) {}

}  // namespace engine
