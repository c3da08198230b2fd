/*
 * Dialogs that answer from test scripts. Each message box, error box, picker call or modal showing
 * takes the next entry of its own queue and falls back to a fixed answer when that queue is empty.
 * Message and error boxes record every call and count how many are open while their answer runs.
 */
#include "platform/fake/FakeDialogs.h"

namespace platform::fake {

namespace {

// The answer is popped before it runs, so a box it opens takes the next answer. The Close guard
// lowers openCount even when the answer throws. An empty queue returns IDOK without counting a box
// as open.
int runAnswer(std::deque<FakeMessageBoxes::Answer>& answers, int& openCount,
              const MessageBoxCall& call) {
    if (answers.empty()) return IDOK;
    FakeMessageBoxes::Answer a = std::move(answers.front());
    answers.pop_front();
    ++openCount;
    struct Close {
        int& n;
        ~Close() { --n; }
    } close{openCount};
    return a(call);
}

}  // namespace

int FakeMessageBoxes::MessageBox(const ui::TComponent* owner, const std::u16string& text,
                                 const std::u16string& caption, uint32_t flags) {
    calls.push_back({owner, text, caption, flags, false});
    // A copy is passed because the answer may open more boxes, which grows calls and can
    // invalidate a reference to its last element.
    MessageBoxCall call = calls.back();
    return runAnswer(FAnswers, openCount, call);
}

void FakeMessageBoxes::ShowError(const std::u16string& text) {
    calls.push_back({nullptr, text, u"", MB_ICONERROR, true});
    MessageBoxCall call = calls.back();
    runAnswer(FErrorAnswers, openCount, call);
}

std::optional<int32_t> FakePickers::PickColor(int32_t) {
    if (colors.empty()) return std::nullopt;
    auto c = colors.front();
    colors.pop_front();
    return c;
}

bool FakePickers::PickFont(ui::TFont& font) {
    if (fonts.empty()) return false;
    auto f = std::move(fonts.front());
    fonts.pop_front();
    return f(font);
}

std::optional<std::u16string> FakePickers::PickOpenFile(const std::u16string& filter,
                                                        const std::u16string&) {
    // The filter is recorded even when the queue is empty and the pick is cancelled.
    fileFilters.push_back(filter);
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
}

void FakeFormDisplay::ShowModal(ui::TForm& form) {
    ++shown;
    visible = true;
    if (!sessions.empty()) {
        auto s = std::move(sessions.front());
        sessions.pop_front();
        s(form);
    }
    visible = false;
}

}  // namespace platform::fake
