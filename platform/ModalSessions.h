#pragma once
// The forms a back end shows modally, as a stack of sessions (a nested showing stacks on the
// one that opened it), and the wish to bring a form to the front that the form utters just
// before it asks to be shown. A Session has Form(), Show(bool front), Raise() and Changed().
#include <functional>
#include <memory>
#include <vector>

namespace ui { class TForm; }

namespace platform {

template <class Session>
class ModalSessions {
public:
    // Runs `work` later in this loop's turn order: the back end's queued call.
    using Post = std::function<void(std::function<void()> work)>;
    explicit ModalSessions(Post post) : FPost(std::move(post)) {}

    // Shows `s` until its form's modal result is set, as the innermost session.
    void Show(Session& s) {
        FSessions.push_back(&s);
        struct Pop {
            std::vector<Session*>& v;
            ~Pop() { v.pop_back(); }
        } pop{FSessions};
        bool front = *FFront == &s.Form();
        *FFront = nullptr;
        s.Show(front);
    }

    void BringToFront(ui::TForm& form) {
        for (auto it = FSessions.rbegin(); it != FSessions.rend(); ++it)
            if (&(*it)->Form() == &form) {
                (*it)->Raise();
                return;
            }
        // A wish that no showing follows in this turn of the loop lapses.
        *FFront = &form;
        std::weak_ptr<const ui::TForm*> wish = FFront;
        FPost([wish, f = &form] {
            if (auto w = wish.lock(); w && *w == f) *w = nullptr;
        });
    }

    void Changed(ui::TForm& form) {
        for (auto it = FSessions.rbegin(); it != FSessions.rend(); ++it)
            if (&(*it)->Form() == &form) (*it)->Changed();
    }

private:
    Post FPost;
    std::vector<Session*> FSessions;  // innermost last
    std::shared_ptr<const ui::TForm*> FFront = std::make_shared<const ui::TForm*>(nullptr);
};

}  // namespace platform
