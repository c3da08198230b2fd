/*
 * Profile files held in memory, keyed by path, read and written through the shared profile text
 * engine. A read uses an open update's copy once a write has loaded it, and otherwise the files
 * map, which an unreadable entry hides. A write checks its arguments and writeFault first. Under
 * an update it then changes the update's copy. Otherwise it passes writeProblem and changes the
 * files map directly. The outermost EndUpdate stores the copy only when it was changed and not
 * dropped, and only if writeProblem and commitFault both give 0.
 */
#include "platform/fake/FakeProfileFiles.h"

#include "platform/profile/ProfileMessages.h"
#include "platform/profile/ProfileText.h"

namespace platform::fake {

std::string FakeProfileFiles::text(const std::u16string& path) const {
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
}

uint32_t FakeProfileFiles::GetPrivateProfileString(const char16_t* section, const char16_t* key,
                                                   const char16_t* def, char16_t* buffer,
                                                   uint32_t size, const std::u16string& fileName) {
    ++reads;
    // Before the first write under an update the copy is not loaded, so reads still see the files
    // map.
    auto u = FUpdates.find(fileName);
    if (u != FUpdates.end() && u->second.loaded)
        return FLastError = 0, profile::GetString(&u->second.text, section, key, def, buffer, size);
    auto bad = unreadable.find(fileName);
    // An unreadable file sets the error code and gets the answer for a missing file, because a
    // null text is passed.
    FLastError = bad == unreadable.end() ? 0 : bad->second;
    auto it = files.find(fileName);
    return profile::GetString(it == files.end() || FLastError ? nullptr : &it->second, section,
                              key, def, buffer, size);
}

uint32_t FakeProfileFiles::writeProblem(const std::u16string& fileName) const {
    // The folder must be followed by a slash: a folder u"/a" matches u"/a/b.ini" but not
    // u"/ab.ini".
    for (const auto& folder : missingFolders)
        if (fileName.rfind(folder + u"/", 0) == 0) return ERROR_PATH_NOT_FOUND;
    auto bad = unreadable.find(fileName);
    return bad == unreadable.end() ? 0 : bad->second;
}

void FakeProfileFiles::BeginUpdate(const std::u16string& fileName) { ++FUpdates[fileName].depth; }

bool FakeProfileFiles::EndUpdate(const std::u16string& fileName, bool commit) {
    auto it = FUpdates.find(fileName);
    // An EndUpdate with no matching BeginUpdate returns true and changes nothing.
    if (it == FUpdates.end()) return true;
    Update& u = it->second;
    // A false commit at any level marks the whole update dropped, so a later outer commit still
    // discards it.
    if (!commit) u.dropped = true;
    if (--u.depth > 0) return true;
    Update done = std::move(u);
    FUpdates.erase(it);
    if (done.dropped || !done.changed) return true;
    uint32_t e = writeProblem(fileName);
    if (!e && commitFault) e = commitFault(fileName);
    if (e) {
        FLastError = e;
        return false;
    }
    // Only a successful commit replaces the file; a failure leaves files unchanged.
    files[fileName] = std::move(done.text);
    ++commits;
    FLastError = 0;
    return true;
}

bool FakeProfileFiles::WritePrivateProfileString(const char16_t* section, const char16_t* key,
                                                 const char16_t* value,
                                                 const std::u16string& fileName) {
    // A flush is counted apart from writes and checks nothing.
    if (!section && !key && !value) {
        ++flushes;
        return true;
    }
    ++writes;
    if (uint32_t e = profile::CheckWrite(section, key, value)) {
        FLastError = e;
        return false;
    }
    if (writeFault)
        if (uint32_t e = writeFault(section, key, value)) {
            FLastError = e;
            return false;
        }
    auto u = FUpdates.find(fileName);
    if (u != FUpdates.end()) {
        // Under an update only an unreadable file fails a write; the rest waits for its end.
        Update& up = u->second;
        if (!up.loaded) {
            auto bad = unreadable.find(fileName);
            if (bad != unreadable.end()) {
                FLastError = bad->second;
                return false;
            }
            // The copy starts from the file's current text, or an empty string when there is no
            // such file.
            up.text = text(fileName);
            up.loaded = true;
        }
        // PutString decides whether anything changed; rewriting the same value leaves the update
        // unchanged, so EndUpdate does not touch the file.
        if (profile::PutString(up.text, section, key, value)) up.changed = true;
        FLastError = 0;
        return true;
    }
    if (uint32_t e = writeProblem(fileName)) {
        FLastError = e;
        return false;
    }
    auto it = files.find(fileName);
    std::string data = it == files.end() ? std::string() : it->second;
    // commits grows only when the write changed the text.
    if (profile::PutString(data, section, key, value)) {
        files[fileName] = std::move(data);
        ++commits;
    }
    FLastError = 0;
    return true;
}

std::u16string FakeProfileFiles::FormatMessage(uint32_t code) {
    return profile::ErrorMessage(code);
}

}  // namespace platform::fake
