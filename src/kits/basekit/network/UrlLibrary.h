// A small table of service addresses: each named service has four URLs, and two build flags
// (production or development, worldwide or China) pick the one to use.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace KOZ::Kit::BaseKit::Network {

/// The four addresses of one service.
struct UrlPack {
    std::string WwDevUrl;
    std::string WwProdUrl;
    std::string CnDevUrl;
    std::string CnProdUrl;

    friend bool operator==(const UrlPack&, const UrlPack&) = default;
};

class UrlLibrary {
public:
    /// An absent map means an empty one. `wwConfig`: worldwide rather than China.
    UrlLibrary(std::optional<std::map<std::string, UrlPack>> managedUrls, bool prod, bool wwConfig);

    /// Adds the pack under the key; a key already present keeps its first pack.
    void AddManagedUrl(const std::string& urlKey, UrlPack urls);
    /// The address the build flags select. An unknown key throws std::out_of_range
    /// "Unknown ManagedUrl key - <key>".
    const std::string& GetUrl(const std::string& urlKey) const;

private:
    std::map<std::string, UrlPack> _managedUrls;
    const bool _prod;
    const bool _wwConfig;
};

}  // namespace KOZ::Kit::BaseKit::Network
