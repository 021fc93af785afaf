/*
 * Keeps service addresses by key and picks one of four with two flags fixed at construction.
 */
#include "kits/basekit/network/UrlLibrary.h"

#include <stdexcept>
#include <utility>

namespace KOZ::Kit::BaseKit::Network {

UrlLibrary::UrlLibrary(std::optional<std::map<std::string, UrlPack>> managedUrls, bool prod,
                       bool wwConfig)
    : _managedUrls(managedUrls ? std::move(*managedUrls) : std::map<std::string, UrlPack>{}),
      _prod(prod),
      _wwConfig(wwConfig) {}

void UrlLibrary::AddManagedUrl(const std::string& urlKey, UrlPack urls) {
    // When the key exists, try_emplace leaves the stored pack untouched.
    _managedUrls.try_emplace(urlKey, std::move(urls));
}

const std::string& UrlLibrary::GetUrl(const std::string& urlKey) const {
    const auto it = _managedUrls.find(urlKey);
    if (it == _managedUrls.end())
        throw std::out_of_range("Unknown ManagedUrl key - " + urlKey);
    // The returned reference points into the map, whose entries stay in place when others are
    // added. Production without worldwide, for example, gives CnProdUrl.
    const UrlPack& pack = it->second;
    if (_prod)
        return _wwConfig ? pack.WwProdUrl : pack.CnProdUrl;
    return _wwConfig ? pack.WwDevUrl : pack.CnDevUrl;
}

}  // namespace KOZ::Kit::BaseKit::Network
