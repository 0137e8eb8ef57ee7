/*
 * Keeps a label in step with the current locale. OnCreate() subscribes to Localization, and locale
 * changes, activation and SetEntry() all lead to Refresh(), which looks up the text and hands it
 * to onText or a label.
 */
#include "platform/media/LocalizedText.h"

#include "platform/media/Localization.h"
#include "platform/media/Text.h"
#include "platform/media/Text3D.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/SceneObject.h"

namespace eng {

FACILITY_REGISTER(LocalizedText, Component) {
    d.Field("table", &LocalizedText::table);
    d.Field("entry", &LocalizedText::entry);
    d.Field("target", &LocalizedText::target);
}

void LocalizedText::OnCreate() {
    Ref<LocalizedText> self(this);
    // The binding lives from creation to destruction, so a hidden label is already right when shown.
    listener_ = Localization::Get().AddListener([self] {
        if (self) self->Refresh();
    });
}

void LocalizedText::OnActivate() {
    Refresh();
}

void LocalizedText::OnDestroy() {
    Localization::Get().RemoveListener(listener_);
    // Listener ids start at 1, so 0 matches none.
    listener_ = 0;
}

void LocalizedText::SetEntry(std::string tableName, std::string key) {
    table = std::move(tableName);
    entry = std::move(key);
    // Before creation only the fields are stored; activation shows them later.
    if (IsCreated()) Refresh();
}

void LocalizedText::Refresh() {
    Localization& loc = Localization::Get();
    // Until the tables are in, the label keeps what content gave it.
    if (entry.empty() || !loc.IsReady()) return;
    shown_ = loc.Get(table, entry);
    if (onText) {
        onText(shown_);
        return;
    }
    SceneObject* o = target ? target.Get() : &Object();
    // Text takes precedence when the object carries both kinds of label.
    if (auto* t = o->GetComponent<Text>()) {
        t->SetText(shown_);
    } else if (auto* t3 = o->GetComponent<Text3D>()) {
        t3->SetText(shown_);
    } else if (!warned_) {
        // Refresh() runs on every locale change, so the flag limits this warning to one per
        // component.
        warned_ = true;
        Log::WarningF("LocalizedText on ", Object().Path(), ": no Text or Text3D on ", o->Path(),
                      " to show \"", entry, "\"");
    }
}

} // namespace eng
