/*
 * Keeps the process-wide registry of translations and the controllers they are applied to.
 * Translation sources (resources, files, byte streams) are listed per language ID in
 * TDKLang_LangResources; the default language has no entry there and sits at index 0 of the
 * manager's language list. Choosing a language loads that source into a TDKLang_CompTranslations
 * under the lock, then pushes it to the constants and to each registered controller after the
 * write guard ends. Controllers are tracked with a serial, so a walk over them can skip ones freed
 * by event handlers. One manager is created on first use through LangManager and dropped by
 * ResetLangManager.
 */
#include "lang/DKLangManager.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "lang/DKL_LanguageCodes.h"
#include "lang/DKLangController.h"
#include "platform/Platform.h"
#include "ui/Text.h"

namespace lang {

bool DKLang_IsDesignTime = false;

// ---- Sources ----

TDKLang_LangResource& TDKLang_LangResources::Reset(uint32_t wLangID, TDKLang_LangResourceKind Kind,
                                                   int& Index) {
    // Each language ID has at most one entry: registering an ID again reuses its slot and index,
    // so the last registration wins.
    Index = IndexOfLangID(wLangID);
    if (Index < 0) {
        FItems.push_back(std::make_unique<TDKLang_LangResource>());
        Index = Count() - 1;
    }
    TDKLang_LangResource& r = *FItems[std::size_t(Index)];
    // Every field is reset, so an entry that switches kind, say from a file to a stream, keeps no
    // name or resource ID from before.
    r.Kind = Kind;
    r.Instance = 0;
    r.Stream.reset();
    r.wsName.clear();
    r.iResID = 0;
    r.wLangID = wLangID;
    return r;
}

int TDKLang_LangResources::Add(TBytesStream& Stream, uint32_t wLangID) {
    int i;
    TDKLang_LangResource& r = Reset(wLangID, dklrkStream, i);
    try {
        // A new stream owned by the list is built from the caller's bytes.
        r.Stream = std::make_unique<TBytesStream>(Stream.Bytes());
    } catch (const std::bad_alloc&) {
        r.Stream.reset();  // left without data; loading it reports that
    }
    // The caller's stream is left at its end, as if it had been read.
    Stream.SetPosition(Stream.Size());
    return i;
}

int TDKLang_LangResources::Add(const std::u16string& wsName, uint32_t wLangID) {
    int i;
    Reset(wLangID, dklrkFile, i).wsName = wsName;
    return i;
}

int TDKLang_LangResources::Add(uintptr_t Instance, const std::u16string& wsName, uint32_t wLangID) {
    int i;
    TDKLang_LangResource& r = Reset(wLangID, dklrkResName, i);
    r.Instance = Instance;
    r.wsName = wsName;
    return i;
}

int TDKLang_LangResources::Add(uintptr_t Instance, int32_t iResID, uint32_t wLangID) {
    int i;
    TDKLang_LangResource& r = Reset(wLangID, dklrkResID, i);
    r.Instance = Instance;
    r.iResID = iResID;
    return i;
}

// Linear search; -1 when the ID has no entry.
int TDKLang_LangResources::IndexOfLangID(uint32_t wLangID) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->wLangID == wLangID) return int(i);
    return -1;
}

TDKLang_LangResource* TDKLang_LangResources::FindLangID(uint32_t wLangID) const {
    int i = IndexOfLangID(wLangID);
    return i < 0 ? nullptr : FItems[std::size_t(i)].get();
}

TDKLang_LangResource& TDKLang_LangResources::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw ui::EListError(u"List index out of bounds (%d)", {Index});
    return *FItems[std::size_t(Index)];
}

// ---- Manager ----

TDKLanguageManager::TDKLanguageManager() {
    // Throws before anything is built when the design-time flag is set.
    if (DKLang_IsDesignTime)
        throw ui::EDKLangError(u"Call to LangManager() is allowed at runtime only");
    FLock = std::make_unique<TDKLang_MREWLock>();
    FConstants = std::make_unique<TDKLang_Constants>();
    FLangResources = std::make_unique<TDKLang_LangResources>();
    try {
        FConstants->LoadFromResource(0, u"DKLANG_CONSTS");
    } catch (const ui::Exception&) {
        // A damaged resource keeps the constants read before the damage; the program runs on.
    }
    // Runs the apply pass with no translation, so the constants and any controllers are given null
    // before any language is chosen.
    ApplyTranslations(nullptr);
}

TDKLanguageManager::~TDKLanguageManager() {
    // The lock is released last, after the members it guards.
    FConstants.reset();
    FControllers.clear();
    FLangResources.reset();
    FLock.reset();
}

int TDKLanguageManager::ScanLanguageFolder(const std::u16string& wsDir, const std::u16string& wsMask,
                                           bool bRecursive) {
    std::u16string path = wsDir;
    // Adds '/' unless the path already ends in either separator; an empty folder becomes "/".
    if (path.empty() || (path.back() != u'/' && path.back() != u'\\')) path += u'/';
    auto& fs = platform::thePlatform().fileSystem();
    // Counts the files registered, including those found in sub-folders.
    int count = 0;
    // One file that cannot be read must not hide the others: the scan goes on and reports
    // the first error at its end.
    std::exception_ptr firstError;
    auto each = [&](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
            if (!firstError) firstError = std::current_exception();
        }
    };
    // Each file is registered on its own; a failure is kept and the loop goes on.
    for (const std::u16string& name : fs.FindFiles(path, wsMask))
        each([&] {
            if (RegisterTranslationFile(path + name)) ++count;
        });
    if (bRecursive)
        for (const std::u16string& name : fs.FindDirectories(path))
            if (!name.empty() && name[0] != u'.' && ui::MatchesMask(wsMask, name))
                each([&] { count += ScanLanguageFolder(path + name, wsMask, true); });
    // Files registered before the error stay registered when it is rethrown.
    if (firstError) std::rethrow_exception(firstError);
    return count;
}

bool TDKLanguageManager::RegisterTranslationFile(const std::u16string& wsFileName) {
    TWriteGuard g(*FLock);
    // A missing file is not an error: the result is false and nothing is registered.
    if (!platform::thePlatform().fileSystem().FileExists(wsFileName)) return false;
    uint32_t id;
    {
        TDKLang_CompTranslations tr;
        // Only the header is parsed here; the translation itself is read later, when the language
        // is chosen.
        tr.Text_LoadFromFile(wsFileName, true);
        // A missing or non-numeric LANGID gives 0, and the file is refused.
        id = uint32_t(StrToIntDef(ParamValue(tr.Params(), u"LANGID"), 0));
    }
    if (id == 0) return false;
    // A file for the default language counts as registered (true) but adds no entry, since index 0
    // already stands for that language.
    if (id != FDefaultLanguageID) FLangResources->Add(wsFileName, id);
    return true;
}

int TDKLanguageManager::RegisterTranslationStream(TBytesStream& Stream, uint32_t wLangID) {
    TWriteGuard g(*FLock);
    return FLangResources->Add(Stream, wLangID);
}

int TDKLanguageManager::LanguageCount() {
    TReadGuard g(*FLock);
    // One more than the entries: index 0 is the default language.
    return FLangResources->Count() + 1;
}

uint32_t TDKLanguageManager::LanguageIdAt(int Index) {
    TReadGuard g(*FLock);
    if (Index == 0) return FDefaultLanguageID;
    // Index k maps to entry k-1; an index past the end, or a negative one, makes Items throw
    // EListError.
    return FLangResources->Items(Index - 1).wLangID;
}

std::u16string TDKLanguageManager::LanguageNameAt(int Index) {
    return GetLangName(LanguageIdAt(Index));
}

uint32_t TDKLanguageManager::CurrentLanguageId() {
    TReadGuard g(*FLock);
    return FCurrentLanguageID;
}

uint32_t TDKLanguageManager::DefaultLanguageId() {
    TReadGuard g(*FLock);
    return FDefaultLanguageID;
}

void TDKLanguageManager::SetCurrentLanguageId(uint32_t wLangID) {
    std::unique_ptr<TDKLang_CompTranslations> tr;
    bool changed;
    {
        TWriteGuard g(*FLock);
        // Null for the default language or for an ID with no entry; either way the default
        // language is chosen.
        tr = LoadTranslationFor(wLangID);
        if (!tr) wLangID = DefaultLanguageId();
        changed = wLangID != FCurrentLanguageID;
        if (changed) FCurrentLanguageID = wLangID;
    }
    // Translations are applied after the write guard ends, so controller handlers run without the
    // write lock held; choosing the current language again does nothing.
    if (changed) ApplyTranslations(tr.get());
}

std::u16string TDKLanguageManager::ConstantText(std::u16string_view wsName) {
    TReadGuard g(*FLock);
    return FConstants->GetValues(wsName);
}

void TDKLanguageManager::AddController(TDKLanguageController* Controller) {
    TWriteGuard g(*FLock);
    // Serials grow with each registration, so a freed controller and another registered later at
    // the same address are told apart.
    FControllers.push_back({Controller, FNextSerial++});
}

void TDKLanguageManager::RemoveController(TDKLanguageController* Controller) {
    TWriteGuard g(*FLock);
    auto it = std::find_if(FControllers.begin(), FControllers.end(),
                           [&](const Registration& r) { return r.Controller == Controller; });
    // Only the first matching registration is removed.
    if (it != FControllers.end()) FControllers.erase(it);
}

// Matches the pointer and the serial together.
bool TDKLanguageManager::IsRegistered(const Registration& R) const {
    return std::any_of(FControllers.begin(), FControllers.end(), [&](const Registration& r) {
        return r.Controller == R.Controller && r.Serial == R.Serial;
    });
}

void TDKLanguageManager::ApplyCurrentLanguage(TDKLanguageController* Controller) {
    TReadGuard g(*FLock);
    // In the default language nothing is loaded or applied.
    if (FCurrentLanguageID == DefaultLanguageId()) return;
    // The current translation is loaded anew for this one controller.
    if (auto tr = LoadTranslationFor(FCurrentLanguageID)) ApplyToController(tr.get(), Controller);
}

std::unique_ptr<TDKLang_CompTranslations> TDKLanguageManager::LoadTranslationFor(uint32_t wLangID) {
    // Null also when the ID has no entry; SetCurrentLanguageId reads null as a fall back to the
    // default.
    if (wLangID == DefaultLanguageId()) return nullptr;
    TReadGuard g(*FLock);
    TDKLang_LangResource* r = FLangResources->FindLangID(wLangID);
    if (!r) return nullptr;
    auto tr = std::make_unique<TDKLang_CompTranslations>();
    switch (r->Kind) {
        // The entry is read afresh on each call, so a file that changed on disk is picked up on
        // the next choice of that language.
        case dklrkResName: tr->Text_LoadFromResource(r->Instance, r->wsName); break;
        case dklrkResID: tr->Text_LoadFromResource(r->Instance, r->iResID); break;
        case dklrkFile: tr->Text_LoadFromFile(r->wsName); break;
        case dklrkStream:
            if (!r->Stream)
                throw ui::EDKLangError(u"The translation of language %u has no data", {wLangID});
            tr->Text_LoadFromStream(*r->Stream);
            break;
    }
    return tr;
}

void TDKLanguageManager::ApplyTranslations(const TDKLang_CompTranslations* Translations) {
    TReadGuard g(*FLock);
    FConstants->TranslateFrom(Translations ? &Translations->Constants() : nullptr);
    // Event handlers may free or create controllers: walk the ones registered now, skipping
    // any freed meanwhile. One created meanwhile took the current language when it loaded.
    const std::vector<Registration> walk = FControllers;
    for (const Registration& r : walk) {
        if (!IsRegistered(r)) continue;
        ApplyToController(Translations, r.Controller);
    }
}

void TDKLanguageManager::ApplyToController(const TDKLang_CompTranslations* Translations,
                                           TDKLanguageController* Controller) {
    auto find = [&] {
        auto it = std::find_if(FControllers.begin(), FControllers.end(),
                               [&](const Registration& r) { return r.Controller == Controller; });
        // A controller not in the list gets serial 0, and alive() then always holds for it.
        return it == FControllers.end() ? Registration{Controller, 0} : *it;
    };
    const Registration reg = find();
    auto alive = [&] { return reg.Serial == 0 || IsRegistered(reg); };

    // DoLanguageChanging runs before the section is looked up; if the controller is unregistered
    // during it, nothing more is done.
    Controller->DoLanguageChanging();
    if (!alive()) return;  // its own handler freed it
    try {
        const TDKLang_CompTranslation* section = nullptr;
        if (Translations) {
            std::u16string name = Controller->ActualSectionName();
            section = Translations->FindComponentName(name);
            // Trace for "Form1_Panel_2": FindComponentName tries it and then "Form1_Panel"
            // (numeric suffix dropped); if both fail, the loop cuts at the last '_' to
            // "Form1_Panel", then to "Form1", stopping when a section is found or no '_' is left.
            for (auto us = name.rfind(u'_'); !section && us != std::u16string::npos;
                 us = name.rfind(u'_')) {
                name.resize(us);
                section = Translations->FindComponentName(name);
            }
        }
        // With no translation or no matching section, null is applied.
        Controller->RootCompEntry().ApplyTranslation(section);
    } catch (...) {
        // DoLanguageChanged also runs when applying throws, so the changing and changed calls stay
        // paired, and the error then goes on to the caller.
        if (alive()) Controller->DoLanguageChanged();
        throw;
    }
    if (alive()) Controller->DoLanguageChanged();
}

// ---- The process-wide instance ----

namespace {
std::mutex& InstanceMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<TDKLanguageManager>& Instance() {
    static std::unique_ptr<TDKLanguageManager> p;
    return p;
}
}  // namespace

TDKLanguageManager& LangManager() {
    std::lock_guard l(InstanceMutex());
    auto& p = Instance();
    // Created lazily under the mutex, so two first callers get the same manager.
    if (!p) p = std::make_unique<TDKLanguageManager>();
    return *p;
}

TDKLanguageManager* LangManagerIfCreated() {
    std::lock_guard l(InstanceMutex());
    return Instance().get();
}

void ResetLangManager() {
    std::unique_ptr<TDKLanguageManager> old;
    {
        std::lock_guard l(InstanceMutex());
        // The manager leaves the slot under the mutex but is destroyed when old goes out of scope,
        // after the lock is released, so its destructor can call LangManagerIfCreated, which then
        // returns null, without blocking on the same mutex.
        old = std::move(Instance());
    }
}

// These free functions forward to the shared manager, creating it if needed.
int ScanLanguageFolder(const std::u16string& wsDir, const std::u16string& wsMask, bool bRecursive) {
    return LangManager().ScanLanguageFolder(wsDir, wsMask, bRecursive);
}
int LanguageCount() { return LangManager().LanguageCount(); }
uint32_t LanguageIdAt(int Index) { return LangManager().LanguageIdAt(Index); }
std::u16string LanguageNameAt(int Index) { return LangManager().LanguageNameAt(Index); }
uint32_t CurrentLanguageId() { return LangManager().CurrentLanguageId(); }
uint32_t DefaultLanguageId() { return LangManager().DefaultLanguageId(); }
void SetCurrentLanguageId(uint32_t wLangID) { LangManager().SetCurrentLanguageId(wLangID); }
std::u16string ConstantText(std::u16string_view wsName) { return LangManager().ConstantText(wsName); }

}  // namespace lang
