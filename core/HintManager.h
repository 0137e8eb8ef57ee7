#pragma once
// The one-line hint of the current mission, shown in the selected language.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"

class HintManager : public eng::Component {
    FACILITY_DECLARE(HintManager)
  public:
    // The chapter scene's hint line; cleared when it is destroyed.
    static HintManager* ins;

    eng::Ref<eng::Text> txtHint;
    // The binding that drives txtHint.
    eng::Ref<eng::LocalizedText> localizeStringEvent;
    // The string table of the hints (content).
    std::string tableReference = "hints";

    // Shows entry `key` of the hint table; the line follows later language changes.
    void LoadHint(std::string key);
    // The entry shown last ("" before the first LoadHint).
    const std::string& CurrentKey() const { return currentKey_; }

    void OnCreate() override;
    void OnDestroy() override;

  private:
    std::string currentKey_;
};
