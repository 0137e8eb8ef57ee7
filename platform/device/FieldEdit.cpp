/*
 * Moves one component field to and from JSON by handing the field's address to its codec. Set
 * gives the codec a short-lived EditContext, which stands in for a content load and collects the
 * complaint that becomes the caller's error text.
 */
#include "platform/device/FieldEdit.h"

#include "platform/content/AssetCache.h"

namespace eng {

namespace {
// Edits never name other objects or load assets, so a context that only keeps the first error will do.
class EditContext : public LoadContext {
  public:
    void Error(const std::string& pointer, const std::string& message) override {
        // Set starts the codec with an empty pointer, so a complaint about the whole value carries
        // no prefix.
        if (error.empty()) error = pointer.empty() ? message : pointer + ": " + message;
    }
    void DeferObject(const std::string&, const std::string& pointer,
                     std::function<std::string(SceneObject*)>) override {
        Error(pointer, "references are not edited here");
    }
    AssetCache& Assets() override { return AssetCache::Main(); }
    std::string error;
};
} // namespace

Json FieldEdit::Get(Component& c, const FieldInfo& field) {
    return field.codec->Write(field.address(c));
}

bool FieldEdit::Set(Component& c, const FieldInfo& field, const Json& value, std::string& error) {
    EditContext ctx;
    // Both tests are needed: DeferObject returns nothing to the codec, so Read can report success
    // after an error was recorded.
    if (field.codec->Read(value, field.address(c), ctx, "") && ctx.error.empty()) return true;
    error = ctx.error.empty() ? "rejected" : ctx.error;
    return false;
}

bool FieldEdit::Editable(const FieldInfo& field) {
    switch (field.codec->Kind()) {
    case FieldKind::Bool:
    case FieldKind::Int:
    case FieldKind::Float:
    case FieldKind::Vector:
        return true;
    default:
        return false;
    }
}

} // namespace eng
