#pragma once
// A localised-text binding: shows entry `entry` of string table `table` in the current locale on a
// text label (a Text or Text3D on `target`, or on its own object when `target` is empty), and
// follows every change of locale and every SetEntry. Code may bind `onText` instead of a label.
#include <functional>
#include <string>

#include "platform/content/Declaration.h"

namespace eng {

class LocalizedText : public Component {
    FACILITY_DECLARE(LocalizedText)
  public:
    std::string table;
    std::string entry;
    // The object whose label shows the text; null for this object.
    Ref<SceneObject> target;
    // When set, receives the text instead of a label.
    std::function<void(const std::string&)> onText;

    // Points the binding at another entry and shows it at once.
    void SetEntry(std::string tableName, std::string key);
    // Shows the current entry again (after changing `table` or `entry` directly).
    void Refresh();
    // The text shown last; "" before the first refresh.
    const std::string& Shown() const { return shown_; }

    void OnCreate() override;
    void OnActivate() override;
    void OnDestroy() override;

  private:
    int listener_ = 0;
    bool warned_ = false;
    std::string shown_;
};

} // namespace eng
