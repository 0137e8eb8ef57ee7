#pragma once
// One shop entry: a drone or remote model unlocked by watching rewarded videos (each completed video
// counted under its store key, "Drone1"), or by a mission reward, then selected with its button. The
// selection is saved and shown on the models at once.
#include <string>

#include "menus/ShopManager.h"
#include "platform/content/Declaration.h"
#include "platform/media/Image.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"

class ItemShop : public eng::Component {
    FACILITY_DECLARE(ItemShop)
  public:
    static constexpr const char* kTable = "shop";

    TypeShop typeShop = TypeShop::Drone;
    // Entry id: the child index of the model among the drone or remote models.
    int id = 0;
    bool isOpen = false;

    // Redraws the captions, the button and its label from isOpen and the current selection.
    void UpdateItem();
    // The entry's button: selects an unlocked entry, or offers a rewarded video towards a locked one.
    void EventSelect();

    int VideosWatched() const { return allVideoNow; }
    int VideosNeeded() const { return allVideoOpen; }
    bool IsMissionReward() const { return isRewardMission1 || isRewardMission2; }
    // The store key of the entry's video count: the type's name and the id ("Remote2").
    std::string VideoKey() const;

    void OnActivate() override;

  private:
    // Reads the unlock state: the mission flag, or the video count against the target.
    void Refresh();
    // Makes this entry the one in use: saved, and its model shown.
    void Select();
    void MarkSelect(ItemShop& other);

    bool isRewardMission1 = false;
    bool isRewardMission2 = false;
    eng::Ref<eng::SceneObject> titleVideo;
    eng::Ref<eng::SceneObject> titleSelect;
    eng::Ref<eng::Text> txtVideo;
    eng::Ref<eng::Text> txtTitleSelect;
    eng::Ref<eng::Image> imgBgButton;
    std::string sprSelect;
    std::string sprSelected;
    int allVideoOpen = 1;
    eng::Ref<eng::SceneObject> titleMission;
    int allVideoNow = 0;
    eng::Ref<eng::LocalizedText> localizeStringEvent;
    std::string tableReference = kTable;
};
