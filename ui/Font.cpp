/*
 * Implements the font description: a rounding MulDiv, the persisted property table, setters that
 * clamp or mask and then fire OnChange only on a real change, and point/pixel conversion through
 * PixelsPerInch. BeginUpdate and EndUpdate nest and collapse any number of changes into one
 * OnChange, which Assign uses so that copying a font fires at most once.
 */
#include "ui/Font.h"

#include <algorithm>

#include "platform/Platform.h"
#include "ui/ClassBuilder.h"

namespace ui {

// A zero denominator returns -1. The product is taken in 64 bits so it cannot overflow before the
// division. Example: MulDiv(-11, 72, 96) gives p = -792, q = 96, and -((792 + 48) / 96) = -8.
// MulDiv(1, 1, 2) rounds 0.5 up to 1.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
    if (denominator == 0) return -1;
    int64_t p = int64_t(number) * numerator;
    int64_t q = denominator;
    // Flipping both signs keeps q positive for the rounding below.
    if (q < 0) {
        p = -p;
        q = -q;
    }
    int64_t r = p >= 0 ? (p + q / 2) / q : -((-p + q / 2) / q);
    return int32_t(r);
}

const TClassInfo& TFont::StaticClassInfo() {
    static const std::vector<std::u16string> styles = {u"fsBold", u"fsItalic", u"fsUnderline",
                                                       u"fsStrikeOut"};
    // Size is never written because Height carries it, but it can still be read through SetSize.
    // Style maps the four names to bits 1, 2, 4 and 8 in order.
    static const TClassInfo ci =
        TClassBuilder<TFont>(u"TFont", &TPersistent::StaticClassInfo())
            .Int(u"Charset", [](const TFont& f) { return int(f.Charset()); },
                 [](TFont& f, int64_t v) { f.SetCharset(uint8_t(v)); })
            .Color(u"Color", &TFont::Color, &TFont::SetColor)
            .Int(u"Height", &TFont::Height, [](TFont& f, int64_t v) { f.SetHeight(int32_t(v)); })
            .Str(u"Name", &TFont::Name, &TFont::SetName, TTypeKind::tkUString)
            .Enum(u"Pitch", {u"fpDefault", u"fpVariable", u"fpFixed"}, &TFont::Pitch,
                  &TFont::SetPitch)
            .Int(u"Size", &TFont::Size, [](TFont& f, int64_t v) { f.SetSize(int32_t(v)); })
            .Stored([](const TFont&) { return false; })
            .Set(u"Style", styles, &TFont::Style, &TFont::SetStyle)
            .Build();
    return ci;
}

TFont::TFont() {
    if (platform::hasPlatform()) FPixelsPerInch = platform::thePlatform().screen().PixelsPerInch();
    // Falls back to 96 when there is no platform or it reports a non-positive density.
    if (FPixelsPerInch <= 0) FPixelsPerInch = 96;
}

void TFont::Assign(const TPersistent& Source) {
    auto* f = dynamic_cast<const TFont*>(&Source);
    if (!f) return TPersistent::Assign(Source);
    BeginUpdate();
    SetName(f->FName);
    SetHeight(f->FHeight);
    SetStyle(f->FStyle);
    SetPitch(f->FPitch);
    SetColor(f->FColor);
    SetCharset(f->FCharset);
    EndUpdate();
}

// The body ends in a return, so each setter must use it as its last statement. Unchanged values
// fire nothing.
#define TOVRA_FONT_SET(field, v) \
    if (field == (v)) return;    \
    field = (v);                 \
    Changed();

void TFont::SetName(const std::u16string& v) { TOVRA_FONT_SET(FName, v) }
void TFont::SetHeight(int32_t v) {
    v = std::clamp(v, -MaxFontHeight, MaxFontHeight);
    TOVRA_FONT_SET(FHeight, v)
}
// Only the four style bits are kept.
void TFont::SetStyle(TFontStyles v) { TOVRA_FONT_SET(FStyle, v & 15u) }
void TFont::SetPitch(TFontPitch v) { TOVRA_FONT_SET(FPitch, v) }
void TFont::SetColor(TColor v) { TOVRA_FONT_SET(FColor, v) }
void TFont::SetCharset(uint8_t v) { TOVRA_FONT_SET(FCharset, v) }

// The default height of -11 at 96 ppi gives -MulDiv(-11, 72, 96) = 8 points; a positive cell
// height gives a negative size.
int32_t TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
void TFont::SetSize(int32_t points) {
    // MulDiv in 64 bits, clamped before it narrows: a size from a damaged settings file must
    // not wrap around to some other height.
    int64_t p = int64_t(points) * FPixelsPerInch;
    // Example: 8 points at 96 ppi gives p = 768 and h = 804 / 72 = 11, so the height becomes -11.
    // A million points clamps to -4096.
    int64_t h = p >= 0 ? (p + 36) / 72 : -((-p + 36) / 72);
    SetHeight(-int32_t(std::clamp<int64_t>(h, -MaxFontHeight, MaxFontHeight)));
}

bool TFont::operator==(const TFont& o) const {
    // PixelsPerInch and OnChange take no part in the comparison.
    return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FPitch == o.FPitch &&
           FColor == o.FColor && FCharset == o.FCharset;
}

void TFont::Changed() {
    if (FUpdateCount > 0) {
        FChangedWhileSuspended = true;
        return;
    }
    if (OnChange) OnChange(this);
}

void TFont::EndUpdate() {
    // An EndUpdate with the count already at zero does nothing. Only the outermost EndUpdate
    // fires, and only if something changed.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedWhileSuspended) {
        FChangedWhileSuspended = false;
        if (OnChange) OnChange(this);
    }
}

}  // namespace ui
