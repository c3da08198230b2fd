/*
 * Implements the language controller: its class description for the form reader, its registration
 * with the language manager, and upkeep of a tree of component entries rooted at the owner. A
 * controller made in code binds its root entry to the owner at once. One read from a form binds in
 * Loaded, refreshes its entries and asks the manager to apply the current language. Every rebuild
 * of the entry tree asks the mapped components for free notices, so Notification can prune entries
 * whose component goes away. The streamed LangData property reaches ReadLangData.
 */
#include "lang/DKLangController.h"

#include <algorithm>

#include "lang/DKLangManager.h"
#include "ui/ClassBuilder.h"
#include "ui/Text.h"

namespace lang {

// True only for a non-null component whose class is the controller class or derives from it.
bool IsLanguageController(const ui::TComponent* C) {
    return C && C->InheritsFrom(TDKLanguageController::StaticClassInfo());
}

const ui::TClassInfo& TDKLanguageController::StaticClassInfo() {
    using C = TDKLanguageController;
    // Built once, on the first call, as a function-local static. Each property's Stored predicate
    // streams it only when it differs from its default: the lists when non-empty, Options when not
    // dklcoDefault, SectionName when set. The option names are listed in the order of their bit
    // positions.
    static const ui::TClassInfo ci = [] {
        auto info = ui::TClassBuilder<C>(u"TDKLanguageController", &ui::TComponent::StaticClassInfo())
            .Obj(u"IgnoreList", &C::IgnoreList,
                 [](C& c, ui::TObject* v) {
                     // A streamed object that is not a TStrings is ignored and leaves the list as
                     // it was.
                     if (auto* s = dynamic_cast<ui::TStrings*>(v)) c.SetIgnoreList(*s);
                 })
            .Stored([](const C& c) { return c.FIgnoreList.Count() > 0; })
            .Set(u"Options",
                 {u"dklcoAutoSaveLangSource", u"dklcoIgnoreEmptyProps", u"dklcoIgnoreNonAlphaProps",
                  u"dklcoIgnoreFontProps"},
                 &C::Options, &C::SetOptions)
            .Stored([](const C& c) { return c.FOptions != dklcoDefault; })
            .Str(u"SectionName", &C::SectionName, &C::SetSectionName)
            .Stored([](const C& c) { return !c.FSectionName.empty(); })
            .Obj(u"StoreList", &C::StoreList,
                 [](C& c, ui::TObject* v) {
                     if (auto* s = dynamic_cast<ui::TStrings*>(v)) c.SetStoreList(*s);
                 })
            .Stored([](const C& c) { return c.FStoreList.Count() > 0; })
            .Other(u"OnLanguageChanging", ui::TTypeKind::tkMethod)
            .Other(u"OnLanguageChanged", ui::TTypeKind::tkMethod)
            .Creatable()
            .Build();
        return info;
    }();
    return ci;
}

namespace {
// Lets the form reader create controllers by class name.
const bool kRegistered = [] {
    // Registration runs while this namespace-scope initialiser is evaluated; the constructor names
    // kRegistered so the variable is referenced.
    ui::RegisterClass(TDKLanguageController::StaticClassInfo());
    return true;
}();
}  // namespace

// Loading is checked on both the owner and the controller itself; only when neither is loading is
// the owner bound here, otherwise Loaded binds it. Outside design time the controller joins the
// manager, and FRegistered records that so the destructor removes only what was added.
TDKLanguageController::TDKLanguageController(ui::TComponent* AOwner)
    : ui::TComponent(AOwner), FRootCompEntry(std::make_unique<TDKLang_CompEntry>(nullptr)) {
    (void)kRegistered;
    // Created in code rather than by the form reader: bind to the owner now.
    const bool loading = (AOwner && (AOwner->ComponentState() & ui::csLoading)) ||
                         (ComponentState() & ui::csLoading);
    if (!loading) {
        FRootCompEntry->BindComponent(AOwner);
        WatchMappedComponents();
    }
    if (!Designing() && !(AOwner && (AOwner->ComponentState() & ui::csDesigning))) {
        LangManager().AddController(this);
        FRegistered = true;
    }
}

TDKLanguageController::~TDKLanguageController() {
    // When no manager has been created there is nothing to remove from, and none is created here.
    if (FRegistered)
        if (TDKLanguageManager* m = LangManagerIfCreated()) m->RemoveController(this);
}

void TDKLanguageController::Loaded() {
    ui::TComponent::Loaded();
    // Without an owner the root entry stays unbound and no language is applied.
    if (!Owner()) return;
    FRootCompEntry->BindComponent(Owner());
    // Refreshes with bModifyList false before the manager translates the form.
    RefreshEntries(false);
    if (FRegistered && !Designing()) LangManager().ApplyCurrentLanguage(this);
}

void TDKLanguageController::Notification(ui::TComponent* AComponent, ui::TOperation Operation) {
    ui::TComponent::Notification(AComponent, Operation);
    // Each removed component other than the controller itself is dropped from the entry tree.
    if (Operation == ui::TOperation::opRemove && AComponent && AComponent != this && FRootCompEntry)
        FRootCompEntry->RemoveComponent(AComponent, true);
}

bool TDKLanguageController::ReadBinaryProperty(const std::u16string& Name,
                                               const std::vector<uint8_t>& Data) {
    // The name is compared case-insensitively; every other binary property goes to the base class.
    if (!ui::SameTextAscii(Name, u"LangData")) return ui::TComponent::ReadBinaryProperty(Name, Data);
    TBytesStream s(Data);
    ReadLangData(s);
    return true;
}

// An empty SectionName with an owner named "MainForm" gives "MainForm"; with no owner the result
// is empty.
std::u16string TDKLanguageController::ActualSectionName() const {
    if (!FSectionName.empty()) return FSectionName;
    return Owner() ? Owner()->Name() : std::u16string();
}

void TDKLanguageController::RefreshEntries(bool bModifyList) {
    // The masks are built from the current lists on every call, so list changes take effect at the
    // next refresh.
    TDKLang_MaskList ignore(FIgnoreList), store(FStoreList);
    FRootCompEntry->UpdateEntries(bModifyList, HasOption(FOptions, dklcoIgnoreEmptyProps),
                                  HasOption(FOptions, dklcoIgnoreNonAlphaProps),
                                  HasOption(FOptions, dklcoIgnoreFontProps), ignore, store);
    WatchMappedComponents();
}

void TDKLanguageController::WatchMappedComponents() {
    // The owner tells only its own components when one of them goes; a component owned by
    // another one of the form is freed without a word to us. Asking each mapped component
    // for its free notice keeps the map from pointing at freed memory.
    auto watch = [this](auto& self, const TDKLang_CompEntry& e) -> void {
        const TDKLang_CompEntries* kids = e.OwnedCompEntries();
        if (!kids) return;
        for (int i = 0; i < kids->Count(); ++i) {
            const TDKLang_CompEntry& child = kids->Items(i);
            // Entries without a component, and the controller's own entry, are skipped; the walk
            // still descends into their children.
            if (child.Component() && child.Component() != this) FreeNotification(child.Component());
            self(self, child);
        }
    };
    watch(watch, *FRootCompEntry);
}

void TDKLanguageController::DoLanguageChanging() {
    if (OnLanguageChanging) OnLanguageChanging(this);
}

void TDKLanguageController::DoLanguageChanged() {
    if (OnLanguageChanged) OnLanguageChanged(this);
}

bool TDKLanguageController::HasLangData() const {
    return FRootCompEntry->Component() && !FRootCompEntry->Component()->Name().empty();
}

void TDKLanguageController::ReadLangData(TBytesStream& Stream) {
    FRootCompEntry->LoadFromDFMResource(Stream);
}

void TDKLanguageController::WriteLangData(TBytesStream& Stream) {
    // Refreshes with bModifyList true so the saved data matches the form's current properties.
    RefreshEntries(true);
    FRootCompEntry->SaveToDFMResource(Stream);
}

void TDKLanguageController::AssignSorted(ui::TStrings& Dest, const ui::TStrings& Source) {
    std::vector<std::u16string> v;
    for (int i = 0; i < Source.Count(); ++i) v.push_back(Source.Strings(i));
    // Sorts case-insensitively, then drops neighbours equal without regard to case: {"b", "A",
    // "a"} keeps one of "A" and "a", and then "b".
    std::sort(v.begin(), v.end(), [](const std::u16string& a, const std::u16string& b) {
        return ui::CompareTextAscii(a, b) < 0;
    });
    v.erase(std::unique(v.begin(), v.end(),
                        [](const std::u16string& a, const std::u16string& b) {
                            return ui::SameTextAscii(a, b);
                        }),
            v.end());
    Dest.Clear();
    for (auto& s : v) Dest.Add(s);
}

void TDKLanguageController::SetIgnoreList(const ui::TStrings& Value) {
    if (&Value != &FIgnoreList) AssignSorted(FIgnoreList, Value);
}

void TDKLanguageController::SetStoreList(const ui::TStrings& Value) {
    if (&Value != &FStoreList) AssignSorted(FStoreList, Value);
}

bool TDKLanguageController::RefreshLangSource() {
    // False, and no refresh, when there is no owner or the owner has no name.
    if (!Owner() || Owner()->Name().empty()) return false;
    RefreshEntries(true);
    return true;
}

void TDKLanguageController::WriteLangSource(ui::TStrings& Strings, TDKLang_TranslationStates) {
    FRootCompEntry->WriteLangSource(Strings);
}

}  // namespace lang
