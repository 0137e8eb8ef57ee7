#pragma once
// A usable object of the lab: a colour button, the reset button, a monster, the potion bottle or the
// key card (one role flag each). A monster also runs its own countdown after an injection and
// carries the light that must be set to its colour before the countdown ends.
#include <string>
#include <vector>

#include "core/ItemMissionManager.h"
#include "platform/content/MeshRenderer.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/Text3D.h"

class MissionColor;
class YeuTinhXanh;
class ColorSymbol;

class ItemMissionColor : public ItemMissionManager {
    FACILITY_DECLARE(ItemMissionColor)
  public:
    eng::Ref<MissionColor> missionColor;
    // A colour button's colour and column (1, or anything else for column 2).
    int idColor = 0;
    int idColumn = 1;
    bool isButton = false;
    bool isButtonReset = false;
    bool isMonster = false;
    bool isLight = false;
    bool isBinhThuoc = false;
    bool isKeyCard = false;
    eng::AnimatorRef aniButton;
    // The syringe shown stuck in this monster; its parent object is shown.
    eng::Ref<eng::MeshRenderer> kimTiem;
    // The potion colour this monster needs, which is also the light it needs.
    int idColorMonster = 0;
    // Triggers "Nam" (asleep) and "NgoiDay" (sits up).
    eng::AnimatorRef aniMonster;
    // The countdown over the monster.
    eng::Ref<eng::Text3D> txtTime;
    // The monster's light and its colours by light index.
    eng::Ref<eng::MeshRenderer> meshLight;
    std::vector<eng::MaterialPtr> materialLightMonster;
    int indexLight = 0;
    // Injected (by hand or by the offer).
    bool isDaTiem = false;
    // The countdown has ended.
    bool isFinish = false;
    // The body that attacks the player.
    eng::Ref<YeuTinhXanh> yeuTinhXanh;
    // The symbol of the light's colour.
    eng::Ref<ColorSymbol> symbolLight;

    // The pick: what it does depends on the role.
    void EventAction();
    // Starts this monster's countdown; a countdown already running starts again from the full time.
    void EventCountTime();
    // The light switch: the next light colour, only between the injection and the countdown's end.
    void EventLight();
    // The offer's injection: sits up and counts, without a countdown or a light check.
    void AutoTiem();

    // The countdown's label for `seconds` left: "00:0" and the whole seconds ("00:04" for 4.7).
    static std::string CountdownText(float seconds);
    // Counted as done (once, by the countdown or the offer).
    bool IsCounted() const { return isCounted_; }
    void SetCounted() { isCounted_ = true; }

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // A monster lies asleep, or sits up when the mission is already done.
    void OnFirstActivate() override;

  protected:
    eng::Sequence runCountTime();

  private:
    // The end of the countdown: a right light counts the monster, a wrong one sets the body on.
    void EndCountTime();
    bool isCounted_ = false;
    eng::SequenceHandle countTime_;
};
