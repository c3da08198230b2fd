/*
 * Holds the persisted property tables for the offset options and the text tray icon, and the
 * icon's redraw path. Each TTextTrayIcon setter ends by calling Draw. Draw paints the text face
 * into FTextBitmap through PaintText. If a background picture is set, it merges the text with it;
 * otherwise it turns the bitmap into an icon. It repaints at the tray's scale when that is above 1
 * and hands the result to SetIcon. The font and offset options report their own changes through
 * OnChange handlers that the constructor wires to Draw.
 */
#include "tray/TextTrayIcon.h"

#include "platform/Platform.h"
#include "ui/ClassBuilder.h"

namespace tray {

const ui::TClassInfo& TOffsetOptions::StaticClassInfo() {
    // Built once on the first call as a function-local static. Each Stored predicate writes a
    // property only when it is non-zero, so the default of 0 is left out of the file.
    static const ui::TClassInfo ci =
        ui::TClassBuilder<TOffsetOptions>(u"TOffsetOptions", &ui::TPersistent::StaticClassInfo())
            .Int(u"OffsetX", &TOffsetOptions::OffsetX,
                 [](TOffsetOptions& o, int64_t v) { o.SetOffsetX(int32_t(v)); })
            .Stored([](const TOffsetOptions& o) { return o.OffsetX() != 0; })
            .Int(u"OffsetY", &TOffsetOptions::OffsetY,
                 [](TOffsetOptions& o, int64_t v) { o.SetOffsetY(int32_t(v)); })
            .Stored([](const TOffsetOptions& o) { return o.OffsetY() != 0; })
            .Int(u"LineDistance", &TOffsetOptions::LineDistance,
                 [](TOffsetOptions& o, int64_t v) { o.SetLineDistance(int32_t(v)); })
            .Stored([](const TOffsetOptions& o) { return o.LineDistance() != 0; })
            .Other(u"OnChange", ui::TTypeKind::tkMethod)
            .Build();
    return ci;
}

void TOffsetOptions::Assign(const ui::TPersistent& Source) {
    // Goes through the setters, so each field that differs fires Changed, which means up to three
    // OnChange calls. Sources of any other type fall back to the base Assign.
    if (auto* o = dynamic_cast<const TOffsetOptions*>(&Source)) {
        SetOffsetX(o->FOffsetX);
        SetOffsetY(o->FOffsetY);
        SetLineDistance(o->FLineDistance);
        return;
    }
    ui::TPersistent::Assign(Source);
}

void TOffsetOptions::SetOffsetX(int32_t Value) {
    // An unchanged value returns before Changed, so assigning the same offsets causes no redraw.
    if (Value == FOffsetX) return;
    FOffsetX = Value;
    Changed();
}

void TOffsetOptions::SetOffsetY(int32_t Value) {
    if (Value == FOffsetY) return;
    FOffsetY = Value;
    Changed();
}

void TOffsetOptions::SetLineDistance(int32_t Value) {
    if (Value == FLineDistance) return;
    FLineDistance = Value;
    Changed();
}

// OnChange may be empty, for instance while SetOptions has taken it away.
void TOffsetOptions::Changed() {
    if (OnChange) OnChange(this);
}

const ui::TClassInfo& TTextTrayIcon::StaticClassInfo() {
    using B = ui::TClassBuilder<TTextTrayIcon>;
    // Color and BorderColor are stored only when they differ from the constructor's defaults. A
    // BackgroundIcon value that is not an icon arrives as null and clears the background. Font and
    // Options values of the wrong type are ignored.
    static const ui::TClassInfo ci =
        B(u"TTextTrayIcon", &TCoolTrayIcon::StaticClassInfo())
            .Obj(u"BackgroundIcon",
                 [](TTextTrayIcon& t) -> ui::TObject* { return t.BackgroundIcon(); },
                 [](TTextTrayIcon& t, ui::TObject* v) {
                     t.SetBackgroundIcon(dynamic_cast<ui::TIcon*>(v));
                 })
            .Str(u"Text", &TTextTrayIcon::Text, &TTextTrayIcon::SetText)
            .Obj(u"Font", [](TTextTrayIcon& t) -> ui::TObject* { return t.Font(); },
                 [](TTextTrayIcon& t, ui::TObject* v) {
                     if (auto* f = dynamic_cast<ui::TFont*>(v)) t.SetFont(f);
                 })
            .Color(u"Color", &TTextTrayIcon::Color, &TTextTrayIcon::SetColor)
            .Stored([](const TTextTrayIcon& t) { return t.Color() != ui::clBtnFace; })
            .Bool(u"Border", &TTextTrayIcon::Border, &TTextTrayIcon::SetBorder)
            .Color(u"BorderColor", &TTextTrayIcon::BorderColor, &TTextTrayIcon::SetBorderColor)
            .Stored([](const TTextTrayIcon& t) { return t.BorderColor() != ui::clBlack; })
            .Obj(u"Options", [](TTextTrayIcon& t) -> ui::TObject* { return t.Options(); },
                 [](TTextTrayIcon& t, ui::TObject* v) {
                     if (auto* o = dynamic_cast<TOffsetOptions*>(v)) t.SetOptions(o);
                 })
            .Creatable()
            .Build();
    return ci;
}

// The font takes the screen's pixels per inch so that Size converts at the screen's density. Both
// OnChange handlers capture this, but they live in members the icon owns, so they are freed with
// it.
TTextTrayIcon::TTextTrayIcon(ui::TComponent* AOwner) : TCoolTrayIcon(AOwner) {
    FBackgroundIcon = std::make_unique<ui::TIcon>();
    FFont = std::make_unique<ui::TFont>();
    FFont->SetPixelsPerInch(platform::thePlatform().screen().PixelsPerInch());
    FFont->OnChange = [this](ui::TObject*) { Draw(); };
    FColor = ui::clBtnFace;
    FBorderColor = ui::clBlack;
    FOffsetOptions = std::make_unique<TOffsetOptions>();
    FOffsetOptions->OnChange = [this](ui::TObject*) { Draw(); };
}

// Font and options are freed first, so Draw's null guard stops any redraw raised afterwards.
// Destructors are noexcept by default, so an exception escaping the background reset would call
// std::terminate; the catch swallows it.
TTextTrayIcon::~TTextTrayIcon() {
    FFont.reset();
    FOffsetOptions.reset();
    try {
        FBackgroundIcon.reset();
    } catch (...) {
    }
}

void TTextTrayIcon::Loaded() { TCoolTrayIcon::Loaded(); }

bool TTextTrayIcon::ReadBinaryProperty(const std::u16string& Name,
                                       const std::vector<uint8_t>& Data) {
    // The picture stored with the window only shows until the first redraw replaces it.
    if (ui::SameTextAscii(Name, u"Icon.Data") || ui::SameTextAscii(Name, u"BackgroundIcon.Data"))
        return true;
    // The two picture names above return true without reading Data; every other name goes to the
    // base reader.
    return TCoolTrayIcon::ReadBinaryProperty(Name, Data);
}

void TTextTrayIcon::SetBackgroundIcon(const ui::TIcon* Value) {
    // A null Value clears the background, so Draw takes the plain path without a background.
    if (Value)
        FBackgroundIcon->Assign(*Value);
    else
        FBackgroundIcon->Clear();
    Draw();
}

void TTextTrayIcon::SetText(const std::u16string& Value) {
    FText = Value;
    Draw();
}

void TTextTrayIcon::SetFont(const ui::TFont* Value) {
    // A differing font fires FFont's OnChange, which calls Draw, and then Draw runs again here. A
    // null Value leaves the font as it is but still redraws.
    if (Value) FFont->Assign(*Value);
    Draw();
}

void TTextTrayIcon::SetColor(ui::TColor Value) {
    // No comparison with the old value is made here, so setting the same colour still redraws.
    FColor = Value;
    Draw();
}

void TTextTrayIcon::SetBorder(bool Value) {
    FBorder = Value;
    Draw();
}

void TTextTrayIcon::SetBorderColor(ui::TColor Value) {
    FBorderColor = Value;
    Draw();
}

void TTextTrayIcon::SetOptions(const TOffsetOptions* Value) {
    if (Value) {
        // Copied without the per-field redraws: one redraw follows.
        auto notice = std::move(FOffsetOptions->OnChange);
        // A moved-from std::function is valid but unspecified, so it is set to null explicitly. A
        // null Value skips the copy but still redraws.
        FOffsetOptions->OnChange = nullptr;
        FOffsetOptions->Assign(*Value);
        FOffsetOptions->OnChange = std::move(notice);
    }
    Draw();
}

TTextFace TTextTrayIcon::Face() const {
    TTextFace face;
    face.Text = FText;
    // Borrowed from FFont, so the face is only valid while this icon lives.
    face.Font = FFont.get();
    face.Color = FColor;
    face.Border = FBorder;
    face.BorderColor = FBorderColor;
    face.OffsetX = FOffsetOptions->OffsetX();
    face.OffsetY = FOffsetOptions->OffsetY();
    face.LineDistance = FOffsetOptions->LineDistance();
    return face;
}

void TTextTrayIcon::PaintText() {
    // PaintTextBitmap's result becomes the key colour that Draw passes on to the icon conversion
    // or the merge.
    FInvertTextColor = PaintTextBitmap(Face(), FTextBitmap, platform::thePlatform().rasterizer());
}

void TTextTrayIcon::Draw() {
    if (!FFont || !FOffsetOptions || !FBackgroundIcon) return;  // still being built or freed
    // Each redraw switches cycling off before painting.
    SetCycleIcons(false);
    PaintText();
    ui::TIcon picture;
    if (!FBackgroundIcon->Empty()) {
        picture.SetImage(
            MergeWithBackgroundImage(FTextBitmap, FInvertTextColor, FBackgroundIcon->Image()));
    } else {
        // With no background and a Color other than clNone, the key is dropped and the bitmap
        // converts with no transparent colour. With clNone, the key from PaintTextBitmap is kept.
        if (FColor != ui::clNone) FInvertTextColor = ui::clNone;
        // If the conversion fails, the previous icon stays shown.
        if (!BitmapToIcon(FTextBitmap.Pixels.data(), picture, FInvertTextColor)) return;
    }
    // A high-DPI tray shows the face drawn at its own pixel size, not the 16x16 one enlarged.
    double scale = platform::thePlatform().notifyArea().IconScale();
    // The face is painted again from Face rather than scaled from picture. The background image is
    // passed only when it is not empty.
    if (scale > 1.0)
        picture.SetImage(PaintScaledFaceImage(
            Face(), scale, FInvertTextColor,
            FBackgroundIcon->Empty() ? nullptr : &FBackgroundIcon->Image(),
            platform::thePlatform().rasterizer()));
    SetIcon(&picture);
}

}  // namespace tray

namespace {
// The form reader creates tray icons by class name.
const bool registered = (ui::RegisterClass(tray::TCoolTrayIcon::StaticClassInfo()),
                         ui::RegisterClass(tray::TTextTrayIcon::StaticClassInfo()), true);
}  // namespace
