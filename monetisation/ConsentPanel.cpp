/*
 * Draws the consent service's form by polling it. OnFrame copies the service's state onto the
 * panel, while the buttons either send an answer or switch between the two pages. Agree and
 * Decline do not hide the panel themselves: it goes on a later frame, once the service reports no
 * form.
 */
#include "monetisation/ConsentPanel.h"

#include "platform/runtime/World.h"
#include "platform/services/Services.h"

ConsentPanel* ConsentPanel::ins_ = nullptr;

FACILITY_REGISTER(ConsentPanel, eng::Component) {
    d.Field("panel", &ConsentPanel::panel);
    d.Field("pageMain", &ConsentPanel::pageMain);
    d.Field("pageManage", &ConsentPanel::pageManage);
    d.Op("Agree", &ConsentPanel::Agree);
    d.Op("Manage", &ConsentPanel::Manage);
    d.Op("Decline", &ConsentPanel::Decline);
    d.Op("Back", &ConsentPanel::Back);
}

void ConsentPanel::OnCreate() {
    if (!ins_) {
        ins_ = this;
        GetWorld().KeepAcrossLoads(Object());
    }
}

void ConsentPanel::OnDestroy() {
    if (ins_ == this) ins_ = nullptr;
}

void ConsentPanel::Agree() {
    eng::Services::Consent().AnswerForm(eng::ConsentAnswer::Accept);
}

void ConsentPanel::Decline() {
    eng::Services::Consent().AnswerForm(eng::ConsentAnswer::Reject);
}

void ConsentPanel::Manage() {
    ShowPage(true);
}

void ConsentPanel::Back() {
    ShowPage(false);
}

// Sets both pages in one call, so that one is hidden whenever the other shows.
void ConsentPanel::ShowPage(bool manage) {
    if (pageMain) pageMain->SetActive(!manage);
    if (pageManage) pageManage->SetActive(manage);
}

void ConsentPanel::OnFrame() {
    if (ins_ != this || !panel) return;
    bool showing = eng::Services::Consent().FormShowing();
    // Acts on a change alone. Without this return the page reset below would undo Manage on the
    // next frame.
    if (panel->ActiveSelf() == showing) return;
    panel->SetActive(showing);
    if (showing) ShowPage(false); // each form starts at its first page
}
