/*
 * Declares the controller component together with its options, kept as a bit set of the option
 * numbers. The ignore and store lists, the section name and the two change events are its streamed
 * settings. Its language-source interface hands the manager a section name and the source text of
 * its entry tree. The root entry is created by the constructor and is never null, so its reference
 * getter needs no check.
 */
#pragma once
// The language controller: a non-visual component that carries its form's property map,
// registers with the language manager and retranslates the form at every switch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/DKLangConstants.h"
#include "lang/DKLangPropMaps.h"
#include "ui/Classes.h"
#include "ui/StringList.h"

namespace lang {

// These values are bit positions, not masks: option x is tested as bit x of the set.
enum TDKLanguageControllerOption : uint32_t {
    dklcoAutoSaveLangSource = 0,
    dklcoIgnoreEmptyProps = 1,
    dklcoIgnoreNonAlphaProps = 2,
    dklcoIgnoreFontProps = 3
};
// Bit i = option i.
using TDKLanguageControllerOptions = uint32_t;
// All four bits set; a controller starts with every option on.
constexpr TDKLanguageControllerOptions dklcoDefault = 0xF;
// For o = 5 (bits 0 and 2) and dklcoIgnoreNonAlphaProps: (5 >> 2) & 1 = 1, so true.
constexpr bool HasOption(TDKLanguageControllerOptions o, TDKLanguageControllerOption x) {
    return (o >> x) & 1u;
}

class TDKLanguageController : public ui::TComponent, public IDKLang_LanguageSourceObject {
    TOVRA_CLASS(TDKLanguageController)
public:
    explicit TDKLanguageController(ui::TComponent* AOwner);
    ~TDKLanguageController() override;

    void Loaded() override;
    void Notification(ui::TComponent* AComponent, ui::TOperation Operation) override;
    // "LangData" from the form reader.
    bool ReadBinaryProperty(const std::u16string& Name, const std::vector<uint8_t>& Data) override;

    std::u16string ActualSectionName() const;
    TDKLang_CompEntry& RootCompEntry() { return *FRootCompEntry; }
    void RefreshEntries(bool bModifyList);
    void DoLanguageChanging();
    void DoLanguageChanged();

    bool HasLangData() const;
    void ReadLangData(TBytesStream& Stream);
    void WriteLangData(TBytesStream& Stream);

    ui::TStrings* IgnoreList() { return &FIgnoreList; }
    void SetIgnoreList(const ui::TStrings& Value);
    ui::TStrings* StoreList() { return &FStoreList; }
    void SetStoreList(const ui::TStrings& Value);
    TDKLanguageControllerOptions Options() const { return FOptions; }
    // Bits above the four options are dropped: 0x1F is stored as 0xF.
    void SetOptions(TDKLanguageControllerOptions Value) { FOptions = Value & dklcoDefault; }
    const std::u16string& SectionName() const { return FSectionName; }
    void SetSectionName(const std::u16string& Value) { FSectionName = Value; }

    ui::TNotifyEvent OnLanguageChanging;
    ui::TNotifyEvent OnLanguageChanged;

    bool RefreshLangSource() override;
    void WriteLangSource(ui::TStrings& Strings, TDKLang_TranslationStates States) override;
    std::u16string GetLangSourceSectionName() override { return ActualSectionName(); }

private:
    void WatchMappedComponents();
    bool Designing() const { return ComponentState() & ui::csDesigning; }
    // Sorted, duplicates dropped.
    static void AssignSorted(ui::TStrings& Dest, const ui::TStrings& Source);

    ui::TStrings FIgnoreList;
    TDKLanguageControllerOptions FOptions = dklcoDefault;
    std::unique_ptr<TDKLang_CompEntry> FRootCompEntry;
    std::u16string FSectionName;
    ui::TStrings FStoreList;
    // True only when the constructor added the controller to the manager.
    bool FRegistered = false;
};

}  // namespace lang
