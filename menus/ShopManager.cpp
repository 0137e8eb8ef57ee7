/*
 * Switches between the two entry lists and remembers, for each type, which ItemShop is marked as
 * selected. Creation opens the drone tab; showing a tab activates its list, and the entries then
 * read their unlock state and mark themselves through SetMarked. Closing releases the pause held
 * under this object, so whoever opens the shop must hold it under the same object.
 */
#include "menus/ShopManager.h"

#include "core/PauseCounter.h"
#include "menus/ItemShop.h"

ShopManager* ShopManager::ins = nullptr;

FACILITY_REGISTER(ShopManager, eng::Component) {
    d.Field("shopDrone", &ShopManager::shopDrone);
    d.Field("shopRemote", &ShopManager::shopRemote);
    d.Field("tabDroneOn", &ShopManager::tabDroneOn);
    d.Field("tabRemoteOn", &ShopManager::tabRemoteOn);
    d.Field("itemShopDrone", &ShopManager::itemShopDrone);
    d.Field("itemShopRemote", &ShopManager::itemShopRemote);
    d.Op("ShopDrone", &ShopManager::ShopDrone);
    d.Op("ShopRemote", &ShopManager::ShopRemote);
    d.Op("CloseShop", &ShopManager::CloseShop);
}

void ShopManager::OnCreate() {
    ins = this;
    ShopDrone();
}

void ShopManager::OnActivate() {
    // The chapter adds its own HUD panels after the template's; the open shop covers them all.
    Object().GetTransform().SetAsLastSibling();
}

void ShopManager::OnDestroy() {
    // Clears the pointer only if it is still this shop's, so one created in the meantime keeps its
    // place.
    if (ins == this) ins = nullptr;
}

void ShopManager::ShopDrone() {
    ShowTab(true);
}

void ShopManager::ShopRemote() {
    ShowTab(false);
}

void ShopManager::ShowTab(bool drones) {
    // Hide first, so the entries of the tab shown refresh on their activation.
    if (drones) {
        if (shopRemote) shopRemote->SetActive(false);
        if (shopDrone) shopDrone->SetActive(true);
    } else {
        if (shopDrone) shopDrone->SetActive(false);
        if (shopRemote) shopRemote->SetActive(true);
    }
    if (tabDroneOn) tabDroneOn->SetActive(drones);
    if (tabRemoteOn) tabRemoteOn->SetActive(!drones);
}

void ShopManager::CloseShop() {
    PauseCounter::Release(Object());
    Object().SetActive(false);
}

ItemShop* ShopManager::Marked(TypeShop type) const {
    return type == TypeShop::Drone ? itemShopDrone.Get() : itemShopRemote.Get();
}

// A null item empties the mark, which ItemShop::Select uses when the selection moves away from the
// marked entry.
void ShopManager::SetMarked(TypeShop type, ItemShop* item) {
    (type == TypeShop::Drone ? itemShopDrone : itemShopRemote) = item;
}
