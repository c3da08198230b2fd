/*
 * Reads and writes translation text: a header of name=value parameters, then one [section] per
 * component whose lines map numeric property IDs to values, and a [$CONSTANTS] section of named
 * values. Loading decodes the bytes by their byte-order mark, cuts them at the first NUL, splits
 * them into lines and parses the lines one by one; values pass through the control-character codec
 * in both directions. Sections keep their entries sorted by ID, and section lookup ignores case
 * and falls back from a numeric '_' suffix. When only the parameters are wanted, files are read
 * only as far as their header.
 */
#include "lang/DKLangTranslations.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <new>

#include "lang/SortedFind.h"
#include "platform/Platform.h"
#include "ui/Text.h"

namespace lang {

// ---- Sections ----

int TDKLang_CompTranslation::Add(int32_t iID, const std::u16string& wsValue,
                                 TDKLang_TranslationStates TranStates) {
    int idx;
    // FindID leaves idx where the ID belongs, so inserting there keeps FItems ordered by iID; a
    // repeated ID throws instead.
    if (FindID(iID, idx))
        throw ui::EDKLangError(u"Duplicate property value translation ID (%d)", {int(iID)});
    FItems.insert(FItems.begin() + idx, TDKLang_PropValueTranslation{iID, wsValue, TranStates});
    return idx;
}

bool TDKLang_CompTranslation::FindID(int32_t iID, int& iIndex) const {
    return FindSorted(
        Count(),
        [&](int i) {
            int32_t v = FItems[std::size_t(i)].iID;
            // Three-way comparison of the entry at i with the wanted ID, as FindSorted needs.
            return v < iID ? -1 : v == iID ? 0 : 1;
        },
        iIndex);
}

int TDKLang_CompTranslation::IndexOfID(int32_t iID) const {
    int idx;
    return FindID(iID, idx) ? idx : -1;
}

const TDKLang_PropValueTranslation* TDKLang_CompTranslation::FindPropByID(int32_t iID) const {
    int idx = IndexOfID(iID);
    return idx < 0 ? nullptr : &FItems[std::size_t(idx)];
}

const TDKLang_PropValueTranslation& TDKLang_CompTranslation::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw ui::EListError(u"List index out of bounds (%d)", {Index});
    return FItems[std::size_t(Index)];
}

// ---- Parameters ----

namespace {
// Finds the first line whose part before its first '=' equals the name, ignoring case; lines with
// no '=' never match.
int IndexOfParam(const ui::TStrings& Params, std::u16string_view wsName) {
    for (int i = 0; i < Params.Count(); ++i) {
        const std::u16string& line = Params.Strings(i);
        auto eq = line.find(u'=');
        if (eq != std::u16string::npos && ui::SameText(std::u16string_view(line).substr(0, eq), wsName))
            return i;
    }
    return -1;
}
}  // namespace

std::u16string ParamValue(const ui::TStrings& Params, std::u16string_view wsName) {
    int i = IndexOfParam(Params, wsName);
    if (i < 0) return {};
    const std::u16string& line = Params.Strings(i);
    // Everything after the first '=' is the value, so "LANGID=7" gives "7" and "a=b=c" looked up
    // as "a" gives "b=c"; an absent name gives an empty string, the same as an empty value.
    return line.substr(line.find(u'=') + 1);
}

void SetParamValue(ui::TStrings& Params, std::u16string_view wsName, const std::u16string& wsValue) {
    int i = IndexOfParam(Params, wsName);
    // An empty value removes the parameter rather than storing "name=".
    if (wsValue.empty()) {
        if (i >= 0) Params.Delete(i);
        return;
    }
    std::u16string line = std::u16string(wsName) + u"=" + wsValue;
    // An existing line is replaced in place; the stored name takes the spelling passed here.
    if (i >= 0)
        Params.SetStrings(i, line);
    else
        Params.Add(line);
}

// ---- Codec ----

std::u16string EncodeControlChars(std::u16string_view ws) {
    std::u16string r;
    r.reserve(ws.size());
    for (std::size_t i = 0; i < ws.size(); ++i) {
        char16_t c = ws[i];
        switch (c) {
            case u'\t': r += u"\\t"; break;
            case u'\n':
            case u'\r': {
                r += u"\\n";
                // A line break of either pair order is one "\n".
                char16_t other = c == u'\n' ? u'\r' : u'\n';
                // So CR LF, LF CR, a lone CR and a lone LF each become backslash n, while two LFs
                // in a row stay two.
                if (i + 1 < ws.size() && ws[i + 1] == other) ++i;
                break;
            }
            // A backslash is doubled, so decoding cannot mistake it for the start of an escape.
            case u'\\': r += u"\\\\"; break;
            default:
                if (c < 32)
                    r += ui::Format(u"\\%.2d", {int(c)});
                else
                    r += c;
        }
    }
    return r;
}

std::u16string DecodeControlChars(std::u16string_view ws) {
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    std::u16string r;
    r.reserve(ws.size());
    std::size_t i = 0;
    while (i < ws.size()) {
        char16_t c = ws[i];
        // A plain character, or a backslash that ends the text, is copied as it is.
        if (c != u'\\' || i + 1 >= ws.size()) {
            r += c;
            ++i;
            continue;
        }
        char16_t n = ws[i + 1];
        // Two digits make one character, so backslash 27 gives code 27; a single digit is no
        // escape, so backslash 5x stays as it is.
        if (digit(n) && i + 2 < ws.size() && digit(ws[i + 2])) {
            r += char16_t((n - u'0') * 10 + (ws[i + 2] - u'0'));
            i += 3;
        } else if (n == u'\\') {
            r += u'\\';
            i += 2;
        } else if (n == u'n') {
            // The line break decodes as CR LF, whatever pair it was encoded from.
            r += u"\r\n";
            i += 2;
        } else if (n == u't') {
            r += u'\t';
            i += 2;
        } else {
            r += u'\\';  // not an escape: the next character is read as it is
            ++i;
        }
    }
    return r;
}

// ---- Reader ----

namespace {
// The bytes as text by their byte-order mark (UTF-8, UTF-16 either way, else the ANSI code page).
std::u16string DecodeAll(const std::vector<uint8_t>& b) {
    std::u16string t;
    std::size_t n = b.size();
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        t = ui::FromUtf8(std::string_view(reinterpret_cast<const char*>(b.data()) + 3, n - 3));
    } else if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        bool le = b[0] == 0xFF;
        t.reserve((n - 2) / 2);
        for (std::size_t i = 2; i + 1 < n; i += 2)  // an odd last byte is no character
            t += le ? char16_t(b[i] | (b[i + 1] << 8)) : char16_t((b[i] << 8) | b[i + 1]);
    } else {
        // No mark: the bytes go through the ANSI code page.
        t = AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(b.data()), n));
    }
    return t;
}

// The text of a translation: what comes before its first NUL.
std::u16string DecodeText(const std::vector<uint8_t>& b) {
    std::u16string t = DecodeAll(b);
    auto nul = t.find(u'\0');
    // Everything from the first NUL on is dropped.
    if (nul != std::u16string::npos) t.resize(nul);
    return t;
}

std::vector<std::u16string> SplitLines(const std::u16string& t) {
    std::vector<std::u16string> lines;
    std::size_t start = 0, i = 0;
    while (i < t.size()) {
        if (t[i] == u'\r' || t[i] == u'\n') {
            lines.push_back(t.substr(start, i - start));
            // CR LF counts as one break, a lone CR or LF as one each, so "a", LF, LF, "b" gives
            // the lines a, an empty one, and b.
            i += (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last break is a line of its own; a final break adds no empty line.
    if (start < t.size()) lines.push_back(t.substr(start));
    return lines;
}

std::u16string MessageOf(const std::exception& e) {
    // The message of a ui exception, a fixed text for bad_alloc, otherwise what() read as UTF-8.
    if (auto* ue = dynamic_cast<const ui::Exception*>(&e)) return ue->Message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return u"Out of memory";
    return ui::FromUtf8(e.what());
}

enum class TSectionKind { Header, Constants, Form };
}  // namespace

void TDKLang_CompTranslations::Clear() {
    FItems.clear();
    FParams.Clear();
    FConstants.Clear();
}

TDKLang_CompTranslation& TDKLang_CompTranslations::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw ui::EListError(u"List index out of bounds (%d)", {Index});
    return *FItems[std::size_t(Index)];
}

TDKLang_CompTranslation& TDKLang_CompTranslations::Add(const std::u16string& wsComponentName) {
    FItems.push_back(std::make_unique<TDKLang_CompTranslation>(wsComponentName));
    return *FItems.back();
}

void TDKLang_CompTranslations::Text_LoadFromStream(TBytesStream& Stream, bool bParamsOnly) {
    // Loading replaces all sections, parameters and constants.
    Clear();
    // The whole stream is read from its start whatever its position, then left at its end.
    Stream.SetPosition(0);
    std::vector<std::u16string> lines = SplitLines(DecodeText(Stream.Bytes()));
    Stream.SetPosition(Stream.Size());

    TSectionKind kind = TSectionKind::Header;
    TDKLang_CompTranslation* section = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::u16string line = ui::Trim(lines[i]);
        // Lines are trimmed first; blank lines and ';' comments are skipped in every section.
        if (line.empty() || line[0] == u';') continue;
        // For a header-only load, the first section line ends parsing, so nothing past the header
        // is read.
        if (line[0] == u'[' && bParamsOnly) break;
        try {
            if (line[0] == u'[') {
                // A section line needs at least one character between the brackets and a closing
                // ']'; others, such as "[]", are skipped and the previous section stays in force.
                if (line.size() <= 2 || line.back() != u']') continue;
                std::u16string name = ui::Trim(std::u16string_view(line).substr(1, line.size() - 2));
                // $CONSTANTS is matched ignoring ASCII case.
                if (ui::SameTextAscii(name, u"$CONSTANTS")) {
                    kind = TSectionKind::Constants;
                } else {
                    kind = TSectionKind::Form;
                    // A section seen again is continued, not duplicated; since FindComponentName
                    // also drops a numeric '_' suffix, "[Form1_2]" after "[Form1]" adds to Form1's
                    // entries.
                    section = FindComponentName(name);
                    if (!section) section = &Add(name);
                }
                continue;
            }
            auto eq = line.find(u'=');
            // Lines with no '=' or with a leading '=' are skipped.
            if (eq == std::u16string::npos || eq == 0) continue;
            std::u16string name = ui::Trim(std::u16string_view(line).substr(0, eq));
            std::u16string value = ui::Trim(std::u16string_view(line).substr(eq + 1));
            if (name.empty()) continue;
            switch (kind) {
                // Header lines go through SetParamValue, so a repeated name keeps its last value
                // and an empty value removes an earlier one.
                case TSectionKind::Header: SetParamValue(FParams, name, value); break;
                case TSectionKind::Constants:
                    FConstants.Add(name, DecodeControlChars(value), 0);
                    break;
                case TSectionKind::Form: {
                    // Names that are not numbers give 0 and, like negative IDs, are ignored; a
                    // repeated ID throws from Add.
                    int32_t id = StrToIntDef(name, 0);
                    if (id > 0) section->Add(id, DecodeControlChars(value), 0);
                    break;
                }
            }
        } catch (const std::exception& e) {
            // Any failure is rethrown as EDKLangError naming the line; i counts from 0 over the
            // split lines, skipped ones included.
            throw ui::EDKLangError(u"Loading translations failed.\r\nLine %d: %s",
                                   {int(i), MessageOf(e)});
        }
    }
}

namespace {

// True when `head`, the start of a file, holds all of its header: a whole line (one that a
// line break ends) that opens a section, or an end of the text (a NUL).
bool HoldsHeader(const std::vector<uint8_t>& head) {
    // The text ends at its first NUL, here as in the whole file.
    std::u16string text = DecodeAll(head);
    auto nul = text.find(u'\0');
    const bool ended = nul != std::u16string::npos;
    if (ended) text.resize(nul);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        std::u16string line = ui::Trim(std::u16string_view(text).substr(start, i - start));
        // Only lines ended by a break are checked, because the last piece may have been cut short
        // by the head size.
        if (!line.empty() && line[0] == u'[') return true;
        start = i + 1;
    }
    // Otherwise the header is whole only when the text ended with a NUL inside the head.
    return ended;
}

}  // namespace

void TDKLang_CompTranslations::Text_LoadFromFile(const std::u16string& wsFileName, bool bParamsOnly) {
    // Without a platform the file cannot be opened, and the same open error is thrown.
    if (!platform::hasPlatform()) throw EFOpenError(u"Cannot open file \"%s\"", {wsFileName});
    auto& fs = platform::thePlatform().fileSystem();
    std::optional<std::vector<uint8_t>> data;
    if (bParamsOnly) {
        // Only the header is wanted: read growing starts of the file until one holds it, so a
        // large file costs a few KiB here, not its whole size.
        for (std::size_t size = 4096;; size = size > SIZE_MAX / 4 ? SIZE_MAX : size * 4) {
            // Sizes go 4096, 16384, 65536 and so on, clamped at SIZE_MAX so the multiplication
            // cannot overflow.
            data = fs.ReadFileHead(wsFileName, size);
            // Stops on a read failure, on a head shorter than asked (the whole file is then in
            // hand), or on a head that holds the header.
            if (!data || data->size() < size || HoldsHeader(*data)) break;
        }
    } else {
        data = fs.ReadFile(wsFileName);
    }
    if (!data) throw EFOpenError(u"Cannot open file \"%s\"", {wsFileName});
    TBytesStream s(std::move(*data));
    Text_LoadFromStream(s, bParamsOnly);
}

// The instance is not used; the name is looked up in the platform's resources as UTF-8.
void TDKLang_CompTranslations::Text_LoadFromResource(uintptr_t, const std::u16string& wsResName,
                                                     bool bParamsOnly) {
    std::optional<std::vector<uint8_t>> data;
    if (platform::hasPlatform())
        data = platform::thePlatform().resources().FindResource(ui::ToUtf8(wsResName));
    // A missing platform and a missing resource both throw EResNotFound.
    if (!data) throw EResNotFound(u"Resource %s not found", {wsResName});
    TBytesStream s(std::move(*data));
    Text_LoadFromStream(s, bParamsOnly);
}

void TDKLang_CompTranslations::Text_LoadFromResource(uintptr_t Instance, int32_t iResID,
                                                     bool bParamsOnly) {
    // Numbered resources are named "#<number>", as the system names them.
    Text_LoadFromResource(Instance, u"#" + ui::IntToStr(iResID), bParamsOnly);
}

// ---- Writer ----

void TDKLang_CompTranslations::Text_SaveToStream(TBytesStream& Stream, bool bUnicode,
                                                 bool bSkipUntranslated) const {
    std::u16string text;
    auto line = [&](const std::u16string& s) { text += s + u"\r\n"; };
    // Parameters come first, followed by one blank line when there are any.
    for (int i = 0; i < FParams.Count(); ++i) line(FParams.Strings(i));
    if (FParams.Count() > 0) line(u"");
    const auto untranslated = StateBit(dktsUntranslated);
    for (const auto& sec : FItems) {
        line(ui::Format(u"[%s]", {sec->ComponentName()}));
        for (int i = 0; i < sec->Count(); ++i) {
            const auto& v = sec->Items(i);
            if (bSkipUntranslated && (v.TranStates & untranslated)) continue;
            // IDs are written with at least eight digits, so ID 42 becomes "00000042=" followed by
            // the encoded value; entries marked untranslated are left out when bSkipUntranslated
            // is set.
            line(ui::Format(u"%.8d=%s", {int(v.iID), EncodeControlChars(v.wsValue)}));
        }
        line(u"");
    }
    // The constants section is always written last, even when it is empty.
    line(u"[$CONSTANTS]");
    for (int i = 0; i < FConstants.Count(); ++i) {
        const auto& c = FConstants.Items(i);
        if (bSkipUntranslated && (c.TranStates & untranslated)) continue;
        line(ui::Format(u"%s=%s", {c.wsName, EncodeControlChars(c.wsValue)}));
    }
    // bUnicode only decides whether the FF FE mark is written; the text goes out as 16-bit units
    // either way.
    if (bUnicode) {
        const uint8_t bom[2] = {0xFF, 0xFE};
        Stream.WriteBuffer(bom, 2);
    }
    for (char16_t c : text) Stream.WriteUInt16(uint16_t(c));
}

void TDKLang_CompTranslations::Text_SaveToFile(const std::u16string& wsFileName, bool bUnicode,
                                               bool bSkipUntranslated) const {
    TBytesStream s;
    Text_SaveToStream(s, bUnicode, bSkipUntranslated);
    // The text is built in memory first, so an error while building it leaves an existing file
    // untouched; opening the file truncates it.
    std::ofstream f(ui::ToUtf8(wsFileName), std::ios::binary | std::ios::trunc);
    if (!f) throw EFCreateError(u"Cannot create file \"%s\"", {wsFileName});
    f.write(reinterpret_cast<const char*>(s.Bytes().data()), std::streamsize(s.Size()));
    // Checked again after writing, so a failed write also throws.
    if (!f) throw EFCreateError(u"Cannot create file \"%s\"", {wsFileName});
}

// ---- Finding sections ----

int TDKLang_CompTranslations::IndexOfComponentName(std::u16string_view wsComponentName) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (ui::SameTextAscii(FItems[i]->ComponentName(), wsComponentName)) return int(i);
    return -1;
}

TDKLang_CompTranslation* TDKLang_CompTranslations::FindComponentName(
    std::u16string_view wsComponentName) const {
    int i = IndexOfComponentName(wsComponentName);
    if (i >= 0) return FItems[std::size_t(i)].get();
    // Fallback: when the part after the last '_' is all digits, the part before it is tried, so
    // "Edit_3" finds "Edit"; an empty suffix also passes, so "Edit_" finds "Edit" too.
    auto us = wsComponentName.rfind(u'_');
    if (us == std::u16string_view::npos) return nullptr;
    for (char16_t c : wsComponentName.substr(us + 1))
        if (!IsUnicodeDigit(c)) return nullptr;
    i = IndexOfComponentName(wsComponentName.substr(0, us));
    return i >= 0 ? FItems[std::size_t(i)].get() : nullptr;
}

}  // namespace lang
