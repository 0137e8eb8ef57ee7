#pragma once
// The shop panel of a chapter's HUD: two tabs, drones and remotes, each a list of ItemShop entries.
// Opened by MenuManager.OpenShop (which pauses the game); CloseShop lets go of that pause.
#include "platform/content/Declaration.h"

class ItemShop;

// Drone and remote entries; the name is also the prefix of an entry's store key ("Drone1").
enum class TypeShop : int32_t { Drone = 0, Remote = 1 };

class ShopManager : public eng::Component {
    FACILITY_DECLARE(ShopManager)
  public:
    // The open chapter's shop; cleared when it is destroyed.
    static ShopManager* ins;

    // The entry of each type now marked as selected (none until an entry marks itself).
    eng::Ref<ItemShop> itemShopDrone;
    eng::Ref<ItemShop> itemShopRemote;

    // Tab buttons: show one tab's entries and hide the other's.
    void ShopDrone();
    void ShopRemote();
    // Close button: the game runs again (unless another panel still pauses it) and the panel hides.
    void CloseShop();

    // The marked entry of `type`, or null.
    ItemShop* Marked(TypeShop type) const;
    void SetMarked(TypeShop type, ItemShop* item);

    void OnCreate() override;
    void OnActivate() override;
    void OnDestroy() override;

  private:
    eng::Ref<eng::SceneObject> shopDrone;
    eng::Ref<eng::SceneObject> shopRemote;
    // The tab buttons' plates, lit for the tab shown (content; may be empty).
    eng::Ref<eng::SceneObject> tabDroneOn;
    eng::Ref<eng::SceneObject> tabRemoteOn;
    void ShowTab(bool drones);
};

FACILITY_ENUM(TypeShop, "Drone", "Remote")
