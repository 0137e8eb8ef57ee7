#pragma once
// Assets by path under the content folder, loaded once and shared. Each asset type T provides
//   template <> struct AssetLoader<T> { static std::shared_ptr<T> Load(const std::string& file, std::string&
//   error); };
// next to its own definition (clips in media, textures in media, ...).
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace eng {

template <class T> struct AssetLoader;

class AssetCache {
  public:
    explicit AssetCache(std::string contentRoot = "content") : root_(std::move(contentRoot)) {}
    const std::string& Root() const { return root_; }
    void SetRoot(std::string root) {
        root_ = std::move(root);
        cache_.clear();
    }
    // The file for a content-relative path; "" (with `error` set) for absolute paths or paths that
    // climb out of the content folder, so content can never name files elsewhere.
    std::string Resolve(const std::string& relative, std::string& error) const;

    // The asset at `relative`, loading it on first use; null with `error` set when it cannot be loaded.
    template <class T> std::shared_ptr<T> Get(const std::string& relative, std::string& error) {
        auto key = std::make_pair(std::type_index(typeid(T)), relative);
        if (auto it = cache_.find(key); it != cache_.end()) return std::static_pointer_cast<T>(it->second);
        std::string file = Resolve(relative, error);
        if (file.empty()) return nullptr;
        std::shared_ptr<T> asset = AssetLoader<T>::Load(file, error);
        if (asset) cache_[key] = asset;
        return asset;
    }
    void Clear() { cache_.clear(); }

    // The cache the game's loaders share.
    static AssetCache& Main();

  private:
    std::string root_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

} // namespace eng
