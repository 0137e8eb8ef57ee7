/*
 * Parses a content file and passes its top value to a callback, together with a context that files
 * the callback's errors under the same file name.
 */
#include "platform/content/RecordFile.h"

#include "platform/content/JsonDoc.h"

namespace eng {

namespace {
class FileContext final : public LoadContext {
  public:
    FileContext(const std::string& file, AssetCache& assets, std::vector<ContentError>& errors)
        : file_(file), assets_(assets), errors_(errors) {}
    void Error(const std::string& pointer, const std::string& message) override {
        errors_.push_back({file_, pointer, message, 0, 0});
    }
    // Reports at once and drops the callback, so a scene reference makes the whole read fail.
    void DeferObject(const std::string&, const std::string& pointer,
                     std::function<std::string(SceneObject*)>) override {
        Error(pointer, "this file cannot name scene objects");
    }
    AssetCache& Assets() override { return assets_; }

  private:
    const std::string& file_;
    AssetCache& assets_;
    std::vector<ContentError>& errors_;
};
} // namespace

bool ReadContentFile(const std::string& file, AssetCache& assets, std::vector<ContentError>& errors,
                     const std::function<void(const Json&, LoadContext&)>& read) {
    // The list may already hold errors from other files, so only growth counts. A repeated key
    // still lets the callback run, but the result is false.
    size_t before = errors.size();
    JsonDoc doc;
    if (!JsonDoc::Read(file, doc, errors)) return false;
    FileContext ctx(file, assets, errors);
    read(doc.Root().ToJson(), ctx);
    return errors.size() == before;
}

} // namespace eng
